#pragma once
// The figures of a sale as the shop records them. Its VAT is worked out the way the counter shows it: each taxed
// line's VAT by the shop's "vat_rate" and "price_includes_tax", rounded per line and summed, then
// shared by the bill discount in proportion; the net is what is left of the total. So the screen,
// the stored sale and the receipt read the same satang.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace standin {

struct SaleFigures final
{
    double subtotal = 0; // the total less its VAT
    double tax = 0;
    // The goods before the bill discount: the lines' rounded nets and VATs summed (with the VAT
    // on top when prices exclude it), so a bill comes to goods − discount.
    double goods = 0;

    struct Rates
    {
        double rate = 7; // percent
        bool pricesIncludeTax = true;
    };
    // The shop's settings; 7 % included when a setting is missing or unreadable.
    static Rates ratesOf(QSqlDatabase &db);
    // The shop's "points_per_unit" (points earned per baht); 1 when missing or unreadable.
    static double pointsPerUnitOf(QSqlDatabase &db);
    // `lines` carry "price", "quantity" and "use_tax"; `discount` is the whole bill discount and
    // `total` the amount the bill comes to.
    static SaleFigures of(const QJsonArray &lines, double discount, double total, const Rates &rates);
    // The payment (with "method_name") that the change is given out of: the first cash one; -1
    // when none is cash (no change is booked then).
    static qsizetype cashPaymentIndex(const QJsonArray &payments);
    // A bill discount shared over its lines in proportion to their totals, each share rounded to
    // the satang and the rounding remainder on the last line.
    static QList<double> discountShares(const QList<double> &lineTotals, double discount);
    // Whether a payment method (its name and code) is cash, or the pay-later method a debt is made of.
    static bool isCashMethod(const QString &name, const QString &code);
    static bool isCreditMethod(const QString &name, const QString &code);
    // What a credit sale's customer owes of it: its pay-later payments ("credit_amount", written
    // when the sale is recorded); the whole total for a record made before that was kept.
    static double creditPartOf(const QJsonObject &sale);
};

} // namespace standin
