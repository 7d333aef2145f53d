#pragma once
// The REST client of the shop server's "/categories" resource: the whole list (answered from the
// device cache when one exists), pages, creation, update and deletion. Keeps no state but its
// client; the category holder saves what it fetched.
#include "models/products/category.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QList>

class CategoryService final : public BaseApiService
{
public:
    CategoryService();

    // The "categories" cache when the key exists (even an empty list); otherwise GET
    // "/categories/all" and its "data" list. Failures pass through handleError
    // ("ดึงรายการหมวดหมู่ทั้งหมด") and reach the caller.
    QCoro::Task<QList<Category>> getAllCategories() const;
    QCoro::Task<PaginationResponse<Category>> getCategories(int page, int perPage, QString search = {}) const;
    // The body goes as the caller made it.
    QCoro::Task<Category> createCategory(QJsonObject body) const;
    QCoro::Task<Category> updateCategory(qint64 id, QJsonObject body) const;
    // A 409 (products still in the category) becomes a SmartDeleteException, then handleError.
    QCoro::Task<void> deleteCategory(qint64 id) const;
};
