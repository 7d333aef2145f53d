#pragma once
// A transfer of goods between two stock locations as "/stock-transfers" answers it (read strictly:
// a required key missing or of the wrong kind fails), its lines (quantities always in base units,
// with the packaging unit they were entered in), and the bodies the program sends to create or
// change one.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct StockTransferItem final
{
    std::optional<qint64> id;
    std::optional<qint64> transferId;
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    bool isWeight = false; // true for true or the number 1
    double quantity = 0.0; // base units: pieces, or kilograms for weighed goods
    std::optional<QString> notes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> packagingName;
    std::optional<double> pricePerPackage;
    std::optional<double> quantityPerPackage;

    // Throws core::JsonError when "product_id" or "quantity" is missing or a value has the wrong kind.
    static StockTransferItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    friend bool operator==(const StockTransferItem &, const StockTransferItem &) = default;
};

struct StockTransfer final
{
    qint64 id = 0;
    QString transferNumber;
    qint64 userId = 0;
    QString username;
    qint64 fromLocationId = 0;
    QString fromLocationName;
    qint64 toLocationId = 0;
    QString toLocationName;
    QDateTime transferDate; // as its text says, without a change of zone
    QString status; // "draft", "completed", "cancelled"
    std::optional<QString> notes;
    std::optional<QDateTime> confirmedAt;
    std::optional<qint64> confirmedBy;
    std::optional<QString> confirmedByUsername;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<qint64> itemCount;
    std::optional<double> totalQuantity;
    std::optional<QList<StockTransferItem>> items;

    bool isDraft() const { return status == u"draft"; }

    // Throws core::JsonError when a required key is missing or a value has the wrong kind.
    static StockTransfer fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all nineteen keys
    friend bool operator==(const StockTransfer &, const StockTransfer &) = default;
};

// One line of a create or change: "product_id", "quantity" (a real), "notes" when set and, only
// with a packaging name that is not empty, "packaging_name", "price_per_package" and
// "quantity_per_package", each when set.
struct StockTransferItemRequest final
{
    qint64 productId = 0;
    double quantity = 0.0;
    std::optional<QString> notes;
    std::optional<QString> packagingName;
    std::optional<double> pricePerPackage;
    std::optional<double> quantityPerPackage;

    QJsonObject toJson() const;
};

struct CreateStockTransferRequest final
{
    QString transferNumber;
    qint64 fromLocationId = 0;
    qint64 toLocationId = 0;
    std::optional<QString> notes;
    QList<StockTransferItemRequest> items;

    QJsonObject toJson() const;
};

// Carries no number: a transfer's number never changes.
struct UpdateStockTransferRequest final
{
    qint64 fromLocationId = 0;
    qint64 toLocationId = 0;
    std::optional<QString> notes;
    QList<StockTransferItemRequest> items;

    QJsonObject toJson() const;
};
