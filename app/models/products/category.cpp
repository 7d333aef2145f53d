/*
 * Converts a category between JSON and a record and makes altered copies. Both fromJson and
 * copyWith fill the struct by position, so the values must follow the declaration order of its
 * fields: id, name, productCount.
 */
#include "models/products/category.h"

#include "core/json_reader.h"

Category Category::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("category"));
    return Category { reader.requireInt(QStringLiteral("id")), reader.requireString(QStringLiteral("name")),
        reader.optInt(QStringLiteral("product_count"), 0) };
}

QJsonObject Category::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("product_count"), productCount } };
}

Category Category::copyWith(
    std::optional<qint64> newId, std::optional<QString> newName, std::optional<qint64> newProductCount) const
{
    return Category { newId.value_or(id), std::move(newName).value_or(name), newProductCount.value_or(productCount) };
}
