/*
 * Reads and saves a product's bill of materials and picks the products that can go into one. Its
 * requests follow one course: log the start, await the answer, turn it into records, log how many
 * there are. On a failure rethrowIfOwnerGone gets the first say, then handleError sees the
 * exception, and the original goes on to the caller with its type intact.
 */
#include "services/products/bom_service.h"

#include "services/api/answer_shape.h"

#include <QJsonArray>

namespace {

QString bomPath(qint64 productId)
{
    return QStringLiteral("/bom/product/") + QString::number(productId);
}

QString bomSaveStart(bool removing)
{
    return removing ? QStringLiteral("กำลังลบ BOM ทั้งหมด") : QStringLiteral("กำลังบันทึก BOM");
}

QString bomSaveDone(bool removing)
{
    return removing ? QStringLiteral("ลบ BOM สำเร็จ") : QStringLiteral("บันทึก BOM สำเร็จ");
}

// Both conditions must hold: an inactive raw material is left out, and so is an active product of
// any other type.
bool offeredAsMaterial(const Product &product)
{
    return product.isActive
        && (product.productType == Product::kGeneral || product.productType == Product::kRawMaterial);
}

// With 12 kept of 40 received the detail reads "total: 12 (จาก 40)".
QString materialsKept(qsizetype kept, qsizetype received)
{
    return QStringLiteral("total: %1 (จาก %2)").arg(kept).arg(received);
}

} // namespace

BomService::BomService()
    : BaseApiService(QStringLiteral("BomService"))
{
}

QCoro::Task<BomResponse> BomService::getBomItems(qint64 productId) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ BOM"), QStringLiteral("product_id: %1").arg(productId));
        const QString path = bomPath(productId);
        const ApiResponse answer = co_await get(path);
        BomResponse bom = BomResponse::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงรายการ BOM สำเร็จ"), QStringLiteral("items: %1").arg(bom.bomItems.size()));
        co_return bom;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ BOM"));
        throw;
    }
}

QCoro::Task<BomResponse> BomService::createOrUpdateBomItems(qint64 productId, QList<BomItem> items) const
{
    try {
        // An empty list is the removal case. It changes only the wording of the log; the request
        // is still the same POST, with "items" as an empty array.
        const bool removing = items.isEmpty();
        logOperation(
            bomSaveStart(removing), QStringLiteral("product_id: %1, items: %2").arg(productId).arg(items.size()));
        QJsonArray lines;
        for (const BomItem &item : items)
            lines.append(item.toApiJson());
        const QString path = bomPath(productId);
        const QJsonObject body { { QStringLiteral("items"), lines } };
        const ApiResponse answer = co_await post(path, body);
        // The result is built from the server's answer, not from the items sent, so the count
        // logged next may differ from the count logged at the start.
        BomResponse bom = BomResponse::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(bomSaveDone(removing), QStringLiteral("items: %1").arg(bom.bomItems.size()));
        co_return bom;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("บันทึก BOM"));
        throw;
    }
}

QCoro::Task<QList<Product>> BomService::getStockableProducts(QString search) const
{
    try {
        const QString searchDetail = QStringLiteral("search: ") + search;
        logOperation(QStringLiteral("กำลังดึงรายการวัตถุดิบ (Type 1, 5)"), searchDetail);
        // The search text goes to the product service; the type and active filter is applied here
        // to what comes back.
        const QList<Product> all = co_await m_productService.getAllProducts(search);
        QList<Product> kept;
        for (const Product &product : all) {
            if (offeredAsMaterial(product))
                kept.append(product);
        }
        logSuccess(QStringLiteral("ดึงรายการวัตถุดิบสำเร็จ"), materialsKept(kept.size(), all.size()));
        co_return kept;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการวัตถุดิบ"));
        throw;
    }
}
