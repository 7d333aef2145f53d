/*
 * Converts sales with their cart lines, payments, discounts and refund state between JSON and
 * structs, and works out change and amounts before VAT. Sale::fromJson builds the nested records
 * through their own fromJson functions; odd scalars become defaults or absent values. Lines,
 * payments and discounts have two written forms: toJson is the narrow one that Sale::toJson
 * collects, and toHeldJson starts from it and adds what the narrow form drops. Change and the
 * amounts before VAT are computed in whole satang, hundredths of a baht, to keep binary fractions
 * out of the sums.
 */
#include "models/sales/sale.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace salejson {

namespace {

// A number, or a text holding one; anything else is absent.
std::optional<double> _parseDoubleSafely(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// A non-empty ISO-8601 text; anything else is absent.
std::optional<QDateTime> _parseDateTimeSafely(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QDateTime parsed = datetime::parseIso(value.toString());
    // An unreadable date becomes absent instead of an invalid QDateTime, so callers have only the
    // optional to test.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

std::optional<qint64> lenientInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Must come before the cast: converting a double outside the range of qint64, about
        // 9.22e18, is undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        // toInteger returns a number stored as an integer exactly, which keeps large ids that a
        // double would round. A value with a fraction takes the truncated default instead: 3.7
        // gives 3 and -3.7 gives -3.
        const qint64 whole = value.toInteger(static_cast<qint64>(std::trunc(d)));
        return whole;
    }
    if (value.isString()) {
        bool ok = false;
        // A text has to be a whole number: "12" gives 12, but "12.0" is absent although the JSON
        // number 12.0 is accepted.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// Any kind of value but null and undefined yields a text, so a number sent where a name or phone
// is expected is kept rather than lost.
std::optional<QString> text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are printed as integers, without an exponent. The limit lies just under
        // 2^53, about 9.007e15, up to which a double holds each whole number exactly.
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        // Arrays and objects are kept as one-line JSON.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

} // namespace salejson

namespace {

using namespace salejson;

double realOr(const QJsonObject &json, QLatin1StringView key, double fallback = 0)
{
    return _parseDoubleSafely(json.value(key)).value_or(fallback);
}

QString textOr(const QJsonObject &json, QLatin1StringView key, const QString &fallback = {})
{
    return text(json.value(key)).value_or(fallback);
}

bool trueFlag(const QJsonObject &json, QLatin1StringView key)
{
    const QJsonValue v = json.value(key);
    // Stricter than trueOrOne: the number 1 and the text "true" both count as false here.
    return v.isBool() && v.toBool();
}

// JSON true or the number 1.
bool trueOrOne(const QJsonValue &v)
{
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0);
}

std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    // Lets the writers treat an empty text like an absent one with a single test.
    return value && !value->isEmpty() ? value : std::nullopt;
}

template <class T> QList<T> saleObjectList(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // Only a missing or null list reads as empty; a value of another kind is passed on to
    // recordjson::listOf.
    if (value.isNull() || value.isUndefined())
        return {};
    return recordjson::listOf<T>(value, key);
}

// The member pointer selects which written form is used, so one helper serves lines, payments and
// discounts. Order is preserved.
template <class T> QJsonArray saleArrayOf(const QList<T> &records, QJsonObject (T::*form)() const)
{
    QJsonArray array;
    for (const T &record : records)
        array.append((record.*form)());
    return array;
}

} // namespace

// Plain fields fall back to 0, false or an empty text, and optional ones to nullopt, so an
// incomplete line still gives an item. A product id of 0 therefore means that none could be read.
CartItem CartItem::fromJson(const QJsonObject &json)
{
    CartItem item;
    item.productId = lenientInt(json.value(QLatin1StringView("product_id"))).value_or(0);
    item.productName = textOr(json, QLatin1StringView("product_name"));
    item.price = realOr(json, QLatin1StringView("price"));
    item.quantity = realOr(json, QLatin1StringView("quantity"));
    const QJsonValue useTax = json.value(QLatin1StringView("use_tax"));
    // Of the three flags read with trueOrOne, only this one also accepts the text "true" in any
    // letter case. The text "1" is not accepted.
    item.useTax
        = trueOrOne(useTax) || (useTax.isString() && useTax.toString().compare(u"true", Qt::CaseInsensitive) == 0);
    item.taxAmount = _parseDoubleSafely(json.value(QLatin1StringView("tax_amount")));
    item.isWeight = trueOrOne(json.value(QLatin1StringView("is_weight")));
    item.isSerial = trueOrOne(json.value(QLatin1StringView("is_serial")));
    item.productType = lenientInt(json.value(QLatin1StringView("product_type")));
    item.productGroupId = lenientInt(json.value(QLatin1StringView("product_group_id")));
    item.categoryId = lenientInt(json.value(QLatin1StringView("category_id")));
    item.appliedPricelistId = lenientInt(json.value(QLatin1StringView("applied_pricelist_id")));
    item.pricelistName = text(json.value(QLatin1StringView("pricelist_name")));
    item.originalPrice = _parseDoubleSafely(json.value(QLatin1StringView("original_price")));
    item.packagingId = lenientInt(json.value(QLatin1StringView("packaging_id"))).value_or(0);
    item.packagingName = text(json.value(QLatin1StringView("packaging_name")));
    item.pricePerPackage = realOr(json, QLatin1StringView("price_per_package"));
    item.quantityPerPackage = realOr(json, QLatin1StringView("quantity_per_package"));
    item.refundedQuantity = realOr(json, QLatin1StringView("refunded_quantity"));
    item.availableToRefund = realOr(json, QLatin1StringView("available_to_refund"));
    item.isFullyRefunded = trueFlag(json, QLatin1StringView("is_fully_refunded"));
    const QJsonValue serials = json.value(QLatin1StringView("serial_numbers"));
    if (serials.isArray()) {
        // Each entry keeps its place: a null becomes the text "null" instead of being skipped, so
        // the list is as long as the array. Numeric serials turn into their digits.
        for (const QJsonValue &serial : serials.toArray())
            item.serialNumbers.append(text(serial).value_or(QStringLiteral("null")));
    }
    item.orderNote = text(json.value(QLatin1StringView("order_note")));
    return item;
}

// Product, quantity and price are written unconditionally, the rest only when it says something.
// Optional fields are tested for presence, so an original price of 0 is written; the plain
// packaging fields use 0 for "none", matching what fromJson gives when they are missing.
QJsonObject CartItem::toJson() const
{
    QJsonObject json { { QStringLiteral("product_id"), productId }, { QStringLiteral("quantity"), quantity },
        { QStringLiteral("price"), price } };
    if (appliedPricelistId)
        json.insert(QStringLiteral("applied_pricelist_id"), *appliedPricelistId);
    if (pricelistName)
        json.insert(QStringLiteral("pricelist_name"), *pricelistName);
    if (originalPrice)
        json.insert(QStringLiteral("original_price"), *originalPrice);
    if (packagingId > 0)
        json.insert(QStringLiteral("packaging_id"), packagingId);
    if (const auto name = nonEmpty(packagingName))
        json.insert(QStringLiteral("packaging_name"), *name);
    if (pricePerPackage > 0)
        json.insert(QStringLiteral("price_per_package"), pricePerPackage);
    if (quantityPerPackage > 0)
        json.insert(QStringLiteral("quantity_per_package"), quantityPerPackage);
    if (!serialNumbers.isEmpty())
        json.insert(QStringLiteral("serial_numbers"), QJsonArray::fromStringList(serialNumbers));
    if (const auto note = nonEmpty(orderNote))
        json.insert(QStringLiteral("order_note"), *note);
    return json;
}

// Adds the name, flags and group ids under the same keys fromJson reads, so a held line can be
// rebuilt from its JSON alone. The tax amount and the refund fields are in neither form.
QJsonObject CartItem::toHeldJson() const
{
    QJsonObject json = toJson();
    json.insert(QStringLiteral("product_name"), productName);
    json.insert(QStringLiteral("use_tax"), useTax);
    json.insert(QStringLiteral("is_weight"), isWeight);
    json.insert(QStringLiteral("is_serial"), isSerial);
    if (productType)
        json.insert(QStringLiteral("product_type"), *productType);
    if (productGroupId)
        json.insert(QStringLiteral("product_group_id"), *productGroupId);
    if (categoryId)
        json.insert(QStringLiteral("category_id"), *categoryId);
    return json;
}

// Replaces the packaging and the price together, because the price belongs to the chosen package.
// Quantity, serial numbers, pricelist and original price are carried over, and the source item
// stays unchanged.
CartItem CartItem::copyWithPackaging(qint64 newPackagingId, std::optional<QString> newPackagingName, double newPrice,
    double newPricePerPackage, double newQuantityPerPackage) const
{
    CartItem copy = *this;
    copy.packagingId = newPackagingId;
    copy.packagingName = std::move(newPackagingName);
    copy.price = newPrice;
    copy.pricePerPackage = newPricePerPackage;
    copy.quantityPerPackage = newQuantityPerPackage;
    return copy;
}

Payment Payment::fromJson(const QJsonObject &json)
{
    Payment payment;
    payment.methodId = lenientInt(json.value(QLatin1StringView("method_id"))).value_or(0);
    payment.methodName = textOr(json, QLatin1StringView("method_name"));
    payment.amount = realOr(json, QLatin1StringView("amount"));
    return payment;
}

QJsonObject Payment::toJson() const
{
    return { { QStringLiteral("method_id"), methodId }, { QStringLiteral("amount"), amount } };
}

// The name has to be held as well: isPayLater looks at nothing else, and isCash needs it for
// methods whose id is not 1.
QJsonObject Payment::toHeldJson() const
{
    QJsonObject json = toJson();
    json.insert(QStringLiteral("method_name"), methodName);
    return json;
}

bool Payment::isCash() const
{
    const QString name = methodName.toLower();
    // A partial match is enough, so "Cash drawer" counts as cash whatever its id.
    return methodId == 1 || name.contains(QStringLiteral("เงินสด")) || name.contains(QLatin1String("cash"));
}

bool Payment::isPayLater() const
{
    const QString name = methodName.trimmed().toLower();
    // Unlike isCash this needs the whole name, apart from case and outer spaces: " Debt " matches,
    // "debt payment" does not.
    return name == u"debt" || name == QStringLiteral("ติดหนี้");
}

// Change is the overpayment, limited to the cash received, since only cash is handed back. With
// 350 due, 200 by card and 200 in cash, paid is 40000 satang and cash 20000, so the change is 5000
// satang, or 50. A transfer of 400 alone gives 0.
double Payment::cashChange(const QList<Payment> &payments, double due)
{
    qint64 paid = 0;
    qint64 cash = 0;
    for (const Payment &payment : payments) {
        paid += numfmt::toSatang(payment.amount);
        if (payment.isCash())
            cash += numfmt::toSatang(payment.amount);
    }
    // Paying too little clamps to 0. std::clamp requires its lower bound not to exceed the upper
    // one, so a negative cash sum is raised to 0 first.
    const qint64 change = std::clamp(paid - numfmt::toSatang(due), qint64(0), std::max(cash, qint64(0)));
    return double(change) / 100;
}

Discount Discount::fromJson(const QJsonObject &json)
{
    Discount discount;
    discount.id = lenientInt(json.value(QLatin1StringView("id")));
    discount.amount = realOr(json, QLatin1StringView("amount"));
    discount.description = textOr(json, QLatin1StringView("description"));
    // 0 stands for a discount without a promotion, which isPointsRedemption relies on.
    discount.promotionId = lenientInt(json.value(QLatin1StringView("promotion_id"))).value_or(0);
    discount.promotionType = lenientInt(json.value(QLatin1StringView("promotion_type")));
    discount.redeemedProductId = lenientInt(json.value(QLatin1StringView("redeemed_product_id")));
    return discount;
}

// Keeps the promotion type, without which isPointsRedemption would answer false for a discount
// read back. The discount's own id is in neither form.
QJsonObject Discount::toHeldJson() const
{
    QJsonObject json = toJson();
    if (promotionType)
        json.insert(QStringLiteral("promotion_type"), *promotionType);
    if (redeemedProductId)
        json.insert(QStringLiteral("redeemed_product_id"), *redeemedProductId);
    return json;
}

bool Discount::isPointsRedemption() const
{
    // The presence test has to precede the dereferences. A promotion id of 0 or a missing type
    // makes the answer false.
    return promotionId > 0 && promotionType && (*promotionType == 1 || *promotionType == 5);
}

QJsonObject Discount::toJson() const
{
    return { { QStringLiteral("amount"), amount }, { QStringLiteral("description"), description },
        { QStringLiteral("promotion_id"), promotionId } };
}

RefundInfo RefundInfo::fromJson(const QJsonObject &json)
{
    // Filled by position, so these three reads must follow the order of the struct's members; all
    // are bool, and a mix-up would compile.
    return { trueFlag(json, QLatin1StringView("is_fully_refunded")),
        trueFlag(json, QLatin1StringView("has_partial_refund")), trueFlag(json, QLatin1StringView("refundable")) };
}

QJsonObject RefundInfo::toJson() const
{
    return { { QStringLiteral("is_fully_refunded"), isFullyRefunded },
        { QStringLiteral("has_partial_refund"), hasPartialRefund }, { QStringLiteral("refundable"), refundable } };
}

Sale Sale::fromJson(const QJsonObject &json)
{
    Sale sale;
    sale.id = lenientInt(json.value(QLatin1StringView("id")));
    sale.billNumber = text(json.value(QLatin1StringView("bill_number")));
    sale.items = saleObjectList<CartItem>(json, QStringLiteral("items"));
    sale.payments = saleObjectList<Payment>(json, QStringLiteral("payments"));
    sale.subtotal = realOr(json, QLatin1StringView("subtotal"));
    sale.tax = realOr(json, QLatin1StringView("tax"));
    sale.total = realOr(json, QLatin1StringView("total"));
    sale.receivedAmount = realOr(json, QLatin1StringView("received_amount"));
    sale.changeAmount = realOr(json, QLatin1StringView("change_amount"));
    sale.createdAt = _parseDateTimeSafely(json.value(QLatin1StringView("created_at")));
    // A sale without a status counts as pending.
    sale.status = textOr(json, QLatin1StringView("status"), QStringLiteral("pending"));
    // The cashier's id arrives under the key "user_id".
    sale.cashierId = lenientInt(json.value(QLatin1StringView("user_id")));
    sale.shiftId = lenientInt(json.value(QLatin1StringView("shift_id")));
    sale.posTerminalId = lenientInt(json.value(QLatin1StringView("pos_terminal_id")));
    sale.cashierName = text(json.value(QLatin1StringView("cashier_name")));
    sale.customerId = lenientInt(json.value(QLatin1StringView("customer_id")));
    const QJsonValue customer = json.value(QLatin1StringView("customer"));
    // The customer's name, phone and points come only from the nested object. Without one they
    // keep their initial values, even if customer_id is set.
    if (customer.isObject()) {
        const QJsonObject c = customer.toObject();
        sale.customerName = text(c.value(QLatin1StringView("name")));
        sale.customerPhone = text(c.value(QLatin1StringView("phone")));
        sale.customerTotalPoints = _parseDoubleSafely(c.value(QLatin1StringView("total_points")));
    }
    sale.pointsEarned = _parseDoubleSafely(json.value(QLatin1StringView("points_earned")));
    sale.pricelistId = lenientInt(json.value(QLatin1StringView("pricelist_id")));
    sale.hasDiscount = trueFlag(json, QLatin1StringView("has_discount"));
    sale.discounts = saleObjectList<Discount>(json, QStringLiteral("discounts"));
    sale.isRefund = trueFlag(json, QLatin1StringView("is_refund"));
    const QJsonValue refund = json.value(QLatin1StringView("refund_info"));
    if (!refund.isNull() && !refund.isUndefined()) {
        // Unlike the scalars above, a refund_info of the wrong kind is an error and ends the whole
        // read; missing or null is accepted and leaves the field alone.
        if (!refund.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"refund_info\": not an object"));
        sale.refundInfo = RefundInfo::fromJson(refund.toObject());
    }
    sale.remarks = text(json.value(QLatin1StringView("remarks")));
    sale.isDebt = trueFlag(json, QLatin1StringView("is_debt"));
    sale.paidAmount = _parseDoubleSafely(json.value(QLatin1StringView("paid_amount")));
    sale.remainingAmount = _parseDoubleSafely(json.value(QLatin1StringView("remaining_amount")));
    sale.debtReduced = _parseDoubleSafely(json.value(QLatin1StringView("debt_reduced")));
    sale.paidOut = _parseDoubleSafely(json.value(QLatin1StringView("paid_out")));
    sale.dueDate = _parseDateTimeSafely(json.value(QLatin1StringView("due_date")));
    sale.saleNote1 = text(json.value(QLatin1StringView("sale_note1")));
    sale.saleNote2 = text(json.value(QLatin1StringView("sale_note2")));
    return sale;
}

// Writes the narrow form of the sale. Subtotal, tax, bill number, status, notes and the debt and
// refund fields are not part of it, and the lines and payments use their own toJson, so payment
// names are missing too.
QJsonObject Sale::toJson() const
{
    QJsonObject json { { QStringLiteral("total"), total }, { QStringLiteral("received_amount"), receivedAmount },
        { QStringLiteral("change_amount"), changeAmount },
        { QStringLiteral("items"), saleArrayOf(items, &CartItem::toJson) },
        { QStringLiteral("payments"), saleArrayOf(payments, &Payment::toJson) } };
    if (customerId)
        json.insert(QStringLiteral("customer_id"), *customerId);
    if (pricelistId)
        json.insert(QStringLiteral("pricelist_id"), *pricelistId);
    // Written only when true; trueFlag reads a missing flag as false.
    if (hasDiscount)
        json.insert(QStringLiteral("has_discount"), true);
    // The key differs from the "discounts" that fromJson reads, so this object is not a form from
    // which fromJson restores the discounts.
    if (!discounts.isEmpty())
        json.insert(QStringLiteral("discount_list"), saleArrayOf(discounts, &Discount::toJson));
    return json;
}

// The plain sum of the amounts, 0 without discounts. Its sign does not depend on isRefund, unlike
// the handling in amountBeforeVatAndDiscounts.
double Sale::totalDiscount() const
{
    double sum = 0;
    for (const Discount &discount : discounts)
        sum += discount.amount;
    return sum;
}

// The total includes the tax: 107.00 with 7.00 tax gives 10700 - 700 = 10000 satang, or 100.00.
// Both are converted before subtracting, so the result is a whole number of satang.
double Sale::amountBeforeVat() const
{
    return double(numfmt::toSatang(total) - numfmt::toSatang(tax)) / 100;
}

double Sale::amountBeforeVatAndDiscounts() const
{
    // A refund bill's total is negative and its discounts are the shares it gives back less, so
    // its lines came to more than its total by them: they go the other way.
    qint64 sum = numfmt::toSatang(total) - numfmt::toSatang(tax);
    // A sale of 107 with 7 tax and a discount of 10 gives 10000 + 1000 satang, or 110. Its refund,
    // with -107 and -7, gives -10000 - 1000, or -110, so the two mirror each other.
    for (const Discount &discount : discounts)
        sum += isRefund ? -numfmt::toSatang(discount.amount) : numfmt::toSatang(discount.amount);
    return double(sum) / 100;
}
