/*
 * Holds the category list the application shows and passes category calls on to m_service, keeping
 * the list stored by StorageService in step. loadCategories fills m_categories from the stored
 * list when there is one, otherwise from the service, and then stores what it fetched. Create,
 * update and delete wait for the service first and then edit the stored list; m_categories keeps
 * its content until loadCategories runs again.
 */
#include "providers/category_provider.h"

#include "core/console_log.h"
#include "services/storage_service.h"

#include <QPointer>

namespace {

using Family = StorageService::Family;

// The stored list when the cache key is present; none otherwise.
std::optional<QList<Category>> storedCategories()
{
    if (!StorageService::hasCategoriesCache())
        return std::nullopt;
    return StorageService::loadList<Category>(Family::Categories);
}

} // namespace

CategoryProvider::CategoryProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

CategoryProvider::~CategoryProvider() = default;

QCoro::Task<void> CategoryProvider::loadCategories()
{
    // The provider can be destroyed while the fetch is suspended, so members are touched after the
    // co_await only once this pointer is seen to be still set.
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
            if (!self)
                co_return;
            m_categories = fetched;
            StorageService::saveList(Family::Categories, fetched);
        }
    } catch (...) {
        if (!self)
            co_return;
        // A failed load ends with an empty list and no rethrow; the caller sees the loading flag
        // drop as usual.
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
    // With nothing stored, nothing is written: a list holding just the new category would be taken
    // by the next loadCategories for the complete one.
    if (std::optional<QList<Category>> stored = storedCategories()) {
        stored->append(created);
        StorageService::saveList(Family::Categories, *stored);
        core::Logger(QStringLiteral("CategoryProvider"))
            .given(QStringLiteral("💾 Updated categories cache after create"));
    }
    co_return created;
}

QCoro::Task<Category> CategoryProvider::updateCategory(qint64 id, QJsonObject body)
{
    const Category updated = co_await m_service.updateCategory(id, std::move(body));
    if (std::optional<QList<Category>> stored = storedCategories()) {
        for (Category &category : *stored) {
            // An id absent from the stored list leaves the storage unwritten.
            if (category.id == id) {
                category = updated;
                StorageService::saveList(Family::Categories, *stored);
                core::Logger(QStringLiteral("CategoryProvider"))
                    .given(QStringLiteral("💾 Updated categories cache after update"));
                break;
            }
        }
    }
    co_return updated;
}

QCoro::Task<void> CategoryProvider::deleteCategory(qint64 id)
{
    // If the service throws, the coroutine ends here and the stored list keeps the category.
    co_await m_service.deleteCategory(id);
    if (std::optional<QList<Category>> stored = storedCategories()) {
        stored->removeIf([id](const Category &category) { return category.id == id; });
        StorageService::saveList(Family::Categories, *stored);
        core::Logger(QStringLiteral("CategoryProvider"))
            .given(QStringLiteral("💾 Updated categories cache after delete"));
    }
}
