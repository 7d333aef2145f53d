#pragma once
// One line of a requisition: a product and its quantity, counted in the line's packaging unit when
// it has one (with the base units in one package), else in the product's base unit; the product's
// name, barcode and unit for display, and (in a project's lines) its requisition's status.
#include <QJsonObject>
#include <QString>
#include <optional>

struct RequisitionItem final
{
    qint64 id = 0;
    qint64 productId = 0;
    double qty = 0;
    QString createdDatetime;
    std::optional<qint64> packagingId;
    std::optional<QString> packagingName;
    std::optional<double> pricePerPackage;
    std::optional<double> quantityPerPackage;
    std::optional<QString> productName;
    std::optional<QString> barcode;
    std::optional<QString> unit;
    std::optional<QString> requisitionStatus;

    // Throws core::JsonError when "id", "requisition_id" or "product_id" is not an integer, or a
    // time stamp is not a text. Numbers are read leniently (a number, or a text holding one;
    // anything else is 0); every number kept is finite.
    static RequisitionItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;

    // The base units of the line: qty times the units per package when that is above 0.
    double baseQuantity() const;
    // "2.0 แพ็ค 12", else "2.0 ชิ้น" (the unit, or "หน่วย").
    QString qtyDisplayText() const;
    // "24.000 ชิ้น": the base units with three decimals and the unit (or "หน่วย").
    QString totalQtyDisplayText() const;

    friend bool operator==(const RequisitionItem &a, const RequisitionItem &b) { return a.id == b.id; }
};
