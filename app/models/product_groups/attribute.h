#pragma once
// An attribute heading (colour, size) and one of its values, as "/attributes" answers them.
// "id", "name" / "value" and the dates are required; integers take numbers without a fraction; a record
// that breaks a rule throws core::JsonError.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Attribute final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    qint64 displayOrder = 0;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Attribute fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all seven keys, "description" may be null
    // The body of a creation or update: "name", "description" when set, "display_order".
    QJsonObject toCreateJson() const;
    // A new name; the description replaced when given, kept otherwise.
    Attribute copyWith(QString name, std::optional<QString> description = std::nullopt) const;

    friend bool operator==(const Attribute &, const Attribute &) = default;
};

struct AttributeValue final
{
    qint64 id = 0;
    qint64 attributeId = 0;
    QString value;
    qint64 displayOrder = 0;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;

    static AttributeValue fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all seven keys
    QJsonObject toCreateJson() const; // "value" and "display_order"
    AttributeValue copyWith(QString value) const;

    friend bool operator==(const AttributeValue &, const AttributeValue &) = default;
};
