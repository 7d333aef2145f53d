/*
 * Reads and writes stock locations, maps the list filter to its text and query value, and reads
 * one product's stock line. A location has two JSON forms: the cache form keeps unset fields as
 * null, while the request body leaves them out along with the id and dates. A product line is
 * written to the log before it is read, so the data is still on record when the read throws. The
 * logging helpers take numbers from the line's already serialized text, which spares a second
 * serialization for each value.
 */
#include "models/stock_location.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/record_json.h"
#include "utils/date_time.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("StockLocationProduct") };

// Spells a flag as JSON does, so it serves both the location's text and the logged values.
QString locationFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Null:
    // A missing key and an explicit null get the same name, matching raw() and rawIn(), which
    // print "null" for both.
    case QJsonValue::Undefined:
        return QStringLiteral("Null");
    // Arrays and objects end up here.
    default:
        return QStringLiteral("other");
    }
}

QString raw(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    // Texts come out without quotes, so "5" and 5 look alike; this is why the quantity is logged
    // together with its kindName.
    if (value.isString())
        return value.toString();
    // A QJsonDocument holds an array or an object but not a bare value, so the value is wrapped in
    // an array and the brackets are cut off again: 5 becomes "[5]" and then "5".
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A value of the map as its compact text `mapText` writes it, taken from that text rather than
// written again: a report of 100,000 lines logs every line, and writing each value anew cost as
// much as reading the answer. Falls back to raw() for what the text cannot give plainly.
QString rawIn(QStringView mapText, const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return locationFlag(value.toBool());
    if (!value.isDouble())
        return raw(json, key);
    // A key in a compact object follows "{" or ","; a quote inside a text value is escaped, so
    // the key's quoted form with its colon cannot start inside one.
    const QString keyText = u'"' + key + QStringLiteral("\":");
    // Index 0 is the object's opening brace, so a real key starts at 1 or later; the test also
    // ends the loop on -1 and makes at - 1 a valid index. In {"price":5,"stock":2} the key "stock"
    // is found at 11 with a comma before it, its value starts at 19 and ends at the brace at 20,
    // giving "2".
    for (qsizetype at = mapText.indexOf(keyText); at > 0; at = mapText.indexOf(keyText, at + 1)) {
        if (mapText.at(at - 1) != u'{' && mapText.at(at - 1) != u',')
            continue;
        const qsizetype start = at + keyText.size();
        qsizetype end = start;
        // Stopping at a comma or brace is enough because values other than numbers have returned
        // by now, and a JSON number contains neither character.
        while (end < mapText.size() && mapText.at(end) != u',' && mapText.at(end) != u'}')
            ++end;
        return mapText.mid(start, end - start).toString();
    }
    return raw(json, key);
}

} // namespace

StockLocation StockLocation::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("stock_location"));
    StockLocation location;
    location.id = reader.requireInt(QStringLiteral("id"));
    location.name = reader.requireString(QStringLiteral("name"));
    location.address = reader.maybeString(QStringLiteral("address"));
    location.description = reader.maybeString(QStringLiteral("description"));
    // A location that does not state its status counts as active, and one that does not say it is
    // the default is not.
    location.isActive = reader.optBool(QStringLiteral("is_active"), true);
    location.isDefault = reader.optBool(QStringLiteral("is_default"), false);
    location.createdAt = recordjson::maybeDateTime(reader, QStringLiteral("created_at"));
    location.updatedAt = recordjson::maybeDateTime(reader, QStringLiteral("updated_at"));
    return location;
}

QJsonObject StockLocation::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("address"), recordjson::orNull(address) },
        { QStringLiteral("description"), recordjson::orNull(description) },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("is_default"), isDefault },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) },
    };
}

// Unset address and description are omitted, but an empty text is sent, so a caller who wants to
// send a blank value must set the field to an empty text rather than unset it.
QJsonObject StockLocation::toCreateJson() const
{
    QJsonObject body { { QStringLiteral("name"), name } };
    if (address)
        body.insert(QStringLiteral("address"), *address);
    if (description)
        body.insert(QStringLiteral("description"), *description);
    body.insert(QStringLiteral("is_active"), isActive);
    body.insert(QStringLiteral("is_default"), isDefault);
    return body;
}

QString StockLocation::toString() const
{
    return QStringLiteral("StockLocation(id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", isDefault: ") + locationFlag(isDefault) + QStringLiteral(", isActive: ")
        + locationFlag(isActive) + u')';
}

QString toString(StockLocationFilter filter)
{
    switch (filter) {
    case StockLocationFilter::active:
        return QStringLiteral("StockLocationFilter.active");
    case StockLocationFilter::inactive:
        return QStringLiteral("StockLocationFilter.inactive");
    case StockLocationFilter::all:
        break;
    }
    return QStringLiteral("StockLocationFilter.all");
}

// Test the result for presence before using its value: the inactive filter gives an optional that
// holds false, so a bare if on the result is true for it and false just for the "all" filter.
std::optional<bool> isActiveOf(StockLocationFilter filter)
{
    switch (filter) {
    case StockLocationFilter::active:
        return true;
    case StockLocationFilter::inactive:
        return false;
    case StockLocationFilter::all:
        break;
    }
    return std::nullopt;
}

StockLocationProduct StockLocationProduct::fromJson(const QJsonObject &json)
{
    // Serialized once and shared by the log calls below, which matters for reports with many
    // lines.
    const QString mapText = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    kLog.given(QStringLiteral("🐞 DEBUG StockLocationProduct.fromJson:"));
    kLog.detail(mapText);
    kLog.detail(QStringLiteral("product_name: ") + rawIn(mapText, json, QStringLiteral("product_name")));
    kLog.detail(QStringLiteral("current_quantity: ") + rawIn(mapText, json, QStringLiteral("current_quantity"))
        + QStringLiteral(" (") + kindName(json.value(u"current_quantity")) + u')');
    // The keys "quantity" and "stock" are logged but do not reach the record; its amount comes
    // from "current_quantity".
    kLog.detail(QStringLiteral("quantity: ") + rawIn(mapText, json, QStringLiteral("quantity")));
    kLog.detail(QStringLiteral("stock: ") + rawIn(mapText, json, QStringLiteral("stock")));
    kLog.detail(QStringLiteral("is_weight: ") + rawIn(mapText, json, QStringLiteral("is_weight")));

    const core::JsonReader reader(json, QStringLiteral("stock_location_product"));
    StockLocationProduct line;
    line.productId = reader.optInt(QStringLiteral("product_id"));
    line.productName = reader.optString(QStringLiteral("product_name"));
    line.barcode = reader.optString(QStringLiteral("product_barcode"));
    // Read past the reader because both a boolean and a number are accepted; other kinds give
    // false here instead of throwing.
    const QJsonValue weight = json.value(u"is_weight");
    line.isWeight = (weight.isBool() && weight.toBool()) || (weight.isDouble() && weight.toDouble() == 1.0);
    line.price = reader.optDouble(QStringLiteral("price"));
    line.cost = reader.optDouble(QStringLiteral("cost"));
    line.currentQuantity = reader.optDouble(QStringLiteral("current_quantity"));
    line.minStock = reader.optInt(QStringLiteral("min_stock"));
    line.maxStock = reader.optInt(QStringLiteral("max_stock"));
    line.stockStatus = reader.optString(QStringLiteral("stock_status"), QStringLiteral("normal"));
    // A value that is not text, or text that does not parse, leaves lastUpdated unset and the rest
    // of the line is kept.
    const QJsonValue updated = json.value(u"last_updated");
    if (updated.isString()) {
        const QDateTime time = datetime::parseIso(updated.toString());
        if (time.isValid())
            line.lastUpdated = time;
    }
    return line;
}
