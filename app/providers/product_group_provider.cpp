/*
 * Holds the product groups and runs their loads, status switches and deletes against the service.
 * A load replaces the held list with the answer filtered by the search; a switch or delete edits
 * the held list once the server has accepted it. Each operation checks after its wait that this
 * object still exists, and if not, returns quietly, even when the request failed. Otherwise a
 * failure is kept until listeners have been notified and is then thrown to the caller, who must be
 * ready to catch it.
 */
#include "providers/product_group_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "services/api_exceptions.h"
#include "services/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("ProductGroupProvider") };
using Fetch = QCoro::Task<QList<ProductGroup>> (ProductGroupService::*)() const;
using Switch = QCoro::Task<ProductGroup> (ProductGroupService::*)(qint64) const;

} // namespace

ProductGroupProvider::ProductGroupProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

ProductGroupProvider::~ProductGroupProvider() = default;

QList<ProductGroup> ProductGroupProvider::matching(
    const QList<ProductGroup> &groups, const std::optional<QString> &search)
{
    // No search and an empty search both mean all groups. The text is not trimmed: "tea" finds
    // "Green Tea", but "tea " with a trailing space does not.
    if (!search || search->isEmpty())
        return groups;
    QList<ProductGroup> out;
    for (const ProductGroup &group : groups)
        if (group.name.contains(*search, Qt::CaseInsensitive))
            out.append(group);
    return out;
}

QCoro::Task<void> ProductGroupProvider::loadProductGroups(std::optional<QString> search)
{
    return load(false, std::move(search));
}

QCoro::Task<void> ProductGroupProvider::reloadProductGroupsWithCache(std::optional<QString> search)
{
    return load(true, std::move(search));
}

// `search` is taken by value because it is used after the wait, when a caller's string might no
// longer exist.
QCoro::Task<void> ProductGroupProvider::load(bool withCache, std::optional<QString> search)
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifyListeners();
    if (withCache)
        kLog.given(core::mark::refresh,
            QStringLiteral("ProductGroupProvider: Reloading product groups with attributes from API..."));
    std::exception_ptr failure;
    try {
        // The call is chosen by a member pointer: GCC 12 destroys a task made by a conditional
        // expression in a coroutine twice.
        const Fetch fetch
            = withCache ? &ProductGroupService::getProductGroupsWithAttributes : &ProductGroupService::getProductGroups;
        const QList<ProductGroup> groups = co_await (m_service.*fetch)();
        if (!alive)
            co_return;
        if (withCache) {
            // The cache gets the whole answer and only the held list is filtered: with 40 groups
            // of which 3 match, 40 are saved and 3 are held.
            StorageService::saveList(StorageService::Family::ProductGroups, groups);
            kLog.given(core::mark::disk,
                QStringLiteral("ProductGroupProvider: Updated %1 product groups in cache").arg(groups.size()));
        }
        // Reached only if the fetch and any save succeeded; after a failure the earlier groups
        // stay.
        m_productGroups = matching(groups, search);
        if (withCache)
            kLog.given(core::mark::check,
                QStringLiteral("ProductGroupProvider: Product groups reloaded and cache updated successfully"));
    } catch (...) {
        failure = std::current_exception();
        if (withCache)
            kLog.given(core::mark::cross,
                QStringLiteral("ProductGroupProvider: Error reloading product groups: ") + describeCurrentFailure());
    }
    // Tested again for the failure path, which jumps past the check after the fetch.
    if (!alive)
        co_return;
    // The flag is cleared and listeners are told before the rethrow; otherwise a failed load would
    // leave them showing a load in progress.
    m_isLoading = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

void ProductGroupProvider::replace(const ProductGroup &group)
{
    // Replaces the one entry with this id and keeps its position. A group that the last search
    // filtered out is not added, yet listeners are still notified.
    for (ProductGroup &held : m_productGroups) {
        if (held.id == group.id) {
            held = group;
            break;
        }
    }
    notifyListeners();
}

QCoro::Task<void> ProductGroupProvider::activateProductGroup(qint64 id)
{
    return switchGroup(id, true);
}

QCoro::Task<void> ProductGroupProvider::disableProductGroup(qint64 id)
{
    return switchGroup(id, false);
}

QCoro::Task<void> ProductGroupProvider::switchGroup(qint64 id, bool active)
{
    auto alive = core::aliveGuard(this);
    std::optional<ProductGroup> stored;
    std::exception_ptr failure;
    try {
        // Chosen by member pointer for the reason given in load().
        const Switch call
            = active ? &ProductGroupService::activateProductGroup : &ProductGroupService::disableProductGroup;
        stored = co_await (m_service.*call)(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Rethrowing here also protects the line below: `stored` has a value only when the call did
    // not fail.
    if (failure) {
        notifyListeners();
        std::rethrow_exception(failure);
    }
    replace(*stored);
}

QCoro::Task<void> ProductGroupProvider::deleteProductGroup(qint64 id)
{
    auto alive = core::aliveGuard(this);
    std::exception_ptr failure;
    try {
        co_await m_service.deleteProductGroup(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // The group leaves the held list only once the server has deleted it; after a failure the list
    // is unchanged, but listeners are notified all the same.
    if (!failure)
        m_productGroups.removeIf([id](const ProductGroup &group) { return group.id == id; });
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}
