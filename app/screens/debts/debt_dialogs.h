#pragma once
// The dialogs of the debt screens: the all-debts filter (its customer search on DebtFilterDialogState),
// the payment of the selected debts at once, and the payment of one debt with an amount typed.
// Each hands back its answer through core::askDialog.
#include "core/ui/dialog_answer.h"
#include "providers/debts/debt_list_state.h"

#include <QCoroTask>
#include <optional>
#include <utility>

class DebtFilterDialogState;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class DebtFilterDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtFilterDialog)

public:
    using Answer = DebtTabState::Filters;

    DebtFilterDialog(DebtTabState::Filters filters, QWidget *parent = nullptr);

    std::optional<Answer> answer() const;
    DebtFilterDialogState &form() const { return *m_form; }

private:
    void refresh();
    QCoro::Task<void> pickDate(bool start);

    DebtFilterDialogState *m_form = nullptr;
    QComboBox *m_status = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_resultBox = nullptr;
    QListWidget *m_results = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_filling = false;
};

// "ชำระหนี้หลายรายการ": the count and the amount, and the payment type (answered).
class BulkPaymentDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BulkPaymentDialog)

public:
    using Answer = int;

    BulkPaymentDialog(int count, double amount, QWidget *parent = nullptr);

    std::optional<int> answer() const;

private:
    QComboBox *m_type = nullptr;
    QPushButton *m_pay = nullptr;
};

// "ชำระเงิน" of one debt: the amount (prefilled, kept to the amount rule) and the payment type;
// an amount that cannot be paid is refused with a snack bar and the dialog stays open.
class DebtPaymentAmountDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentAmountDialog)

public:
    using Answer = std::pair<int, double>; // payment type, amount

    DebtPaymentAmountDialog(double startAmount, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void submit();

    QLineEdit *m_amount = nullptr;
    QComboBox *m_type = nullptr;
    QPushButton *m_pay = nullptr;
    std::optional<Answer> m_answer;
};
