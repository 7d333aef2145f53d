/*
 * Checks the form for a product made from a scanned code, builds the product from it and saves it.
 * The texts go through firstProblem first, then draft turns them into a Product, and create sends
 * that to the catalogue, passes the barcode to the outside database when it is new there, and
 * reloads the products. amountOf is the single reading of an amount, so the checks and the draft
 * agree on what is valid.
 */
#include "providers/selling/scanned_product_creation.h"

#include "core/console_log.h"
#include "providers/products/product_provider.h"
#include "services/products/barcode_lookup_service.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
const core::Logger kLog { QStringLiteral("AutoProductCreationDialog") };
}

namespace scannedproduct {

std::optional<double> amountOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

std::optional<QString> checkName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อสินค้า");
    // This placeholder means that no product data was found, so it must not be saved as a name.
    if (name == u"ไม่พบข้อมูลสินค้า")
        return QStringLiteral("กรุณากรอกชื่อสินค้าที่ถูกต้อง");
    return std::nullopt;
}

std::optional<QString> checkPrice(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกราคา");
    return amountOf(text) ? std::nullopt : std::optional<QString>(QStringLiteral("ราคาไม่ถูกต้อง"));
}

std::optional<QString> checkCost(const QString &text)
{
    // Unlike the price, the cost may be left empty; draft then stores 0.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return amountOf(text) ? std::nullopt : std::optional<QString>(QStringLiteral("ต้นทุนไม่ถูกต้อง"));
}

std::optional<QString> firstProblem(
    const QString &name, const QString &barcode, const QString &price, const QString &cost)
{
    // The order decides which message is shown when several fields are wrong: name, barcode,
    // price, cost.
    if (std::optional<QString> problem = checkName(name))
        return problem;
    if (barcode.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกบาร์โค้ด");
    if (std::optional<QString> problem = checkPrice(price))
        return problem;
    return checkCost(cost);
}

QList<Category> loadCategories()
{
    QList<Category> categories;
    try {
        categories = StorageService::loadList<Category>(StorageService::Family::Categories);
        // The lowest id comes first, and that entry is the one logged as the default category.
        std::sort(
            categories.begin(), categories.end(), [](const Category &a, const Category &b) { return a.id < b.id; });
        kLog.given(QStringLiteral("✅ Loaded ") + QString::number(categories.size())
            + QStringLiteral(" categories from storage"));
        kLog.given(QStringLiteral("   Default category: ")
            + (categories.isEmpty() ? QStringLiteral("None") : categories.first().name));
    } catch (const std::exception &e) {
        kLog.given(QStringLiteral("❌ Failed to load categories: ") + QString::fromUtf8(e.what()));
        categories.clear();
    }
    return categories;
}

Product draft(const QString &name, const QString &barcode, const QString &price, const QString &cost,
    const Category &category, const QDateTime &now)
{
    Product product;
    product.name = name.trimmed();
    product.barcode = barcode.trimmed();
    // An unreadable amount silently becomes 0 here, so firstProblem must have passed before a
    // draft is made.
    product.price = amountOf(price).value_or(0);
    product.cost = amountOf(cost).value_or(0);
    product.categoryId = category.id;
    product.categoryName = category.name;
    product.createdAt = product.updatedAt = now;
    return product;
}

// The arguments are taken by value because they must last through the waits below.
QCoro::Task<Product> create(QPointer<ProductProvider> products, Product product, QString priceText, bool knownOutside)
{
    if (!products)
        throw std::runtime_error("The product catalogue is gone");
    kLog.given(QStringLiteral("🔄 Creating product: ") + product.name);
    kLog.given(QStringLiteral("   Barcode: ") + product.barcode.value_or(QString()));
    kLog.given(QStringLiteral("   Category: ") + product.categoryName);
    kLog.given(QStringLiteral("   Price: ") + numfmt::formatShortest(product.price));
    // If this throws, the exception goes to the caller and neither the outside database nor the
    // reload is touched.
    const ProductSaveResult saved = co_await products->createProduct(product);
    kLog.given(QStringLiteral("✅ Product created successfully: ") + saved.product.name + QStringLiteral(" (ID: ")
        + QString::number(saved.product.id) + QStringLiteral(")"));
    if (knownOutside) {
        kLog.given(QStringLiteral("ℹ️ Barcode already exists in external database - skipping add"));
    } else {
        kLog.given(QStringLiteral("🔄 Adding barcode to external database..."));
        // A false result is only logged, since the product is already saved by now.
        const bool added
            = co_await BarcodeLookupService::addBarcode(product.barcode.value_or(QString()), priceText, product.name);
        kLog.given(added ? QStringLiteral("✅ Barcode added to external database successfully")
                         : QStringLiteral("⚠️ Failed to add barcode to external database (non-critical)"));
    }
    kLog.given(QStringLiteral("🔄 Reloading all products from server..."));
    // Tested again because the provider may have been destroyed during the waits above.
    if (products)
        co_await products->loadProducts();
    kLog.given(QStringLiteral("✅ Products reloaded successfully"));
    // Returns the saved product, not the draft, as draft sets no id and the cart works by id.
    co_return saved.product;
}

} // namespace scannedproduct
