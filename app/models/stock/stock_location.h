#pragma once
// A stock location (shop floor, back store, warehouse), as "/stock-locations" answers it and as
// the "stock_locations" cache keeps it; the list screen's status filter; and one product's stock
// in one location as the server reports it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct StockLocation final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> address;
    std::optional<QString> description;
    bool isActive = true;
    bool isDefault = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // "id" and "name" required; the rest optional by kind; a date that does not parse or a
    // value of the wrong kind throws core::JsonError.
    static StockLocation fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all eight keys, the cache's form
    QJsonObject toCreateJson() const; // the body of a create or update
    QString toString() const;

    friend bool operator==(const StockLocation &a, const StockLocation &b) { return a.id == b.id; }
};

enum class StockLocationFilter { all, active, inactive };
QString toString(StockLocationFilter filter); // "StockLocationFilter.active"
// The "is_active" query value the filter sends: none for all.
std::optional<bool> isActiveOf(StockLocationFilter filter);

struct StockLocationProduct final
{
    qint64 productId = 0;
    QString productName;
    QString barcode;
    bool isWeight = false;
    double price = 0.0;
    double cost = 0.0;
    double currentQuantity = 0.0;
    qint64 minStock = 0;
    qint64 maxStock = 0;
    QString stockStatus = QStringLiteral("normal"); // "normal", "low_stock", "out_of_stock"
    std::optional<QDateTime> lastUpdated;

    // Missing or null keys take their defaults; a present value of the wrong kind throws
    // core::JsonError. "is_weight" is true for true or the number 1.
    static StockLocationProduct fromJson(const QJsonObject &json);
};
