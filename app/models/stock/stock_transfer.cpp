/*
 * Reads stock transfers and their lines from server JSON, writes them back, and builds the bodies
 * that create or change a transfer. Reading is strict: a missing required key throws, while
 * optional keys leave their field unset. Dates pass through one helper that drops the zone and
 * keeps the clock time, and they are written again without a zone, so the hour shown does not
 * shift between reading and writing. Packaging fields go out through one shared helper, which
 * keeps stored lines and request lines under the same rule.
 */
#include "models/stock/stock_transfer.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// A date-time read as its text says: the zone it names is not turned into local time.
std::optional<QDateTime> transferDateOf(const core::JsonReader &reader, const QString &key)
{
    // A missing or null key gives no date, whereas text that is present but cannot be parsed
    // throws below. Callers can therefore take an empty result as "not set" and never as
    // "unreadable".
    const std::optional<QString> text = reader.maybeString(key);
    if (!text)
        return std::nullopt;
    QString plain = *text;
    // The server's text may part date and time with a space; the ISO parser is given the "T" form.
    plain.replace(u' ', u'T');
    const qsizetype zone = plain.indexOf(QRegularExpression(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$")));
    // The zone must start after the ten characters of the date and the separator at index 10, so a
    // cut cannot reach into the date; -1, for no zone, fails the same test. For example
    // "2024-05-01 10:00:00+05:00" has its zone at 19 and becomes "2024-05-01T10:00:00", which is
    // then read as 10:00 local time whatever the machine's own zone is.
    if (zone > 10)
        plain.truncate(zone);
    QDateTime time = QDateTime::fromString(plain, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(plain, Qt::ISODate);
    if (!time.isValid())
        throw core::JsonError(QStringLiteral("StockTransfer: \"%1\" is not a date-time").arg(key));
    return time;
}

// Adds the one case transferDateOf lets pass, a missing or null key, and turns it into an error,
// so the plain QDateTime fields of a transfer are never left unset by a successful read.
QDateTime requireTransferDate(const core::JsonReader &reader, const QString &key)
{
    const std::optional<QDateTime> time = transferDateOf(reader, key);
    if (!time)
        throw core::JsonError(QStringLiteral("StockTransfer: \"%1\" is missing").arg(key));
    return *time;
}

// Takes the raw value rather than the reader because two kinds count as true: the boolean and the
// number 1. Anything else, such as 0, 2, a text or a missing key, gives false without throwing.
bool transferFlagOf(const QJsonValue &value)
{
    return value.toBool(false) || (value.isDouble() && value.toDouble() == 1.0);
}

// Writes whole seconds, so milliseconds accepted on reading are not carried into the output.
QJsonValue transferTimeValue(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(time->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// The name decides for all three keys: with no name, or an empty one, a price of 12 and a quantity
// of 6 are left out too, since they mean nothing without the unit they belong to. With a name,
// price and quantity are still written independently of each other.
void addPackaging(QJsonObject &json, const std::optional<QString> &name, const std::optional<double> &price,
    const std::optional<double> &perPackage)
{
    if (!name || name->isEmpty())
        return;
    json.insert(QStringLiteral("packaging_name"), *name);
    if (price)
        json.insert(QStringLiteral("price_per_package"), *price);
    if (perPackage)
        json.insert(QStringLiteral("quantity_per_package"), *perPackage);
}

// An empty list gives an empty array, so the request bodies carry "items" even when there are no
// lines.
QJsonArray linesOf(const QList<StockTransferItemRequest> &items)
{
    QJsonArray lines;
    for (const StockTransferItemRequest &item : items)
        lines.append(item.toJson());
    return lines;
}

} // namespace

StockTransferItem StockTransferItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("StockTransferItem"));
    StockTransferItem item;
    item.id = reader.maybeInt(QStringLiteral("id"));
    item.transferId = reader.maybeInt(QStringLiteral("transfer_id"));
    item.productId = reader.requireInt(QStringLiteral("product_id"));
    item.productName = reader.maybeString(QStringLiteral("product_name"));
    item.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    item.isWeight = transferFlagOf(json.value(u"is_weight"));
    item.quantity = reader.requireDouble(QStringLiteral("quantity"));
    item.notes = reader.maybeString(QStringLiteral("notes"));
    item.createdAt = transferDateOf(reader, QStringLiteral("created_at"));
    item.updatedAt = transferDateOf(reader, QStringLiteral("updated_at"));
    item.packagingName = reader.maybeString(QStringLiteral("packaging_name"));
    item.pricePerPackage = reader.maybeDouble(QStringLiteral("price_per_package"));
    item.quantityPerPackage = reader.maybeDouble(QStringLiteral("quantity_per_package"));
    return item;
}

// Unset optional fields are left out of the object, except notes, which are written as null. This
// differs from StockTransfer::toJson, which keeps its keys and writes null for what is unset.
QJsonObject StockTransferItem::toJson() const
{
    QJsonObject json;
    if (id)
        json.insert(QStringLiteral("id"), *id);
    if (transferId)
        json.insert(QStringLiteral("transfer_id"), *transferId);
    json.insert(QStringLiteral("product_id"), productId);
    if (productName)
        json.insert(QStringLiteral("product_name"), *productName);
    if (productBarcode)
        json.insert(QStringLiteral("product_barcode"), *productBarcode);
    json.insert(QStringLiteral("quantity"), quantity);
    json.insert(QStringLiteral("notes"), recordjson::orNull(notes));
    if (createdAt)
        json.insert(QStringLiteral("created_at"), transferTimeValue(createdAt));
    if (updatedAt)
        json.insert(QStringLiteral("updated_at"), transferTimeValue(updatedAt));
    addPackaging(json, packagingName, pricePerPackage, quantityPerPackage);
    return json;
}

StockTransfer StockTransfer::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("StockTransfer"));
    StockTransfer transfer;
    transfer.id = reader.requireInt(QStringLiteral("id"));
    transfer.transferNumber = reader.requireString(QStringLiteral("transfer_number"));
    transfer.userId = reader.requireInt(QStringLiteral("user_id"));
    transfer.username = reader.requireString(QStringLiteral("username"));
    transfer.fromLocationId = reader.requireInt(QStringLiteral("from_location_id"));
    transfer.fromLocationName = reader.requireString(QStringLiteral("from_location_name"));
    transfer.toLocationId = reader.requireInt(QStringLiteral("to_location_id"));
    transfer.toLocationName = reader.requireString(QStringLiteral("to_location_name"));
    transfer.transferDate = requireTransferDate(reader, QStringLiteral("transfer_date"));
    transfer.status = reader.requireString(QStringLiteral("status"));
    transfer.notes = reader.maybeString(QStringLiteral("notes"));
    // The confirmation fields are optional, so a transfer that carries none of them still reads;
    // the transfer, creation and update dates throw when absent.
    transfer.confirmedAt = transferDateOf(reader, QStringLiteral("confirmed_at"));
    transfer.confirmedBy = reader.maybeInt(QStringLiteral("confirmed_by"));
    transfer.confirmedByUsername = reader.maybeString(QStringLiteral("confirmed_by_username"));
    transfer.createdAt = requireTransferDate(reader, QStringLiteral("created_at"));
    transfer.updatedAt = requireTransferDate(reader, QStringLiteral("updated_at"));
    transfer.itemCount = reader.maybeInt(QStringLiteral("item_count"));
    transfer.totalQuantity = reader.maybeDouble(QStringLiteral("total_quantity"));
    // Leaves items unset when the key is missing or null, which is distinct from an empty list:
    // unset means the reply did not include the lines, empty means it listed none.
    if (const std::optional<QJsonArray> items = reader.maybeArray(QStringLiteral("items")))
        transfer.items = recordjson::listOf<StockTransferItem>(*items, QStringLiteral("items"));
    return transfer;
}

QJsonObject StockTransfer::toJson() const
{
    // The array is filled first because an initializer list cannot hold a loop; the last entry
    // then chooses between it and null, so unset and empty items stay distinct when written.
    QJsonArray lines;
    if (items)
        for (const StockTransferItem &item : *items)
            lines.append(item.toJson());
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("transfer_number"), transferNumber },
        { QStringLiteral("user_id"), userId }, { QStringLiteral("username"), username },
        { QStringLiteral("from_location_id"), fromLocationId },
        { QStringLiteral("from_location_name"), fromLocationName }, { QStringLiteral("to_location_id"), toLocationId },
        { QStringLiteral("to_location_name"), toLocationName },
        { QStringLiteral("transfer_date"), transferDate.toString(Qt::ISODate) }, { QStringLiteral("status"), status },
        { QStringLiteral("notes"), recordjson::orNull(notes) },
        { QStringLiteral("confirmed_at"), transferTimeValue(confirmedAt) },
        { QStringLiteral("confirmed_by"), recordjson::orNull(confirmedBy) },
        { QStringLiteral("confirmed_by_username"), recordjson::orNull(confirmedByUsername) },
        { QStringLiteral("created_at"), createdAt.toString(Qt::ISODate) },
        { QStringLiteral("updated_at"), updatedAt.toString(Qt::ISODate) },
        { QStringLiteral("item_count"), recordjson::orNull(itemCount) },
        { QStringLiteral("total_quantity"), recordjson::orNull(totalQuantity) },
        { QStringLiteral("items"), items ? QJsonValue(lines) : QJsonValue(QJsonValue::Null) } };
}

// Notes are left out when unset but sent when set to an empty text.
QJsonObject StockTransferItemRequest::toJson() const
{
    QJsonObject json { { QStringLiteral("product_id"), productId }, { QStringLiteral("quantity"), quantity } };
    if (notes)
        json.insert(QStringLiteral("notes"), *notes);
    addPackaging(json, packagingName, pricePerPackage, quantityPerPackage);
    return json;
}

QJsonObject CreateStockTransferRequest::toJson() const
{
    QJsonObject json { { QStringLiteral("transfer_number"), transferNumber },
        { QStringLiteral("from_location_id"), fromLocationId }, { QStringLiteral("to_location_id"), toLocationId } };
    if (notes)
        json.insert(QStringLiteral("notes"), *notes);
    json.insert(QStringLiteral("items"), linesOf(items));
    return json;
}

// The body holds the full list of lines rather than a difference from the earlier ones, so a
// caller must fill in the unchanged lines too.
QJsonObject UpdateStockTransferRequest::toJson() const
{
    QJsonObject json { { QStringLiteral("from_location_id"), fromLocationId },
        { QStringLiteral("to_location_id"), toLocationId } };
    if (notes)
        json.insert(QStringLiteral("notes"), *notes);
    json.insert(QStringLiteral("items"), linesOf(items));
    return json;
}
