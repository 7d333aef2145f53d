/*
 * Fetches customers and points through one CustomerService, stores the results and notifies
 * listeners. The load calls catch failures into the error text and check a guard after each await,
 * while the calls returning a value and the point adjustments let the exception reach their
 * caller. Each request holds its own copy of the service pointer, so it can finish after the
 * provider is destroyed. Kept adjustments go through PendingWriteStore: a write is begun or taken
 * up again, sent by sendKeptPoints(), then ended with its result.
 */
#include "providers/customers/customer_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"
#include "utils/number_format.h"

namespace {

QString customerFailureText(const std::exception &failure)
{
    return describeFailure(failure);
}

} // namespace

CustomerProvider::CustomerProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_shared<CustomerService>())
{
}

QCoro::Task<void> CustomerProvider::loadCustomers()
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<CustomerService> service = m_service;
    notifyListeners();
    m_error.reset();
    try {
        const PaginationResponse<Customer> page = co_await service->getCustomers(1, 20);
        if (!alive)
            co_return;
        m_customers = page.data();
        notifyListeners();
    } catch (const std::exception &failure) {
        if (!alive)
            co_return;
        _setError(QStringLiteral("ไม่สามารถดึงรายการลูกค้าได้: ") + customerFailureText(failure));
        notifyListeners();
    }
}

QCoro::Task<PaginationResponse<Customer>> CustomerProvider::getCustomersWithPagination(
    int page, int perPage, std::optional<QString> search)
{
    const std::shared_ptr<CustomerService> service = m_service;
    co_return co_await service->getCustomers(page, perPage, search);
}

QCoro::Task<void> CustomerProvider::loadCustomer(qint64 id)
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<CustomerService> service = m_service;
    notifyListeners();
    m_error.reset();
    try {
        const Customer customer = co_await service->getCustomer(id);
        if (!alive)
            co_return;
        m_selectedCustomer = customer;
        notifyListeners();
    } catch (const std::exception &failure) {
        if (!alive)
            co_return;
        // The customer selected earlier stays in place on a failure; only the error changes.
        _setError(QStringLiteral("ไม่สามารถดึงข้อมูลลูกค้าได้: ") + customerFailureText(failure));
        notifyListeners();
    }
}

void CustomerProvider::setSelectedCustomer(std::optional<Customer> customer)
{
    m_selectedCustomer = std::move(customer);
    notifyListeners();
}

QCoro::Task<void> CustomerProvider::loadCustomerPoints(qint64 id, int page)
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<CustomerService> service = m_service;
    _setLoadingPoints(true);
    m_error.reset();
    try {
        const PaginationResponse<CustomerPoint> answer = co_await service->getCustomerPointsHistory(id, page);
        if (!alive)
            co_return;
        // Page 1 replaces the ledger and any other page is added at its end, so callers ask for
        // later pages in order and once each. With 20 rows held from page 1, a page 2 of 5 rows
        // leaves 25.
        if (page == 1)
            m_pointsHistory = answer.data();
        else
            m_pointsHistory.append(answer.data());
        m_pointsPagination = answer.pagination();
        // This notifies, so it comes after the rows and the pagination are stored; listeners then
        // see both together with the flag cleared.
        _setLoadingPoints(false);
    } catch (const std::exception &failure) {
        if (!alive)
            co_return;
        _setError(QStringLiteral("ไม่สามารถดึงประวัติแต้มได้: ") + customerFailureText(failure));
        _setLoadingPoints(false);
    }
}

QCoro::Task<void> CustomerProvider::refreshCustomerPoints(qint64 id)
{
    // Cleared without a notification of its own: loadCustomerPoints() notifies as it starts, so
    // listeners see the empty ledger and the loading flag at once. The old rows do not come back
    // if the reload fails.
    m_pointsHistory.clear();
    m_pointsPagination.reset();
    co_await loadCustomerPoints(id, 1);
}

// The customer is taken by value so that the coroutine owns it while it is suspended.
QCoro::Task<Customer> CustomerProvider::createCustomerStateless(Customer customer)
{
    const std::shared_ptr<CustomerService> service = m_service;
    co_return co_await service->createCustomer(std::move(customer));
}

QCoro::Task<Customer> CustomerProvider::updateCustomerStateless(qint64 id, Customer customer)
{
    const std::shared_ptr<CustomerService> service = m_service;
    co_return co_await service->updateCustomer(id, std::move(customer));
}

QCoro::Task<void> CustomerProvider::adjustPointsManuallyStateless(
    qint64 id, QString description, double points, QString idempotencyKey)
{
    const std::shared_ptr<CustomerService> service = m_service;
    co_await service->manualPointsAdjustment(id, std::move(description), points, std::move(idempotencyKey));
}

namespace {

QString keptPointsSlot(qint64 id)
{
    // Customer 42 gives "manual_points:42". sendKeptPoints() reads the id back from behind the
    // first colon, so both must change together.
    return QStringLiteral("manual_points:") + QString::number(id);
}

} // namespace

std::optional<PendingWrite> CustomerProvider::keptPoints(qint64 id)
{
    return PendingWriteStore::load(keptPointsSlot(id));
}

QCoro::Task<void> CustomerProvider::adjustPointsKept(qint64 id, QString description, double points)
{
    const QJsonObject body { { QStringLiteral("description"), description }, { QStringLiteral("points"), points } };
    // Only an amount above zero gets a plus sign here.
    const QString label = QStringLiteral("ปรับแต้ม ") + (points > 0 ? QStringLiteral("+") : QString())
        + numfmt::formatGroupedUpTo(points) + QStringLiteral(" แต้ม");
    // The write is begun before anything is sent, so its key and body are already kept if the
    // request is cut off. Without a write the call throws and no request goes out.
    const std::optional<PendingWrite> write = PendingWriteStore::begin(keptPointsSlot(id), body, label);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกการปรับแต้มอยู่"));
    co_await sendKeptPoints(*write);
}

QCoro::Task<void> CustomerProvider::resendKeptPoints(qint64 id)
{
    const std::optional<PendingWrite> write = PendingWriteStore::resend(keptPointsSlot(id));
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกการปรับแต้มอยู่"));
    co_await sendKeptPoints(*write);
}

// Sends what the kept write holds, not what a caller passes, so a resend carries the same
// description, points and key as the first attempt.
QCoro::Task<void> CustomerProvider::sendKeptPoints(PendingWrite write)
{
    // The service outlives this holder for the request: the kept write is ended either way.
    const std::shared_ptr<CustomerService> service = m_service;
    try {
        // The part of the slot behind the first colon is the customer id: "manual_points:42" gives
        // 42.
        co_await service->manualPointsAdjustment(write.slot.section(u':', 1).toLongLong(),
            write.body.value(u"description").toString(), write.body.value(u"points").toDouble(), write.key);
    } catch (...) {
        // The store gets the exception itself, to end the write according to how it failed. This
        // happens before the rethrow, so the caller finds the store up to date when it handles the
        // failure.
        PendingWriteStore::end(write.slot, std::current_exception());
        throw;
    }
    PendingWriteStore::end(write.slot);
}

QCoro::Task<QJsonObject> CustomerProvider::getCreditTransactions(qint64 id, int page)
{
    const std::shared_ptr<CustomerService> service = m_service;
    co_return co_await service->getCreditTransactions(id, page);
}

void CustomerProvider::clearError()
{
    m_error.reset();
    notifyListeners();
}

void CustomerProvider::_setLoadingPoints(bool loading)
{
    m_isLoadingPoints = loading;
    notifyListeners();
}

void CustomerProvider::_setError(const QString &text)
{
    m_error = text;
    notifyListeners();
}
