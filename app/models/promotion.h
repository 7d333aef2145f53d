#pragma once
// A promotion, as "/promotions" answers it and as the "promotions" cache keeps it. Only its
// identity is modelled here; its rules and conditions are kept as they came and written back
// unchanged, so the cache holds the whole record.
#include <QJsonObject>
#include <QString>
#include <optional>

struct Promotion final
{
    qint64 id = 0;
    QString name;
    bool isActive = true;
    QJsonObject otherFields; // every other key of the server's record

    // "id" (integer) strictly; "name" text ("" when missing or null); "is_active" true when
    // missing or null. Throws core::JsonError otherwise.
    static Promotion fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    Promotion copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<bool> isActive = std::nullopt) const;

    friend bool operator==(const Promotion &, const Promotion &) = default;
};
