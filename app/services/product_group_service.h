#pragma once
// The REST client of the shop server's "/product-groups" resource, as far as the session needs
// it: every group with its attributes and their values.
#include "models/product_group.h"
#include "services/base_api_service.h"

#include <QList>

class ProductGroupService final : public BaseApiService
{
public:
    ProductGroupService();

    // GET "/product-groups/with-attributes" with "include_values" = true; the "data" list.
    // Failures pass through handleError ("ดึงรายการกลุ่มสินค้าพร้อม attributes") and reach the caller.
    QCoro::Task<QList<ProductGroup>> getProductGroupsWithAttributes() const;
};
