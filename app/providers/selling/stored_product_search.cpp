/*
 * Filters the product list kept on the device for a picker, with no server call of its own. The
 * list is built under an offer's rule, and typed text then narrows that list. Both steps apply the
 * rule, so the caller passes the same offer to each.
 */
#include "providers/selling/stored_product_search.h"

#include "core/console_log.h"
#include "providers/products/product_provider.h"
#include "services/storage/storage_service.h"

#include <QJsonValue>

namespace {
const core::Logger kLog { QStringLiteral("ProductSearchDialog") };
}

namespace storedsearch {

bool isOffered(const Product &p, Offer offer)
{
    if (offer == Offer::Counter)
        return ProductProvider::isSoldAtCounter(p);
    return p.productType != Product::kService && p.productType != Product::kComponent && p.productType != Product::kBom;
}

QList<Product> search(const QList<Product> &offered, const QString &text, Offer offer)
{
    // Empty text returns the list as passed, without testing the offer again, so the list should
    // already have been loaded for that offer.
    if (text.isEmpty())
        return offered;
    // Both sides are lowered, so "COLA" finds "Coca-Cola". The text is not trimmed, and a product
    // without a barcode can match by name alone.
    const QString needle = text.toLower();
    QList<Product> out;
    for (const Product &p : offered)
        if (isOffered(p, offer)
            && (p.name.toLower().contains(needle) || (p.barcode && p.barcode->toLower().contains(needle))))
            out.append(p);
    return out;
}

QList<Product> loadOffered(Offer offer)
{
    QList<Product> all;
    try {
        for (const QJsonValue &v : StorageService::loadProductsJson()) {
            const Product p = Product::fromJson(v.toObject());
            if (isOffered(p, offer))
                all.append(p);
        }
        kLog.given(core::mark::check,
            QStringLiteral("Loaded ") + QString::number(all.size())
                + (offer == Offer::Counter ? QStringLiteral(" products from storage (for sale at the counter)")
                                           : QStringLiteral(" products from storage (excluding type 2, 3 & 4)")));
    } catch (const std::exception &e) {
        kLog.given(core::mark::cross, QStringLiteral("Error loading products: ") + QString::fromUtf8(e.what()));
        // A failure midway drops the products already read, so the picker gets the whole list or
        // none.
        all.clear();
    }
    return all;
}

QString emptyText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("ไม่มีสินค้าในระบบ")
                          : QStringLiteral("ไม่พบสินค้า \"") + text + QStringLiteral("\"");
}

} // namespace storedsearch
