#pragma once
// The rows of the cart panel's totals box, worked out from the cart: subtotal, discount and
// after-discount rows, the VAT row with its rate, the total, and the points a selected customer
// earns. Amounts in the counter's "฿0.00" form.
#include <QList>
#include <QString>

class CartProvider;

struct CartTotalsRow final
{
    enum class Kind { Subtotal, Discount, AfterDiscount, Vat, Divider, Total, Points };
    Kind kind;
    QString label; // a translation key for subtotal, tax and total; the text otherwise
    QString amount;
    QString suffix = {}; // after the label: the VAT row's " (7%)"
};

class CartTotalsRows final
{
public:
    CartTotalsRows() = delete;
    // Empty while the cart is calculating (the box shows a progress circle instead).
    static QList<CartTotalsRow> rows(const CartProvider &cart, double vatRate, double pointsPerUnit);
    // The checkout button's label: the lines counted, not their quantities.
    static QString checkoutLabel(const QString &checkoutText, qsizetype lines);
};
