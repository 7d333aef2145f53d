#pragma once
// A purchase order the shop's server keeps (PurchaseOrder) and its lines (PurchaseOrderItem), as
// far as the printed purchase-order document reads them: number, dates, status, totals, notes,
// the supplier's name, address and phone, and per line the product, quantity, unit cost and line
// total. Plain values: whoever loads an order owns it.
//
// Reading: "order_number", "order_date" and "status" are required; numbers must be JSON numbers
// (0 when absent), texts strings, dates ISO-8601 texts; a wrong kind throws core::JsonError. The
// supplier's details come from the "supplier" object when the order holds one, else from
// "supplier_name", "supplier_address" and "supplier_phone". A line's name and weight flag come
// from its "product" object when it holds one, else from its own "product_name" and "is_weight";
// its cost from "unit_cost", else "unit_price", and its total from "total", else "total_price".
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct PurchaseOrderItem final
{
    qint64 productId = 0;
    std::optional<QString> productName;
    bool isWeight = false;
    double quantity = 0; // in the product's base unit
    double unitPrice = 0; // the cost of one base unit
    double total = 0;

    static PurchaseOrderItem fromJson(const QJsonObject &json);
    // "product_id", "product_name" (null without one), "is_weight", "quantity", "unit_cost",
    // "total".
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<double> quantity;
        std::optional<double> unitPrice;
        std::optional<double> total;
    };
    PurchaseOrderItem copyWith(const Changes &changes) const;

    friend bool operator==(const PurchaseOrderItem &, const PurchaseOrderItem &) = default;
};

struct PurchaseOrder final
{
    QString orderNumber;
    QDateTime orderDate;
    QString status; // "draft", "confirmed", "received" or "cancelled", as the server wrote it
    std::optional<QDateTime> receivedDate;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    std::optional<QString> notes;
    QList<PurchaseOrderItem> items;
    std::optional<QString> supplierName;
    std::optional<QString> supplierAddress;
    std::optional<QString> supplierPhone;

    static PurchaseOrder fromJson(const QJsonObject &json);
    // The keys read, with the supplier's details at the top level; dates as ISO-8601 texts.
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<QString> status;
        std::optional<double> subtotal;
        std::optional<double> tax;
        std::optional<double> total;
        std::optional<QList<PurchaseOrderItem>> items;
    };
    PurchaseOrder copyWith(const Changes &changes) const;

    friend bool operator==(const PurchaseOrder &, const PurchaseOrder &) = default;
};
