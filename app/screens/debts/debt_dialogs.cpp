/*
 * Builds three modal dialogs for debts and turns what the user enters into one answer each. In the
 * filter dialog each pick, search and date goes to a DebtFilterDialogState, whose changed signal
 * runs refresh(), and refresh() writes the form's values back into the widgets. The two payment
 * dialogs have no such form and share addPaymentEnd() for the payment type and the buttons. The
 * bulk one reads its type when asked for the answer, while the single one stores its answer in
 * submit(), after its checks and before it closes.
 */
#include "screens/debts/debt_dialogs.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "models/debts/debt_records.h"
#include "providers/debts/debt_filter_dialog_state.h"
#include "screens/debts/debt_view_kit.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("DebtDialogs");

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return debtview::text(text, QStringLiteral("fieldLabel"), parent);
}

// The payment dialogs' end: the payment type under its label (the first type chosen), then
// "ยกเลิก" and the green "ชำระเงิน" (named `payName`), which the dialog connects.
struct PaymentEnd
{
    QComboBox *type = nullptr;
    QPushButton *pay = nullptr;
};
// Appends to the caller's frame, so the caller adds its own fields first and the payment type
// lands under them. The pointers in the result are only for reading and connecting; the combo box
// is a child of `dialog`.
PaymentEnd addPaymentEnd(core::DialogFrame &frame, QDialog *dialog, const QString &typeName, const QString &payName)
{
    PaymentEnd end;
    frame.column()->addWidget(fieldLabel(QStringLiteral("ประเภทการชำระ"), dialog));
    end.type = new QComboBox(dialog);
    end.type->setObjectName(typeName);
    // Each item carries the type's number as its data, which answer() and submit() read back; the
    // text is for show.
    for (const int type : debts::paymentTypes())
        end.type->addItem(debts::paymentTypeText(type), type);
    // With no types at all the index stays -1, the case submit() tests for.
    end.type->setCurrentIndex(0);
    frame.column()->addWidget(end.type);
    frame.addCancel(QStringLiteral("ยกเลิก"), QString(), QStringLiteral("secondary"));
    end.pay = frame.addAction(QStringLiteral("ชำระเงิน"), payName, QStringLiteral("success"));
    return end;
}

} // namespace

// The form gets its own copy of the filters and is a child of the dialog, so what is picked here
// reaches nobody before answer() is read.
DebtFilterDialog::DebtFilterDialog(DebtTabState::Filters filters, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_form(new DebtFilterDialogState(std::move(filters), this))
{
    setObjectName(QStringLiteral("debtFilterDialog"));
    setWindowTitle(QStringLiteral("กรองข้อมูล"));
    setModal(true);
    core::DialogFrame frame(this, QStringLiteral("กรองข้อมูล"), QStringLiteral("dialogTitle"));
    QVBoxLayout *column = frame.column();

    column->addWidget(fieldLabel(QStringLiteral("สถานะ"), this));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("debtFilterStatus"));
    // "All" carries an empty string: the handler below turns it into no status, and refresh()
    // finds this item by the same empty string when the filter has none.
    m_status->addItem(QStringLiteral("ทั้งหมด"), QString());
    for (const QString &code : debts::statusCodes())
        m_status->addItem(debts::statusText(code), code);
    column->addWidget(m_status);
    connect(m_status, &QComboBox::currentIndexChanged, this, [this](int index) {
        // refresh() selects the index itself, and that also fires this signal. Without the guard
        // the form would be written to again while its own change is being shown.
        if (m_filling)
            return;
        const QString code = m_status->itemData(index).toString();
        m_form->setStatus(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });

    column->addWidget(fieldLabel(QStringLiteral("ลูกค้า"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("debtFilterCustomer"));
    m_search->setPlaceholderText(QStringLiteral("พิมพ์ชื่อลูกค้า (ขั้นต่ำ 3 ตัวอักษร)"));
    m_search->setText(m_form->filters().customerName.value_or(QString()));
    column->addWidget(m_search);
    // textEdited fires for the user's typing and not for setText(), so putting a chosen customer's
    // name into the field starts no new search.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString &text) { core::runDetached(m_form->search(text), kOwner); });
    // The line edit owns this action, and refresh() looks it up there by its object name instead
    // of through a member.
    auto *clearCustomer
        = m_search->addAction(QIcon::fromTheme(QStringLiteral("edit-clear")), QLineEdit::TrailingPosition);
    clearCustomer->setObjectName(QStringLiteral("debtFilterCustomerClear"));
    clearCustomer->setText(QStringLiteral("ล้าง"));
    connect(clearCustomer, &QAction::triggered, this, [this] {
        m_form->clearCustomer();
        m_search->clear();
    });

    m_resultBox = new QStackedWidget(this);
    m_resultBox->setObjectName(QStringLiteral("debtFilterResults"));
    m_resultBox->setMaximumHeight(200);
    // The pages are added in the order refresh() counts on: 0 the spinner, 1 the "not found" text,
    // 2 the list.
    m_resultBox->addWidget(debtview::spinner(m_resultBox));
    QLabel *noResults = debtview::text(QStringLiteral("ไม่พบลูกค้าที่ค้นหา"), QStringLiteral("muted"), m_resultBox);
    m_resultBox->addWidget(noResults);
    m_results = new QListWidget(m_resultBox);
    m_results->setObjectName(QStringLiteral("debtFilterResultList"));
    m_resultBox->addWidget(m_results);
    column->addWidget(m_resultBox);
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row is an index into results(), as refresh() fills the list in that order. The range
        // is tested before the index is used.
        const int row = m_results->row(item);
        if (row < 0 || row >= m_form->results().size())
            return;
        // A copy and not a reference, since the name is still read after selectCustomer(),
        // whatever that call does to the results.
        const Customer chosen = m_form->results().at(row);
        m_form->selectCustomer(chosen);
        m_search->setText(chosen.name);
    });

    column->addWidget(fieldLabel(QStringLiteral("ช่วงวันที่"), this));
    auto *dates = new QHBoxLayout;
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("debtFilterStart"));
    m_end = new QPushButton(this);
    m_end->setObjectName(QStringLiteral("debtFilterEnd"));
    for (QPushButton *button : { m_start, m_end })
        AppTheme::setVariant(button, QStringLiteral("secondary"));
    dates->addWidget(m_start);
    dates->addWidget(m_end);
    column->addLayout(dates);
    connect(m_start, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(true), kOwner); });
    connect(m_end, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(false), kOwner); });

    frame.footer(false); // "ล้างตัวกรอง" at the start, the other two at the end
    m_clear = frame.addAction(QStringLiteral("ล้างตัวกรอง"), QStringLiteral("debtFilterClear"), QStringLiteral("text"));
    frame.footer()->addStretch();
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("debtFilterCancel"), QStringLiteral("secondary"));
    m_apply = frame.addAction(QStringLiteral("ใช้งาน"), QStringLiteral("debtFilterApply"));
    // Clearing does not close the dialog; the user still has to apply or cancel.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_form->clearFilters();
        m_search->clear();
    });
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);

    // Connected only now, when the widgets refresh() writes to exist. The call after it shows the
    // filters the dialog was opened with, as no change has been signalled for them.
    connect(m_form, &DebtFilterDialogState::changed, this, &DebtFilterDialog::refresh);
    refresh();
}

// Holds a value even when no filter is set, so "no filters" is an answer of its own.
std::optional<DebtFilterDialog::Answer> DebtFilterDialog::answer() const
{
    return m_form->filters();
}

// Redraws the whole dialog from the form. The search text is left alone, so a change that arrives
// while the user types does not rewrite the field; the handlers that choose or clear a customer
// set it themselves.
void DebtFilterDialog::refresh()
{
    const DebtTabState::Filters &filters = m_form->filters();
    m_filling = true;
    // No status looks for the empty string and finds item 0. A code that is not in the list gives
    // -1, which also falls back to item 0.
    const int index = m_status->findData(filters.status.value_or(QString()));
    m_status->setCurrentIndex(index < 0 ? 0 : index);
    m_filling = false;
    // With no date the button asks for one, as in "วันที่เริ่มต้น: เลือกวันที่"; with one, the
    // formatted date follows the colon.
    const auto dateText = [](const std::optional<QDate> &date, const QString &label) -> QString {
        return label + QStringLiteral(": ") + (date ? datetime::formatDate(*date) : QStringLiteral("เลือกวันที่"));
    };
    m_start->setText(dateText(filters.startDate, QStringLiteral("วันที่เริ่มต้น")));
    m_end->setText(dateText(filters.endDate, QStringLiteral("วันที่สิ้นสุด")));
    // Shown for a chosen customer only; typed text without a choice has no customerId.
    if (auto *clearCustomer = m_search->findChild<QAction *>(QStringLiteral("debtFilterCustomerClear")))
        clearCustomer->setVisible(filters.customerId.has_value());
    m_resultBox->setVisible(m_form->showsResults());
    m_results->clear();
    for (const Customer &customer : m_form->results())
        m_results->addItem(customer.name + u'\n' + customer.phone);
    // A running search shows the spinner even if earlier results are still held. After it, no
    // results give page 1 and one or more give page 2.
    if (m_form->isSearching())
        m_resultBox->setCurrentIndex(0);
    else
        m_resultBox->setCurrentIndex(m_form->results().isEmpty() ? 1 : 2);
}

// Opens the picker at the filter's present date, or today if it has none, and offers days from 1
// January 2020 up to today.
QCoro::Task<void> DebtFilterDialog::pickDate(bool start)
{
    // The dialog can be destroyed while the picker is open, so this is tested after the wait
    // before a member is touched. A picker left without a date changes nothing.
    const QPointer<DebtFilterDialog> alive(this);
    const QDate today = core::Clock::now().date();
    const std::optional<QDate> current = start ? m_form->filters().startDate : m_form->filters().endDate;
    const QDate initial = current.value_or(today);
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, QDate(2020, 1, 1), today);
    if (!alive || !picked)
        co_return;
    if (start)
        m_form->setStartDate(picked);
    else
        m_form->setEndDate(picked);
}

// Shows the count and the amount as the caller worked them out. Only the type can be chosen, so
// the pay button accepts at once without a check.
BulkPaymentDialog::BulkPaymentDialog(int count, double amount, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(QStringLiteral("bulkPaymentDialog"));
    setWindowTitle(QStringLiteral("ชำระหนี้หลายรายการ"));
    setModal(true);
    core::DialogFrame frame(this, QStringLiteral("ชำระหนี้หลายรายการ"), QStringLiteral("dialogTitle"));
    QVBoxLayout *column = frame.column();
    QLabel *countLabel = debtview::text(
        QStringLiteral("จำนวน ") + QString::number(count) + QStringLiteral(" รายการ"), QString(), this);
    countLabel->setObjectName(QStringLiteral("bulkPaymentCount"));
    column->addWidget(countLabel);
    column->addWidget(fieldLabel(QStringLiteral("ยอดชำระทั้งหมด"), this));
    auto *box = new QFrame(this);
    AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *boxRow = new QHBoxLayout(box);
    QLabel *amountLabel = debtview::text(debts::baht(amount), QStringLiteral("valueStrong"), box);
    amountLabel->setObjectName(QStringLiteral("bulkPaymentAmount"));
    boxRow->addWidget(amountLabel);
    column->addWidget(box);
    const PaymentEnd end
        = addPaymentEnd(frame, this, QStringLiteral("bulkPaymentType"), QStringLiteral("bulkPaymentPay"));
    m_type = end.type;
    m_pay = end.pay;
    connect(m_pay, &QPushButton::clicked, this, &QDialog::accept);
}

// Read from the combo box itself, so the dialog must still exist. With no item selected the data
// is invalid and the answer is 0.
std::optional<int> BulkPaymentDialog::answer() const
{
    return m_type->currentData().toInt();
}

DebtPaymentAmountDialog::DebtPaymentAmountDialog(double startAmount, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(QStringLiteral("debtPaymentAmountDialog"));
    setWindowTitle(QStringLiteral("ชำระเงิน"));
    setModal(true);
    core::DialogFrame frame(this, QStringLiteral("ชำระเงิน"), QStringLiteral("dialogTitle"));
    QVBoxLayout *column = frame.column();
    column->addWidget(fieldLabel(QStringLiteral("จำนวนเงินที่ชำระ"), this));
    // The start text is set before textChanged is connected below, so it does not pass through
    // amountFieldText(); amountFieldStart() has to give a fitting text itself.
    m_amount = new QLineEdit(debts::amountFieldStart(startAmount), this);
    m_amount->setObjectName(QStringLiteral("debtPaymentAmount"));
    m_amount->setPlaceholderText(QStringLiteral("ระบุจำนวนเงิน"));
    m_amount->setClearButtonEnabled(true);
    // Only a hint for on-screen keyboards; what a keyboard or a paste puts in is held to the rule
    // by the textChanged handler.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    BarcodeKeyboardWidget::keepKeysFrom(m_amount); // a payment typed briskly is no code
    m_amount->addAction(QIcon(), QLineEdit::LeadingPosition)->setText(QStringLiteral("฿"));
    column->addWidget(m_amount);
    // textChanged also fires for the setText() inside, so the handler runs once more on the
    // corrected text. It stops there only because amountFieldText() leaves its own result as it
    // is; a rule that kept altering its output would never end.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString kept = debts::amountFieldText(text);
        if (kept != text)
            m_amount->setText(kept);
    });
    const PaymentEnd end
        = addPaymentEnd(frame, this, QStringLiteral("debtPaymentType"), QStringLiteral("debtPaymentPay"));
    m_type = end.type;
    m_pay = end.pay;
    connect(m_pay, &QPushButton::clicked, this, &DebtPaymentAmountDialog::submit);
}

// Tests the amount first and then the type, so one message shows at a time. Either refusal returns
// without accept(), and the typed text stays for correction.
void DebtPaymentAmountDialog::submit()
{
    const std::optional<double> amount = debts::payableAmount(m_amount->text());
    if (!amount) {
        core::showSnack(this, QStringLiteral("กรุณาระบุจำนวนเงินที่ถูกต้อง"), core::SnackKind::Error);
        return;
    }
    if (m_type->currentIndex() < 0) {
        core::showSnack(this, QStringLiteral("กรุณาเลือกประเภทการชำระ"), core::SnackKind::Error);
        return;
    }
    // Stored before accept(), as the answer is read once the dialog has ended. Until then, and
    // after a cancel, m_answer is empty.
    m_answer = Answer { m_type->currentData().toInt(), *amount };
    accept();
}
