/*
 * Reads members of one JSON object in two ways. The strict getters look the member up, tell a
 * missing one from one of the wrong kind, and throw JsonError with the member's name; the lenient
 * ones convert what they can and otherwise answer the caller's fallback. Strict reads pass through
 * the `...Of` checks, so the require, maybe and opt forms of a kind refuse with the same words.
 * Null counts as absent in both ways. The object is not changed after construction, so reads may
 * come in any order and be repeated.
 */
#include "core/json_reader.h"

#include <cmath>
#include <limits>

namespace core {

// The text is held twice: as UTF-8 for what(), and as a QString so that message() needs no
// conversion back.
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

// The one place where absent is defined for has, require*, maybe* and the several-key reads: no
// such member, or a null one.
std::optional<QJsonValue> JsonReader::present(const QString &key) const
{
    // One look-up per read: a record of a large answer reads a dozen members, each of which
    // used to be found three times over.
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return QJsonValue(*it);
}

bool JsonReader::has(const QString &key) const
{
    return present(key).has_value();
}

// With context "site" and key "id" the error names "site.id"; without a context, just "id". Both
// texts go in through a single arg() call, so a "%2" inside a key is left as it is and not filled
// in.
void JsonReader::fail(const QString &key, const QString &what) const
{
    const QString where = m_context.isEmpty() ? key : m_context + QLatin1Char('.') + key;
    throw JsonError(QStringLiteral("JSON field \"%1\": %2").arg(where, what));
}

// fail() does not return, so the dereference below is reached only with a value. A null member is
// reported as "missing" too, not as the wrong kind.
QJsonValue JsonReader::valueOrFail(const QString &key) const
{
    std::optional<QJsonValue> value = present(key);
    if (!value)
        fail(key, QStringLiteral("missing"));
    return *std::move(value);
}

std::optional<qint64> JsonReader::toInteger(const QJsonValue &v)
{
    // A numeric text such as "5" is refused here; only toNumberLenient reads those.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // The bounds are plus and minus 2^53, both ends let in. They also keep the cast below within
    // qint64, since casting a double outside its range is undefined. So 1e17, though whole, is
    // refused, and intOf reports it as "not an integer".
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
    // Any number but zero is true, so 0.5 is as well.
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"1")
            return true;
        // An empty or blank text is a plain false, not an unknown: the caller's fallback is not
        // used for it. Other words, such as "yes", give nothing and so do lead to the fallback.
        if (s == u"false" || s == u"0" || s.isEmpty())
            return false;
    }
    return std::nullopt;
}

// The `...Of` checks expect a member already known to be present; they judge its kind alone. An
// undefined value passed here would be reported as the wrong kind, not as missing.
qint64 JsonReader::intOf(const QString &key, const QJsonValue &v) const
{
    const auto n = toInteger(v);
    if (!n)
        fail(key, QStringLiteral("not an integer"));
    return *n;
}

double JsonReader::doubleOf(const QString &key, const QJsonValue &v) const
{
    if (!v.isDouble())
        fail(key, QStringLiteral("not a number"));
    return v.toDouble();
}

QString JsonReader::stringOf(const QString &key, const QJsonValue &v) const
{
    if (!v.isString())
        fail(key, QStringLiteral("not a text"));
    return v.toString();
}

bool JsonReader::boolOf(const QString &key, const QJsonValue &v) const
{
    if (!v.isBool())
        fail(key, QStringLiteral("not a flag"));
    return v.toBool();
}

QJsonObject JsonReader::objectOf(const QString &key, const QJsonValue &v) const
{
    if (!v.isObject())
        fail(key, QStringLiteral("not an object"));
    return v.toObject();
}

QJsonArray JsonReader::arrayOf(const QString &key, const QJsonValue &v) const
{
    if (!v.isArray())
        fail(key, QStringLiteral("not a list"));
    return v.toArray();
}

// Two stages, two errors: valueOrFail refuses an absent member, then the kind check refuses a
// wrong one.
qint64 JsonReader::requireInt(const QString &key) const
{
    return intOf(key, valueOrFail(key));
}
double JsonReader::requireDouble(const QString &key) const
{
    return doubleOf(key, valueOrFail(key));
}
QString JsonReader::requireString(const QString &key) const
{
    return stringOf(key, valueOrFail(key));
}
bool JsonReader::requireBool(const QString &key) const
{
    return boolOf(key, valueOrFail(key));
}
QJsonObject JsonReader::requireObject(const QString &key) const
{
    return objectOf(key, valueOrFail(key));
}
QJsonArray JsonReader::requireArray(const QString &key) const
{
    return arrayOf(key, valueOrFail(key));
}

// The maybe* getters forgive absence only: a member that is there with the wrong kind still
// throws.
std::optional<qint64> JsonReader::maybeInt(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<qint64>(intOf(key, *v)) : std::nullopt;
}
std::optional<double> JsonReader::maybeDouble(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<double>(doubleOf(key, *v)) : std::nullopt;
}
std::optional<QString> JsonReader::maybeString(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<QString>(stringOf(key, *v)) : std::nullopt;
}
std::optional<bool> JsonReader::maybeBool(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<bool>(boolOf(key, *v)) : std::nullopt;
}
std::optional<QJsonObject> JsonReader::maybeObject(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<QJsonObject>(objectOf(key, *v)) : std::nullopt;
}
std::optional<QJsonArray> JsonReader::maybeArray(const QString &key) const
{
    const auto v = present(key);
    return v ? std::optional<QJsonArray>(arrayOf(key, *v)) : std::nullopt;
}

std::optional<qint64> JsonReader::maybeIntOf(std::initializer_list<QString> keys) const
{
    // The first present key decides, even when its value is bad. {"a": null, "b": 7} asked for a,
    // b gives 7, as null is skipped; {"a": "x", "b": 7} throws for a and never looks at b.
    for (const QString &key : keys)
        if (const auto v = present(key))
            return intOf(key, *v);
    return std::nullopt;
}

std::optional<bool> JsonReader::maybeBoolOf(std::initializer_list<QString> keys) const
{
    for (const QString &key : keys)
        if (const auto v = present(key))
            return boolOf(key, *v);
    return std::nullopt;
}

qint64 JsonReader::optInt(const QString &key, qint64 fallback) const
{
    // value() answers undefined for a missing key, which the overload below turns into the
    // fallback, so one look-up covers both cases.
    return optInt(key, m_object.value(key), fallback);
}
double JsonReader::optDouble(const QString &key, double fallback) const
{
    return optDouble(key, m_object.value(key), fallback);
}
QString JsonReader::optString(const QString &key, const QString &fallback) const
{
    return optString(key, m_object.value(key), fallback);
}
bool JsonReader::optBool(const QString &key, bool fallback) const
{
    return maybeBool(key).value_or(fallback);
}

qint64 JsonReader::optInt(const QString &key, const QJsonValue &member, qint64 fallback) const
{
    return member.isNull() || member.isUndefined() ? fallback : intOf(key, member);
}
double JsonReader::optDouble(const QString &key, const QJsonValue &member, double fallback) const
{
    return member.isNull() || member.isUndefined() ? fallback : doubleOf(key, member);
}
QString JsonReader::optString(const QString &key, const QJsonValue &member, const QString &fallback) const
{
    return member.isNull() || member.isUndefined() ? fallback : stringOf(key, member);
}

qint64 JsonReader::lenientInt(const QString &key, qint64 fallback) const
{
    const auto d = toNumberLenient(m_object.value(key));
    // The largest qint64 is not a double: double(max) is 2^63, one past it, so it is refused too.
    if (!d || *d < double(std::numeric_limits<qint64>::min()) || *d >= double(std::numeric_limits<qint64>::max()))
        return fallback;
    // The fraction is cut toward zero: 12.9 gives 12 and "-12.9" gives -12. The range was checked
    // first because the cast is undefined outside it.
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
        // Whole numbers are written through qint64 so that they keep all their digits:
        // 1234567890123456 has 16, which the 15-digit form would round and write with an exponent.
        // 2.0 becomes "2", 2.5 stays "2.5", and a whole number past toInteger's bounds takes the
        // second form.
        const auto n = toInteger(v);
        return n ? QString::number(*n) : QString::number(v.toDouble(), 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Reached by a missing member, null, a list or an object.
    return fallback;
}

bool JsonReader::lenientBool(const QString &key, bool fallback) const
{
    return toBoolLenient(m_object.value(key)).value_or(fallback);
}

} // namespace core
