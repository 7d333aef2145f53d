/*
 * Reads count sheets and their lines leniently and writes the part of them that a create or change
 * sends. The small converters at the top take one JSON value each and give nothing when it cannot
 * be used; the readers then keep that gap or put a default in its place. The list page is
 * stricter: its two outer keys must be there, though the sheets within are again read leniently.
 * Changes are made by the copyWith methods, which leave the original as it was.
 */
#include "models/stock/stock_adjustment.h"

#include "core/console_log.h"
#include "utils/date_time.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace {

const core::Logger kLog { QStringLiteral("StockAdjustment") };

std::optional<qint64> countIntOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound lies just under 2^53 (9007199254740992), up to which a double holds whole
        // numbers exactly, and it keeps the cast below within the range of qint64, outside which
        // it would be undefined.
        if (!std::isfinite(number) || std::abs(number) > 9.0e15)
            return std::nullopt;
        // Cuts towards zero: 12.9 gives 12 and -3.7 gives -3.
        return static_cast<qint64>(std::trunc(number));
    }
    if (value.isString()) {
        bool ok = false;
        // The whole text must be an integer once the blanks around it are gone: " 42 " gives 42,
        // but "12.5" gives nothing, unlike the number 12.5, which gives 12.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> countRealOf(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        // A text such as "inf" parses successfully, so the result is tested for being finite as
        // well.
        return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDateTime> countDateOf(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QDateTime parsed = datetime::parseIso(value.toString());
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

std::optional<QString> countTextOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are written without a fraction or exponent, so a numeric 42.0 becomes
        // "42".
        if (number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        // 17 significant digits are enough to read the same double back, at the price of longer
        // texts: 0.1 becomes "0.10000000000000001", while 7.5 stays "7.5".
        return QString::number(number, 'g', std::numeric_limits<double>::max_digits10);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

bool countFlagOf(const QJsonValue &value)
{
    // Accepts true and the number 1. Texts such as "1" or "true" and other numbers such as 2 count
    // as false.
    return value.toBool(false) || (value.isDouble() && value.toDouble() == 1.0);
}

} // namespace

StockAdjustmentItem StockAdjustmentItem::fromJson(const QJsonObject &json)
{
    StockAdjustmentItem item;
    item.id = countIntOf(json.value(u"id"));
    item.stockAdjustmentId = countIntOf(json.value(u"stock_adjustment_id"));
    // A missing or unreadable product gives 0, which cannot be told from a 0 in the reply.
    item.productId = countIntOf(json.value(u"product_id")).value_or(0);
    item.productName = countTextOf(json.value(u"product_name"));
    item.productBarcode = countTextOf(json.value(u"product_barcode"));
    item.isWeight = countFlagOf(json.value(u"is_weight"));
    item.systemQuantity = countRealOf(json.value(u"system_quantity")).value_or(0.0);
    item.countedQuantity = countRealOf(json.value(u"counted_quantity")).value_or(0.0);
    item.difference = countRealOf(json.value(u"difference")).value_or(0.0);
    item.notes = countTextOf(json.value(u"notes"));
    item.createdAt = countDateOf(json.value(u"created_at"));
    item.updatedAt = countDateOf(json.value(u"updated_at"));
    return item;
}

QJsonObject StockAdjustmentItem::toJson() const
{
    kLog.line(core::mark::magnifier,
        QStringLiteral("toJson: product_id=") + QString::number(productId) + QStringLiteral(", system_quantity=")
            + QString::number(systemQuantity) + QStringLiteral(", counted_quantity=")
            + QString::number(countedQuantity));
    // The difference and the line's own id are left out, so a changed difference does not travel
    // with the body.
    QJsonObject json { { QStringLiteral("product_id"), productId },
        { QStringLiteral("system_quantity"), systemQuantity },
        { QStringLiteral("counted_quantity"), countedQuantity } };
    if (notes && !notes->isEmpty())
        json.insert(QStringLiteral("notes"), *notes);
    return json;
}

StockAdjustmentItem StockAdjustmentItem::copyWith(double counted) const
{
    StockAdjustmentItem copy = *this;
    copy.countedQuantity = counted;
    // Keeps the difference in step with the count: system 10 and counted 7 give -3, a shortage.
    // Setting countedQuantity directly would leave the old difference standing.
    copy.difference = counted - systemQuantity;
    return copy;
}

StockAdjustment StockAdjustment::fromJson(const QJsonObject &json)
{
    StockAdjustment adjustment;
    adjustment.id = countIntOf(json.value(u"id"));
    adjustment.adjustmentNumber = countTextOf(json.value(u"adjustment_number"));
    adjustment.stockLocationId = countIntOf(json.value(u"stock_location_id")).value_or(0);
    adjustment.locationName = countTextOf(json.value(u"location_name"));
    adjustment.adjustmentDate = countDateOf(json.value(u"adjustment_date"));
    // A sheet without a status is read as a draft, so isConfirmed() is false for it.
    adjustment.status = countTextOf(json.value(u"status")).value_or(QStringLiteral("draft"));
    adjustment.notes = countTextOf(json.value(u"notes"));
    adjustment.createdBy = countIntOf(json.value(u"created_by"));
    adjustment.createdByName = countTextOf(json.value(u"created_by_name"));
    adjustment.confirmedBy = countIntOf(json.value(u"confirmed_by"));
    adjustment.confirmedByName = countTextOf(json.value(u"confirmed_by_name"));
    adjustment.confirmedAt = countDateOf(json.value(u"confirmed_at"));
    adjustment.createdAt = countDateOf(json.value(u"created_at"));
    adjustment.updatedAt = countDateOf(json.value(u"updated_at"));
    // A missing or non-array "items" gives no lines. An element that is not an object is read as
    // an empty one and still adds a line, with product 0 and zero quantities.
    for (const QJsonValue &item : json.value(u"items").toArray())
        adjustment.items.append(StockAdjustmentItem::fromJson(item.toObject()));
    adjustment.totalItems = countIntOf(json.value(u"total_items"));
    adjustment.totalDifference = countRealOf(json.value(u"total_difference"));
    adjustment.totalIncrease = countRealOf(json.value(u"total_increase"));
    adjustment.totalDecrease = countRealOf(json.value(u"total_decrease"));
    return adjustment;
}

QJsonObject StockAdjustment::toJson() const
{
    kLog.line(core::mark::magnifier,
        QStringLiteral("toJson: stock_location_id=") + QString::number(stockLocationId)
            + QStringLiteral(" (int), items=") + QString::number(items.size()));
    QJsonObject json { { QStringLiteral("stock_location_id"), stockLocationId } };
    if (notes && !notes->isEmpty())
        json.insert(QStringLiteral("notes"), *notes);
    QJsonArray lines;
    for (const StockAdjustmentItem &item : items)
        lines.append(item.toJson());
    // The key is written even for a sheet without lines, as an empty array.
    json.insert(QStringLiteral("items"), lines);
    return json;
}

// An empty argument keeps the old value. The notes have two levels so that they can also be
// cleared: an outer value holding an empty inner one removes them. The totals are copied
// unchanged, so after new items they still describe the old ones.
StockAdjustment StockAdjustment::copyWith(
    std::optional<QList<StockAdjustmentItem>> newItems, std::optional<std::optional<QString>> newNotes) const
{
    StockAdjustment copy = *this;
    if (newItems)
        copy.items = std::move(*newItems);
    if (newNotes)
        copy.notes = *newNotes;
    return copy;
}

StockAdjustmentList StockAdjustmentList::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("StockAdjustmentList"));
    // Both outer keys are demanded before any sheet is read, so a page without its pagination
    // fails early.
    const QJsonArray data = reader.requireArray(QStringLiteral("data"));
    StockAdjustmentList list;
    list.pagination = Pagination::fromJson(reader.requireObject(QStringLiteral("pagination")));
    for (const QJsonValue &item : data)
        list.data.append(StockAdjustment::fromJson(item.toObject()));
    return list;
}
