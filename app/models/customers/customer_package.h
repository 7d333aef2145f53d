#pragma once
// A customer's prepaid package (bought through a package promotion) with its product rights, a
// use of rights against a sale, and the rows of the usage log. Read from "/customer-packages".
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct CustomerPackageItem final
{
    qint64 id = 0;
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> barcode;
    double qty = 0; // the rights still available
    QDateTime createdAt;
    QDateTime updatedAt;

    static CustomerPackageItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CustomerPackage final
{
    qint64 id = 0;
    qint64 customerId = 0;
    qint64 promotionId = 0;
    std::optional<QString> promotionName;
    std::optional<QString> customerName;
    QDateTime expireDate;
    bool useableStatus = false;
    QString status = QStringLiteral("active");
    std::optional<QList<CustomerPackageItem>> items;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Ids and flags of the wrong kind and missing or unreadable dates throw core::JsonError.
    static CustomerPackage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Status "active", usable, and expiring strictly after now.
    bool isActive() const;
};

struct PackageUsageProduct final
{
    qint64 productId = 0;
    double qty = 0;
    QJsonObject toJson() const; // {"product_id", "qty"}
};

struct PackageUsageRequest final
{
    qint64 saleId = 0;
    QList<PackageUsageProduct> products;
    QJsonObject toJson() const; // {"sale_id", "products"}
};

struct UsageLogProductDetail final
{
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> barcode;
    std::optional<QString> unit;
    double qty = 0;

    static UsageLogProductDetail fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CustomerPackageUsageLog final
{
    qint64 id = 0;
    qint64 saleId = 0;
    std::optional<QString> billNumber;
    qint64 customerId = 0;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    qint64 customerPackageId = 0;
    qint64 promotionId = 0;
    std::optional<QString> promotionName;
    QDateTime createdAt;

    static CustomerPackageUsageLog fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CustomerPackageUsageLogDetail final
{
    CustomerPackageUsageLog log; // the same fields, in the same order
    QList<UsageLogProductDetail> productsUsed; // between "promotion_name" and "created_at"

    static CustomerPackageUsageLogDetail fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

namespace packagejson {
// A quantity read leniently: a number, a numeric text, anything else 0.
double quantity(const QJsonValue &value);
} // namespace packagejson
