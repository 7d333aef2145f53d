/*
 * Performs the category requests and turns the answers into Category records or pages. In each
 * method the text in `op` labels the start, success and error logs, and AnswerShape checks the
 * answer before it is used. The catch block gives rethrowIfOwnerGone the first say, then calls
 * handleError and rethrows. Only the whole list can come from the device cache; none of the
 * methods saves to it.
 */
#include "services/products/category_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/storage/storage_service.h"

CategoryService::CategoryService()
    : BaseApiService(QStringLiteral("CategoryService"))
{
}

QCoro::Task<QList<Category>> CategoryService::getAllCategories() const
{
    // Declared outside the try block so that the catch block can name the operation too.
    const QString op = QStringLiteral("ดึงรายการหมวดหมู่ทั้งหมด");
    try {
        // A cache hit returns before the start is logged and sends no request. If reading the
        // cache throws, the error takes the same path as a failed request; there is no second
        // attempt at the server.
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
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<PaginationResponse<Category>> CategoryService::getCategories(int page, int perPage, QString search) const
{
    const QString op = QStringLiteral("ดึงรายการหมวดหมู่");
    try {
        logOperation(op);
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // An empty search is left out of the query altogether.
        if (!search.isEmpty())
            query.append({ QStringLiteral("search"), search });
        const QString path = QStringLiteral("/categories");
        const QJsonObject data = AnswerShape::dataObject(co_await get(path, query), path);
        // The page sits one level deeper: the outer "data" is an object holding its own "data"
        // list beside "pagination". A null list means an empty page. A missing key is undefined,
        // not null, so it goes to listOf.
        const QList<Category> categories = data.value(u"data").isNull()
            ? QList<Category>()
            : recordjson::listOf<Category>(data.value(u"data"), QStringLiteral("data.data"));
        PaginationResponse<Category> result(categories,
            Pagination::fromJson(
                core::JsonReader(data, QStringLiteral("data")).requireObject(QStringLiteral("pagination"))));
        // Counts the rows of this page, not the total over all pages.
        logSuccess(op, categories.size());
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Category> CategoryService::createCategory(QJsonObject body) const
{
    const QString op = QStringLiteral("สร้างหมวดหมู่");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/categories");
        // The record comes from the server's answer, so it holds what the server stored rather
        // than what was sent.
        const Category created = Category::fromJson(AnswerShape::dataObject(co_await post(path, body), path));
        logSuccess(op, created.name);
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Category> CategoryService::updateCategory(qint64 id, QJsonObject body) const
{
    const QString op = QStringLiteral("แก้ไขหมวดหมู่ ID ") + QString::number(id);
    try {
        logOperation(op);
        // The id travels in the path only; it is not added to the body.
        const QString path = QStringLiteral("/categories/") + QString::number(id);
        const Category updated = Category::fromJson(AnswerShape::dataObject(co_await put(path, body), path));
        logSuccess(op, updated.name);
        co_return updated;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<void> CategoryService::deleteCategory(qint64 id) const
{
    const QString op = QStringLiteral("ลบหมวดหมู่ ID ") + QString::number(id);
    try {
        logOperation(op);
        const QString path = QStringLiteral("/categories/") + QString::number(id);
        // The delete is handed over as a task not yet awaited, so that handleSmartDelete can catch
        // its failure. The accepted envelope is not needed; the call is there to throw on a
        // refusal.
        AnswerShape::accepted(co_await handleSmartDelete(del(path)), path);
        logSuccess(op);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
