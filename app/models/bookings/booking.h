#pragma once
// A booking of a bookable resource as the server keeps it under "/bookings": the resource and
// customer it names, its span and status, and its service lines; and the body of a new booking.
// The family reads the server's JSON leniently: a scalar of the wrong kind becomes a default, only
// a summary or a line list of the wrong shape fails the record (core::JsonError). A time with a
// zone is held as a UTC instant; screens place and show it in the shop's time.
#include "core/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The conversions of the booking family, shared by its records.
namespace bookingfields {

qint64 safeToInt(const QJsonValue &value);
std::optional<qint64> safeToIntNullable(const QJsonValue &value);
double safeToDouble(const QJsonValue &value);
QString safeToString(const QJsonValue &value);
std::optional<QString> safeToStringNullable(const QJsonValue &value);
// A date-time text read as ISO 8601; a text that does not read writes a warning and gives none.
std::optional<QDateTime> safeParseDateTime(const QJsonValue &value);
// A date-time as the records write it: UTC instants with "Z", local times without a zone.
QString dateTimeText(const QDateTime &time);

} // namespace bookingfields

struct BookingResource
{
    qint64 id = 0;
    QString name;
    QString resourceType;
    std::optional<QString> color;

    static BookingResource fromJson(const QJsonObject &json);
    bool operator==(const BookingResource &) const = default;
};

struct BookingCustomer
{
    qint64 id = 0;
    QString name;
    std::optional<QString> phone;

    static BookingCustomer fromJson(const QJsonObject &json);
    bool operator==(const BookingCustomer &) const = default;
};

struct BookingServiceItem
{
    std::optional<qint64> id;
    QString serviceName;
    std::optional<qint64> productId;
    double quantity = 0;
    double price = 0;
    std::optional<qint64> duration;

    static BookingServiceItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const BookingServiceItem &) const = default;
};

struct Booking
{
    qint64 id = 0;
    QString bookingNumber;
    qint64 resourceId = 0;
    std::optional<BookingResource> resource;
    std::optional<qint64> customerId;
    std::optional<BookingCustomer> customer;
    QDateTime startTime;
    QDateTime endTime;
    qint64 durationMinutes = 0;
    QString status;
    std::optional<QString> notes;
    QList<BookingServiceItem> services;
    std::optional<QString> createdByUsername;
    std::optional<QString> updatedByUsername;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> cancelledAt;

    static Booking fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Booking &) const = default;

    // The span in local time, where the screens place and show it.
    QDateTime localStart() const { return core::Clock::inShop(startTime); }
    QDateTime localEnd() const { return core::Clock::inShop(endTime); }
};

struct BookingCreateRequest
{
    qint64 resourceId = 0;
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    QDateTime startTime;
    QDateTime endTime;
    QString status;
    std::optional<QString> notes;
    QList<BookingServiceItem> services;

    QJsonObject toJson() const;
    bool operator==(const BookingCreateRequest &) const = default;
};
