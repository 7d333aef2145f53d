/*
 * Shows the application-wide expense provider's records as a list screen needs them and forwards
 * the screen's filter, delete and resend actions to it. The chosen category and period are held
 * here as well; applying them copies them to the provider first and loads afterwards, because the
 * provider's filter setters do not load. Notifications of the provider and of the pending write
 * store are both passed on as this object's own. Coroutines that run on after an await check
 * guarded pointers, since the screen or the provider may be gone by then.
 */
#include "providers/expenses/expense_list_state.h"

#include "providers/expenses/expense_provider.h"
#include "providers/shared/kept_write_text.h"
#include "utils/number_format.h"

ExpenseListState::ExpenseListState(ExpenseProvider &expenses, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_expenses(&expenses)
{
    connect(&expenses, &ExpenseProvider::changed, this, &ExpenseListState::notifyListeners);
    // The kept expense lives in the store, not in the provider, so keptText() would go stale on
    // screen without this second subscription.
    connect(&PendingWriteStore::changes(), &core::ChangeNotifier::changed, this, &ExpenseListState::notifyListeners);
}

QString ExpenseListState::keptText() const
{
    const std::optional<PendingWrite> kept = ExpenseProvider::keptExpense();
    return kept ? kept->awaitingText() : QString();
}

QCoro::Task<Outcome> ExpenseListState::resendKept()
{
    const QPointer<ExpenseListState> alive(this);
    const QPointer<ExpenseProvider> expenses = m_expenses;
    // Copied before sending: the store keeps the write just until a definite answer, and the
    // failure text below still needs its awaitingText().
    const std::optional<PendingWrite> kept = ExpenseProvider::keptExpense();
    Outcome outcome;
    if (m_resending || !expenses || !kept)
        co_return outcome;
    m_resending = true;
    notifyListeners();
    const bool done = co_await expenses->resendKeptExpense();
    // The screen may have closed during the send, and then no member may be touched; the provider
    // finishes the write without it.
    if (!alive)
        co_return outcome;
    m_resending = false;
    notifyListeners();
    outcome.ok = done;
    if (done)
        outcome.message = QStringLiteral("บันทึกรายจ่ายสำเร็จ");
    else if (expenses && expenses->lastFailure())
        outcome.message = keptwrite::failureText(expenses->lastFailure(), kept->awaitingText());
    co_return outcome;
}

ExpenseListState::Face ExpenseListState::face() const
{
    // Loading needs an empty list, so a reload over 12 rows keeps those cards on screen. If that
    // reload fails, the error outranks the old rows and the face becomes failed.
    if (m_expenses->isLoading() && m_expenses->expenses().isEmpty())
        return Face::loading;
    if (m_expenses->error())
        return Face::failed;
    return m_expenses->expenses().isEmpty() ? Face::empty : Face::rows;
}

QString ExpenseListState::sumText() const
{
    return numfmt::formatBaht(m_expenses->listedSum());
}

QString ExpenseListState::countText() const
{
    return QString::number(m_expenses->total());
}

QString ExpenseListState::categoryChipText() const
{
    return m_category ? ExpenseCategory::getName(*m_category) : QString();
}

QString ExpenseListState::rangeChipText() const
{
    if (!m_range)
        return {};
    const QString form = QStringLiteral("dd/MM/yy");
    return m_range->start.toString(form) + QStringLiteral(" - ") + m_range->end.toString(form);
}

QString ExpenseListState::rangeText(const Range &range)
{
    const QString form = QStringLiteral("dd/MM/yyyy");
    return range.start.toString(form) + QStringLiteral(" - ") + range.end.toString(form);
}

QCoro::Task<void> ExpenseListState::load()
{
    QPointer<ExpenseProvider> expenses = m_expenses;
    if (expenses)
        co_await expenses->fetchExpenses();
}

QCoro::Task<void> ExpenseListState::applyFilters(std::optional<QString> category, std::optional<Range> range)
{
    m_category = std::move(category);
    m_range = std::move(range);
    notifyListeners();
    m_expenses->setCategoryFilter(m_category);
    // Both days go over, or two empty values, which take an earlier period out of the provider.
    m_expenses->setDateRangeFilter(m_range ? std::optional<QDate>(m_range->start) : std::nullopt,
        m_range ? std::optional<QDate>(m_range->end) : std::nullopt);
    co_await load();
}

QCoro::Task<void> ExpenseListState::removeCategory()
{
    // The period is passed by value, so applyFilters() moves a copy back into the member and the
    // period survives.
    return applyFilters(std::nullopt, m_range);
}

QCoro::Task<void> ExpenseListState::removeRange()
{
    return applyFilters(m_category, std::nullopt);
}

QCoro::Task<void> ExpenseListState::clearFilters()
{
    m_category.reset();
    m_range.reset();
    notifyListeners();
    m_expenses->clearFilters();
    co_await load();
}

QString ExpenseListState::deleteQuestion(const Expense &expense)
{
    return QStringLiteral("คุณต้องการลบรายจ่าย \"") + expense.description + QStringLiteral("\" หรือไม่?");
}

QCoro::Task<Outcome> ExpenseListState::deleteExpense(qint64 id)
{
    return deleteThrough(m_expenses, id);
}

QCoro::Task<Outcome> ExpenseListState::deleteThrough(QPointer<ExpenseProvider> expenses, qint64 id)
{
    if (!expenses)
        co_return Outcome {};
    // True means the server took the delete. A list reload that fails afterwards does not change
    // that, so the success message still appears.
    const bool deleted = co_await expenses->deleteExpense(id);
    if (deleted)
        co_return Outcome { true, QStringLiteral("ลบรายจ่ายสำเร็จ") };
    co_return Outcome { false,
        QStringLiteral("เกิดข้อผิดพลาด: ") + (expenses ? expenses->error().value_or(QString()) : QString()) };
}
