#pragma once
// A promotion of the shop as "/promotions" answers it and the "promotions" cache keeps it: a
// type from 1 to 8, a validity period, an optional weekday and time filter, an on/off flag and a
// block of type-specific conditions (kept as the JSON object that came).
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Promotion final
{
    qint64 id = 0;
    QString promotionName;
    qint64 promotionType = 1;
    std::optional<QJsonObject> jsonPromoText; // the conditions block
    std::optional<QJsonObject> secondFilterJsonText; // the weekday and time filter
    std::optional<qint64> sellProductId;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<qint64> createdBy;
    std::optional<QString> createdByUsername;
    QString status = QStringLiteral("upcoming");
    bool isEnable = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // Missing or null dates are the moment of reading. Throws core::JsonError when a present
    // value has the wrong kind (a fractional or text integer, a flag that is not a boolean, a
    // block that is not an object) or a date text is not ISO-8601.
    static Promotion fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all fifteen keys
    Promotion copyWith(bool newIsEnable) const;

    // The Thai label of the state: switched off, else by "status" (any case), else the status.
    QString statusDisplay() const;

    friend bool operator==(const Promotion &, const Promotion &) = default;
};
