#include "core/json_reader.h"

#include <cmath>
#include <limits>

namespace core {

JsonError::JsonError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

JsonReader::JsonReader(QJsonObject object, QString context)
    : m_object(std::move(object))
    , m_context(std::move(context))
{
}

bool JsonReader::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

void JsonReader::fail(const QString &key, const QString &what) const
{
    const QString where = m_context.isEmpty() ? key : m_context + QLatin1Char('.') + key;
    throw JsonError(QStringLiteral("JSON field \"%1\": %2").arg(where, what));
}

QJsonValue JsonReader::valueOrFail(const QString &key) const
{
    if (!has(key))
        fail(key, QStringLiteral("missing"));
    return m_object.value(key);
}

std::optional<qint64> JsonReader::toInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    if (d < -9007199254740992.0 || d > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<double> JsonReader::toNumberLenient(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<bool> JsonReader::toBoolLenient(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0" || s.isEmpty())
            return false;
    }
    return std::nullopt;
}

qint64 JsonReader::requireInt(const QString &key) const
{
    const auto n = toInteger(valueOrFail(key));
    if (!n)
        fail(key, QStringLiteral("not an integer"));
    return *n;
}

double JsonReader::requireDouble(const QString &key) const
{
    const QJsonValue v = valueOrFail(key);
    if (!v.isDouble())
        fail(key, QStringLiteral("not a number"));
    return v.toDouble();
}

QString JsonReader::requireString(const QString &key) const
{
    const QJsonValue v = valueOrFail(key);
    if (!v.isString())
        fail(key, QStringLiteral("not a text"));
    return v.toString();
}

bool JsonReader::requireBool(const QString &key) const
{
    const QJsonValue v = valueOrFail(key);
    if (!v.isBool())
        fail(key, QStringLiteral("not a flag"));
    return v.toBool();
}

QJsonObject JsonReader::requireObject(const QString &key) const
{
    const QJsonValue v = valueOrFail(key);
    if (!v.isObject())
        fail(key, QStringLiteral("not an object"));
    return v.toObject();
}

QJsonArray JsonReader::requireArray(const QString &key) const
{
    const QJsonValue v = valueOrFail(key);
    if (!v.isArray())
        fail(key, QStringLiteral("not a list"));
    return v.toArray();
}

std::optional<qint64> JsonReader::maybeInt(const QString &key) const
{
    return has(key) ? std::optional<qint64>(requireInt(key)) : std::nullopt;
}
std::optional<double> JsonReader::maybeDouble(const QString &key) const
{
    return has(key) ? std::optional<double>(requireDouble(key)) : std::nullopt;
}
std::optional<QString> JsonReader::maybeString(const QString &key) const
{
    return has(key) ? std::optional<QString>(requireString(key)) : std::nullopt;
}
std::optional<bool> JsonReader::maybeBool(const QString &key) const
{
    return has(key) ? std::optional<bool>(requireBool(key)) : std::nullopt;
}
std::optional<QJsonObject> JsonReader::maybeObject(const QString &key) const
{
    return has(key) ? std::optional<QJsonObject>(requireObject(key)) : std::nullopt;
}
std::optional<QJsonArray> JsonReader::maybeArray(const QString &key) const
{
    return has(key) ? std::optional<QJsonArray>(requireArray(key)) : std::nullopt;
}

std::optional<qint64> JsonReader::maybeIntOf(std::initializer_list<QString> keys) const
{
    for (const QString &key : keys)
        if (has(key))
            return requireInt(key);
    return std::nullopt;
}

std::optional<bool> JsonReader::maybeBoolOf(std::initializer_list<QString> keys) const
{
    for (const QString &key : keys)
        if (has(key))
            return requireBool(key);
    return std::nullopt;
}

qint64 JsonReader::optInt(const QString &key, qint64 fallback) const
{
    return maybeInt(key).value_or(fallback);
}
double JsonReader::optDouble(const QString &key, double fallback) const
{
    return maybeDouble(key).value_or(fallback);
}
QString JsonReader::optString(const QString &key, const QString &fallback) const
{
    return maybeString(key).value_or(fallback);
}
bool JsonReader::optBool(const QString &key, bool fallback) const
{
    return maybeBool(key).value_or(fallback);
}

qint64 JsonReader::lenientInt(const QString &key, qint64 fallback) const
{
    const auto d = toNumberLenient(m_object.value(key));
    // The largest qint64 is not a double: double(max) is 2^63, one past it, so it is refused too.
    if (!d || *d < double(std::numeric_limits<qint64>::min()) || *d >= double(std::numeric_limits<qint64>::max()))
        return fallback;
    return static_cast<qint64>(std::trunc(*d));
}

double JsonReader::lenientDouble(const QString &key, double fallback) const
{
    return toNumberLenient(m_object.value(key)).value_or(fallback);
}

QString JsonReader::lenientString(const QString &key, const QString &fallback) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const auto n = toInteger(v);
        return n ? QString::number(*n) : QString::number(v.toDouble(), 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return fallback;
}

bool JsonReader::lenientBool(const QString &key, bool fallback) const
{
    return toBoolLenient(m_object.value(key)).value_or(fallback);
}

} // namespace core
