#pragma once
// A product category, as "/categories" answers it and as the "categories" cache keeps it.
#include <QJsonObject>
#include <QString>
#include <optional>

struct Category final
{
    qint64 id = 0;
    QString name;
    qint64 productCount = 0;

    // "id" (integer) and "name" (text) strictly; "product_count" 0 when missing or null. Throws
    // core::JsonError otherwise.
    static Category fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // "id", "name", "product_count"
    Category copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<qint64> productCount = std::nullopt) const;

    friend bool operator==(const Category &, const Category &) = default;
};
