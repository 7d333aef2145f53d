/*
 * Turns booking JSON into records and back. Each fromJson() sends its fields through the
 * bookingfields conversions, which replace an unusable scalar with a default or an empty optional
 * instead of failing. Booking::fromJson() builds on the nested records' readers and throws when a
 * summary, the services list or a line in it has the wrong shape. In the other direction, unset
 * optionals become JSON null, so their keys stay in the object, and times pass through
 * dateTimeText().
 */
#include "models/bookings/booking.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "utils/date_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const core::Logger kLog { QStringLiteral("Booking") };

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalInt(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Cuts the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN, infinities and magnitudes
// from 9.0e15 up give none: below that limit a double holds whole numbers exactly, and converting
// a value outside the range of qint64 would be undefined.
std::optional<qint64> truncatedInt(double number)
{
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e15)
        return std::nullopt;
    return qint64(std::trunc(number));
}

// Falls back to the current moment, so a required time that is missing or unreadable does not fail
// the record.
QDateTime timeOrNow(const QJsonValue &value)
{
    return bookingfields::safeParseDateTime(value).value_or(core::Clock::now());
}

// A summary that must be an object when present.
QJsonObject requireObjectOrFail(const QJsonValue &value, const QString &key)
{
    // The summary callers skip null and absent values first, but a null service line does reach
    // this check and throws.
    if (!value.isObject())
        throw core::JsonError(QStringLiteral("Booking: \"") + key + QStringLiteral("\" is not an object"));
    return value.toObject();
}

} // namespace

namespace bookingfields {

std::optional<qint64> safeToIntNullable(const QJsonValue &value)
{
    if (value.isDouble())
        return truncatedInt(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        // Text must be a whole number: " 12 " gives 12, but "3.5" gives none, unlike the JSON
        // number 3.5, which is cut to 3.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

qint64 safeToInt(const QJsonValue &value)
{
    return safeToIntNullable(value).value_or(0);
}

double safeToDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    if (value.isString()) {
        bool ok = false;
        // The C locale keeps the dot as decimal separator whatever the machine's language
        // settings, so "2.5" reads the same everywhere.
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok && std::isfinite(number) ? number : 0.0;
    }
    return 0.0;
}

std::optional<QString> safeToStringNullable(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Seventeen significant digits are enough to tell any two doubles apart; 42 still comes
        // out as "42".
        return QLocale::c().toString(value.toDouble(), 'g', std::numeric_limits<double>::max_digits10);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        // Nested values are kept as compact JSON text, so a list or object sent where text was
        // expected is not lost.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

QString safeToString(const QJsonValue &value)
{
    return safeToStringNullable(value).value_or(QString());
}

std::optional<QDateTime> safeParseDateTime(const QJsonValue &value)
{
    // Null, absent and other non-text values give none without a warning, so a booking with no
    // cancellation time does not fill the log.
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid()) {
        kLog.warning(QStringLiteral("Failed to parse DateTime: ") + value.toString());
        return std::nullopt;
    }
    return time;
}

QString dateTimeText(const QDateTime &time)
{
    // Only the Qt::UTC spec takes the first form; a time with any other spec is written as local.
    return time.timeSpec() == Qt::UTC ? datetime::toIsoUtc(time) : datetime::toIsoLocal(time);
}

} // namespace bookingfields

using namespace bookingfields;

BookingResource BookingResource::fromJson(const QJsonObject &json)
{
    return BookingResource { safeToInt(json.value(u"id")), safeToString(json.value(u"name")),
        safeToString(json.value(u"resource_type")), safeToStringNullable(json.value(u"color")) };
}

BookingCustomer BookingCustomer::fromJson(const QJsonObject &json)
{
    return BookingCustomer { safeToInt(json.value(u"id")), safeToString(json.value(u"name")),
        safeToStringNullable(json.value(u"phone")) };
}

BookingServiceItem BookingServiceItem::fromJson(const QJsonObject &json)
{
    // Values fill the members by position, so their order must match the struct's. id, productId
    // and duration share a type, so swapping them would still compile.
    return BookingServiceItem { safeToIntNullable(json.value(u"id")), safeToString(json.value(u"service_name")),
        safeToIntNullable(json.value(u"product_id")), safeToDouble(json.value(u"quantity")),
        safeToDouble(json.value(u"price")), safeToIntNullable(json.value(u"duration")) };
}

QJsonObject BookingServiceItem::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), optionalInt(id) }, { QStringLiteral("service_name"), serviceName },
        { QStringLiteral("product_id"), optionalInt(productId) }, { QStringLiteral("quantity"), quantity },
        { QStringLiteral("price"), price }, { QStringLiteral("duration"), optionalInt(duration) } };
}

Booking Booking::fromJson(const QJsonObject &json)
{
    Booking b;
    b.id = safeToInt(json.value(u"id"));
    b.bookingNumber = safeToString(json.value(u"booking_number"));
    b.resourceId = safeToInt(json.value(u"resource_id"));
    // An absent or null summary leaves the optional unset; anything else that is not an object
    // throws.
    if (const QJsonValue v = json.value(u"resource"); !v.isNull() && !v.isUndefined())
        b.resource = BookingResource::fromJson(requireObjectOrFail(v, QStringLiteral("resource")));
    b.customerId = safeToIntNullable(json.value(u"customer_id"));
    if (const QJsonValue v = json.value(u"customer"); !v.isNull() && !v.isUndefined())
        b.customer = BookingCustomer::fromJson(requireObjectOrFail(v, QStringLiteral("customer")));
    b.startTime = timeOrNow(json.value(u"start_time"));
    b.endTime = timeOrNow(json.value(u"end_time"));
    b.durationMinutes = safeToInt(json.value(u"duration_minutes"));
    b.status = safeToString(json.value(u"status"));
    b.notes = safeToStringNullable(json.value(u"notes"));
    // Absent and null both leave the list empty, while a single line that is not an object fails
    // the whole booking.
    if (const QJsonValue v = json.value(u"services"); !v.isNull() && !v.isUndefined()) {
        if (!v.isArray())
            throw core::JsonError(QStringLiteral("Booking: \"services\" is not an array"));
        for (const QJsonValue &line : v.toArray())
            b.services.append(BookingServiceItem::fromJson(requireObjectOrFail(line, QStringLiteral("services"))));
    }
    b.createdByUsername = safeToStringNullable(json.value(u"created_by_username"));
    b.updatedByUsername = safeToStringNullable(json.value(u"updated_by_username"));
    b.createdAt = timeOrNow(json.value(u"created_at"));
    b.updatedAt = timeOrNow(json.value(u"updated_at"));
    // Unlike the other times, this one has no fallback to now, which would give the booking a
    // cancellation time it never had.
    b.cancelledAt = safeParseDateTime(json.value(u"cancelled_at"));
    return b;
}

// Writes the resource and customer ids but not their summaries, nor the user names, so reading the
// result back does not restore those.
QJsonObject Booking::toJson() const
{
    QJsonArray lines;
    for (const BookingServiceItem &line : services)
        lines.append(line.toJson());
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("booking_number"), bookingNumber },
        { QStringLiteral("resource_id"), resourceId },
        { QStringLiteral("customer_id"), optionalInt(customerId) },
        { QStringLiteral("start_time"), dateTimeText(startTime) },
        { QStringLiteral("end_time"), dateTimeText(endTime) },
        { QStringLiteral("duration_minutes"), durationMinutes },
        { QStringLiteral("status"), status },
        { QStringLiteral("notes"), optionalText(notes) },
        { QStringLiteral("services"), lines },
        { QStringLiteral("created_at"), dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), dateTimeText(updatedAt) },
        { QStringLiteral("cancelled_at"),
            cancelledAt ? QJsonValue(dateTimeText(*cancelledAt)) : QJsonValue(QJsonValue::Null) },
    };
}

// Unset customer fields and notes are sent as null rather than left out; the span is given by its
// two ends, with no duration key for the booking itself.
QJsonObject BookingCreateRequest::toJson() const
{
    QJsonArray lines;
    for (const BookingServiceItem &line : services)
        lines.append(line.toJson());
    return QJsonObject {
        { QStringLiteral("resource_id"), resourceId },
        { QStringLiteral("customer_id"), optionalInt(customerId) },
        { QStringLiteral("customer_name"), optionalText(customerName) },
        { QStringLiteral("customer_phone"), optionalText(customerPhone) },
        { QStringLiteral("start_time"), dateTimeText(startTime) },
        { QStringLiteral("end_time"), dateTimeText(endTime) },
        { QStringLiteral("status"), status },
        { QStringLiteral("notes"), optionalText(notes) },
        { QStringLiteral("services"), lines },
    };
}
