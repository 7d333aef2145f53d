#pragma once
// A count sheet of one stock location as "/stock-adjustments" answers it: its lines (a product's
// system quantity, the counted one and their difference), the page of sheets the list reads, and
// the bodies of a create or change. Values: the holder replaces a sheet by a changed copy.
#include "models/shared/pagination.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct StockAdjustmentItem final
{
    std::optional<qint64> id;
    std::optional<qint64> stockAdjustmentId;
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    bool isWeight = false;
    double systemQuantity = 0.0;
    double countedQuantity = 0.0;
    double difference = 0.0; // as the server gave it; counted - system once the device sets a count
    std::optional<QString> notes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Lenient: a missing or unreadable value takes its default (see the reading rules below).
    static StockAdjustmentItem fromJson(const QJsonObject &json);
    // "product_id", "system_quantity", "counted_quantity" and "notes" when not empty.
    QJsonObject toJson() const;
    // The same line with a new counted quantity and the difference that follows from it.
    StockAdjustmentItem copyWith(double countedQuantity) const;

    friend bool operator==(const StockAdjustmentItem &, const StockAdjustmentItem &) = default;
};

struct StockAdjustment final
{
    std::optional<qint64> id;
    std::optional<QString> adjustmentNumber;
    qint64 stockLocationId = 0;
    std::optional<QString> locationName;
    std::optional<QDateTime> adjustmentDate;
    QString status = QStringLiteral("draft");
    std::optional<QString> notes;
    std::optional<qint64> createdBy;
    std::optional<QString> createdByName;
    std::optional<qint64> confirmedBy;
    std::optional<QString> confirmedByName;
    std::optional<QDateTime> confirmedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QList<StockAdjustmentItem> items;
    // The server's totals; the device never computes them.
    std::optional<qint64> totalItems;
    std::optional<double> totalDifference;
    std::optional<double> totalIncrease;
    std::optional<double> totalDecrease;

    bool isConfirmed() const { return status == u"confirmed"; }

    // Lenient: integers from integers, reals cut towards zero and whole-number texts; reals from
    // numbers and decimal texts; dates from non-empty ISO-8601 texts; texts from any present value.
    static StockAdjustment fromJson(const QJsonObject &json);
    // "stock_location_id", "notes" when not empty, "items": the number, status, dates and totals
    // are the server's.
    QJsonObject toJson() const;
    StockAdjustment copyWith(std::optional<QList<StockAdjustmentItem>> items,
        std::optional<std::optional<QString>> notes = std::nullopt) const;

    friend bool operator==(const StockAdjustment &, const StockAdjustment &) = default;
};

// One page of the list answer: "data" and "pagination" are both required (core::JsonError).
struct StockAdjustmentList final
{
    QList<StockAdjustment> data;
    Pagination pagination;

    static StockAdjustmentList fromJson(const QJsonObject &json);
};
