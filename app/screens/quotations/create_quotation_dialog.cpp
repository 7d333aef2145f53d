/*
 * Asks for the customer, the last valid day, the worker and the notes of a quotation and creates
 * it from the cart's items. open() is the way in: it shows the dialog, starts both list loads,
 * waits for the answer and clears the cart once a quotation exists. The choices live in
 * CreateQuotationDialogState; handlers change them there, after which the rebuild methods and
 * refresh() draw the widgets from it. createQuotation() stores the result and accepts the dialog,
 * which ends the wait in open(). The dialog can go away during a wait, so its coroutines test a
 * QPointer before touching it again.
 */
#include "screens/quotations/create_quotation_dialog.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/quotations/quotation_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using core::SnackBarHost;
using quotationlook::plainLabel;

namespace {

const QString kOwner = QStringLiteral("CreateQuotationDialog");

QIcon createQuotationIcon(const QString &name, QRgb colour)
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor(colour)));
}

} // namespace

// The customer and the worker already chosen in the cart are the starting choices. The state is a
// child of the dialog and is deleted with it.
CreateQuotationDialog::CreateQuotationDialog(core::AppScope &scope, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_scope(scope)
    , m_state(new CreateQuotationDialogState(
          scope.get<CartProvider>().selectedCustomer(), scope.get<CartProvider>().selectedWorker(), this))
{
    setObjectName(QStringLiteral("createQuotationDialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("สร้างใบเสนอราคา"));
    // The title row and the buttons stay in view; the fields between them scroll.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    outer->setSpacing(AppTheme::kGap);
    auto *titleRow = new QHBoxLayout();
    auto *titleIcon = new QLabel(this);
    titleIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("description"), 28, QColor(AppTheme::kPrimary)));
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(plainLabel(QStringLiteral("สร้างใบเสนอราคา"), QStringLiteral("title"), this), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("createQuotationClose"));
    close->setAutoRaise(true);
    close->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    close->setIcon(createQuotationIcon(QStringLiteral("close"), AppTheme::kTextMedium));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    outer->addLayout(titleRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dialogFields")); // on the dialog's white, not the page's grey
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::kGap);
    // QScrollArea needs the content to have its layout before it is set. showEvent() later reads
    // the size hint of this widget to find the dialog's height.
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    layout->addWidget(plainLabel(QStringLiteral("ลูกค้า"), QStringLiteral("fieldLabel"), content));
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("createQuotationSearch"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหาชื่อลูกค้า..."));
    // Typing narrows the customers the state already holds; no request is started from here.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildCustomers(); });
    layout->addWidget(m_search);
    m_customersBusy = new BusyIndicator(QColor(AppTheme::kPrimary), 24, content);
    layout->addWidget(m_customersBusy, 0, Qt::AlignHCenter);
    m_customers = new QComboBox(content);
    m_customers->setObjectName(QStringLiteral("createQuotationCustomer"));
    m_customers->setPlaceholderText(QStringLiteral("เลือกลูกค้า (ไม่บังคับ)"));
    // activated comes from the user's choice and not from setCurrentIndex(), so rebuildCustomers()
    // can set the entry without ending up here again.
    connect(m_customers, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_customers->itemData(index);
        std::optional<Customer> chosen;
        // The chosen entry is found by its id among the customers offered for the same search
        // text. The first entry carries no id, so picking it leaves chosen empty and clears the
        // customer.
        for (const Customer &customer : m_state->offeredCustomers(m_search->text())) {
            if (id.isValid() && customer.id == id.toLongLong())
                chosen = customer;
        }
        m_state->selectCustomer(chosen);
        // Fills the box again from the state, so that the entry shown is the one the state holds.
        rebuildCustomers();
    });
    layout->addWidget(m_customers);

    layout->addWidget(plainLabel(QStringLiteral("ยืนราคาถึงวันที่"), QStringLiteral("fieldLabel"), content));
    auto *chips = new QHBoxLayout();
    for (const int days : CreateQuotationDialogState::presetDays()) {
        auto *chip = new QPushButton(QString::number(days) + QStringLiteral(" วัน"), content);
        chip->setObjectName(QStringLiteral("createQuotationPreset%1").arg(days));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, days, chip] {
            // Deselecting a chip does nothing: only a chip that is not shown selected sets a date.
            if (!m_state->isPresetSelected(days, core::Clock::now()))
                m_state->choosePreset(days, core::Clock::now());
            // Qt has already toggled the chip when clicked arrives, so a tap on a selected chip
            // has just switched it off. refresh() then sets the whole row of chips from the state.
            chip->setChecked(true);
            refresh();
        });
        m_chips.insert(days, chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);
    m_date = new QPushButton(content);
    m_date->setObjectName(QStringLiteral("createQuotationDate"));
    m_date->setIcon(createQuotationIcon(QStringLiteral("calendar_today"), AppTheme::kTextMedium));
    AppTheme::setVariant(m_date, QStringLiteral("secondary"));
    connect(m_date, &QPushButton::clicked, this, [this] { core::runDetached(selectDate(), kOwner); });
    layout->addWidget(m_date);

    // Read once, when the dialog is built. Without worker mode no worker box is made, which is why
    // rebuildWorkers() and refresh() test m_workers first.
    if (scope.get<SettingsProvider>().workerMode()) {
        layout->addWidget(plainLabel(QStringLiteral("ผู้รับผิดชอบ"), QStringLiteral("fieldLabel"), content));
        m_workersBusy = new BusyIndicator(QColor(AppTheme::kPrimary), 24, content);
        layout->addWidget(m_workersBusy, 0, Qt::AlignHCenter);
        m_workers = new QComboBox(content);
        m_workers->setObjectName(QStringLiteral("createQuotationWorker"));
        m_workers->setPlaceholderText(QStringLiteral("เลือก Worker (ไม่บังคับ)"));
        connect(m_workers, &QComboBox::activated, this, [this](int index) {
            // Entry 3 is the worker at 2. Entry 0 gives -1, which fails the range test below and
            // clears the worker.
            const qsizetype at = index - 1; // the first entry stands for no worker
            m_state->selectWorker(at >= 0 && at < m_state->workers().size()
                    ? std::optional<Worker>(m_state->workers().at(at))
                    : std::nullopt);
            rebuildWorkers();
        });
        layout->addWidget(m_workers);
    }

    layout->addWidget(plainLabel(QStringLiteral("หมายเหตุ"), QStringLiteral("fieldLabel"), content));
    m_notes = new QPlainTextEdit(content);
    m_notes->setObjectName(QStringLiteral("createQuotationNotes"));
    m_notes->setPlaceholderText(QStringLiteral("ระบุหมายเหตุเพิ่มเติม (ไม่บังคับ)"));
    m_notes->setFixedHeight(fontMetrics().lineSpacing() * 3 + AppTheme::kGapLarge);
    layout->addWidget(m_notes);

    layout->addStretch(1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    m_cancel->setObjectName(QStringLiteral("createQuotationCancel"));
    AppTheme::setVariant(m_cancel, QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("createQuotationSubmit"));
    connect(m_create, &QPushButton::clicked, this, [this] { core::runDetached(createQuotation(), kOwner); });
    buttons->addWidget(m_create);
    outer->addLayout(buttons);

    // The boxes are filled before any list has arrived, so they start with their "none" entry;
    // refresh() comes last and sets what is visible and enabled.
    rebuildCustomers();
    rebuildWorkers();
    refresh();
}

CreateQuotationDialog::~CreateQuotationDialog() = default;

// The size is worked out when the dialog is shown, as the fields are built by then and the
// window's current size can be read.
void CreateQuotationDialog::showEvent(QShowEvent *event)
{
    // 40 % of the window's width, at most 500 pixels; the content scrolls when it is taller.
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const int width = window ? qMin(500, window->width() * 2 / 5) : 500;
    // The lower limit wins over the 40 %: a window 700 wide gives 280 and so 320, one of 1000
    // gives 400, and one of 1500 gives 600, cut to 500.
    setFixedWidth(qMax(width, 320));
    // As tall as its fields need (a scroll area alone asks for a few lines only), at most the window.
    const int fields = m_scroll->widget()->sizeHint().height();
    // Takes the scroll area's own small hint out of the layout's height and puts the full height
    // of the fields in. With a layout of 400, a scroll hint of 150 and fields of 600 this is 850;
    // in a window 700 high the dialog gets 700 and the fields scroll.
    const int natural = layout()->sizeHint().height() - m_scroll->sizeHint().height() + fields;
    const int tallest = window ? window->height() : natural;
    setMaximumHeight(tallest);
    // The local variable hides the width() method, hence "this->". The width itself was fixed
    // above and stays.
    resize(this->width(), qMin(natural, tallest));
    QDialog::showEvent(event);
}

// Gives the created quotation, or nothing when the dialog was closed without one; the cart is left
// alone in that case. The scope is used again after the wait, so it has to outlive the dialog.
QCoro::Task<std::optional<Quotation>> CreateQuotationDialog::open(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new CreateQuotationDialog(scope, parent);
    // Named with its class because the static open() of this class hides the one of QDialog.
    dialog->QDialog::open();
    // Both loads are started without waiting for them, so the user can already pick a date or type
    // notes while the lists are on their way.
    core::runDetached(dialog->loadCustomers(), kOwner);
    core::runDetached(dialog->loadWorkers(), kOwner);
    // The parent may be deleted while the dialog is open or the cart is being cleared; the pointer
    // is tested before the message is shown on it.
    const QPointer<QWidget> owner(parent);
    const std::optional<Quotation> result = co_await core::askDialog(dialog);
    if (!result)
        co_return std::nullopt;
    const Quotation created = *result;
    // Runs only after the quotation exists, so a cancelled dialog never costs the user the cart.
    co_await scope.get<CartProvider>().clearCartByHand();
    if (owner)
        core::showSnack(owner,
            QStringLiteral("✅ สร้างใบเสนอราคา ") + created.quotationNumber.value_or(QString())
                + QStringLiteral(" สำเร็จ"),
            SnackBarHost::Kind::Success);
    // Returned even when the parent is gone and no message could be shown.
    co_return created;
}

QCoro::Task<void> CreateQuotationDialog::loadCustomers()
{
    const QPointer<CreateQuotationDialog> alive(this);
    // While this flag is set, refresh() shows the spinner in place of the customer box.
    m_loadingCustomers = true;
    refresh();
    try {
        QList<Customer> customers = co_await m_state->fetchCustomers();
        if (!alive)
            co_return;
        m_state->setCustomers(std::move(customers));
        // The flag falls on the success path here and on the failure path below, so the spinner
        // cannot stay after either ending.
        m_loadingCustomers = false;
        rebuildCustomers();
    } catch (...) {
        // A failure can also arrive after the dialog is gone, so this path needs the same test as
        // the other.
        if (!alive)
            co_return;
        m_loadingCustomers = false;
        // A failed load does not close the dialog: the box comes back with the entries it had, and
        // a quotation can be made without picking a customer. The message is left out when the
        // dialog is no longer visible.
        if (isVisible())
            core::showSnack(this,
                QStringLiteral("ไม่สามารถโหลดข้อมูลลูกค้า: ") + userdisplay::failureText(std::current_exception()),
                SnackBarHost::Kind::Error);
    }
    refresh();
}

// Works like loadCustomers() but with a flag of its own, so the two loads can end in either order.
// Without a worker box the list is still stored and rebuildWorkers() returns at once.
QCoro::Task<void> CreateQuotationDialog::loadWorkers()
{
    const QPointer<CreateQuotationDialog> alive(this);
    m_loadingWorkers = true;
    refresh();
    try {
        QList<Worker> workers = co_await m_state->fetchWorkers();
        if (!alive)
            co_return;
        m_state->setWorkers(std::move(workers));
        m_loadingWorkers = false;
        rebuildWorkers();
    } catch (...) {
        if (!alive)
            co_return;
        m_loadingWorkers = false;
        if (isVisible())
            core::showSnack(this,
                QStringLiteral("ไม่สามารถโหลดข้อมูล Worker: ") + userdisplay::failureText(std::current_exception()),
                SnackBarHost::Kind::Error);
    }
    refresh();
}

QCoro::Task<void> CreateQuotationDialog::selectDate()
{
    const QPointer<CreateQuotationDialog> alive(this);
    // One moment serves the start day and both limits of the picker, so they agree even if
    // midnight passes between the calls.
    const QDateTime now = core::Clock::now();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, m_state->pickerStart(now),
        CreateQuotationDialogState::pickerFirst(now), CreateQuotationDialogState::pickerLast(now));
    // A picker closed without a day leaves the date as it was.
    if (!alive || !picked)
        co_return;
    m_state->pickDate(*picked);
    refresh();
}

QCoro::Task<void> CreateQuotationDialog::createQuotation()
{
    const QPointer<CreateQuotationDialog> alive(this);
    // The flag is set before the first wait below, so a second call during the request ends here
    // and no second quotation is sent.
    if (m_creating)
        co_return;
    const CartProvider &cart = m_scope.get<CartProvider>();
    // Tested when the button is pressed and before the busy state is set, so an empty cart leaves
    // the dialog open and usable.
    if (cart.items().isEmpty()) {
        core::showSnack(this, QStringLiteral("กรุณาเลือกสินค้าก่อน"), SnackBarHost::Kind::Warning, 4000);
        co_return;
    }
    m_creating = true;
    refresh();
    const std::optional<Shift> &shift = m_scope.get<ShiftProvider>().currentShift();
    // The id is copied out before the wait; without an open shift the quotation is sent with no
    // shift id.
    const std::optional<qint64> shiftId = shift ? std::optional<qint64>(shift->id) : std::nullopt;
    try {
        // Of the discounts just the fact that there are some is passed on here. The notes lose the
        // blanks and line breaks at their ends.
        const Quotation created = co_await m_state->create(
            cart.items(), !cart.discounts().isEmpty(), m_notes->toPlainText().trimmed(), shiftId);
        if (!alive)
            co_return;
        // The result has to be in place before accept(), because accepting ends the wait in
        // open(), which then takes the answer. The busy state is lifted in between.
        m_result = created;
        m_creating = false;
        refresh();
        accept();
    } catch (...) {
        if (!alive)
            co_return;
        // After a failure the dialog stays open with its choices and notes, and the button works
        // again for another try.
        m_creating = false;
        refresh();
        core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + userdisplay::failureText(std::current_exception()),
            SnackBarHost::Kind::Error);
    }
}

// Empties the box and fills it from the state's customers that fit the search text, each entry
// carrying its id; the choice itself stays in the state and is not changed here.
void CreateQuotationDialog::rebuildCustomers()
{
    const QList<Customer> offered = m_state->offeredCustomers(m_search->text());
    m_customers->clear();
    // Added without an id, which is how the activated handler tells "no customer" from a real one.
    m_customers->addItem(QStringLiteral("ไม่ระบุลูกค้า"));
    for (const Customer &customer : offered)
        m_customers->addItem(customer.name, customer.id);
    const std::optional<Customer> &selected = m_state->selectedCustomer();
    // findData() gives -1 when the search has filtered the chosen customer out. The box then shows
    // its placeholder, although the state still holds that customer.
    m_customers->setCurrentIndex(selected ? m_customers->findData(selected->id) : 0);
}

void CreateQuotationDialog::rebuildWorkers()
{
    if (!m_workers)
        return;
    m_workers->clear();
    m_workers->addItem(QStringLiteral("ไม่ระบุ Worker"));
    for (const Worker &worker : m_state->workers())
        m_workers->addItem(worker.name, worker.id);
    // The "none" entry shifts the workers by one: a selected index of 2 becomes entry 3. A worker
    // who is selected but not in the list has no entry to show.
    if (!m_state->selectedWorker())
        m_workers->setCurrentIndex(0);
    else if (const std::optional<qsizetype> at = m_state->selectedWorkerIndex())
        m_workers->setCurrentIndex(int(*at) + 1);
    else
        m_workers->setCurrentIndex(-1); // the hint; the worker taken over from the cart is still sent
}

// Draws everything but the entries of the two boxes from the state and the three flags. It is
// called after each change, since the dialog does not listen to a signal of the state.
void CreateQuotationDialog::refresh()
{
    setBusy(m_creating);
    const QDateTime now = core::Clock::now();
    m_customersBusy->setVisible(m_loadingCustomers);
    m_customers->setVisible(!m_loadingCustomers);
    if (m_workers) {
        m_workersBusy->setVisible(m_loadingWorkers);
        m_workers->setVisible(!m_loadingWorkers);
    }
    // setChecked() does not emit clicked, so the chips' handlers, which call refresh() themselves,
    // are not set off from here.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setChecked(m_state->isPresetSelected(it.key(), now));
    // Without a date the button invites to pick one and takes the neutral look; with one it shows
    // the day.
    const std::optional<QDateTime> &until = m_state->validUntil();
    m_date->setText(until ? datetime::formatDate(*until) : QStringLiteral("เลือกวันที่เอง"));
    AppTheme::setVariant(m_date, until ? QStringLiteral("secondary") : QStringLiteral("neutral"));
    m_create->setText(m_creating ? QStringLiteral("กำลังสร้าง...") : QStringLiteral("สร้างใบเสนอราคา"));
    m_create->setIcon(m_creating ? QIcon() : createQuotationIcon(QStringLiteral("check"), AppTheme::kOnPrimary));
    // Creating and cancelling are both off while the request runs and come back when m_creating
    // falls, whether it worked or not.
    m_create->setEnabled(!m_creating);
    m_cancel->setEnabled(!m_creating);
}
