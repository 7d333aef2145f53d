#pragma once
// A named price list, as "/pricelists" answers it, and one product's price inside it. The
// "pricelists" cache keeps the list's own fields only, never its prices.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ProductPrice final
{
    qint64 id = 0;
    qint64 productId = 0;
    qint64 pricelistId = 0;
    double price = 0.0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> productName;
    std::optional<QString> barcode;

    // Integers, texts and dates strictly by kind (missing or null: the defaults, dates "now");
    // "price" through parsePrice. Throws core::JsonError otherwise.
    static ProductPrice fromJson(const QJsonObject &json);
    // A number as itself, a numeric text as its value, anything else 0.
    static double parsePrice(const QJsonValue &value);
    QJsonObject toJson() const; // without the product's name and barcode
    QString toString() const;

    friend bool operator==(const ProductPrice &a, const ProductPrice &b) { return a.id == b.id; }
};

struct Pricelist final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    bool isActive = true;
    bool isDefault = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QList<ProductPrice>> prices; // only in a detail answer

    // Missing or null keys take their defaults (dates: now); a present value of the wrong kind or
    // a date that does not parse throws core::JsonError. Each price without "pricelist_id" takes
    // the list's id.
    static Pricelist fromJson(const QJsonObject &json);
    // A new list as the form sends it: id 0, both dates now.
    static Pricelist create(
        const QString &name, const std::optional<QString> &description, bool isActive, bool isDefault);
    QJsonObject toJson() const; // never the prices: the cache's form
    QJsonObject toCreateJson() const;
    QJsonObject toUpdateJson() const;
    Pricelist copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<std::optional<QString>> description = std::nullopt, std::optional<bool> isActive = std::nullopt,
        std::optional<bool> isDefault = std::nullopt) const;
    QString toString() const;

    friend bool operator==(const Pricelist &a, const Pricelist &b) { return a.id == b.id; }
};
