/*
 * Serves categories from the server and mirrors them on the device. loadCategories fills the held
 * list, from the stored copy when there is one and otherwise from the server, whose answer it then
 * stores. Creating, updating and deleting go to the server first and, once that succeeds, repeat
 * the change in the stored copy through one shared helper; the held list follows at the next
 * loadCategories. Paged searches bypass both copies.
 */
#include "providers/products/category_provider.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

#include <QPointer>

#include <functional>

namespace {

using Family = StorageService::Family;

// The stored list when the cache key is present; none otherwise.
std::optional<QList<Category>> storedCategories()
{
    if (!StorageService::hasCategoriesCache())
        return std::nullopt;
    return StorageService::loadList<Category>(Family::Categories);
}

// Keeps the stored list in step with a change the server accepted. A list that cannot follow
// it is dropped (the next load asks the server) and the console warns: the change stands.
void followInCache(const QString &what, const std::function<bool(QList<Category> &)> &change)
{
    const core::Logger log(QStringLiteral("CategoryProvider"));
    try {
        std::optional<QList<Category>> stored = storedCategories();
        // Without a stored list nothing is written: a cache begun with a single new category would
        // later be loaded as the complete list.
        if (!stored || !change(*stored))
            return;
        StorageService::saveList(Family::Categories, *stored);
        log.given(QStringLiteral("💾 Updated categories cache after ") + what);
    } catch (...) {
        log.failure(QStringLiteral("Failed to update categories cache after ") + what + QStringLiteral(": ")
            + describeCurrentFailure());
        // Clearing has its own handler, because an exception leaving here would make a change the
        // server accepted look failed to the caller.
        try {
            StorageService::clearCategories();
        } catch (...) {
            log.failure(QStringLiteral("Failed to clear categories cache: ") + describeCurrentFailure());
        }
    }
}

} // namespace

CategoryProvider::CategoryProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

CategoryProvider::~CategoryProvider() = default;

QCoro::Task<void> CategoryProvider::loadCategories()
{
    QPointer<CategoryProvider> self(this);
    m_isLoading = true;
    notifyListeners();
    try {
        if (StorageService::hasCategoriesCache()) {
            core::Logger(QStringLiteral("CategoryProvider"))
                .given(QStringLiteral("📦 Loading categories from cache..."));
            m_categories = StorageService::loadList<Category>(Family::Categories);
        } else {
            core::Logger(QStringLiteral("CategoryProvider")).given(QStringLiteral("🌐 Loading categories from API..."));
            QList<Category> fetched = co_await m_service.getAllCategories();
            // The holder may be destroyed during the request; the QPointer then reads null and no
            // member may be touched.
            if (!self)
                co_return;
            m_categories = fetched;
            StorageService::saveList(Family::Categories, fetched);
        }
    } catch (...) {
        // A failure can also arrive after the holder is gone, so the handler repeats the check
        // before clearing.
        if (!self)
            co_return;
        m_categories.clear();
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<PaginationResponse<Category>> CategoryProvider::getCategories(int page, int perPage, QString search)
{
    co_return co_await m_service.getCategories(page, perPage, std::move(search));
}

QCoro::Task<Category> CategoryProvider::createCategory(QJsonObject body)
{
    const Category created = co_await m_service.createCategory(std::move(body));
    followInCache(QStringLiteral("create"), [&created](QList<Category> &stored) {
        stored.append(created);
        return true;
    });
    co_return created;
}

QCoro::Task<Category> CategoryProvider::updateCategory(qint64 id, QJsonObject body)
{
    const Category updated = co_await m_service.updateCategory(id, std::move(body));
    followInCache(QStringLiteral("update"), [&updated, id](QList<Category> &stored) {
        for (Category &category : stored) {
            if (category.id == id) {
                category = updated;
                return true;
            }
        }
        // No category with this id is stored, so followInCache leaves without writing and the
        // cache stays as it is.
        return false;
    });
    co_return updated;
}

QCoro::Task<void> CategoryProvider::deleteCategory(qint64 id)
{
    co_await m_service.deleteCategory(id);
    followInCache(QStringLiteral("delete"), [id](QList<Category> &stored) {
        stored.removeIf([id](const Category &category) { return category.id == id; });
        // True even when no entry matched; the unchanged list is then simply stored again.
        return true;
    });
}
