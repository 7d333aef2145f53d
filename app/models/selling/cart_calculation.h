#pragma once
// The result of one cart calculation: the subtotal before VAT, the VAT and the total. The cart
// works it out on the device from the shop's VAT settings; the server's "/sales/calculate"
// answers the same summary when the device cannot.
#include <QJsonObject>
#include <QList>
#include <QString>

struct CartItem;
class ShopSettings;

struct CartSummary final
{
    double subtotal = 0; // before VAT
    double tax = 0;
    double total = 0; // with VAT
};

// What the server's reply says of its VAT; read to check the reply, not kept.
struct VatInfo final
{
    double rate = 0;
    QString mode = QStringLiteral("inclusive");
    static VatInfo fromJson(const QJsonObject &json);
};

struct CalculatedItem final
{
    qint64 productId = 0;
    double quantity = 0;
    double price = 0;
    static CalculatedItem fromJson(const QJsonObject &json);
};

// The shop's VAT settings: "vat_rate" (7 when missing or not a number) and
// "price_includes_tax" ("true" in any case or "1": prices include VAT; the default).
struct VatSettings final
{
    double rate = 7;
    bool pricesIncludeTax = true;
    static VatSettings from(const QList<ShopSettings> &settings);
};

struct CartCalculation final
{
    CartSummary summary;

    // The "data" object of a "/sales/calculate" reply; throws core::JsonError when a required
    // part is missing or of the wrong kind.
    static CartCalculation fromJson(const QJsonObject &data);
    // The device's calculation: each line's net, VAT and gross rounded to two decimals before
    // they are summed, the sums rounded again.
    static CartCalculation local(const QList<CartItem> &items, const VatSettings &vat);
};
