#pragma once
// The REST client of the shop server's "/product-groups" resource: the group list (plain and with
// the attributes and their values), one group, its creation, change, switching on and off,
// deletion and picture, the preview and generation of its variant products, the addition of a
// value to a generated group, and the stock report by group. Every answer but the stock report's
// is read under "data"; failures pass through handleError under the operation's name.
#include "models/product_groups/product_group.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <optional>

class ProductGroupService final : public BaseApiService
{
public:
    ProductGroupService();

    // GET "/product-groups": every group, the "data" list.
    QCoro::Task<QList<ProductGroup>> getProductGroups() const;
    // GET "/product-groups/{id}".
    QCoro::Task<ProductGroup> getProductGroup(qint64 id) const;
    // POST "/product-groups" with ProductGroup::toCreateJson.
    QCoro::Task<ProductGroup> createProductGroup(ProductGroup group) const;
    // PUT "/product-groups/{id}" with the caller's map as the body, unchanged.
    QCoro::Task<ProductGroup> updateProductGroup(qint64 id, QJsonObject changes) const;
    // POST "/product-groups/{id}/upload-image": one multipart file part "image" with the bytes,
    // named after the text after the path's last "/" (the whole path when it has none). The new
    // "image_url".
    QCoro::Task<QString> uploadProductGroupImage(qint64 id, QString filePath, QByteArray bytes) const;
    // POST "/product-groups/{id}/preview-variants" with {"attributes": [...]} in the caller's order.
    QCoro::Task<ProductGroupPreviewResponse> previewVariants(qint64 id, QList<ProductGroupAttribute> attributes) const;
    // POST "/product-groups/{id}/generate-variants" with {"attributes", "variants"}.
    QCoro::Task<ProductGroupGenerateResponse> generateVariants(
        qint64 id, QList<ProductGroupAttribute> attributes, QList<ProductVariantPreview> variants) const;
    // POST "/product-groups/{id}/add-variant-value" with {"attribute_id", "value_id"}.
    QCoro::Task<ProductGroupGenerateResponse> addVariantValue(qint64 id, qint64 attributeId, qint64 valueId) const;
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

    // The file name an upload gives the picture at `path`.
    static QString uploadFileName(const QString &path);

private:
    QCoro::Task<ProductGroup> switchGroup(qint64 id, QString action, QString start, QString done, QString op) const;
};
