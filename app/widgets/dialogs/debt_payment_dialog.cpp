/*
 * Collects a customer, a due date, an order number and a note for an amount to be paid later.
 * DebtPaymentState holds the customer and the due date, and the widgets are refilled from it:
 * rebuildChoices() fills the customer box and refreshDetails() shows the due date and the
 * customer's figures. ask() opens the dialog, starts loadCustomers() beside it and waits for the
 * end. confirm() asks the state for a result and closes the dialog only when there is one.
 */
#include "widgets/dialogs/debt_payment_dialog.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString debtPaymentBaht(double value)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(value, 2);
}

} // namespace

DebtPaymentDialog::DebtPaymentDialog(double amount, std::optional<Customer> customer, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_state(amount, std::move(customer), core::Clock::now())
{
    setObjectName(QStringLiteral("debtPaymentDialog"));
    setModal(true);
    setMinimumWidth(500);
    setWindowTitle(QStringLiteral("ชำระแบบเครดิต/หนี้"));
    core::DialogFrame frame(this, QStringLiteral("ชำระแบบเครดิต/หนี้"), QStringLiteral("dialogTitle"));
    QVBoxLayout *layout = frame.column();
    auto *amountRow = new QHBoxLayout();
    amountRow->addWidget(detailkit::line(QStringLiteral("ยอดเงินที่ติดหนี้:"), QStringLiteral("strong"), this));
    amountRow->addStretch();
    amountRow->addWidget(detailkit::line(debtPaymentBaht(amount), QStringLiteral("errorStrong"), this));
    layout->addLayout(amountRow);

    layout->addWidget(detailkit::line(QStringLiteral("ลูกค้า *"), QStringLiteral("fieldLabel"), this));
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("ค้นหาชื่อลูกค้า..."));
    // textEdited fires for typing only, not for setText(), so the box is refilled just when the
    // cashier changes the search.
    connect(m_search, &QLineEdit::textEdited, this, [this] { rebuildChoices(); });
    layout->addWidget(m_search);
    m_customers = new QComboBox(this);
    m_customers->setObjectName(QStringLiteral("debtCustomer"));
    // activated fires only when the user picks a row. The clear() and setCurrentIndex() calls in
    // rebuildChoices() therefore never reach choose() and cannot change the selection.
    connect(m_customers, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_customers->itemData(index);
        std::optional<Customer> chosen;
        // Searches the same filtered list that rebuildChoices() filled the box from. The prompt
        // row carries no id, so its QVariant is invalid, nothing matches and choose() receives an
        // empty customer.
        for (const Customer &c : m_state.offered(m_search->text())) {
            if (id.isValid() && c.id == id.toLongLong())
                chosen = c;
        }
        m_state.choose(chosen, core::Clock::now());
        refreshDetails();
    });
    layout->addWidget(m_customers);
    m_customerError = detailkit::line(QStringLiteral("กรุณาเลือกลูกค้า"), QStringLiteral("error"), this);
    m_customerError->hide();
    layout->addWidget(m_customerError);

    layout->addWidget(detailkit::line(QStringLiteral("วันที่กำหนดชำระ *"), QStringLiteral("fieldLabel"), this));
    auto *dueRow = new QHBoxLayout();
    m_dueDate = new QDateEdit(this);
    m_dueDate->setObjectName(QStringLiteral("debtDueDate"));
    m_dueDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_dueDate->setCalendarPopup(true);
    const QDate today = core::Clock::now().date();
    // Due dates run from today to 365 days ahead: opened on 1 March 2025, the last day offered is
    // 1 March 2026. Setting the range can move the editor's date, so it comes before the
    // connection below, whose handler uses m_days, and that label does not exist yet.
    m_dueDate->setDateRange(today, today.addDays(365));
    connect(m_dueDate, &QDateEdit::userDateChanged, this, [this](const QDate &date) {
        // A date picked by the cashier is the due date itself.
        m_state.setDueDate(core::Clock::at(date, core::Clock::now().time()));
        m_days->setText(m_state.daysText(core::Clock::now()));
    });
    dueRow->addWidget(m_dueDate, 1);
    m_days = detailkit::line(QString(), QStringLiteral("badge"), this);
    m_days->setObjectName(QStringLiteral("debtDays"));
    dueRow->addWidget(m_days);
    layout->addLayout(dueRow);

    layout->addWidget(detailkit::line(QStringLiteral("หมายเลข PO ลูกค้า"), QStringLiteral("fieldLabel"), this));
    m_purchaseOrder = new QLineEdit(this);
    m_purchaseOrder->setObjectName(QStringLiteral("debtPurchaseOrder"));
    m_purchaseOrder->setPlaceholderText(QStringLiteral("ระบุหมายเลข PO (ถ้ามี)"));
    m_purchaseOrder->setMaxLength(100);
    layout->addWidget(m_purchaseOrder);
    layout->addWidget(detailkit::line(QStringLiteral("หมายเหตุเพิ่มเติม"), QStringLiteral("fieldLabel"), this));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("debtNote"));
    m_note->setPlaceholderText(QStringLiteral("บันทึกหมายเหตุเพิ่มเติม (ถ้ามี)"));
    m_note->setMaximumHeight(AppTheme::kControlHeight * 2);
    // Setting the shortened text fires textChanged again; the second pass finds exactly 500 and
    // stops. A pasted note of 620 is cut to its first 500, counted in QString's UTF-16 units.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (m_note->toPlainText().size() > 500)
            m_note->setPlainText(m_note->toPlainText().left(500));
    });
    layout->addWidget(m_note);
    // The chosen customer's box: a panel of its own, with room round its lines, so its Thai marks
    // are not cut against the buttons under it.
    m_details = detailkit::line(QString(), QString(), this);
    AppTheme::setVariant(m_details, QStringLiteral("panel"), QStringLiteral("info"));
    m_details->setObjectName(QStringLiteral("debtCustomerDetails"));
    layout->addWidget(m_details);

    // The two buttons share the row.
    QHBoxLayout *buttons = frame.footer(false);
    QPushButton *cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("debtCancel"), QString());
    m_confirm = frame.addAction(QStringLiteral("ยืนยัน"), QStringLiteral("debtConfirm"), QStringLiteral("danger"));
    connect(m_confirm, &QPushButton::clicked, this, &DebtPaymentDialog::confirm);
    buttons->setStretchFactor(cancel, 1);
    buttons->setStretchFactor(m_confirm, 1);
    // These run last because between them they write to the customer box, the date editor, the
    // days badge and the details label, which must all exist by now.
    rebuildChoices();
    refreshDetails();
}

QCoro::Task<std::optional<QJsonObject>> DebtPaymentDialog::ask(
    QWidget *parent, double amount, std::optional<Customer> customer)
{
    auto *dialog = new DebtPaymentDialog(amount, std::move(customer), parent);
    // open() returns at once, unlike exec(), so the customers can load while the dialog is already
    // on screen.
    dialog->open();
    core::runDetached(dialog->loadCustomers(), QStringLiteral("DebtPaymentDialog"));
    std::optional<QJsonObject> answer = co_await core::askDialog(dialog);
    co_return answer;
}

QCoro::Task<void> DebtPaymentDialog::loadCustomers()
{
    // The dialog may be destroyed while the fetch is pending. The guard is taken before the wait
    // and checked straight after it, before any member is touched.
    auto alive = core::aliveGuard(this);
    m_customers->setEnabled(false);
    DebtPaymentState::FetchedCustomers fetched = co_await DebtPaymentState::fetchCustomers();
    if (!alive)
        co_return;
    // A failed fetch leaves the state as it was. Both branches go on to enable the box and refill
    // it, so a customer handed to the constructor is not dropped by the failure.
    if (fetched.failure) {
        if (auto *host = core::SnackBarHost::of(parentWidget() ? parentWidget() : this))
            host->show(QStringLiteral("ไม่สามารถโหลดข้อมูลลูกค้า: ") + *fetched.failure);
    } else {
        m_state.setLoadedCustomers(std::move(fetched.customers), core::Clock::now());
    }
    m_customers->setEnabled(true);
    rebuildChoices();
    refreshDetails();
}

void DebtPaymentDialog::rebuildChoices()
{
    m_customers->clear();
    // The prompt is added without an id, which is how the activated handler recognises "no
    // customer". Being the first row in an empty box it also becomes the current one, until a row
    // matching the state's customer takes over.
    m_customers->addItem(QStringLiteral("กรุณาเลือกลูกค้า"));
    for (const Customer &customer : m_state.offered(m_search->text())) {
        QString text = customer.name;
        if (customer.defaultPaymentTerm)
            text += QStringLiteral("  (เทอม ") + QString::number(*customer.defaultPaymentTerm) + QStringLiteral(" วัน)");
        m_customers->addItem(text, customer.id);
        // The row just added is the last, so its index is count() - 1: with the prompt and two
        // customers in the box, the second customer is at 2.
        if (m_state.selectedCustomer() && *m_state.selectedCustomer() == customer)
            m_customers->setCurrentIndex(m_customers->count() - 1);
    }
}

void DebtPaymentDialog::refreshDetails()
{
    // Without the blocker setDate() would fire userDateChanged, and its handler would write the
    // date back into the state with the present time of day. The days badge is normally updated by
    // that handler, so it is set by hand here.
    const QSignalBlocker block(m_dueDate);
    m_dueDate->setDate(core::Clock::inShop(m_state.dueDate()).date());
    m_days->setText(m_state.daysText(core::Clock::now()));
    const std::optional<Customer> &customer = m_state.selectedCustomer();
    m_details->setVisible(customer.has_value());
    if (!customer)
        return;
    QStringList lines { QStringLiteral("ข้อมูลลูกค้า:"), customer->phone };
    if (customer->maxDebt)
        lines << QStringLiteral("วงเงินเครดิต: ") + debtPaymentBaht(*customer->maxDebt);
    // A balance below zero is money owed and is shown without its sign: -250 is printed as 250.
    // Zero or more adds no line.
    if (customer->creditBalance < 0)
        lines << QStringLiteral("หนี้คงค้าง: ") + debtPaymentBaht(-customer->creditBalance);
    m_details->setText(lines.join(u'\n'));
}

void DebtPaymentDialog::confirm()
{
    // m_result is stored before accept() because answer() returns it once the dialog ends. When
    // the state gives no result it stays empty, the customer error appears and the dialog remains
    // open; a later success hides the error again.
    m_result = m_state.result(m_purchaseOrder->text(), m_note->toPlainText());
    m_customerError->setVisible(!m_result);
    if (!m_result)
        return;
    accept();
}
