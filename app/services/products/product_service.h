#pragma once
// The REST client of the shop server's "/products" resource: the whole catalogue, pages, barcode
// search, creation and update (JSON, or a multipart form with a picture), deletion, bulk
// deactivation, the workbook export and a product's stock per location. Keeps no state but its
// client; every user makes its own instance.
#include "models/products/product.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"
#include "services/products/catalogue_stream.h"
#include "services/products/product_catalogue.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A created or updated product and the parts of it that did not save (a packaging unit, the
// price-list prices): the product exists on the server, but the caller must say what is missing.
struct ProductSaveResult final
{
    Product product;
    QStringList failures; // one Thai line per part that failed; empty when all saved

    bool complete() const { return failures.isEmpty(); }
    // "บันทึกสินค้าแล้ว แต่ ..." listing the failures; empty when complete.
    QString warningText() const;
};

// The catalogue workbook as the server sent it, with the file name its answer gave.
struct ProductWorkbook final
{
    QByteArray bytes;
    QString fileName; // from "content-disposition"; "products_export.xlsx" without one
};

class ProductService final : public BaseApiService
{
public:
    ProductService();

    // GET "/products/all" with "with"="pricelist_prices" (and "search" when not empty). A product
    // that cannot be read is left out with a console line. The answer is read as it streams, off
    // this thread, straight into the records (CatalogueStream): one product may be 1 MiB, the
    // list 5,000,000 products, and the deadline grows with the count.
    QCoro::Task<QList<Product>> getAllProducts(QString search = {}) const;
    // The whole catalogue, written into the device cache as it arrives (kept only when the whole
    // answer read and holds a product), with its barcode index and the store's revision.
    QCoro::Task<ProductCatalogue::Replacement> getAllProductsIntoCache() const;
    // The variant products of one product group: GET "/products/all" with "product_group_id".
    QCoro::Task<QList<Product>> getGroupProducts(qint64 groupId) const;
    QCoro::Task<PaginationResponse<Product>> getProducts(int page, int perPage,
        std::optional<qint64> categoryId = std::nullopt, std::optional<bool> isActive = std::nullopt,
        QString search = {}) const;
    // GET "/products/barcode" with the barcode unchanged; possibly an empty list.
    QCoro::Task<QList<Product>> getProductsByBarcode(QString barcode) const;
    // Without a picture one JSON body; with one a multipart form, then each packaging unit through
    // the packaging service (and into the packaging cache) and the price-list prices by a JSON
    // update. Only the form's failure fails the call; the others are listed in the result.
    QCoro::Task<ProductSaveResult> createProduct(
        Product product, std::optional<QString> imageFile = std::nullopt) const;
    // PUT "/products/{id}" as JSON, or as a form with the picture followed by a JSON update of the
    // price-list prices (the form carries no lists); that update's failure is listed in the result.
    QCoro::Task<ProductSaveResult> updateProduct(
        qint64 id, Product product, std::optional<QString> imageFile = std::nullopt) const;
    QCoro::Task<void> deleteProduct(qint64 id) const;
    // POST "/products/bulk-status": switches the products off; answers the "data" object.
    QCoro::Task<QJsonObject> bulkUpdateStatus(QList<qint64> productIds) const;
    // GET "/products/export-excel": the workbook's bytes and name (not yet made safe for a path).
    QCoro::Task<ProductWorkbook> downloadProductsExcel() const;
    // GET "/products/{id}/stock-levels": the "data" object, checked to read as ProductStockLevels.
    QCoro::Task<QJsonObject> getProductStockLevels(qint64 productId) const;

    // The name a picked file goes out under: its last path component, "/" and "\" alike.
    static QString uploadFileName(const QString &path);
    // The flat text fields of a form made of a product body: every key
    // whose value is not null; integers in decimal, the amounts ("price", "cost") with their
    // fraction ("25.0"), flags as true/false. Lists and objects have no text form and are left out.
    static QList<MultipartField> formFields(const QJsonObject &body);

private:
    QCoro::Task<std::shared_ptr<CatalogueStream>> streamAllProducts(QString search, CatalogueStream::Store store) const;
    QCoro::Task<Product> sendProductForm(QString method, QString path, QJsonObject body, QString imageFile) const;
    QCoro::Task<void> createPackagingsOf(qint64 productId, QList<ProductPackaging> units, QStringList *failures) const;
    QCoro::Task<std::optional<Product>> putPricelistPrices(
        qint64 productId, QJsonObject body, QStringList *failures) const;
};
