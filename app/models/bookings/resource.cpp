/*
 * Reads a resource from the server's JSON and writes it back. fromJson sends the id, flag and
 * whole numbers through core::JsonReader, whose errors end the parse, while texts, times and
 * metadata go through the local helpers, which log a warning and yield an empty, absent or
 * substitute value instead. toJson writes every key, with null for an absent optional, so its
 * output can be read by fromJson again.
 */
#include "models/bookings/resource.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/bookings/booking.h"
#include "utils/date_time.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("Resource") };

// Names a JSON type for the warnings below. The default covers both null and undefined, though the
// callers here return before asking about either.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    default:
        return QStringLiteral("Null");
    }
}

// Null and a missing key both become an empty text with a warning, so a resource without a name
// still loads. An object is kept as its text form, also with a warning; other types are converted
// silently.
QString requiredText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined()) {
        kLog.warning(QStringLiteral("Required field is null, using empty string"));
        return {};
    }
    const QString text = bookingfields::safeToString(value);
    if (value.isObject())
        kLog.warning(QStringLiteral("Field is Map, converting to string: ") + text);
    return text;
}

// Returns nullopt for an absent, non-string or unparsable time and leaves the choice of a
// substitute to the caller. Only the last two are logged, since an absent time is ordinary for
// "deleted_at".
std::optional<QDateTime> resourceTime(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        kLog.warning(QStringLiteral("Invalid DateTime type: ") + typeName(value));
        return std::nullopt;
    }
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid()) {
        kLog.warning(QStringLiteral("Failed to parse DateTime from string: ") + value.toString());
        return std::nullopt;
    }
    return time;
}

// Accepts metadata as a nested object or as a string holding one: the text {"status":"busy"} gives
// the same result as the object itself.
std::optional<QJsonObject> metadataOf(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isObject())
        return value.toObject();
    if (value.isString()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            kLog.warning(QStringLiteral("Failed to parse metadata JSON: ") + value.toString());
        else if (document.isObject())
            return document.object();
    }
    // Reached by three kinds of value: a non-object such as a number, a string whose JSON is valid
    // but not an object, such as "[1]", and a string that failed to parse. The last has then
    // logged two warnings, the parse failure and this one with type "String".
    kLog.warning(QStringLiteral("Invalid metadata type: ") + typeName(value));
    return std::nullopt;
}

// A whole number that must be an integer or null when present.
qint64 wholeOrZero(const core::JsonReader &r, const QString &key)
{
    return r.optInt(key, 0);
}

} // namespace

Resource Resource::fromJson(const QJsonObject &json)
{
    // The whole object is turned into text for the log before anything is checked, so a resource
    // that fails to parse has already left its first 200 characters there.
    const QString text = bookingfields::safeToString(json);
    kLog.line(core::mark::magnifier,
        QStringLiteral("[Resource.fromJson] Parsing resource: ") + text.left(200) + QStringLiteral("..."));
    const core::JsonReader r(json, QStringLiteral("Resource"));
    Resource res;
    res.id = r.requireInt(QStringLiteral("id"));
    res.name = requiredText(json.value(u"name"));
    res.resourceType = requiredText(json.value(u"resource_type"));
    res.description = bookingfields::safeToStringNullable(json.value(u"description"));
    res.color = bookingfields::safeToStringNullable(json.value(u"color"));
    res.isActive = r.optBool(QStringLiteral("is_active"), true);
    res.serviceProductId = r.maybeInt(QStringLiteral("service_product_id"));
    res.displayOrder = wholeOrZero(r, QStringLiteral("display_order"));
    res.metadata = metadataOf(json.value(u"metadata"));
    // A missing or bad creation or update time becomes the current time, so parsing the same
    // incomplete JSON twice can give two resources that compare unequal. "deleted_at" gets no such
    // substitute, because any value there would make a live resource look deleted.
    res.createdAt = resourceTime(json.value(u"created_at")).value_or(core::Clock::now());
    res.updatedAt = resourceTime(json.value(u"updated_at")).value_or(core::Clock::now());
    res.deletedAt = resourceTime(json.value(u"deleted_at"));
    res.bookingsToday = wholeOrZero(r, QStringLiteral("bookings_today"));
    return res;
}

QJsonObject Resource::toJson() const
{
    // Keeps an absent text apart from an empty one: nullopt is written as null, an empty string as
    // a string.
    const auto text
        = [](const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); };
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("resource_type"), resourceType },
        { QStringLiteral("description"), text(description) },
        { QStringLiteral("color"), text(color) },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("service_product_id"),
            serviceProductId ? QJsonValue(*serviceProductId) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("display_order"), displayOrder },
        { QStringLiteral("metadata"), metadata ? QJsonValue(*metadata) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("created_at"), bookingfields::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), bookingfields::dateTimeText(updatedAt) },
        { QStringLiteral("deleted_at"),
            deletedAt ? QJsonValue(bookingfields::dateTimeText(*deletedAt)) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("bookings_today"), bookingsToday },
    };
}
