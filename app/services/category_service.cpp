/*
 * Fetches the full category list, preferring the cached copy over a request.
 */
#include "services/category_service.h"

#include "models/record_json.h"
#include "services/answer_shape.h"
#include "services/storage_service.h"

CategoryService::CategoryService()
    : BaseApiService(QStringLiteral("CategoryService"))
{
}

QCoro::Task<QList<Category>> CategoryService::getAllCategories() const
{
    const QString op = QStringLiteral("ดึงรายการหมวดหมู่ทั้งหมด");
    try {
        // A cache hit returns without a log line or request. The read is inside the try, so its
        // failures reach handleError too. The fetched list below is returned without being stored
        // in the cache here.
        if (StorageService::hasCategoriesCache())
            co_return StorageService::loadList<Category>(StorageService::Family::Categories);
        logOperation(op);
        const QString path = QStringLiteral("/categories/all");
        const ApiResponse answer = co_await get(path);
        QList<Category> categories
            = recordjson::listOf<Category>(AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(op, categories.size());
        co_return categories;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}
