#pragma once
// The REST client of the shop server's "/product-groups" resource: the group list (plain and with
// the attributes and their values), switching a group on and off, its deletion, and the stock
// report by group.
#include "models/product_group.h"
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <optional>

class ProductGroupService final : public BaseApiService
{
public:
    ProductGroupService();

    // GET "/product-groups": every group, the "data" list.
    QCoro::Task<QList<ProductGroup>> getProductGroups() const;
    // POST "/product-groups/{id}/activate" or ".../disable": the stored group of "data".
    QCoro::Task<ProductGroup> activateProductGroup(qint64 id) const;
    QCoro::Task<ProductGroup> disableProductGroup(qint64 id) const;
    // DELETE "/product-groups/{id}"; a refusal reaches the caller as the server's message.
    QCoro::Task<void> deleteProductGroup(qint64 id) const;
    // GET "/product-groups/with-attributes" with "include_values" = true; the "data" list.
    // Failures pass through handleError ("ดึงรายการกลุ่มสินค้าพร้อม attributes") and reach the caller.
    QCoro::Task<QList<ProductGroup>> getProductGroupsWithAttributes() const;
    // GET "/product-groups/stock-report" ("stock_location_id" when given): the whole answer body.
    // Failures pass through handleError ("ดึงรายงานสต็อก Product Groups") and reach the caller.
    QCoro::Task<QJsonObject> getProductGroupStockReport(std::optional<qint64> stockLocationId) const;

private:
    QCoro::Task<ProductGroup> switchGroup(qint64 id, QString action, QString start, QString done, QString op) const;
};
