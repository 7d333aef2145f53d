#pragma once
// The records of one sale: a recorded sale as the server answers it, its lines, payments,
// discounts and refund state. Every reader is lenient (a number as text is read, a wrong kind
// falls back to the field's default) except the lists, which must be lists of objects.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace salejson {
// The lenient readers shared with other record families.
// A JSON integer, a real truncated toward zero, or a text holding a decimal integer.
std::optional<qint64> lenientInt(const QJsonValue &value);
// Any value but null as text (the number 5 gives "5").
std::optional<QString> text(const QJsonValue &value);
} // namespace salejson

struct CartItem final
{
    qint64 productId = 0;
    QString productName;
    double price = 0; // baht per unit of the line (one package for a packaging line)
    double quantity = 0; // kilograms for weighed goods
    bool useTax = false;
    std::optional<double> taxAmount;
    bool isWeight = false;
    bool isSerial = false;
    std::optional<QString> imageUrl; // never read from JSON
    std::optional<qint64> productType;
    std::optional<qint64> productGroupId;
    std::optional<qint64> categoryId;
    std::optional<qint64> appliedPricelistId;
    std::optional<QString> pricelistName;
    std::optional<double> originalPrice;
    qint64 packagingId = 0;
    std::optional<QString> packagingName;
    double pricePerPackage = 0;
    double quantityPerPackage = 0;
    double refundedQuantity = 0;
    double availableToRefund = 0;
    bool isFullyRefunded = false;
    QStringList serialNumbers;
    std::optional<QString> orderNote;

    static CartItem fromJson(const QJsonObject &json);
    // The sale-line form: "product_id", "quantity", "price" and the optional price-list,
    // packaging, serial and note keys.
    QJsonObject toJson() const;
    // The sale-line form with the name and flags a held bill needs to give the line back.
    QJsonObject toHeldJson() const;

    double total() const { return price * quantity; }
    bool isSpecialPrice() const { return appliedPricelistId && originalPrice && *originalPrice != price; }
    // Base units the line takes from stock.
    double actualStockDeduction() const { return packagingId <= 0 ? quantity : quantity * quantityPerPackage; }
    CartItem copyWithPackaging(qint64 newPackagingId, std::optional<QString> newPackagingName, double newPrice,
        double newPricePerPackage, double newQuantityPerPackage) const;
};

struct Payment final
{
    qint64 methodId = 0;
    QString methodName;
    double amount = 0;

    static Payment fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // "method_id", "amount"
    QJsonObject toHeldJson() const; // and "method_name"
    // Paid in notes and coins, so change can be handed out of it: the method with id 1, or one
    // whose name holds "เงินสด" or "cash".
    bool isCash() const;
    // Put on the customer's debt: the method named "ติดหนี้" or "debt" (any case).
    bool isPayLater() const;
    // What the drawer hands back for these payments of a bill of `due`: what they pay above it,
    // never more than their cash part (a debt, a transfer or a card gives no change), never
    // below 0; to the satang.
    static double cashChange(const QList<Payment> &payments, double due);
};

struct Discount final
{
    std::optional<qint64> id;
    double amount = 0;
    QString description;
    qint64 promotionId = 0; // 0: a manual discount
    // The type of the promotion that made the line, where known (automatic lines, held bills);
    // not part of the posted sale.
    std::optional<qint64> promotionType;
    // A points redemption's free unit (points for a product): the product whose line it added
    // to, so the unit goes with the discount. Not part of the posted sale.
    std::optional<qint64> redeemedProductId = std::nullopt;

    // "promotion_type" and "redeemed_product_id" too, when present
    static Discount fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // "amount", "description", "promotion_id"
    QJsonObject toHeldJson() const; // and "promotion_type" and "redeemed_product_id" when known
    // A discount bought with the customer's points (a points promotion, type 1 or 5).
    bool isPointsRedemption() const;
};

struct RefundInfo final
{
    bool isFullyRefunded = false;
    bool hasPartialRefund = false;
    bool refundable = false;

    static RefundInfo fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct Sale final
{
    std::optional<qint64> id;
    std::optional<QString> billNumber;
    QList<CartItem> items;
    QList<Payment> payments;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    double receivedAmount = 0;
    double changeAmount = 0;
    std::optional<QDateTime> createdAt;
    QString status = QStringLiteral("pending");
    std::optional<qint64> cashierId;
    std::optional<QString> cashierName;
    std::optional<qint64> shiftId; // "shift_id" where the answer carries it; read only
    std::optional<qint64> posTerminalId; // "pos_terminal_id", the till that rang it, where told; read only
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<double> pointsEarned;
    std::optional<double> customerTotalPoints;
    std::optional<qint64> pricelistId;
    bool hasDiscount = false;
    QList<Discount> discounts;
    bool isRefund = false;
    std::optional<RefundInfo> refundInfo;
    std::optional<QString> remarks;
    bool isDebt = false;
    std::optional<double> paidAmount;
    std::optional<double> remainingAmount;
    // A refund's parts: what it took off its sale's debt and what it paid out ("debt_reduced",
    // "paid_out"; read only).
    std::optional<double> debtReduced;
    std::optional<double> paidOut;
    std::optional<QDateTime> dueDate;
    std::optional<QString> saleNote1;
    std::optional<QString> saleNote2;

    // Throws core::JsonError when a list key holds anything but a list of objects, or
    // "refund_info" a non-object.
    static Sale fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    double totalDiscount() const;
    // The amount before VAT of what the bill charged: its total less its VAT, to the satang. Every
    // paper's subtotal row shows it, so subtotal + VAT = total whatever the discounts were (they
    // are already inside all three).
    double amountBeforeVat() const;
    // The same before the discounts came off (amountBeforeVat + the discounts, to the satang): what
    // a screen whose rows read subtotal − discounts + VAT = total shows as its subtotal. On a
    // refund bill the discounts are what it gives back less (amountBeforeVat − the discounts), and
    // its rows read subtotal + discounts + VAT = total.
    double amountBeforeVatAndDiscounts() const;
};
