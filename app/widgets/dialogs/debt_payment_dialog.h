#pragma once
// The pay-later dialog of the checkout: who owes the amount, by when, and an optional purchase
// order number and note. It writes nothing; `ask` completes with the result map, or none when the
// cashier cancels (or the dialog goes away). A tap outside does not close it.
#include "core/ui/dialog_answer.h"
#include "providers/checkout/debt_payment_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class DebtPaymentDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentDialog)

public:
    using Answer = QJsonObject;

    DebtPaymentDialog(double amount, std::optional<Customer> customer, QWidget *parent = nullptr);

    // Opens a dialog over `parent`, loads the customers and waits for its end.
    static QCoro::Task<std::optional<QJsonObject>> ask(
        QWidget *parent, double amount, std::optional<Customer> customer);

    const DebtPaymentState &state() const { return m_state; }
    std::optional<QJsonObject> answer() const { return m_result; }
    QCoro::Task<void> loadCustomers();

private:
    void rebuildChoices();
    void refreshDetails();
    void confirm();

    DebtPaymentState m_state;
    std::optional<QJsonObject> m_result;
    QLineEdit *m_search = nullptr;
    QComboBox *m_customers = nullptr;
    QLabel *m_customerError = nullptr;
    QDateEdit *m_dueDate = nullptr;
    QLabel *m_days = nullptr;
    QLineEdit *m_purchaseOrder = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLabel *m_details = nullptr;
    QPushButton *m_confirm = nullptr;
};
