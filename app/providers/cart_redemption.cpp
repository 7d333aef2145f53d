// CartProvider's side of a points redemption: the line it may add, the discount and the points,
// all applied together or none of them.
#include "core/console_log.h"
#include "providers/cart_provider.h"
#include "utils/number_format.h"

#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("CartProvider") };
} // namespace

double CartProvider::_grossWith(const std::optional<RedeemedLine> &line)
{
    QList<CartItem> lines = m_items;
    if (line) {
        const auto same = std::find_if(
            lines.begin(), lines.end(), [&line](const CartItem &item) { return item.productId == line->productId; });
        if (same != lines.end()) {
            same->quantity += 1;
        } else {
            CartItem item;
            item.productId = line->productId;
            item.productName = line->productName;
            item.useTax = line->useTax;
            item.price = line->price;
            item.quantity = 1;
            lines.append(item);
        }
    }
    try {
        const CartSummary summary = CartCalculation::local(lines, VatSettings::from(m_shopSettings.get())).summary;
        return summary.subtotal + summary.tax;
    } catch (const std::exception &e) {
        // Without the shop's VAT settings the lines' own amounts stand in for the gross total.
        kLog.warning(QStringLiteral("Redemption total taken from the lines: ") + QString::fromUtf8(e.what()));
        double sum = 0;
        for (const CartItem &item : std::as_const(lines))
            sum += item.price * item.quantity;
        return sum;
    }
}

bool CartProvider::redeemPoints(
    const QString &description, qint64 promotionId, double amount, qint64 points, std::optional<RedeemedLine> line)
{
    if (line && refusesPrice(line->productName, line->price))
        return false;
    if (!std::isfinite(amount) || !(amount > 0)) {
        _setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return false;
    }
    // The discount is weighed against the total with what this redemption adds, and against what
    // the discounts already given leave of it.
    if (numfmt::toSatang(amount) > numfmt::toSatang(_grossWith(line)) - numfmt::toSatang(totalDiscount())) {
        _setError(QStringLiteral("ส่วนลดต้องไม่เกินยอดรวม"));
        return false;
    }
    if (line)
        addItem(line->productId, line->productName, line->useTax, line->price);
    m_discounts.append(Discount { std::nullopt, amount, description, promotionId, std::nullopt });
    m_pointsToDeduct += points;
    m_errorMessage.reset();
    notifyListeners();
    _syncToCustomerDisplay();
    return true;
}
