/*
 * Lets the user collect expiry lots in a table and save them in one go. The form fields feed
 * _addToTable(), which hands a row to ExpirationEntryState; its changed signal makes refreshRows()
 * rebuild the visible table and the save button from that state. The date picker, the product load
 * and the saving are coroutines started through run(). Those that touch the screen after waiting
 * first check that it still exists.
 */
#include "screens/stock/create_expiration_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/stock/expiration_entry_state.h"
#include "providers/stock/product_expiration_provider.h"
#include "screens/stock/product_choice_model.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed along with every detached task, so that the runner can tell which screen started it.
const QString kOwner = QStringLiteral("CreateExpirationScreen");

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The entry state is a child of the screen and dies with it, which is why unsaved rows are lost on
// leaving. The product provider is only referenced and has to outlive the screen.
CreateExpirationScreen::CreateExpirationScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_products(scope.get<ProductProvider>())
    , m_state(new ExpirationEntryState(scope.get<ProductExpirationProvider>(), this))
{
    setObjectName(QStringLiteral("CreateExpirationScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("สร้างบันทึกวันหมดอายุ"));
    const PageScaffold::Column form = m_scaffold->addScrollingColumn(1);
    QWidget *page = form.content;
    QVBoxLayout *column = form.layout;

    QFrame *card = cardkit::card(page);
    // Relies on the card coming with a QVBoxLayout; with another layout type the cast would yield
    // null and the calls below would fail.
    auto *fields = qobject_cast<QVBoxLayout *>(card->layout());
    m_lot = new FormField(FormField::Kind::Text, QStringLiteral("เลขล็อต"), card);
    m_lot->setObjectName(QStringLiteral("expirationLotField"));
    m_lot->setRule(&ExpirationEntryState::lotNumberError);
    fields->addWidget(m_lot);
    fields->addWidget(detailkit::line(QStringLiteral("สินค้า"), QStringLiteral("fieldLabel"), card));
    m_product = new QComboBox(card);
    m_product->setObjectName(QStringLiteral("expirationProductPicker"));
    // The combo box is the model's parent, since setModel() itself does not take ownership.
    auto *choices = new ProductChoiceModel(m_products, m_product);
    m_product->setModel(choices);
    // Setting a filled model makes a combo box select its first entry, so the selection is cleared
    // right after.
    m_product->setCurrentIndex(-1);
    // The drop-down would pick the first product as the list arrives: none is chosen until the
    // user chooses.
    connect(choices, &QAbstractItemModel::modelReset, m_product, [this] {
        // Connected after setModel(), so it runs after the combo box's own reset handling and has
        // the last word on the index. Once the user has chosen, the index is left alone.
        if (!m_productChosen)
            m_product->setCurrentIndex(-1);
    });
    fields->addWidget(m_product);
    m_productError = detailkit::line(QStringLiteral("กรุณากรอกข้อมูล"), QStringLiteral("error"), card);
    m_productError->setObjectName(QStringLiteral("expirationProductError"));
    m_productError->hide();
    fields->addWidget(m_productError);
    // activated fires for a choice by the user, not for setCurrentIndex() in code. That makes
    // m_productChosen a reliable mark of a real choice.
    connect(m_product, &QComboBox::activated, this, [this] {
        m_productChosen = true;
        m_productError->hide();
    });
    fields->addWidget(detailkit::line(QStringLiteral("วันหมดอายุ"), QStringLiteral("fieldLabel"), card));
    auto *dateRow = new TapRow([this] { run(_selectDate()); }, card);
    dateRow->setObjectName(QStringLiteral("expirationDateField"));
    auto *dateLine = new QHBoxLayout(dateRow);
    dateLine->addWidget(detailkit::iconLabel(QStringLiteral("calendar_today"), 20, AppTheme::kTextMedium, dateRow));
    m_dateText = detailkit::line(QStringLiteral("เลือกวันที่"), QString(), dateRow);
    m_dateText->setObjectName(QStringLiteral("expirationDateText"));
    dateLine->addWidget(m_dateText, 1);
    fields->addWidget(dateRow);
    m_add = new QPushButton(QStringLiteral("เพิ่มลงตาราง"), card);
    m_add->setObjectName(QStringLiteral("expirationAddButton"));
    m_add->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(m_add, &QPushButton::clicked, this, &CreateExpirationScreen::_addToTable);
    fields->addWidget(m_add);
    column->addWidget(card);

    m_rows = new QVBoxLayout;
    column->addLayout(m_rows);
    column->addStretch(1);

    // Placed in the scaffold's body instead of the scrolling column, so it does not scroll away
    // with a long table.
    m_save = new QPushButton(m_scaffold->body());
    m_save->setObjectName(QStringLiteral("expirationSaveAll"));
    m_save->setFixedHeight(48);
    auto *saveLine = new QHBoxLayout(m_save);
    m_saveSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_save);
    saveLine->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, [this] { run(_saveAll()); });
    m_scaffold->bodyLayout()->addWidget(m_save);

    // The signal covers later changes only; the direct call below sets up the first view, with the
    // "no rows" hint and a hidden save button.
    connect(m_state, &ExpirationEntryState::changed, this, &CreateExpirationScreen::refreshRows);
    refreshRows();
    // Loading waits until after the first frame so that the page appears at once. A catalogue that
    // is already loaded is used as it is.
    core::afterFrame(this, [this] {
        if (m_products.products().isEmpty())
            run(m_products.loadProducts());
    });
}

CreateExpirationScreen::~CreateExpirationScreen() = default;

// Starts a coroutine from a plain signal handler that cannot await it. The task is moved because
// it is handed on to the runner, and nothing here waits for its end.
void CreateExpirationScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Keeps the stored date and its text in step, so m_date should be set through here. An empty
// optional brings back the prompt to choose a date.
void CreateExpirationScreen::chooseDate(std::optional<QDate> date)
{
    m_date = date;
    m_dateText->setText(date ? dayText(*date) : QStringLiteral("เลือกวันที่"));
}

QCoro::Task<void> CreateExpirationScreen::_selectDate()
{
    // The screen can be destroyed while the dialog is awaited. The guarded pointer turns null
    // then, and nothing of the screen may be touched any more.
    const QPointer<CreateExpirationScreen> alive(this);
    const QDate today = core::Clock::now().date();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("expirationDatePicker"));
    core::DialogFrame frame(dialog, QStringLiteral("วันหมดอายุ"));
    // Days from today up to 3650 days ahead can be chosen: from 1 January 2025 the last one is 30
    // December 2034, as two leap days fall in between.
    QCalendarWidget *calendar
        = CalendarDialog::makeCalendar(QStringLiteral("expirationCalendar"), today, today.addDays(3650), dialog);
    // The calendar opens on a day 30 days ahead, so 1 January leads to 31 January; confirming
    // without a click takes that day.
    calendar->setSelectedDate(today.addDays(30));
    frame.column()->addWidget(calendar);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("expirationDateCancel"));
    QPushButton *ok = frame.addAction(QStringLiteral("ตกลง"), QStringLiteral("expirationDateOk"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // The reader uses the calendar, a part of the dialog, so it may run only while the dialog
    // exists.
    const std::function<std::optional<QDate>()> read
        = [calendar] { return std::optional<QDate>(calendar->selectedDate()); };
    // No answer leaves the earlier date in place instead of clearing it.
    const std::optional<QDate> picked = co_await core::askDialog<QDate>(dialog, read);
    if (alive && picked)
        chooseDate(picked);
}

void CreateExpirationScreen::_addToTable()
{
    // Validated before any return, so that a bad lot number and a missing product are reported by
    // the same click.
    const bool lotOk = m_lot->validate();
    // The index counts only after a choice by the user; whatever the combo box may have selected
    // by itself is treated as -1.
    const int index = m_productChosen ? m_product->currentIndex() : -1;
    m_productError->setVisible(index < 0);
    // The upper bound protects at() below in case the product list has become shorter than the
    // picker's index.
    if (!lotOk || index < 0 || !m_date || index >= m_products.products().size())
        return;
    // The picker's index is used directly as a position in the provider's list, so
    // ProductChoiceModel has to keep the same order without extra entries.
    const Product &product = m_products.products().at(index);
    // The row holds its own id and name, independent of later catalogue reloads. The expiry is
    // stored as midnight at the start of the chosen day.
    m_state->addRow({ m_lot->value(), product.id, product.name, core::Clock::at(*m_date, QTime(0, 0)) });
    m_lot->lineEdit()->clear();
    m_product->setCurrentIndex(-1);
    // Has to be reset by hand because setCurrentIndex() does not emit activated. The next row then
    // needs a fresh choice of product.
    m_productChosen = false;
    chooseDate(std::nullopt);
}

void CreateExpirationScreen::_removeEntry(int position)
{
    m_state->removeRow(position);
}

// Rebuilds the whole table on each change instead of patching it. That keeps badge numbers and
// delete positions equal to the current order of rows.
void CreateExpirationScreen::refreshRows()
{
    listpage::clearLayout(m_rows);
    const QList<ExpirationEntryState::Row> &rows = m_state->rows();
    if (rows.isEmpty()) {
        QLabel *none
            = detailkit::line(QStringLiteral("ยังไม่มีรายการในตาราง"), QStringLiteral("hint"), m_scaffold->body());
        none->setObjectName(QStringLiteral("expirationNoRows"));
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const ExpirationEntryState::Row &row = rows.at(i);
        auto *badge = new QLabel(QString::number(i + 1), m_scaffold->body());
        AppTheme::setVariant(badge, QStringLiteral("badge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        listpage::CardRow card = listpage::makeCardRow(m_scaffold->body(), QStringLiteral("expirationRow"), badge,
            row.productName, QStringLiteral("expirationRowName"));
        card.texts->addWidget(
            detailkit::plain(QStringLiteral("เลขล็อต: ") + row.lotNumber, QStringLiteral("muted"), card.card));
        card.texts->addWidget(detailkit::plain(
            QStringLiteral("วันหมดอายุ: ") + dayText(row.expirationDate.date()), QStringLiteral("muted"), card.card));
        auto *remove = new QToolButton(card.card);
        AppTheme::setVariant(remove, QStringLiteral("icon"));
        remove->setObjectName(QStringLiteral("expirationRowDelete"));
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kBarIconSize, QColor(AppTheme::kDanger))));
        // The captured position holds only until the next change. With three rows, deleting
        // position 0 moves the second row to 0, and the rebuild gives it badge 1 and a button for
        // position 0.
        connect(remove, &QToolButton::clicked, this, [this, i] { _removeEntry(i); });
        card.row->addWidget(remove, 0, Qt::AlignVCenter);
        m_rows->addWidget(card.card);
    }
    const bool saving = m_state->isSaving();
    m_save->setVisible(!rows.isEmpty());
    m_save->setEnabled(!saving);
    // The text is blanked while saving because the spinner sits in the middle of the same button.
    m_save->setText(saving ? QString() : m_state->saveLabel());
    m_saveSpinner->setVisible(saving);
}

// Each ending has its own way out: dropped stays silent, nothingToSave warns, allSaved reports and
// leaves, and anything else shows the counts with the errors.
QCoro::Task<void> CreateExpirationScreen::_saveAll()
{
    using Ending = ExpirationEntryState::SaveEnding;
    const QPointer<CreateExpirationScreen> alive(this);
    const ExpirationEntryState::SaveOutcome outcome = co_await m_state->saveAll();
    // The outcome is a local copy in the coroutine and stays readable, but a destroyed screen can
    // show neither message nor dialog.
    if (!alive || outcome.ending == Ending::dropped)
        co_return;
    if (outcome.ending == Ending::nothingToSave) {
        core::showSnack(this, QStringLiteral("ไม่มีรายการที่จะบันทึก"), core::SnackKind::Warning);
        co_return;
    }
    if (outcome.ending == Ending::allSaved) {
        core::showSnack(this,
            QStringLiteral("บันทึกสำเร็จทั้งหมด ") + QString::number(outcome.result.success) + QStringLiteral(" รายการ"),
            core::SnackKind::Success);
        // Leaves the page with true as its result; without a navigator around the screen, it
        // simply stays.
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    }
    // With 3 saved and 1 failed, the text holds the two counts on lines of their own, a blank
    // line, the errors heading and then one bullet per error.
    QString text = QStringLiteral("สำเร็จ: ") + QString::number(outcome.result.success) + QStringLiteral("\nล้มเหลว: ")
        + QString::number(outcome.result.failed) + QStringLiteral("\n\nข้อผิดพลาด");
    for (const QString &error : outcome.result.errors)
        text += QStringLiteral("\n• ") + error;
    questionkit::Question result;
    result.objectName = QStringLiteral("expirationSaveResult");
    result.title = QStringLiteral("ผลการบันทึก");
    result.text = text;
    result.cancelLabel.clear();
    result.confirmLabel = QStringLiteral("ตกลง");
    result.confirmVariant.clear();
    // The answer is not used: the question only has to be closed before the page may go.
    co_await questionkit::ask(this, result);
    // The screen may have gone while the question was open, hence the second check. The outcome
    // itself decides whether a partly failed save closes the page.
    if (alive && outcome.closesPage())
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
}
