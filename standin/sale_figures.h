#pragma once
// The figures of a sale as the shop records them. Its VAT is worked out the way the counter shows it: each taxed
// line's VAT by the shop's "vat_rate" and "price_includes_tax", rounded per line and summed, then
// shared by the bill discount in proportion; the net is what is left of the total. So the screen,
// the stored sale and the receipt read the same satang.
#include <QJsonArray>
#include <QSqlDatabase>

namespace standin {

struct SaleFigures final
{
    double subtotal = 0; // the total less its VAT
    double tax = 0;

    struct Rates
    {
        double rate = 7; // percent
        bool pricesIncludeTax = true;
    };
    // The shop's settings; 7 % included when a setting is missing or unreadable.
    static Rates ratesOf(QSqlDatabase &db);
    // `lines` carry "price", "quantity" and "use_tax"; `discount` is the whole bill discount and
    // `total` the amount the bill comes to.
    static SaleFigures of(const QJsonArray &lines, double discount, double total, const Rates &rates);
    // The payment (with "method_name") that the change is given out of: the first cash one, else
    // the first of all.
    static qsizetype cashPaymentIndex(const QJsonArray &payments);
};

} // namespace standin
