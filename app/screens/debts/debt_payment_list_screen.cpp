/*
 * Lists the debt payments page by page, shows the filters in force as chips and opens a payment
 * when its card is tapped. The page number, the filters and the loaded rows live in
 * DebtPaymentListState. An action first changes that state and then loads through _loadPayments(),
 * and the state's changed signal makes rebuild() draw the chips and the rows again. The filter
 * dialog holds a reference to the same state, so its answer carries no filters, only how it ended.
 */
#include "screens/debts/debt_payment_list_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/debts/debt_payment_list_state.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sales_provider.h"
#include "screens/debts/debt_payment_detail_screen.h"
#include "screens/debts/debt_view_kit.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("DebtPaymentListScreen");

// The filter dialog writes what the user picks into the list's filters at once; its buttons say
// what follows ("ใช้งาน": page 1 and load; "ล้างตัวกรอง": none of them and load; "ยกเลิก": nothing).
class PaymentFilterDialog final : public core::AnswerDialog
{
public:
    // A plain enum, so that its values convert to the int the dialog answers with.
    enum Outcome { cancelled = 0, applied = 1, cleared = 2 };
    using Answer = int;

    // The state is not owned and must last as long as the dialog is in use; the screen that owns
    // it is also the dialog's parent.
    PaymentFilterDialog(DebtPaymentListState &state, QWidget *parent)
        : core::AnswerDialog(parent)
        , m_state(state)
    {
        setObjectName(QStringLiteral("debtPaymentFilterDialog"));
        setWindowTitle(QStringLiteral("กรองข้อมูล"));
        setModal(true);
        auto *column = new QVBoxLayout(this);
        column->addWidget(debtview::text(QStringLiteral("กรองข้อมูล"), QStringLiteral("dialogTitle"), this));
        column->addWidget(debtview::text(QStringLiteral("ประเภทการชำระ"), QStringLiteral("fieldLabel"), this));
        m_type = new QComboBox(this);
        m_type->setObjectName(QStringLiteral("debtPaymentFilterType"));
        // 0 stands for all types. The handler below makes a filter only of a number above 0, so
        // this item clears it.
        m_type->addItem(QStringLiteral("ทั้งหมด"), 0);
        for (const int type : debts::paymentTypes())
            m_type->addItem(debts::paymentTypeText(type), type);
        // Selected before the signal is connected, so showing the present filter does not write it
        // back into the state.
        m_type->setCurrentIndex(m_state.typeFilter() ? m_type->findData(*m_state.typeFilter()) : 0);
        connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
            const int type = m_type->itemData(index).toInt();
            m_state.setTypeFilter(type > 0 ? std::optional<int>(type) : std::nullopt);
        });
        column->addWidget(m_type);
        // Makes the two date fields alike, the start above the end, and keeps each button in its
        // member for showDates().
        for (const bool start : { true, false }) {
            column->addWidget(debtview::text(
                start ? QStringLiteral("วันที่เริ่มต้น") : QStringLiteral("วันที่สิ้นสุด"), QStringLiteral("fieldLabel"), this));
            auto *button = new QPushButton(this);
            button->setObjectName(
                start ? QStringLiteral("debtPaymentFilterStart") : QStringLiteral("debtPaymentFilterEnd"));
            AppTheme::setVariant(button, QStringLiteral("secondary"));
            (start ? m_start : m_end) = button;
            // `start` is captured by value, so each button remembers which of the two dates it
            // sets.
            connect(button, &QPushButton::clicked, this, [this, start] { core::runDetached(pick(start), kOwner); });
            column->addWidget(button);
        }
        auto *buttons = new QHBoxLayout;
        auto *clear = new QPushButton(QStringLiteral("ล้างตัวกรอง"), this);
        clear->setObjectName(QStringLiteral("debtPaymentFilterClear"));
        AppTheme::setVariant(clear, QStringLiteral("text"));
        auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
        cancel->setObjectName(QStringLiteral("debtPaymentFilterCancel"));
        AppTheme::setVariant(cancel, QStringLiteral("secondary"));
        auto *apply = new QPushButton(QStringLiteral("ใช้งาน"), this);
        apply->setObjectName(QStringLiteral("debtPaymentFilterApply"));
        buttons->addWidget(clear);
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        column->addLayout(buttons);
        // Clear and apply both accept the dialog and differ only in the outcome. Cancel rejects it
        // and leaves the outcome at its first value, cancelled.
        connect(clear, &QPushButton::clicked, this, [this] { finish(cleared); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, [this] { finish(applied); });
        showDates();
    }

    std::optional<int> answer() const { return m_outcome; }

private:
    // The outcome is set before accept(), because the answer is read once the dialog has ended.
    void finish(int outcome)
    {
        m_outcome = outcome;
        accept();
    }

    // Needs both buttons, so the constructor calls it last.
    void showDates()
    {
        const auto shown = [](const std::optional<QDate> &date) -> QString {
            return date ? datetime::formatDate(*date) : QStringLiteral("เลือกวันที่");
        };
        m_start->setText(shown(m_state.startDate()));
        m_end->setText(shown(m_state.endDate()));
    }

    // Offers days from 1 January 2020 up to today and opens at the date already set, or at today.
    // Leaving the picker without a date keeps the filter as it was.
    QCoro::Task<void> pick(bool start)
    {
        // The dialog may be gone by the time the picker ends, and m_state is reached through it,
        // so this is tested first after the wait.
        const QPointer<QDialog> alive(this);
        const QDate today = core::Clock::now().date();
        const std::optional<QDate> current = start ? m_state.startDate() : m_state.endDate();
        const QDate initial = current.value_or(today);
        const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, QDate(2020, 1, 1), today);
        if (!alive || !picked)
            co_return;
        if (start)
            m_state.setStartDate(picked);
        else
            m_state.setEndDate(picked);
        // The dialog is not connected to the state's changed signal, so it has to update its own
        // button texts.
        showDates();
    }

    DebtPaymentListState &m_state;
    QComboBox *m_type = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    int m_outcome = cancelled;
};

} // namespace

// The scope is kept as a member because each detail screen opened from a card later needs it.
DebtPaymentListScreen::DebtPaymentListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new DebtPaymentListState(scope.get<SalesProvider>(), this))
{
    setObjectName(QStringLiteral("DebtPaymentListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายการการชำระหนี้"));
    listpage::addMenus(scaffold, this);
    // The page again (the pull-down of a touch screen).
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("debtPaymentRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(_loadPayments(), kOwner); });
    m_clear = scaffold->addAction(QStringLiteral("clear"), QStringLiteral("ล้างตัวกรอง"));
    m_clear->setObjectName(QStringLiteral("debtPaymentClearFilters"));
    // The filters go first and the load follows, since load() takes no arguments and works from
    // what the state holds.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_state->clearFilters(true);
        core::runDetached(_loadPayments(), kOwner);
    });
    m_filter = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filter->setObjectName(QStringLiteral("debtPaymentFilterButton"));
    connect(m_filter, &QToolButton::clicked, this, [this] { core::runDetached(_showFilterDialog(), kOwner); });

    // Sits above the faces and not inside them, so the filters can still be seen and removed when
    // a load fails or finds nothing.
    m_chipStrip = new QFrame(scaffold->body());
    m_chipStrip->setObjectName(QStringLiteral("debtPaymentChips"));
    AppTheme::setVariant(m_chipStrip, QStringLiteral("panel"), QStringLiteral("neutral"));
    m_chips = new QHBoxLayout(m_chipStrip);
    scaffold->bodyLayout()->addWidget(m_chipStrip);

    m_faces = debtview::pageFaces(scaffold->body(), QStringLiteral("debtPaymentList"),
        QStringLiteral("ไม่พบรายการการชำระหนี้"), QStringLiteral("receipt_long"));
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(_loadPayments(), kOwner); });
    scaffold->bodyLayout()->addWidget(m_faces.stack, 1);

    // The first drawing comes before the first load, so the page shows the state's starting face
    // while it waits.
    connect(m_state, &DebtPaymentListState::changed, this, &DebtPaymentListScreen::rebuild);
    rebuild();
    core::runDetached(_loadPayments(), kOwner);
}

// Draws everything that depends on the state: the clear button, the chips, the face and the rows.
// Chips and rows are thrown away and made again each time, so no pointer to one of them may be
// kept between runs.
void DebtPaymentListScreen::rebuild()
{
    m_clear->setVisible(m_state->hasFilters());
    listpage::clearLayout(m_chips);
    // The callback gets the chip's own filter, clears that one in the state and loads the list
    // again.
    debtview::addFilterChips<DebtPaymentListState::Chip>(m_chips, m_state->chips(), QStringLiteral("debtPaymentChip"),
        m_chipStrip, this, [this](DebtPaymentListState::Chip which) {
            m_state->clearFilter(which);
            core::runDetached(_loadPayments(), kOwner);
        });
    // Keeps the chips together at the start of the strip.
    m_chips->addStretch();
    m_chipStrip->setVisible(m_state->hasFilters());
    const DebtPaymentListState::Face face = m_state->face();
    // The face is passed as its number, so the Face enum and the faces in debtview must keep the
    // same order.
    m_faces.show(int(face), m_state->error());
    // Comes before the early return, so rows from an earlier load do not linger behind the error
    // or the empty face.
    listpage::clearLayout(m_faces.rows);
    if (face != DebtPaymentListState::Face::rows)
        return;
    m_faces.rows->addWidget(debtview::countLine(m_state->countText(), QStringLiteral("debtPaymentCount"),
        m_state->headerPageText(), QStringLiteral("debtPaymentPage"), m_faces.rows->parentWidget()));
    for (const QJsonObject &payment : m_state->payments())
        m_faces.rows->addWidget(paymentCard(payment));
    // One page needs no paging, so the bar appears from two pages on. It is the last of the rows
    // and scrolls with them.
    if (m_state->totalPages() > 1)
        m_faces.rows->addWidget(pagingBar());
    m_faces.rows->addStretch();
}

// Builds the card of one payment. It only reads the JSON object, and the tap handler keeps no more
// of it than the id.
QWidget *DebtPaymentListScreen::paymentCard(const QJsonObject &payment)
{
    // Copied into the handler, as the payment object may be gone or replaced by the time the card
    // is tapped.
    const QJsonValue id = payment.value(u"id");
    auto *card = new TapRow(
        [this, id] {
            // An id that is missing or no number makes the tap do nothing, instead of opening a
            // screen for payment 0.
            if (!id.isDouble())
                return;
            // Without a navigator around this screen the tap is ignored, and no detail screen is
            // created that nobody would hold.
            if (auto *navigator = core::Navigator::of(this))
                navigator->push(new DebtPaymentDetailScreen(m_scope, id.toInteger()));
        },
        m_faces.rows->parentWidget());
    card->setObjectName(QStringLiteral("debtPaymentCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    QLabel *number = debtview::text(
        QStringLiteral("เลขที่ใบเสร็จรับเงิน: ") + debts::receiptNumberOf(payment), QStringLiteral("strong"), card);
    number->setObjectName(QStringLiteral("debtPaymentNumber"));
    names->addWidget(number);
    QLabel *bills
        = debtview::text(debts::billNumbersLine(payment.value(u"bill_numbers")), QStringLiteral("caption"), card);
    bills->setObjectName(QStringLiteral("debtPaymentBills"));
    names->addWidget(bills);
    top->addLayout(names, 1);
    QLabel *type = debtview::badge(debts::paymentTypeText(payment.value(u"payment_type")),
        debts::paymentTypeTone(payment.value(u"payment_type")), card);
    type->setObjectName(QStringLiteral("debtPaymentType"));
    top->addWidget(type, 0, Qt::AlignTop);
    column->addLayout(top);
    // One line of the card, a small icon and its text. Calls to it add the lines in the order they
    // are written.
    const auto line = [card, column](const QString &icon, const QString &text) {
        auto *row = new QHBoxLayout;
        row->addWidget(detailkit::iconLabel(icon, 16, AppTheme::kTextHint, card));
        row->addWidget(debtview::text(text, QStringLiteral("muted"), card), 1);
        column->addLayout(row);
    };
    line(QStringLiteral("calendar_today"),
        debts::timeText(payment.value(u"created_datetime")).value_or(QStringLiteral("-")));
    // A creator name that is missing or not a string shows as "-".
    const QJsonValue creator = payment.value(u"creator_name");
    line(QStringLiteral("person"),
        QStringLiteral("โดย: ") + (creator.isString() ? creator.toString() : QStringLiteral("-")));
    column->addWidget(debtview::divider(card));
    QWidget *amount = debtview::row(QStringLiteral("ยอดชำระ"), debts::baht(debts::paidAmountOf(payment)), card,
        debtview::colorOf(debts::Tone::green), true, AppTheme::kTitlePx);
    amount->setObjectName(QStringLiteral("debtPaymentAmount"));
    column->addWidget(amount);
    return card;
}

// Made anew with the rows at each rebuild(), so its text and page numbers are those of the state
// at that moment and need no updating of their own.
QWidget *DebtPaymentListScreen::pagingBar()
{
    auto *bar = new QFrame(m_faces.rows->parentWidget());
    bar->setObjectName(QStringLiteral("debtPaymentPagingBar"));
    auto *previous = new QToolButton(bar);
    previous->setObjectName(QStringLiteral("debtPaymentPrevious"));
    previous->setIcon(QIcon(CustomIcons::materialIcon(
        QStringLiteral("chevron_left"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium))));
    auto *next = new QToolButton(bar);
    next->setObjectName(QStringLiteral("debtPaymentNext"));
    next->setIcon(QIcon(CustomIcons::materialIcon(
        QStringLiteral("chevron_right"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium))));
    for (QToolButton *button : { previous, next })
        AppTheme::setVariant(button, QStringLiteral("nav"));
    debtview::layPagingBar(
        bar, previous, next, m_state->barPageText(), m_state->page(), m_state->totalPages(), this, [this](int step) {
            // The step is added to the page the state holds at the click: a step of 1 on page 2
            // gives page 3. The page must be set before the load, which reads it from the state.
            m_state->setPage(m_state->page() + step);
            core::runDetached(_loadPayments(), kOwner);
        });
    return bar;
}

// The one way to load for the first showing, refresh, retry, chips, paging and the filter dialog.
// The result is not returned; it shows through the state's changed signal.
QCoro::Task<void> DebtPaymentListScreen::_loadPayments()
{
    co_await m_state->load();
}

// Waits for the filter dialog and then acts on how it ended. The picks themselves are in the state
// by then.
QCoro::Task<void> DebtPaymentListScreen::_showFilterDialog()
{
    // The screen can be closed while the dialog is open, so m_state must not be touched after the
    // wait until this is tested.
    const QPointer<DebtPaymentListScreen> alive(this);
    auto *dialog = new PaymentFilterDialog(*m_state, this);
    const std::optional<int> ended = co_await core::askDialog(dialog);
    if (!alive)
        co_return;
    // A dialog that ends without an answer counts as cancelled.
    const int outcome = ended.value_or(PaymentFilterDialog::cancelled);
    if (outcome == PaymentFilterDialog::cleared) {
        m_state->clearFilters(false);
        co_await _loadPayments();
    } else if (outcome == PaymentFilterDialog::applied) {
        // New filters can leave fewer pages than before. Someone on page 5 whose filter leaves 2
        // pages would ask for a page that no longer exists, so the list starts at page 1.
        m_state->setPage(1);
        co_await _loadPayments();
    } else {
        // Nothing is loaded here, but picks made before the cancel are already in the state, so
        // the chips and the clear button are drawn again to match it.
        rebuild();
    }
}
