/*
 * Reads price lists and their product prices from JSON and builds the different bodies written
 * back: the cache form, the creation body and the update body. Reading is lenient about absent
 * keys, which fall back to defaults, but a wrong kind throws and ends the whole read.
 * Pricelist::fromJson hands each element of "prices" to ProductPrice::fromJson after filling in
 * the owning list's id. New lists come from create, and copyWith derives changed ones.
 */
#include "models/pricelists/pricelist.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"

namespace {

// The clock is read at each call, so two dates missing from one record can differ slightly, and
// reading the same record later gives other dates.
QDateTime dateOrNow(const core::JsonReader &reader, const QString &key)
{
    return recordjson::maybeDateTime(reader, key).value_or(core::Clock::now());
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Does not throw: whatever is neither a number nor a numeric text becomes 0. Blanks around a text
// are dropped and the decimal sign must be a point, so " 12.50 " gives 12.5 while "12,50" gives 0.
double ProductPrice::parsePrice(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

ProductPrice ProductPrice::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_price"));
    ProductPrice price;
    price.id = reader.optInt(QStringLiteral("id"));
    price.productId = reader.optInt(QStringLiteral("product_id"));
    price.pricelistId = reader.optInt(QStringLiteral("pricelist_id"));
    // Read from the raw JSON instead of through the reader, because a price may arrive as a number
    // or as a text.
    price.price = parsePrice(json.value(u"price"));
    price.createdAt = dateOrNow(reader, QStringLiteral("created_at"));
    price.updatedAt = dateOrNow(reader, QStringLiteral("updated_at"));
    price.productName = reader.maybeString(QStringLiteral("product_name"));
    price.barcode = reader.maybeString(QStringLiteral("barcode"));
    reader.maybeString(QStringLiteral("pricelist_name")); // checked for its kind only
    return price;
}

QJsonObject ProductPrice::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("pricelist_id"), pricelistId },
        { QStringLiteral("price"), price },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) },
    };
}

QString ProductPrice::toString() const
{
    return QStringLiteral("ProductPrice{id: %1, productId: %2, pricelistId: %3, price: %4}")
        .arg(id)
        .arg(productId)
        .arg(pricelistId)
        .arg(price);
}

Pricelist Pricelist::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("pricelist"));
    Pricelist list;
    list.id = reader.optInt(QStringLiteral("id"));
    list.name = reader.optString(QStringLiteral("name"));
    list.description = reader.maybeString(QStringLiteral("description"));
    list.isActive = reader.optBool(QStringLiteral("is_active"), true);
    list.isDefault = reader.optBool(QStringLiteral("is_default"), false);
    list.createdAt = dateOrNow(reader, QStringLiteral("created_at"));
    list.updatedAt = dateOrNow(reader, QStringLiteral("updated_at"));
    // An absent "prices" leaves the field unset, while an empty array gives a set but empty list,
    // so a caller can tell "not sent" from "no prices".
    if (const auto items = reader.maybeArray(QStringLiteral("prices"))) {
        QList<ProductPrice> prices;
        prices.reserve(items->size());
        for (const QJsonValue &item : *items) {
            // One bad element fails the whole list instead of being skipped, so a partly read
            // price list is not returned.
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("JSON field \"prices\": an element is not an object"));
            // The element is const here, so the missing id goes into a copy. list.id must already
            // be read at this point: in list 7, a price with a null or absent "pricelist_id" gets
            // 7, while a price that names another list keeps that number.
            QJsonObject copy = item.toObject();
            if (copy.value(u"pricelist_id").isNull() || copy.value(u"pricelist_id").isUndefined())
                copy.insert(QStringLiteral("pricelist_id"), list.id);
            prices.append(ProductPrice::fromJson(copy));
        }
        list.prices = std::move(prices);
    }
    return list;
}

Pricelist Pricelist::create(
    const QString &name, const std::optional<QString> &description, bool isActive, bool isDefault)
{
    // The id stays 0 until another value is set. Since operator== compares ids alone, two lists
    // made here count as equal whatever their names.
    Pricelist list;
    list.name = name;
    list.description = description;
    list.isActive = isActive;
    list.isDefault = isDefault;
    list.createdAt = core::Clock::now();
    // Copied rather than read from the clock again, so both dates of a new list are exactly equal.
    list.updatedAt = list.createdAt;
    return list;
}

QJsonObject Pricelist::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("description"), recordjson::orNull(description) },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("is_default"), isDefault },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) },
    };
}

QJsonObject Pricelist::toCreateJson() const
{
    QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("is_default"), isDefault } };
    // An unset and an empty description are treated alike here: the key is left out of the body.
    if (description && !description->isEmpty())
        body.insert(QStringLiteral("description"), *description);
    return body;
}

QJsonObject Pricelist::toUpdateJson() const
{
    // Unlike in toCreateJson, "description" is present even when unset, so that clearing it is
    // part of the update.
    return QJsonObject { { QStringLiteral("name"), name },
        { QStringLiteral("description"), recordjson::orNull(description) }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("is_default"), isDefault } };
}

Pricelist Pricelist::copyWith(std::optional<qint64> newId, std::optional<QString> newName,
    std::optional<std::optional<QString>> newDescription, std::optional<bool> newIsActive,
    std::optional<bool> newIsDefault) const
{
    // Dates and prices come along unchanged; updatedAt is not moved forward, and a new id does not
    // reach the pricelistId of the copied prices.
    Pricelist copy = *this;
    copy.id = newId.value_or(id);
    copy.name = std::move(newName).value_or(name);
    // An empty outer optional keeps the description, a set one holding an empty inner optional
    // clears it, and one holding text replaces it.
    copy.description = std::move(newDescription).value_or(description);
    copy.isActive = newIsActive.value_or(isActive);
    copy.isDefault = newIsDefault.value_or(isDefault);
    return copy;
}

QString Pricelist::toString() const
{
    // Joined piece by piece because the name is free text: with chained arg calls, a name
    // containing "%2" could be taken for a placeholder.
    return QStringLiteral("Pricelist{id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", isActive: ") + flag(isActive) + QStringLiteral(", isDefault: ") + flag(isDefault) + u'}';
}
