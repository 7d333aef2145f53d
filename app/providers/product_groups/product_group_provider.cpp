/*
 * Runs the product group requests against the service and folds their answers into the list, the
 * selected group and the last preview. Each operation waits for the service, checks that this
 * object still exists, changes its members and then notifies. Failures are carried past that
 * point, so listeners see a settled state before the caller gets the exception. List loads also
 * take a ticket, which decides whose answer may set the list when several overlap. Changes to a
 * single group go through one helper that keeps the listed and the selected copy in step.
 */
#include "providers/product_groups/product_group_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/shared/holder_request.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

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
    // An empty text counts as no search. Otherwise the name has to contain the text as typed,
    // whatever the case: "shi" finds "T-Shirt".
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
    // Not a coroutine itself: it hands on the task of load(), which owns the moved search text
    // while it waits.
    return load(false, std::move(search));
}

QCoro::Task<void> ProductGroupProvider::reloadProductGroupsWithCache(std::optional<QString> search)
{
    return load(true, std::move(search));
}

QCoro::Task<void> ProductGroupProvider::load(bool withCache, std::optional<QString> search)
{
    auto alive = core::aliveGuard(this);
    // Taken before the request, so tickets follow the order in which loads were started, not the
    // order in which answers arrive.
    const quint64 ticket = m_latestLoad.begin();
    m_isLoading = true;
    notifyListeners();
    if (withCache)
        kLog.given(core::mark::refresh,
            QStringLiteral("ProductGroupProvider: Reloading product groups with attributes from API..."));
    // Holds the failure until the flag is cleared and listeners are told; rethrowing inside the
    // catch block would skip both.
    std::exception_ptr failure;
    try {
        // The call is chosen by a member pointer: GCC 12 destroys a task made by a conditional
        // expression in a coroutine twice.
        const Fetch fetch
            = withCache ? &ProductGroupService::getProductGroupsWithAttributes : &ProductGroupService::getProductGroups;
        const QList<ProductGroup> groups = co_await (m_service.*fetch)();
        // Checked right after the wait, before any member is used; the device copy isn't written
        // in this case either.
        if (!alive)
            co_return;
        if (withCache) {
            // The full answer is stored, not the part that matches the search, so a reload made
            // with a search text doesn't shrink the device copy. Saving comes before the list is
            // set, so a throw here leaves the list unchanged.
            StorageService::saveList(StorageService::Family::ProductGroups, groups);
            kLog.given(core::mark::disk,
                QStringLiteral("ProductGroupProvider: Updated %1 product groups in cache").arg(groups.size()));
        }
        // The device copy above is written whatever came later; the list only from the latest load.
        if (m_latestLoad.isLatest(ticket))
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
    if (!alive)
        co_return;
    if (!m_latestLoad.isLatest(ticket)) {
        // Overtaken: the later load ends the loading. A reload of the device copy still reports
        // that the copy was not written.
        if (failure && withCache)
            std::rethrow_exception(failure);
        co_return;
    }
    // Only the latest load gets here. If a load for "a" is overtaken by one for "ab", the first to
    // be started leaves the flag alone and the second clears it.
    m_isLoading = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

void ProductGroupProvider::replace(const ProductGroup &group)
{
    // Capturing by reference is enough because changeHeld() runs the function before it returns.
    changeHeld(group.id, [&group](const ProductGroup &) { return group; });
}

void ProductGroupProvider::changeHeld(qint64 id, const std::function<ProductGroup(const ProductGroup &)> &change)
{
    // Stops at the first match, relying on an id being listed at most once.
    for (ProductGroup &held : m_productGroups) {
        if (held.id == id) {
            held = change(held);
            break;
        }
    }
    // The selected group is a separate copy and may not be in the list at all, for example when
    // the search left it out, so it is changed on its own.
    if (m_selectedGroup && m_selectedGroup->id == id)
        m_selectedGroup = change(*m_selectedGroup);
    // Sent even when neither copy had the id.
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
    // Picking the member pointer first leaves a single call and a single await for both
    // directions.
    const Switch call = active ? &ProductGroupService::activateProductGroup : &ProductGroupService::disableProductGroup;
    const std::optional<ProductGroup> stored = co_await holder::answerOf(this, (m_service.*call)(id));
    // Without an answer no member is touched; createProductGroup() treats the same empty result as
    // this object being gone.
    if (stored)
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
    // Groups are dropped only after the server has confirmed; a failed delete leaves them in place
    // but still notifies.
    if (!failure) {
        m_productGroups.removeIf([id](const ProductGroup &group) { return group.id == id; });
        // Cleared along with the list entry, so the selection can't keep showing a deleted group.
        if (m_selectedGroup && m_selectedGroup->id == id)
            m_selectedGroup.reset();
    }
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> ProductGroupProvider::loadProductGroup(qint64 id)
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifyListeners();
    std::optional<ProductGroup> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await m_service.getProductGroup(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // A failed load keeps the group selected before it.
    if (loaded)
        m_selectedGroup = std::move(loaded);
    m_isLoading = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<ProductGroup> ProductGroupProvider::createProductGroup(
    QString name, qint64 categoryId, std::optional<QString> description, double basePrice)
{
    // The arguments are taken by value and moved into this draft, which lives in the coroutine's
    // frame, so the caller's own strings needn't outlast the wait.
    ProductGroup draft;
    draft.name = std::move(name);
    draft.categoryId = categoryId;
    draft.description = std::move(description);
    draft.basePrice = basePrice;
    draft.createdAt = core::Clock::now();
    // Copied rather than read from the clock again, so both times of a new group are equal.
    draft.updatedAt = draft.createdAt;
    const std::optional<ProductGroup> stored = co_await holder::answerOf(this, m_service.createProductGroup(draft));
    // A ProductGroup has to be returned and there is none to give, so this case throws where the
    // void operations simply end.
    if (!stored)
        throw AppError(QStringLiteral("ProductGroupProvider is gone"));
    // Appends the server's record, not the draft, without testing it against the search of the
    // last load.
    m_productGroups.append(*stored);
    notifyListeners();
    co_return ProductGroup(*stored);
}

QCoro::Task<void> ProductGroupProvider::updateProductGroup(qint64 id, QJsonObject changes)
{
    const std::optional<ProductGroup> stored
        = co_await holder::answerOf(this, m_service.updateProductGroup(id, changes));
    if (stored)
        replace(*stored);
}

QCoro::Task<void> ProductGroupProvider::previewVariants(qint64 id, QList<ProductGroupAttribute> attributes)
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifyListeners();
    std::optional<ProductGroupPreviewResponse> preview;
    std::exception_ptr failure;
    try {
        preview = co_await m_service.previewVariants(id, attributes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // An earlier preview stays in place when the request fails.
    if (preview)
        m_previewResponse = std::move(preview);
    m_isLoading = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<ProductGroupGenerateResponse> ProductGroupProvider::generateVariants(
    qint64 id, QList<ProductGroupAttribute> attributes, QList<ProductVariantPreview> variants)
{
    const std::optional<ProductGroupGenerateResponse> answer
        = co_await holder::answerOf(this, m_service.generateVariants(id, attributes, variants));
    if (!answer)
        throw AppError(QStringLiteral("ProductGroupProvider is gone"));
    const qint64 created = answer->createdProductsCount;
    // The count is set, not added to: a group holding 3 that gets 5 products created ends at 5.
    changeHeld(id, [created](const ProductGroup &group) { return group.copyWith(std::nullopt, true, created); });
    co_return ProductGroupGenerateResponse(*answer);
}

QCoro::Task<ProductGroupGenerateResponse> ProductGroupProvider::addVariantValue(
    qint64 id, qint64 attributeId, qint64 valueId)
{
    const std::optional<ProductGroupGenerateResponse> answer
        = co_await holder::answerOf(this, m_service.addVariantValue(id, attributeId, valueId));
    if (!answer)
        throw AppError(QStringLiteral("ProductGroupProvider is gone"));
    const qint64 created = answer->createdProductsCount;
    changeHeld(id, [created](const ProductGroup &group) {
        // Here the count grows from what each copy holds: 4 with 2 created becomes 6, and a
        // missing count starts from 0. The generated flag is passed as none.
        return group.copyWith(std::nullopt, std::nullopt, group.variantCount.value_or(0) + created);
    });
    co_return ProductGroupGenerateResponse(*answer);
}

void ProductGroupProvider::setSelectedAttributes(QList<ProductGroupAttribute> attributes)
{
    m_selectedAttributes = std::move(attributes);
    notifyListeners();
}

QList<ProductGroup> ProductGroupProvider::storedProductGroups()
{
    // Reads the device copy without touching the list held in memory.
    return StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups);
}
