#pragma once
// The condition records a promotion's conditions block is made of, one per promotion type.
// Amounts accept any JSON number; every other number must be a JSON integer. Names of products,
// groups and categories are read for display and never written back. Each fromJson throws
// core::JsonError on a value of the wrong kind.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct PointRedemptionCondition final // type 1
{
    std::optional<qint64> productId;
    std::optional<QString> productName;
    qint64 point = 0;
    static PointRedemptionCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct PurchaseDiscountCondition final // type 2
{
    double purchaseAmount = 0;
    double discount = 0; // percent off the bill
    static PurchaseDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProductDiscountCondition final // type 3
{
    std::optional<qint64> conditionProductId;
    std::optional<QString> conditionProductName;
    qint64 conditionQty = 0;
    std::optional<qint64> actionProductId;
    std::optional<QString> actionProductName;
    QString discountType = QStringLiteral("percent"); // any other value means baht
    double discountAmount = 0;
    bool isPercent() const { return discountType == u"percent"; }
    static ProductDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProductGroupDiscountCondition final // type 4
{
    std::optional<qint64> conditionProductGroupId;
    std::optional<QString> conditionProductGroupName;
    qint64 conditionQty = 0;
    QString discountType = QStringLiteral("percent");
    double discountAmount = 0;
    bool isPercent() const { return discountType == u"percent"; }
    static ProductGroupDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct PointDiscountCondition final // type 5
{
    qint64 point = 0;
    double discountAmount = 0;
    static PointDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CategoryDiscountCondition final // type 6
{
    std::optional<qint64> conditionProductCategoryId;
    std::optional<QString> conditionCategoryName;
    QString discountType = QStringLiteral("percent");
    double discountAmount = 0;
    bool isPercent() const { return discountType == u"percent"; }
    static CategoryDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProductSetDiscountCondition final // type 7
{
    QList<qint64> productSet;
    double discountAmount = 0; // baht, once per condition
    QHash<qint64, QString> productNames; // filled by the promotion form, never JSON
    static ProductSetDiscountCondition fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
