#pragma once
// The REST client of the shop server's "/product-groups" resource, as far as the session needs
// it: every group with its attributes and their values.
#include "models/product_group.h"
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <optional>

class ProductGroupService final : public BaseApiService
{
public:
    ProductGroupService();

    // GET "/product-groups/with-attributes" with "include_values" = true; the "data" list.
    // Failures pass through handleError ("ดึงรายการกลุ่มสินค้าพร้อม attributes") and reach the caller.
    QCoro::Task<QList<ProductGroup>> getProductGroupsWithAttributes() const;
    // GET "/product-groups/stock-report" ("stock_location_id" when given): the whole answer body.
    // Failures pass through handleError ("ดึงรายงานสต็อก Product Groups") and reach the caller.
    QCoro::Task<QJsonObject> getProductGroupStockReport(std::optional<qint64> stockLocationId) const;
};
