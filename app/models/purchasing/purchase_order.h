#pragma once
// A purchase order the shop's server keeps (PurchaseOrder) and its lines (PurchaseOrderItem): the
// number, supplier, dates, status, VAT mode and totals, and per line the product, quantities in
// base units, the cost of one base unit, the line total and the packaging unit it was ordered in.
// Plain values: whoever loads an order owns it; an order owns its lines.
//
// Reading: "order_number", "order_date" and "status" are required; numbers must be JSON numbers
// (0 when absent), texts strings, dates ISO-8601 texts; a wrong kind throws core::JsonError. The
// supplier's details come from the "supplier" object when the order holds one, else from
// "supplier_name", "supplier_address" and "supplier_phone". A line's name, barcode and weight flag
// come from its "product" object when it holds one, else from the line itself; its cost from
// "unit_cost", else "unit_price", and its total from "total", else "total_price".
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct PurchaseOrderItem final
{
    std::optional<qint64> id;
    std::optional<qint64> purchaseOrderId;
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    bool isWeight = false;
    double quantity = 0; // in the product's base unit
    double unitPrice = 0; // the cost of one base unit, also for a packaged line
    double total = 0;
    double receivedQuantity = 0; // in the product's base unit
    std::optional<QString> notes;
    std::optional<QString> packagingName; // the packaging unit the line was ordered in
    std::optional<double> pricePerPackage;
    std::optional<double> quantityPerPackage; // base units in one package

    static PurchaseOrderItem fromJson(const QJsonObject &json);
    // "id" (only with one), "product_id", "product_name", "quantity", "unit_price", "total_price"
    // and "received_quantity".
    QJsonObject toJson() const;
    // The line as a create or update request carries it: "product_id", "quantity", "unit_cost",
    // "total", and only for a packaged line "packaging_name" with "price_per_package" and
    // "quantity_per_package" when set.
    QJsonObject toCreateJson() const;
    // A packaging name that is set and not empty.
    bool isPackaged() const { return packagingName && !packagingName->isEmpty(); }

    // Keeps the identity, product, received quantity and notes; takes all six figures as given (a
    // packaging value given as none clears that member).
    PurchaseOrderItem copyWith(double newQuantity, double newUnitPrice, double newTotal,
        std::optional<QString> newPackagingName, std::optional<double> newPricePerPackage,
        std::optional<double> newQuantityPerPackage) const;

    // "PurchaseOrderItem(productId: …, quantity: …, unitPrice: …)".
    QString toString() const;

    // The same product and the same id (two lines without an id are equal).
    friend bool operator==(const PurchaseOrderItem &a, const PurchaseOrderItem &b)
    {
        return a.productId == b.productId && a.id == b.id;
    }
};

struct PurchaseOrder final
{
    std::optional<qint64> id;
    QString orderNumber;
    qint64 supplierId = 0;
    std::optional<QString> supplierName;
    std::optional<QString> supplierAddress;
    std::optional<QString> supplierPhone;
    QDateTime orderDate;
    QString status; // "draft", "confirmed", "received" or "cancelled", as the server wrote it
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    bool isTaxExclusive = true; // true: the line prices exclude VAT
    std::optional<QString> notes;
    std::optional<QDateTime> receivedDate;
    QList<PurchaseOrderItem> items;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static PurchaseOrder fromJson(const QJsonObject &json);
    // The 14 keys "id", "order_number", "supplier_id", "supplier_name", "order_date" (yyyy-MM-dd),
    // "status", "subtotal", "tax", "total", "is_tax_exclusive", "received_date" (yyyy-MM-dd or
    // null), "items", "created_at" and "updated_at"; without the notes and the supplier's address
    // and phone.
    QJsonObject toJson() const;

    // The status compared in lower case: "draft" (editable), "confirmed" (goods awaited) and
    // "received".
    bool isDraft() const;
    bool canConfirmReceived() const;
    bool isReceived() const;

    struct Changes
    {
        std::optional<QString> status;
        std::optional<double> subtotal;
        std::optional<double> tax;
        std::optional<double> total;
        std::optional<QList<PurchaseOrderItem>> items;
    };
    PurchaseOrder copyWith(const Changes &changes) const;

    // "PurchaseOrder(id: …, orderNumber: …, total: …, status: …)".
    QString toString() const;

    // The same id (two orders without an id are equal).
    friend bool operator==(const PurchaseOrder &a, const PurchaseOrder &b) { return a.id == b.id; }
};

size_t qHash(const PurchaseOrderItem &item, size_t seed = 0);
size_t qHash(const PurchaseOrder &order, size_t seed = 0);
