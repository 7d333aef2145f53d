#pragma once
// The read-only records of serial-number tracing, as "/serial-numbers" answers them: one page of
// serial numbers grouped by product, one serial number's trace from its purchase to its sale,
// and the state derived from which of the two it has.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class SerialStatus { complete, inStock, soldOnly, unknown };
QString toString(SerialStatus status); // "SerialStatus.inStock"
// Both ends → complete, the purchase alone → inStock, the sale alone → soldOnly, neither → unknown.
SerialStatus serialStatusOf(bool hasInbound, bool hasOutbound);

// Every reader below fails with core::JsonError on a missing required key, a value of another
// kind or a date that does not parse; a present null counts as absent.
struct SerialNumber final
{
    QString serialNumber;
    std::optional<qint64> purchaseOrderId;
    std::optional<QString> purchaseOrderNumber;
    std::optional<QDateTime> purchaseOrderDate;
    std::optional<qint64> salesId;
    std::optional<QString> billNumber;
    std::optional<QDateTime> salesDate;

    static SerialNumber fromJson(const QJsonObject &json);
    SerialStatus status() const { return serialStatusOf(purchaseOrderId.has_value(), salesId.has_value()); }
};

struct SerialNumberProduct final
{
    qint64 productId = 0;
    QString productName;
    qint64 totalSerials = 0;
    QList<SerialNumber> serials;

    static SerialNumberProduct fromJson(const QJsonObject &json);
};

struct SerialNumberListResponse final
{
    qint64 totalProducts = 0;
    qint64 totalSerials = 0;
    QList<SerialNumberProduct> products;
    bool hasMore = false; // the page's "pagination" "has_more"

    static SerialNumberListResponse fromJson(const QJsonObject &json);
};

struct SerialSupplier final
{
    QString name;
};
struct SerialCustomer final
{
    QString name;
    std::optional<QString> phone;
};
struct SerialInbound final
{
    QString orderNumber;
    QDateTime orderDate;
    std::optional<SerialSupplier> supplier;
};
struct SerialOutbound final
{
    QString billNumber;
    QDateTime salesDate;
    std::optional<SerialCustomer> customer;
};

struct SerialNumberTrack final
{
    QString serialNumber;
    QString productName;
    std::optional<QString> productBarcode;
    std::optional<SerialInbound> inbound;
    std::optional<SerialOutbound> outbound;
    QDateTime createdAt;
    QDateTime updatedAt;

    static SerialNumberTrack fromJson(const QJsonObject &json);
    SerialStatus status() const { return serialStatusOf(inbound.has_value(), outbound.has_value()); }
};
