/*
 * Changes the list of cart lines held in the shared cart state and tells the pricing and the host
 * about it. Methods that add a line check its price first, and those that take a product with a
 * quantity also check the counter's stock, so a refusal leaves the list untouched. Edits address a
 * line either by product id, reaching the first match, or by index, where an index outside the
 * list is ignored. Neither kind repeats the stock check, so a caller that raises a quantity this
 * way gets no refusal.
 */
#include "providers/selling/cart_lines.h"

#include "core/console_log.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_pricing.h"
#include "providers/selling/cart_state.h"
#include "providers/settings/settings_provider.h"
#include "utils/number_format.h"

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };
// Quantities are kilograms to three decimals at most, but their sums carry binary noise (0.1 + 0.2
// of a 0.3 kg stock leaves 5.6e-17, not 0): the stock check compares them with this slack.
constexpr double kQuantitySlack = 1e-9;

} // namespace

CartLines::CartLines(CartHost &host, CartState &state, CartPricing &pricing)
    : m_host(host)
    , m_state(state)
    , m_pricing(pricing)
{
}

void CartLines::_changed()
{
    m_pricing.schedule();
    m_host.notifyCartChanged();
}

bool CartLines::refusesPrice(const QString &productName, double price)
{
    // The finite test must come first, so that NaN or infinity never reaches the conversion to
    // satang. A price of 0 passes, so free items can be sold.
    if (std::isfinite(price) && numfmt::toSatang(price) >= 0)
        return false;
    const QString text = QStringLiteral("ราคาสินค้าไม่ถูกต้อง: ") + productName + QStringLiteral(" (")
        + (std::isfinite(price) ? numfmt::formatFixed(price, 2) : QStringLiteral("ไม่ใช่ตัวเลข"))
        + QStringLiteral(") ไม่ได้เพิ่มลงตะกร้า");
    kLog.warning(QStringLiteral("Line refused, its price is below 0 or not a number: ") + productName);
    m_host._setError(text);
    if (const std::optional<CartUiContext> context = m_host.uiContext(); context && context->showError)
        context->showError(text, 3000);
    return true;
}

bool CartLines::addProduct(const Product &product, double quantity, bool merge)
{
    // Price goes before stock and the test stops at the first refusal, so the cashier sees one
    // message, not two.
    if (refusesPrice(product.name, m_pricing.effectivePrice(product)) || !_checkStockBeforeAdd(product, quantity))
        return false;
    if (merge) {
        for (CartItem &item : m_state.items) {
            // Only a line without packaging may absorb the quantity: a package line counts
            // packages, so adding 2 single units to it would sell 2 whole packages.
            if (item.productId == product.id && item.packagingId == 0) {
                item.quantity += quantity;
                _changed();
                return true;
            }
        }
    }
    m_state.items.append(m_pricing.lineFor(product, quantity));
    _changed();
    return true;
}

// Never merges, even with a line of the same product, so these serial numbers stay with their own
// line. The quantity is the caller's and is not derived from the list here.
void CartLines::addProductWithSerialNumbers(const Product &product, const QStringList &serialNumbers, double quantity)
{
    if (refusesPrice(product.name, m_pricing.effectivePrice(product)) || !_checkStockBeforeAdd(product, quantity))
        return;
    CartItem item = m_pricing.lineFor(product, quantity);
    item.serialNumbers = serialNumbers;
    m_state.items.append(item);
    _changed();
}

// Works from bare values instead of a product, so there is no product type to check stock with. A
// repeated id adds 1 to the first line of that product, which keeps its own price; the price
// passed in is then checked but not stored.
void CartLines::addItem(qint64 productId, const QString &productName, bool useTax, double price)
{
    if (refusesPrice(productName, price))
        return;
    for (CartItem &item : m_state.items) {
        if (item.productId == productId) {
            item.quantity += 1;
            _changed();
            return;
        }
    }
    CartItem item;
    item.productId = productId;
    item.productName = productName;
    item.useTax = useTax;
    item.price = price;
    item.quantity = 1;
    item.appliedPricelistId = m_state.customer ? m_state.customer->pricelistId : std::nullopt;
    m_state.items.append(item);
    _changed();
}

// A package unit is sold at its own price: no price list reprices it and no stock check asks
// about it (the package's barcode was looked up with its stock already).
bool CartLines::addPackageUnit(const Product &product, const ProductPackaging &unit)
{
    for (qsizetype i = 0; i < m_state.items.size(); ++i) {
        const CartItem &line = m_state.items.at(i);
        if (line.productId == product.id && line.packagingId == unit.id) {
            // The sum is worked out before the call and the loop is left right after it, so the
            // reference into the list is not used once the list has changed.
            updateQuantityAt(i, line.quantity + 1);
            return true;
        }
    }
    if (refusesPrice(product.name, unit.pricePerPackage))
        return false;
    CartItem line;
    line.productId = product.id;
    line.productName = product.name;
    line.price = unit.pricePerPackage;
    line.quantity = 1;
    line.useTax = product.useTax;
    line.isWeight = product.isWeight;
    line.isSerial = product.isSerial;
    line.imageUrl = product.fullImageUrl();
    line.appliedPricelistId = m_state.effectivePricelistId();
    if (line.appliedPricelistId)
        line.pricelistName = QStringLiteral("พิเศษ");
    // Keeps the single unit's price beside the package price, so that updatePackagingAt can go
    // back to it when the packaging is taken off.
    line.originalPrice = product.price;
    line.packagingId = unit.id;
    line.packagingName = unit.name;
    line.pricePerPackage = unit.pricePerPackage;
    line.quantityPerPackage = unit.quantityPerPackage;
    m_state.items.append(line);
    m_host.notifyCartChanged();
    m_pricing.schedule();
    return true;
}

bool CartLines::addToFirstLineOf(qint64 productId, double quantity)
{
    for (const CartItem &line : std::as_const(m_state.items)) {
        if (line.productId == productId) {
            // updateQuantity searches from the front as this loop does, so it reaches the same
            // line. It sets a quantity rather than adding one, hence the sum: a line of 2 with 3
            // more becomes 5.
            updateQuantity(productId, line.quantity + quantity);
            return true;
        }
    }
    return false;
}

// Both settings must be on, and a missing one counts as disabled; letter case is ignored. The
// settings provider is used without a test, so callers must first make sure it is there, as
// _checkStockBeforeAdd does.
bool CartLines::_stockLockEnabled() const
{
    const auto enabled = [this](const QString &name) {
        return m_host.settingsProvider()->getSettingValue(name).value_or(QStringLiteral("disabled")).toLower()
            == QStringLiteral("enabled");
    };
    return enabled(QStringLiteral("show_pos_stock")) && enabled(QStringLiteral("lock_zero_product"));
}

// A product whose stock is counted may not be sold past what the counter holds when the shop
// asks for it. Every line of the product counts in base units, packaging lines included, as the
// deduction after the sale takes them.
bool CartLines::_checkStockBeforeAdd(const Product &product, double quantityToAdd)
{
    if (product.productType != Product::kGeneral)
        return true;
    const std::optional<CartUiContext> context = m_host.uiContext();
    if (!m_host.settingsProvider() || !context || !_stockLockEnabled())
        return true;
    try {
        if (!context->stockQuantities)
            return true;
        const std::optional<double> stock = context->stockQuantities->getStockQuantity(product.id);
        // An unknown stock is not a stock of 0: without a figure the product can be sold.
        if (!stock)
            return true;
        double inCart = 0;
        for (const CartItem &item : std::as_const(m_state.items)) {
            if (item.productId == product.id)
                inCart += item.actualStockDeduction();
        }
        const double remaining = *stock - inCart;
        // With 5 in stock and 4 in the cart, 1 remains: adding 1 passes and adding 2 is refused.
        // The first half refuses once nothing but rounding noise is left, which the slack in the
        // second half would otherwise let a tiny quantity through.
        if (remaining > kQuantitySlack && quantityToAdd <= remaining + kQuantitySlack)
            return true;
        const QString text = QStringLiteral("สินค้าหมด: ") + product.name + QStringLiteral(" (สต็อกคงเหลือ: ")
            + numfmt::formatFixed(*stock, 0) + u')';
        m_host._setError(text);
        if (context->showError)
            context->showError(text, 3000);
        return false;
    } catch (const std::exception &e) {
        // A failing check must not stop the sale, so control falls through to the same answer as a
        // passed one.
        kLog.warning(QStringLiteral("Stock check failed, the line is added: ") + QString::fromUtf8(e.what()));
    }
    return true;
}

void CartLines::updateQuantity(qint64 productId, double quantity)
{
    // Zero or less takes out every line of the product, package lines included, whereas a positive
    // quantity changes just the first one. Use updateQuantityAt to reach one particular line.
    if (quantity <= 0) {
        remove(productId);
        return;
    }
    for (CartItem &item : m_state.items) {
        if (item.productId == productId) {
            item.quantity = quantity;
            _changed();
            return;
        }
    }
}

void CartLines::remove(qint64 productId)
{
    // When nothing matched, no recalculation starts and the screens are not told.
    if (m_state.items.removeIf([productId](const CartItem &item) { return item.productId == productId; }) == 0)
        return;
    _changed();
}

void CartLines::updateQuantityAt(qsizetype index, double quantity)
{
    if (index < 0 || index >= m_state.items.size())
        return;
    if (quantity <= 0) {
        removeAt(index);
        return;
    }
    m_state.items[index].quantity = quantity;
    _changed();
}

void CartLines::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_state.items.size())
        return;
    m_state.items.removeAt(index);
    _changed();
}

void CartLines::updatePackagingAt(qsizetype index, std::optional<double> price, qint64 packagingId,
    std::optional<QString> packagingName, double pricePerPackage, double quantityPerPackage)
{
    if (index < 0 || index >= m_state.items.size())
        return;
    const CartItem &line = m_state.items.at(index);
    // An explicit price wins, even 0. Without one, a package takes its package price, and
    // packaging id 0 returns to the original price, or keeps the current one if none was stored.
    // With an original price of 20 and a package price of 110, choosing the package gives 110 and
    // leaving it gives 20.
    const double newPrice
        = price ? *price : (packagingId != 0 ? pricePerPackage : line.originalPrice.value_or(line.price));
    m_state.items[index]
        = line.copyWithPackaging(packagingId, std::move(packagingName), newPrice, pricePerPackage, quantityPerPackage);
    _changed();
}

void CartLines::updateSerialNumbers(qint64 productId, const QStringList &serialNumbers)
{
    for (CartItem &item : m_state.items) {
        if (item.productId == productId) {
            item.serialNumbers = serialNumbers;
            // Each serial number stands for one piece, so the list sets the quantity: three
            // numbers make it 3, whatever it was before.
            item.quantity = serialNumbers.size();
            _changed();
            return;
        }
    }
}

void CartLines::updateSerialNumbersAt(qsizetype index, const QStringList &serialNumbers)
{
    if (index < 0 || index >= m_state.items.size())
        return;
    m_state.items[index].serialNumbers = serialNumbers;
    m_state.items[index].quantity = serialNumbers.size();
    _changed();
}

void CartLines::updateOrderNoteAt(qsizetype index, std::optional<QString> note)
{
    if (index < 0 || index >= m_state.items.size())
        return;
    m_state.items[index].orderNote = std::move(note);
    // A note changes no amount, so the screens are told without starting a recalculation.
    m_host.notifyCartChanged();
}
