/*
 * Binds input widgets to a form state held by value: user edits go into m_state, refresh() draws
 * m_state back into the widgets, and the tasks that wait for a dialog or a save are started
 * through run().
 */
#pragma once
// The expense form: a new expense, or a change of one (category, description, amount, day,
// payment method, notes and a receipt picture). Closes with true after a save. A view over
// ExpenseFormState.
#include "models/expenses/expense.h"
#include "providers/expenses/expense_form_state.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class BusyIndicator;

namespace core {
class AppScope;
}

class ExpenseFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseFormScreen)

public:
    ExpenseFormScreen(core::AppScope &scope, std::optional<Expense> expense, QWidget *parent = nullptr);
    ~ExpenseFormScreen() override;

    // Refers to the member itself, so the reference is good only while the form lives.
    ExpenseFormState &state() { return m_state; }

    QCoro::Task<void> selectDate();
    QCoro::Task<void> showImageSourceDialog();
    QCoro::Task<void> saveExpense();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run(QCoro::Task<void> task);
    void refresh();
    void showChecks(bool shown);
    QCoro::Task<void> pickImage();

    ExpenseFormState m_state;
    // Turns true at the first save attempt and is not set back; until then showChecks() hides the
    // messages.
    bool m_checked = false;
    // The widgets below are owned by their Qt parents; these pointers are only for reaching them.
    QToolButton *m_saveAction = nullptr;
    BusyIndicator *m_saveSpinner = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_categoryError = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionError = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountError = nullptr;
    QPushButton *m_date = nullptr;
    // Pages: 0 loading, 1 no method, 2 the combo box.
    QStackedWidget *m_paymentFaces = nullptr;
    QComboBox *m_payment = nullptr;
    QLabel *m_paymentError = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_addPicture = nullptr;
    // Pages: 0 picked picture, 1 uploaded receipt, 2 no receipt.
    QStackedWidget *m_receiptFaces = nullptr;
    QLabel *m_preview = nullptr;
    QToolButton *m_removePicture = nullptr;
    QPushButton *m_save = nullptr;
};
