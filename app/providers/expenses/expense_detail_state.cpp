/*
 * Presents one expense out of the shared provider's selection and fetches its receipt picture. The
 * state holds only the id: the expense, loading flag and error are read from the provider at each
 * call, and its change signal is passed on to this state's listeners. The receipt is held here,
 * and loadReceipt() needs the expense to be loaded first, as it takes the address from it.
 */
#include "providers/expenses/expense_detail_state.h"

#include "providers/expenses/expense_provider.h"
#include "providers/shared/picture_fetch.h"
#include "utils/date_time.h"

ExpenseDetailState::ExpenseDetailState(ExpenseProvider &expenses, qint64 expenseId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_expenses(&expenses)
    , m_id(expenseId)
{
    connect(&expenses, &ExpenseProvider::changed, this, &ExpenseDetailState::notifyListeners);
}

std::optional<Expense> ExpenseDetailState::expense() const
{
    // The selection is shared, so it may belong to another detail: with expense 7 selected and 9
    // asked for, the result is empty and face() gives missing.
    const std::optional<Expense> &held = m_expenses->selectedExpense();
    if (held && held->id == m_id)
        return held;
    return std::nullopt;
}

ExpenseDetailState::Face ExpenseDetailState::face() const
{
    if (m_expenses->isLoading())
        return Face::loading;
    if (m_expenses->error())
        return Face::failed;
    return expense() ? Face::shown : Face::missing;
}

QString ExpenseDetailState::errorText() const
{
    return m_expenses->error().value_or(QString());
}

QString ExpenseDetailState::recordedText(const Expense &expense)
{
    return datetime::formatDateTime(expense.createdAt);
}

std::optional<QString> ExpenseDetailState::changedText(const Expense &expense)
{
    if (expense.updatedAt == expense.createdAt)
        return std::nullopt;
    return datetime::formatDateTime(expense.updatedAt);
}

std::optional<QString> ExpenseDetailState::notesText(const Expense &expense)
{
    if (!expense.notes || expense.notes->isEmpty())
        return std::nullopt;
    return expense.notes;
}

QCoro::Task<void> ExpenseDetailState::load()
{
    QPointer<ExpenseProvider> expenses = m_expenses;
    if (expenses)
        co_await expenses->fetchExpenseById(m_id);
}

QCoro::Task<Outcome> ExpenseDetailState::deleteExpense()
{
    return ExpenseListState::deleteThrough(m_expenses, m_id);
}

QCoro::Task<void> ExpenseDetailState::loadReceipt()
{
    const std::optional<Expense> shown = expense();
    const QString url = shown ? shown->receiptUrl.value_or(QString()) : QString();
    if (url == m_receiptUrl)
        co_return;
    // Stored before the fetch starts, so a second call for the same address returns early, also
    // after a failed fetch. An expense without a receipt matches the initial empty address and
    // stays at none.
    m_receiptUrl = url;
    m_receipt.clear();
    m_receiptFace = url.isEmpty() ? Receipt::none : Receipt::loading;
    notifyListeners();
    if (url.isEmpty())
        co_return;
    QPointer<ExpenseDetailState> alive(this);
    const QPointer<QObject> ticket(this);
    const std::optional<QByteArray> bytes = co_await PictureFetch::fetch(url, ticket);
    // The state may be gone, or a later call may have switched to another address, in which case
    // this answer is dropped.
    if (!alive || url != m_receiptUrl)
        co_return;
    m_receipt = bytes.value_or(QByteArray());
    m_receiptFace = bytes && !bytes->isEmpty() ? Receipt::loaded : Receipt::failed;
    notifyListeners();
}
