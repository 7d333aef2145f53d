#pragma once
// A named price list, as "/pricelists" answers it and as the "pricelists" cache keeps it. Keys
// this record does not model (the list's prices, its times) are kept and written back unchanged.
#include <QJsonObject>
#include <QString>
#include <optional>

struct Pricelist final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    bool isActive = true;
    bool isDefault = false;
    QJsonObject otherFields; // every other key of the server's record

    // "id" (integer) and "name" (text) strictly; "description" text or null; "is_active" true and
    // "is_default" false when missing or null. Throws core::JsonError otherwise.
    static Pricelist fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    Pricelist copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<std::optional<QString>> description = std::nullopt, std::optional<bool> isActive = std::nullopt,
        std::optional<bool> isDefault = std::nullopt) const;

    friend bool operator==(const Pricelist &, const Pricelist &) = default;
};
