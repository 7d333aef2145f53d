/*
 * Runs the supplier operations on m_service and notifies listeners before and after each. Results
 * and failures go on to the caller, except in loadSuppliers(), which stores the list and swallows
 * the failure. Each coroutine takes its alive guard before the first await, so a provider
 * destroyed meanwhile is not touched.
 */
#include "providers/purchasing/supplier_provider.h"

#include "core/coro.h"

SupplierProvider::SupplierProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

SupplierProvider::~SupplierProvider() = default;

QCoro::Task<void> SupplierProvider::loadSuppliers()
{
    auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        // Kept in a local first, so m_suppliers changes only after success and the alive check.
        QList<Supplier> suppliers = co_await m_service.getAllSuppliers();
        if (!alive)
            co_return;
        m_suppliers = std::move(suppliers);
    } catch (...) {
        // The list stays as it was; the screens that read it show what they have.
        if (!alive)
            co_return;
    }
    notifyListeners();
}

// The service call has already been made by the caller when the first notification goes out. The
// second one runs before the result or exception reaches the caller.
template <typename T> QCoro::Task<T> SupplierProvider::notifyingAround(QCoro::Task<T> operation)
{
    auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        T result = co_await std::move(operation);
        if (alive)
            notifyListeners();
        co_return result;
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
}

QCoro::Task<PaginationResponse<Supplier>> SupplierProvider::getSuppliers(
    int pageSize, int page, std::optional<QString> search)
{
    // The service takes the page first, this method the page size.
    return notifyingAround(m_service.getSuppliers(page, pageSize, std::move(search)));
}

QCoro::Task<Supplier> SupplierProvider::createSupplier(QJsonObject body, QString idempotencyKey)
{
    return notifyingAround(m_service.createSupplier(std::move(body), std::move(idempotencyKey)));
}

QCoro::Task<Supplier> SupplierProvider::updateSupplier(qint64 id, QJsonObject body)
{
    return notifyingAround(m_service.updateSupplier(id, std::move(body)));
}

QCoro::Task<void> SupplierProvider::deleteSupplier(qint64 id)
{
    // Repeats the pattern of notifyingAround(), which stores a result and so cannot take a void
    // task.
    auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        co_await m_service.deleteSupplier(id);
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
    if (alive)
        notifyListeners();
}
