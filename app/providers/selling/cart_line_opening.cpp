/*
 * Gathers what the line editor needs before it opens and returns it as one value. Packaging units
 * and the catalogue price are read first because the working copy takes both in its constructor;
 * the setting that decides on notes is read afterwards. The cart itself is only described by the
 * item and index passed in, and nothing here changes it.
 */
#include "providers/selling/cart_line_opening.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "models/settings/shop_settings.h"
#include "providers/notes/product_note_provider.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/products/packaging_cache_service.h"

namespace {

const core::Logger kLog { QStringLiteral("CartItemCard") };

} // namespace

CartLineOpening CartLineOpening::forLine(core::AppScope &scope, const CartItem &item, qsizetype index)
{
    QList<CartLineEdit::UnitOption> units;
    for (const ProductPackaging &p : PackagingCacheService().getPackagingsForProduct(item.productId))
        units.append({ p.id, p.name, p.pricePerPackage, p.quantityPerPackage });
    std::optional<double> normal;
    // The first product with the line's id gives the price; when the list lacks it, the value
    // stays empty rather than 0, so the editor can tell the two apart.
    for (const Product &p : scope.get<ProductProvider>().products())
        if (p.id == item.productId) {
            normal = p.price;
            break;
        }
    CartLineOpening opening;
    opening.edit = std::make_unique<CartLineEdit>(item, index, units, normal);
    kLog.given(QStringLiteral("🔍 Edit item: ") + item.productName + QStringLiteral(" | productType: ")
        + (item.productType ? QString::number(*item.productType) : QStringLiteral("null"))
        + QStringLiteral(" | isWeight: ") + (item.isWeight ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" | allowDecimal: ")
        + (opening.edit->decimalMode() ? QStringLiteral("true") : QStringLiteral("false")));
    const std::optional<ShopSettings> cafe
        = scope.get<SettingsProvider>().getSettingByName(QStringLiteral("cafe_mode"));
    // A missing setting counts as off. The provider is only pointed to, so it stays owned by the
    // scope.
    if (cafe && cafe->variableValue() == u"enabled")
        opening.notes = &scope.get<ProductNoteProvider>();
    return opening;
}
