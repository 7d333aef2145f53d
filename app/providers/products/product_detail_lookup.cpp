/*
 * Turns a scanned barcode into the product details to show. The product is looked up in the
 * device's stored list, its stock levels are asked of the server, and its packaging units come
 * from the packaging cache; the fields are filled together once all three are there, followed by a
 * notification and a short message. Failures go through fail(), which empties the same fields, so
 * a product from an earlier scan does not stay beside an error.
 */
#include "providers/products/product_detail_lookup.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_service.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ProductDetailScreen") };

// Parsed afresh for each lookup, so a scan sees the stored list as it is at that moment.
QList<Product> cachedProducts()
{
    QList<Product> products;
    for (const QJsonValue &value : StorageService::loadProductsJson())
        products.append(Product::fromJson(value.toObject()));
    return products;
}

} // namespace

ProductDetailLookup::ProductDetailLookup(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

ProductDetailLookup::~ProductDetailLookup() = default;

QCoro::Task<void> ProductDetailLookup::handleBarcodeScanned(QString barcode)
{
    // A repeated scan is ignored only while a product is held. fail() clears the product but keeps
    // the barcode, so scanning the same one again after a failure searches again.
    if (barcode == m_lastScanned && m_product)
        co_return;
    kLog.given(QStringLiteral("🔍 Searching for product with barcode: ") + barcode);
    const QPointer<ProductDetailLookup> alive(this);
    m_lastScanned = barcode;
    m_loading = true;
    m_message.reset();
    notifyListeners();
    try {
        const std::optional<Product> found = findInCache(cachedProducts(), barcode);
        if (!found) {
            fail(QStringLiteral("ไม่พบสินค้าบาร์โค้ด: ") + barcode, Tone::Warning, 2000);
            co_return;
        }
        // The client lives in this frame, not in the holder: the page may close while it waits.
        const ProductService service;
        const QJsonObject answer = co_await service.getProductStockLevels(found->id);
        // Checked before any member is written, since this holder may have been destroyed during
        // the request.
        if (!alive)
            co_return;
        ProductStockLevels levels = ProductStockLevels::fromJson(answer);
        // The cache's product form has no packaging units; the packaging cache has them.
        m_packagings = PackagingCacheService().getPackagingsForProduct(found->id);
        m_product = found;
        m_stockLevels = std::move(levels);
        m_loading = false;
        m_message.reset();
        notifyListeners();
        Q_EMIT snack(QStringLiteral("โหลดข้อมูลสินค้า: ") + found->name, Tone::Success, 1000);
    } catch (...) {
        if (!alive)
            co_return;
        const QString reason = describeCurrentFailure();
        kLog.given(QStringLiteral("❌ Error loading product: ") + reason);
        fail(QStringLiteral("เกิดข้อผิดพลาด: ") + reason, Tone::Error, 3000);
    }
}

void ProductDetailLookup::fail(const QString &message, Tone tone, int durationMs)
{
    m_loading = false;
    m_message = message;
    m_product.reset();
    m_stockLevels.reset();
    m_packagings.clear();
    notifyListeners();
    Q_EMIT snack(message, tone, durationMs);
}

void ProductDetailLookup::clearData()
{
    m_product.reset();
    m_stockLevels.reset();
    m_packagings.clear();
    m_message.reset();
    m_lastScanned.clear();
    notifyListeners();
}

std::optional<Product> ProductDetailLookup::findInCache(const QList<Product> &cached, const QString &barcode)
{
    // An inactive product is passed over and the search goes on, so a later active one with the
    // same barcode is still found. Letter case is ignored: "ab12" matches "AB12".
    for (const Product &product : cached)
        if (product.barcode && product.barcode->compare(barcode, Qt::CaseInsensitive) == 0 && product.isActive)
            return product;
    return std::nullopt;
}

QString ProductDetailLookup::typeLabel(qint64 productType)
{
    switch (productType) {
    case Product::kGeneral:
        return QStringLiteral("สินค้าทั่วไป");
    case Product::kService:
        return QStringLiteral("บริการ");
    case Product::kComponent:
        return QStringLiteral("ส่วนประกอบ (Component)");
    case Product::kBom:
        return QStringLiteral("สินค้าชุด (BOM)");
    default:
        return QStringLiteral("ไม่ระบุ");
    }
}

QString ProductDetailLookup::formatDate(const QDateTime &time)
{
    const QDate date = time.date();
    // Day and month are not padded: 5 March 2024 reads "5/3/2024".
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString ProductDetailLookup::amount(double value, const QString &unit)
{
    return numfmt::formatFixed(value, 2) + u' ' + unit;
}
