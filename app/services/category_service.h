#pragma once
// The REST client of the shop server's "/categories" resource, as far as the session needs it:
// the whole category list, answered from the device cache when one exists.
#include "models/category.h"
#include "services/base_api_service.h"

#include <QList>

class CategoryService final : public BaseApiService
{
public:
    CategoryService();

    // The "categories" cache when it exists; otherwise GET "/categories/all" and its "data" list.
    // Failures pass through handleError ("ดึงรายการหมวดหมู่ทั้งหมด") and reach the caller.
    QCoro::Task<QList<Category>> getAllCategories() const;
};
