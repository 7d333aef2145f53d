/*
 * Holds the field readers that the report records build on. The strict ones follow one pattern:
 * look the key up, give the default when it is missing or null, throw through wrongKind when the
 * kind does not fit, and otherwise convert. anyText stands apart: it takes a value instead of a
 * key and turns each kind into text without throwing.
 */
#include "models/reports/report_fields.h"

#include "utils/number_format.h"

#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace reportfields {

namespace {

// Builds messages such as "total_tax" is not a number. Being noreturn, it lets callers go straight
// on to the conversion after their check, as count does when it dereferences its optional.
[[noreturn]] void wrongKind(const QString &key, const QString &what)
{
    throw core::JsonError(QStringLiteral("\"") + key + QStringLiteral("\" is not ") + what);
}

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

// The fallback replaces a missing or null key only; an empty string in the JSON is a real value
// and is returned as it is.
QString text(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return maybeText(object, key).value_or(fallback);
}

std::optional<QString> maybeText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key, QStringLiteral("a text"));
    return value.toString();
}

double amount(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return 0.0;
    // An infinite or NaN value is a double too, so it needs its own check to be kept out of the
    // amounts.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        wrongKind(key, QStringLiteral("a number"));
    return value.toDouble();
}

std::optional<double> maybeAmount(const QJsonObject &object, const QString &key)
{
    // Must come before the call to amount, which would turn a missing key into 0 and hide the
    // difference between none and zero.
    if (absent(object.value(key)))
        return std::nullopt;
    return amount(object, key);
}

qint64 count(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return 0;
    // A whole real (12.0) reads as the count it is: the JSON parser does not keep how it was written.
    const std::optional<qint64> whole = core::JsonReader::toInteger(value);
    if (!whole)
        wrongKind(key, QStringLiteral("a whole number"));
    return *whole;
}

QJsonObject object(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isObject())
        wrongKind(key, QStringLiteral("an object"));
    return value.toObject();
}

QList<QJsonObject> objects(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongKind(key, QStringLiteral("a list"));
    QList<QJsonObject> list;
    for (const QJsonValue &element : value.toArray()) {
        // One bad element, a null included, fails the whole list; the message names the list's
        // key, not the element's position.
        if (!element.isObject())
            wrongKind(key, QStringLiteral("a list of objects"));
        list.append(element.toObject());
    }
    return list;
}

QString anyText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // A number held as an integer is printed from its 64-bit value, since a double would round
        // large ids: 9007199254740993 would become 9007199254740992.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        return numfmt::formatShortest(value.toDouble());
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here, so the value of a missing key gives an empty text.
    default:
        return {};
    }
}

} // namespace reportfields
