/*
 * Reads stock locations and the product lines of a location's stock, and writes a location back as
 * a full record or as a create body. A product line is read in one walk over its JSON object,
 * which builds the compact text and collects the wanted members together. The log block is made
 * from both, and the fields are then filled from the collected members without another lookup.
 * Text and log block live in buffers of the thread, emptied at the start of each line, so their
 * content lasts only until the next line on that thread.
 */
#include "models/stock/stock_location.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "core/json_text.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

namespace {

const core::Logger kLog { QStringLiteral("StockLocationProduct") };

QString locationFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The kind shown beside current_quantity in the log. The views point at string literals, so they
// stay valid after the return.
QByteArrayView kindName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Double:
        return "number";
    case QJsonValue::String:
        return "String";
    case QJsonValue::Bool:
        return "bool";
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return "Null";
    default:
        return "other";
    }
}

// The members a stock line reads or logs, each found once by walking its map: a report of
// 100,000 lines reads and logs every line, and finding each member anew cost more than parsing.
namespace member {
// The values index both kMemberKeys and WalkedLine::members, so a new member goes before count and
// its key goes to the same place in the key list. The last two, quantity and stock, are logged but
// fill no field.
enum Member {
    productId,
    productName,
    productBarcode,
    isWeight,
    price,
    cost,
    currentQuantity,
    minStock,
    maxStock,
    stockStatus,
    lastUpdated,
    quantity,
    stock,
    count
};
}
using member::Member;

// Must keep the order of the enum. A key left out at the end would still compile and leave an
// empty string in its slot, and a swapped pair would put values into the wrong fields.
const QString kMemberKeys[member::count] = { QStringLiteral("product_id"), QStringLiteral("product_name"),
    QStringLiteral("product_barcode"), QStringLiteral("is_weight"), QStringLiteral("price"), QStringLiteral("cost"),
    QStringLiteral("current_quantity"), QStringLiteral("min_stock"), QStringLiteral("max_stock"),
    QStringLiteral("stock_status"), QStringLiteral("last_updated"), QStringLiteral("quantity"),
    QStringLiteral("stock") };

// Gives the key's index, or count for a key the line does not use; take() relies on that to keep
// the index inside the array. For example "price" gives 4 and "category" gives 13.
int memberOf(const QString &key)
{
    for (int index = 0; index < member::count; ++index)
        if (key == kMemberKeys[index])
            return index;
    return member::count;
}

// A member of a stock line as the walk found it, read out of the object once for all its uses
// (a value taken from the object whole is a copy of its own, a text made twice).
struct WalkedMember
{
    // Stays undefined unless the walk meets the key, which is how a missing member is told from a
    // null one.
    QJsonValue::Type type = QJsonValue::Undefined;
    double number = 0;
    bool flag = false;
    QString text;
    // Offsets rather than pointers, because the map's text still grows after this member and may
    // move in memory.
    qsizetype textFrom = 0; // where its text lies in the map's text
    qsizetype textTo = 0;

    // The member as a value for a strict read; only its kind when it is a list or an object,
    // which every read refuses.
    QJsonValue value() const
    {
        switch (type) {
        case QJsonValue::Double:
            return number;
        case QJsonValue::Bool:
            return flag;
        case QJsonValue::String:
            return text;
        default:
            return QJsonValue(type);
        }
    }
};

// One walk over a stock line's map: its compact text, and each member the line reads or logs.
struct WalkedLine
{
    WalkedMember members[member::count];

    // The members have their defaults before the walk starts. The callback has to write each
    // value's text itself, as well as keep it, for the map's text to be complete.
    WalkedLine(const QJsonObject &json, QByteArray &mapText)
    {
        core::jsontext::appendObject(mapText, json,
            [this, &mapText](const QString &key, QJsonValueConstRef value) { take(mapText, value, memberOf(key)); });
    }

    // One member's value: its text into the map's, and kept when the line reads or logs it.
    void take(QByteArray &mapText, QJsonValueConstRef value, int member)
    {
        // A key the line does not use lands in this throwaway slot, so its text is still written
        // while nothing of it is kept.
        WalkedMember unread;
        WalkedMember &found = member < member::count ? members[member] : unread;
        found.type = value.type();
        // The start is taken before the value is appended and the end after it, so the pair spans
        // exactly this value's text.
        found.textFrom = mapText.size();
        switch (found.type) {
        case QJsonValue::String:
            found.text = value.toString();
            core::jsontext::appendString(mapText, found.text);
            break;
        case QJsonValue::Double:
            found.number = value.toDouble();
            core::jsontext::appendNumber(mapText, found.number, value.toInteger());
            break;
        case QJsonValue::Bool:
            found.flag = value.toBool();
            mapText.append(found.flag ? "true" : "false");
            break;
        default:
            // Null, lists and objects end here: their text is written, but only their kind is
            // remembered.
            core::jsontext::appendValue(mapText, QJsonValue(value));
            break;
        }
        found.textTo = mapText.size();
    }

    // A member's raw value as the block shows it: a text as it is, anything else as the map's
    // text writes it, "null" when absent.
    void appendRaw(QByteArray &out, Member member, const QByteArray &mapText) const
    {
        // The text passed in must be the one this walk filled, still unchanged, since the stored
        // offsets are cut out of it.
        const WalkedMember &found = members[member];
        if (found.type == QJsonValue::Undefined || found.type == QJsonValue::Null)
            out.append("null");
        else if (found.type == QJsonValue::String)
            core::jsontext::appendUtf8(out, found.text);
        else
            out.append(QByteArrayView(mapText).sliced(found.textFrom, found.textTo - found.textFrom));
    }
};

// Writes the line's diagnostic block in one console write. The buffers are the thread's own,
// kept from line to line.
void logStockLine(const WalkedLine &line, const QByteArray &mapText)
{
    thread_local QByteArray block;
    // Resizing to 0 keeps the memory for the next line, whereas clear() would give it up.
    block.resize(0);
    // One slot for each endLine() call below, seven in all. Another logged line needs this array
    // and the one for the views to grow, as nothing checks the bound.
    qsizetype ends[7];
    int count = 0;
    // Notes where a line ends as an offset, because later appends may move the block.
    const auto endLine = [&] { ends[count++] = block.size(); };
    const auto startDetail = [&](QByteArrayView label) { block.append(core::Logger::detailIndent).append(label); };
    block.append("🐞 DEBUG StockLocationProduct.fromJson:");
    endLine();
    startDetail({});
    block.append(mapText);
    endLine();
    startDetail("product_name: ");
    line.appendRaw(block, member::productName, mapText);
    endLine();
    startDetail("current_quantity: ");
    line.appendRaw(block, member::currentQuantity, mapText);
    block.append(" (");
    block.append(kindName(line.members[member::currentQuantity].type));
    block.append(')');
    endLine();
    startDetail("quantity: ");
    line.appendRaw(block, member::quantity, mapText);
    endLine();
    startDetail("stock: ");
    line.appendRaw(block, member::stock, mapText);
    endLine();
    startDetail("is_weight: ");
    line.appendRaw(block, member::isWeight, mapText);
    endLine();
    // The views are cut only once the block is complete, as an append could leave them pointing at
    // freed memory. Each starts where the one before ended: ends of 40 and 90 give the bytes 0 to
    // 39 and 40 to 89.
    QByteArrayView lines[7];
    qsizetype from = 0;
    for (int i = 0; i < count; ++i) {
        lines[i] = QByteArrayView(block).sliced(from, ends[i] - from);
        from = ends[i];
    }
    kLog.lines(std::span<const QByteArrayView>(lines, count));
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
    // A location that does not say otherwise is active and not the default one.
    location.isActive = reader.optBool(QStringLiteral("is_active"), true);
    location.isDefault = reader.optBool(QStringLiteral("is_default"), false);
    location.createdAt = recordjson::maybeDateTime(reader, QStringLiteral("created_at"));
    location.updatedAt = recordjson::maybeDateTime(reader, QStringLiteral("updated_at"));
    return location;
}

QJsonObject StockLocation::toJson() const
{
    // All eight keys are written, whether or not the optional values are set, in contrast to the
    // create body below.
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

QJsonObject StockLocation::toCreateJson() const
{
    // Has no id and no times, and leaves out an address or description that is not set. One that
    // is set to an empty text is still sent.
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

// An empty result means that the filter does not choose between the two states. Callers must test
// whether it holds a value, since "inactive" holds false and is a real choice.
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
    thread_local QByteArray mapText;
    // The buffer still holds the previous line's text. Without this the new text would be appended
    // to it and the log would show both.
    mapText.resize(0);
    const WalkedLine walked(json, mapText);
    // Logging comes before the reads, so a line that one of them refuses has already been logged
    // with its full text.
    logStockLine(walked, mapText);

    const core::JsonReader reader(json, QStringLiteral("stock_location_product"));
    // These helpers hand the walked value to the reader together with its key, so the object is
    // not searched again.
    const auto integer = [&](Member m) { return reader.optInt(kMemberKeys[m], walked.members[m].value(), 0); };
    const auto number = [&](Member m) { return reader.optDouble(kMemberKeys[m], walked.members[m].value(), 0.0); };
    const auto text = [&](Member m, const QString &fallback = {}) {
        const WalkedMember &found = walked.members[m];
        // A text is taken directly. Anything else goes through optString, which gets the fallback
        // and deals with absent values and wrong kinds.
        return found.type == QJsonValue::String ? found.text
                                                : reader.optString(kMemberKeys[m], found.value(), fallback);
    };
    StockLocationProduct line;
    line.productId = integer(member::productId);
    line.productName = text(member::productName);
    line.barcode = text(member::productBarcode);
    const WalkedMember &weight = walked.members[member::isWeight];
    // True and the number 1 mark a weighed product. Another kind, such as the text "true", simply
    // gives false here and raises no error.
    line.isWeight = (weight.type == QJsonValue::Bool && weight.flag)
        || (weight.type == QJsonValue::Double && weight.number == 1.0);
    line.price = number(member::price);
    line.cost = number(member::cost);
    line.currentQuantity = number(member::currentQuantity);
    line.minStock = integer(member::minStock);
    line.maxStock = integer(member::maxStock);
    // The one text with a fallback of its own; the name and barcode fall back to an empty text.
    line.stockStatus = text(member::stockStatus, QStringLiteral("normal"));
    const WalkedMember &updated = walked.members[member::lastUpdated];
    // Lenient, unlike the dates of a location: a value that is no text or does not parse leaves
    // lastUpdated as it was initialised, and the line is still returned.
    if (updated.type == QJsonValue::String) {
        const QDateTime time = datetime::parseIso(updated.text);
        if (time.isValid())
            line.lastUpdated = time;
    }
    return line;
}
