/*
 * Builds the totals box from top to bottom, reading amounts from the cart and turning them into
 * text without any rounding rule of its own. VAT and discounts decide which rows stand above the
 * total.
 */
#include "providers/selling/cart_totals_rows.h"

#include "providers/selling/cart_provider.h"
#include "utils/number_format.h"

QList<CartTotalsRow> CartTotalsRows::rows(const CartProvider &cart, double vatRate, double pointsPerUnit)
{
    using K = CartTotalsRow::Kind;
    QList<CartTotalsRow> out;
    if (cart.isCalculating())
        return out;
    const bool vat = cart.hasVatItems();
    const bool discounts = cart.hasDiscount();
    // With neither VAT nor discounts the subtotal would only repeat the total, so it is left out
    // along with the divider.
    if (vat || discounts)
        out.append({ K::Subtotal, QStringLiteral("subtotal"),
            numfmt::formatCounterBaht(cart.recordedSubtotalBeforeDiscount()) });
    if (discounts) {
        out.append({ K::Discount, QStringLiteral("ส่วนลด"), numfmt::formatCounterBaht(cart.totalDiscount()) });
        out.append({ K::AfterDiscount, QStringLiteral("ยอดหลังหักส่วนลด"),
            numfmt::formatCounterBaht(cart.recordedSubtotalAfterDiscount()) });
    }
    // The rate is a percentage, 7 rather than 0.07, as it is printed without decimals.
    if (vat)
        out.append({ K::Vat, QStringLiteral("tax"), numfmt::formatCounterBaht(cart.taxAfterDiscount()),
            QStringLiteral(" (") + numfmt::formatFixed(vatRate, 0) + QStringLiteral("%)") });
    if (vat || discounts)
        out.append({ K::Divider, QString(), QString() });
    const double grand = cart.grandTotal();
    out.append({ K::Total, QStringLiteral("total"), numfmt::formatCounterBaht(grand) });
    // Points count on the total after discounts, VAT included: 0.1 per unit on 200 gives 20.
    const double points = cart.selectedCustomer() && grand > 0 ? pointsPerUnit * grand : 0;
    if (points > 0)
        out.append(
            { K::Points, QStringLiteral("แต้มที่จะได้รับ"), numfmt::formatFixed(points, 0) + QStringLiteral(" แต้ม") });
    return out;
}

QString CartTotalsRows::checkoutLabel(const QString &checkoutText, qsizetype lines)
{
    return checkoutText + QStringLiteral(" (") + QString::number(lines) + QStringLiteral(")");
}
