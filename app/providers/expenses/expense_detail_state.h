#pragma once
// What the expense detail decides: the face (the expense shown only once it is the one asked
// for, never another one loaded before), the rows it shows and the delete with its message.
// The expense itself is the application-wide ExpenseProvider's. Owned by its screen.
#include "core/change_notifier.h"
#include "models/expenses/expense.h"
#include "providers/expenses/expense_list_state.h"
#include "providers/expenses/expense_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <optional>

class ExpenseDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseDetailState)

public:
    enum class Face { loading, failed, missing, shown };

    ExpenseDetailState(ExpenseProvider &expenses, qint64 expenseId, QObject *parent = nullptr);

    qint64 expenseId() const { return m_id; }
    Face face() const;
    // The holder's failure text, empty without one.
    QString errorText() const;
    // The expense when it is the one this detail shows.
    std::optional<Expense> expense() const;
    // "dd/MM/yyyy HH:mm" of the recording and of the last change (none when it is the recording's moment).
    static QString recordedText(const Expense &expense);
    static std::optional<QString> changedText(const Expense &expense);
    // The notes row's text, none without notes.
    static std::optional<QString> notesText(const Expense &expense);

    QCoro::Task<void> load();
    QCoro::Task<Outcome> deleteExpense();

    // The receipt picture from "receipt_url" as the server gives it (no base address, no token).
    enum class Receipt { none, loading, failed, loaded };
    Receipt receiptFace() const { return m_receiptFace; }
    const QByteArray &receiptBytes() const { return m_receipt; }
    // Fetches the shown expense's receipt once per address.
    QCoro::Task<void> loadReceipt();

private:
    QPointer<ExpenseProvider> m_expenses;
    qint64 m_id;
    Receipt m_receiptFace = Receipt::none;
    QString m_receiptUrl;
    QByteArray m_receipt;
};
