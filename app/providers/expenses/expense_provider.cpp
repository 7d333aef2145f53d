/*
 * Runs the expense requests against the service and holds their results for the screens. A load
 * takes a ticket and stores its result only if that ticket is still the latest; a write goes
 * through change(), which records a failure or reloads the list after a success. A kept expense is
 * first put in the pending write store, sent from that stored copy and closed there with its
 * ending. begin() and finish() count overlapping operations, so isLoading() stays true until the
 * last one ends.
 */
#include "providers/expenses/expense_provider.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"
#include "utils/number_format.h"

#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ExpenseProvider") };

// Clamps to the range of int: -3 becomes 0 and 5000000000 becomes 2147483647. A value that does
// not read as a whole number throws, which makes fetchExpenses() fail as a whole instead of
// showing a wrong count.
int pageCounter(const QJsonObject &pagination, const QString &key)
{
    const std::optional<qint64> value = core::JsonReader::toInteger(pagination.value(key));
    if (!value)
        throw core::JsonError(QStringLiteral("\"pagination.") + key + QStringLiteral("\" is not a whole number"));
    return int(std::clamp<qint64>(*value, 0, std::numeric_limits<int>::max()));
}

} // namespace

ExpenseProvider::ExpenseProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

double ExpenseProvider::listedSum() const
{
    double sum = 0.0;
    for (const Expense &expense : m_expenses)
        sum += expense.amount;
    return sum;
}

// Drops the error of an earlier operation before notifying, so listeners stop showing it as soon
// as a new one starts. Must be matched by one finish() while the provider is alive.
void ExpenseProvider::begin()
{
    ++m_running;
    m_error.reset();
    notifyListeners();
}

// Does not notify: callers store their result first and notify once afterwards, so listeners do
// not see a finished load beside old data.
void ExpenseProvider::finish()
{
    m_running = std::max(0, m_running - 1);
}

QCoro::Task<void> ExpenseProvider::fetchExpenses()
{
    const QPointer<ExpenseProvider> alive(this);
    const quint64 ticket = m_listTicket.begin();
    // Copies, because the setters can change the filters while a page is awaited, and the pages of
    // one list must come from the same filters.
    const std::optional<QString> category = m_category;
    const std::optional<QDate> start = m_start;
    const std::optional<QDate> end = m_end;
    begin();
    QList<Expense> listed;
    int page = 1;
    int pages = 1;
    int total = 0;
    std::optional<QString> failure;
    try {
        for (int asked = 1;; ++asked) {
            ExpensePage answer = co_await m_service.getExpenses(category, start, end, asked);
            if (!alive)
                co_return;
            // A newer load has begun, so the remaining pages are not asked for. It breaks instead
            // of returning because finish() must still undo the begin() above.
            if (!m_listTicket.isLatest(ticket))
                break;
            page = pageCounter(answer.pagination, QStringLiteral("page"));
            pages = pageCounter(answer.pagination, QStringLiteral("total_pages"));
            total = pageCounter(answer.pagination, QStringLiteral("total"));
            // With total_pages 3 the requests are 1, 2 and 3, as 3 < 3 then ends the loop. An
            // empty page ends it early, even if the server names more pages. Worked out before the
            // next line moves the expenses out of the answer.
            const bool more = !answer.expenses.isEmpty() && asked < pages && asked < kMaxPages;
            listed.append(std::move(answer.expenses));
            if (!more)
                break;
        }
    } catch (...) {
        if (!alive)
            co_return;
        failure = describeCurrentFailure();
    }
    finish();
    // The pages replace the old list in one step, so a failure on page 2 leaves the earlier rows
    // and counters untouched. A failure of an outdated load is dropped like its rows.
    if (m_listTicket.isLatest(ticket)) {
        if (failure) {
            m_error = failure;
            kLog.failure(QStringLiteral("โหลดรายจ่ายไม่สำเร็จ: ") + *failure);
        } else {
            m_expenses = std::move(listed);
            m_page = page;
            m_totalPages = pages;
            m_total = total;
        }
    }
    notifyListeners();
}

// Shared by the detail and report loads: one member pointer names the ticket counter to check, the
// other the field to fill. The caller takes the ticket before creating the request, so a later
// call outdates this one whichever answer comes first. On failure the field keeps its earlier
// record.
template <typename T>
QCoro::Task<void> ExpenseProvider::loadOne(quint64 ticket, LatestRequest ExpenseProvider::*latest,
    std::optional<T> ExpenseProvider::*into, QCoro::Task<T> call)
{
    const QPointer<ExpenseProvider> alive(this);
    begin();
    std::optional<T> found;
    std::optional<QString> failure;
    try {
        found = co_await std::move(call);
    } catch (...) {
        if (!alive)
            co_return;
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    finish();
    if ((this->*latest).isLatest(ticket)) {
        if (found)
            this->*into = std::move(found);
        else
            m_error = failure;
    }
    notifyListeners();
}

QCoro::Task<void> ExpenseProvider::fetchExpenseById(qint64 id)
{
    const quint64 ticket = m_detailTicket.begin();
    return loadOne(
        ticket, &ExpenseProvider::m_detailTicket, &ExpenseProvider::m_selected, m_service.getExpenseById(id));
}

QCoro::Task<void> ExpenseProvider::fetchExpenseReport(std::optional<QDate> start, std::optional<QDate> end)
{
    const quint64 ticket = m_reportTicket.begin();
    return loadOne(
        ticket, &ExpenseProvider::m_reportTicket, &ExpenseProvider::m_report, m_service.getExpenseReport(start, end));
}

// Awaits the answer and drops the returned record, so creates and updates fit change(), which
// takes a task without a result. Exceptions pass through to it.
QCoro::Task<void> ExpenseProvider::discard(QCoro::Task<Expense> operation)
{
    co_await std::move(operation);
}

QCoro::Task<bool> ExpenseProvider::change(QCoro::Task<void> operation)
{
    const QPointer<ExpenseProvider> alive(this);
    begin();
    std::optional<QString> failure;
    std::exception_ptr thrown;
    try {
        co_await std::move(operation);
    } catch (...) {
        if (!alive)
            co_return false;
        failure = describeCurrentFailure();
        // Kept beside the text because the exception's type is lost in a string, and
        // sendKeptExpense() hands the exception itself to the store.
        thrown = std::current_exception();
    }
    if (!alive)
        co_return false;
    finish();
    // Also written after a success, as null, so an older failure is not taken for this change's.
    // Set before the notifications so that listeners read the matching value.
    m_lastFailure = thrown;
    if (failure) {
        m_error = failure;
        kLog.failure(*failure);
        notifyListeners();
        co_return false;
    }
    notifyListeners();
    // The reload reports its own failure through error(); the answer stays true, because it tells
    // whether the write was taken.
    co_await fetchExpenses();
    co_return true;
}

QCoro::Task<bool> ExpenseProvider::createExpense(ExpenseInput input, QString idempotencyKey)
{
    return change(discard(m_service.createExpense(std::move(input), std::move(idempotencyKey))));
}

QCoro::Task<bool> ExpenseProvider::createExpenseWithReceipt(
    ExpenseInput input, PickedFile image, QString idempotencyKey)
{
    return change(
        discard(m_service.createExpenseWithReceipt(std::move(input), std::move(image), std::move(idempotencyKey))));
}

QCoro::Task<bool> ExpenseProvider::createExpenseWithReceipt(MultipartBody body, QString idempotencyKey)
{
    return change(discard(m_service.createExpenseWithReceipt(std::move(body), std::move(idempotencyKey))));
}

namespace {

// The one slot through which creating, resending and reading the kept expense meet; a different
// name in one of them would lose sight of the write.
const QString kKeptExpenseSlot = QStringLiteral("expense:new");

} // namespace

std::optional<PendingWrite> ExpenseProvider::keptExpense()
{
    return PendingWriteStore::load(kKeptExpenseSlot);
}

// describeCurrentFailure() reads the exception being handled, hence the rethrow. No request was
// begun, so the running counter is left alone.
void ExpenseProvider::refuseWrite(std::exception_ptr failure)
{
    m_lastFailure = failure;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        m_error = describeCurrentFailure();
    }
    kLog.failure(*m_error);
    notifyListeners();
}

QCoro::Task<bool> ExpenseProvider::createKeptExpense(ExpenseInput input, std::optional<MultipartBody> receipt)
{
    QJsonObject body { { QStringLiteral("expense"), ExpenseService::expenseBody(input) } };
    if (receipt) {
        body.insert(QStringLiteral("receipt_type"), QString::fromLatin1(receipt->contentType));
        // JSON has no binary type, so the receipt's multipart body is kept as base64 text, 4
        // characters for 3 bytes. sendKeptExpense() decodes it to the same bytes, boundary
        // included.
        body.insert(QStringLiteral("receipt"), QString::fromLatin1(receipt->bytes.toBase64()));
    }
    const QString label = QStringLiteral("ค่าใช้จ่าย ") + input.description + QStringLiteral(" ")
        + numfmt::formatGrouped(input.amount) + QStringLiteral(" บาท");
    std::optional<PendingWrite> write;
    try {
        write = PendingWriteStore::begin(kKeptExpenseSlot, body, label);
        // An empty answer is turned into an exception so that it ends like a throw of the store:
        // in error(), lastFailure() and false, with nothing sent.
        if (!write)
            throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกค่าใช้จ่ายอยู่"));
    } catch (...) {
        refuseWrite(std::current_exception());
        co_return false;
    }
    co_return co_await sendKeptExpense(*write);
}

QCoro::Task<bool> ExpenseProvider::resendKeptExpense()
{
    const std::optional<PendingWrite> write = PendingWriteStore::resend(kKeptExpenseSlot);
    if (!write)
        co_return false;
    co_return co_await sendKeptExpense(*write);
}

// Builds the request from the stored write, so a first send and a resend carry the same content
// under the same key. With a receipt, the multipart bytes are the request and the "expense" entry
// is not sent separately. Both ways out report to the store through end().
QCoro::Task<bool> ExpenseProvider::sendKeptExpense(PendingWrite write)
{
    const QPointer<ExpenseProvider> alive(this);
    QCoro::Task<void> operation = write.body.contains(u"receipt")
        ? discard(m_service.createExpenseWithReceipt(
            MultipartBody { write.body.value(u"receipt_type").toString().toLatin1(),
                QByteArray::fromBase64(write.body.value(u"receipt").toString().toLatin1()) },
            write.key))
        : discard(m_service.postExpense(write.body.value(u"expense").toObject(), write.key));
    const bool done = co_await change(std::move(operation));
    if (!alive) {
        // Gone before its answer was read: kept for the next start.
        PendingWriteStore::end(write.slot, std::make_exception_ptr(WriteFailure(WriteFailure::Kind::Ambiguous, {})));
        co_return done;
    }
    // The result decides, not m_lastFailure alone: another change may end during the list reload
    // and leave its own failure there.
    PendingWriteStore::end(write.slot, done ? std::exception_ptr() : m_lastFailure);
    co_return done;
}

QCoro::Task<bool> ExpenseProvider::updateExpense(qint64 id, ExpenseInput input)
{
    return change(discard(m_service.updateExpense(id, std::move(input))));
}

QCoro::Task<bool> ExpenseProvider::updateExpenseWithReceipt(qint64 id, ExpenseInput input, PickedFile image)
{
    return change(discard(m_service.updateExpenseWithReceipt(id, std::move(input), std::move(image))));
}

QCoro::Task<bool> ExpenseProvider::deleteExpense(qint64 id)
{
    return change(m_service.deleteExpense(id));
}

void ExpenseProvider::setDateRangeFilter(std::optional<QDate> start, std::optional<QDate> end)
{
    m_start = start;
    m_end = end;
    // Resets what currentPage() answers; fetchExpenses() counts its requests from 1 by itself.
    m_page = 1;
    notifyListeners();
}

void ExpenseProvider::setCategoryFilter(std::optional<QString> category)
{
    m_category = std::move(category);
    m_page = 1;
    notifyListeners();
}

void ExpenseProvider::clearFilters()
{
    m_category.reset();
    m_start.reset();
    m_end.reset();
    m_page = 1;
    notifyListeners();
}
