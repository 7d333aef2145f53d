/*
 * Gives a cart's subtotal, VAT and total in two ways that fill the same summary. One path picks
 * the VAT rate and price mode out of the shop's settings rows and adds up the cart lines on the
 * device. The other takes the server's reply, checks the shape of its items, summary and VAT
 * parts, and keeps just the three summary amounts. Both throw instead of returning a partial
 * result: core::JsonError for a malformed reply, std::runtime_error for a rate or amount that
 * can't be calculated with.
 */
#include "models/selling/cart_calculation.h"

#include "core/json_reader.h"
#include "models/sales/sale.h"
#include "models/settings/shop_settings.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <cmath>
#include <stdexcept>

namespace {

// Absent or null gives 0; numbers as they are; a numeric text parsed (0 when it is not one, and
// for "nan" and "inf", which are no amounts).
double numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        const double parsed = value.toString().trimmed().toDouble();
        return std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

// A missing key yields an undefined value, which is no object either, so absence and a wrong kind
// end in the same error.
QJsonObject requiredObject(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"%1\": not an object").arg(key));
    return value.toObject();
}

double round2(double value)
{
    return numfmt::roundTo(value, 2);
}

} // namespace

// The rate is read leniently (the text "7" gives 7), while a mode that is present must be text. An
// absent or null mode keeps the default "inclusive".
VatInfo VatInfo::fromJson(const QJsonObject &json)
{
    VatInfo info;
    info.rate = numberOf(json.value(u"rate"));
    const QJsonValue mode = json.value(u"mode");
    if (!mode.isNull() && !mode.isUndefined()) {
        if (!mode.isString())
            throw core::JsonError(QStringLiteral("JSON field \"vat_info.mode\": not a text"));
        info.mode = mode.toString();
    }
    return info;
}

// Only the product id is strict, since a line can't be tied to a product without it; an absent
// quantity or price becomes 0.
CalculatedItem CalculatedItem::fromJson(const QJsonObject &json)
{
    CalculatedItem item;
    const auto id = core::JsonReader::toInteger(json.value(u"product_id"));
    if (!id)
        throw core::JsonError(QStringLiteral("JSON field \"items.product_id\": not an integer"));
    item.productId = *id;
    item.quantity = numberOf(json.value(u"quantity"));
    item.price = numberOf(json.value(u"price"));
    for (const auto key : { u"line_total", u"tax_amount", u"line_subtotal" })
        numberOf(json.value(key));
    return item;
}

VatSettings VatSettings::from(const QList<ShopSettings> &settings)
{
    VatSettings vat;
    // The loop runs to the end of the list, so if a name occurs twice the later row wins. Names
    // other than these two are passed over.
    for (const ShopSettings &setting : settings) {
        if (setting.variableName() == u"vat_rate") {
            bool ok = false;
            const double rate = setting.variableValue().trimmed().toDouble(&ok);
            // A text such as "7%" does not parse as a number and gives 7, the same rate as a
            // missing row.
            vat.rate = ok ? rate : 7;
        } else if (setting.variableName() == u"price_includes_tax") {
            const QString value = setting.variableValue();
            vat.pricesIncludeTax = value.toLower() == u"true" || value == u"1";
        }
    }
    return vat;
}

CartCalculation CartCalculation::fromJson(const QJsonObject &data)
{
    const QJsonValue items = data.value(u"items");
    if (!items.isArray())
        throw core::JsonError(QStringLiteral("JSON field \"items\": not a list"));
    for (const QJsonValue &item : items.toArray()) {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"items\": an element is not an object"));
        // Called for its exception alone: one bad line rejects the whole reply, and the parsed
        // line is dropped.
        CalculatedItem::fromJson(item.toObject());
    }
    const QJsonObject summary = requiredObject(data, QStringLiteral("summary"));
    const QJsonValue count = summary.value(u"item_count");
    if (!count.isNull() && !count.isUndefined() && !core::JsonReader::toInteger(count))
        throw core::JsonError(QStringLiteral("JSON field \"summary.item_count\": not an integer"));
    VatInfo::fromJson(requiredObject(data, QStringLiteral("vat_info")));
    CartCalculation calculation;
    calculation.summary.subtotal = numberOf(summary.value(u"subtotal"));
    calculation.summary.tax = numberOf(summary.value(u"tax"));
    calculation.summary.total = numberOf(summary.value(u"total"));
    return calculation;
}

CartCalculation CartCalculation::local(const QList<CartItem> &items, const VatSettings &vat)
{
    const double r = vat.rate / 100.0;
    // A rate of -100 % or below would divide by zero or flip signs: the server decides instead.
    if (!std::isfinite(r) || r + 1 <= 0)
        throw std::runtime_error("VAT rate out of range");
    double net = 0;
    double tax = 0;
    double gross = 0;
    for (const CartItem &item : items) {
        const double a = item.price * item.quantity;
        // A line of no real amount is refused here: rounded, it would count as 0.
        if (!std::isfinite(a))
            throw std::runtime_error("a line amount is not a number");
        double lineNet = a;
        double lineTax = 0;
        double lineGross = a;
        if (item.useTax) {
            if (vat.pricesIncludeTax) {
                // The VAT is taken out of the price: at 7 %, a line of 107 gives net 100 and VAT
                // 7, and the gross stays 107. In the other mode a line of 100 gains VAT 7 and its
                // gross becomes 107.
                lineNet = a / (r + 1);
                lineTax = a - lineNet;
            } else {
                lineTax = a * r;
                lineGross = a + a * r;
            }
        }
        // Rounding per line changes the result, so it must stay inside the loop. Three taxed lines
        // of 10 with 7 % included give 9.35 + 0.65 each, so 28.05 and 1.95; rounding only the sums
        // would give 28.04 and 1.96.
        net += round2(lineNet);
        tax += round2(lineTax);
        gross += round2(lineGross);
    }
    // Lines that are finite one by one can still overflow when multiplied by the rate or added up,
    // so the sums are checked again.
    if (!std::isfinite(net) || !std::isfinite(tax) || !std::isfinite(gross))
        throw std::runtime_error("a line amount is not a number");
    CartCalculation calculation;
    calculation.summary = { round2(net), round2(tax), round2(gross) };
    return calculation;
}
