#pragma once
// A bookable resource (a member of staff, a room, a piece of equipment) as the server keeps it
// under "/resources": its name, type, colour, active flag, the service product its use is billed
// as, its free metadata (the resource timer keeps "status" and "start_time" there) and today's
// booking count. Strict about the id, the active flag and the whole numbers (core::JsonError),
// lenient about the texts and dates.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Resource
{
    qint64 id = 0;
    QString name;
    QString resourceType;
    std::optional<QString> description;
    std::optional<QString> color;
    bool isActive = true;
    std::optional<qint64> serviceProductId;
    qint64 displayOrder = 0;
    std::optional<QJsonObject> metadata;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    qint64 bookingsToday = 0;

    static Resource fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Resource &) const = default;

    // The three types the screens name.
    static inline const QString kStaff = QStringLiteral("staff");
    static inline const QString kRoom = QStringLiteral("room");
    static inline const QString kEquipment = QStringLiteral("equipment");
};
