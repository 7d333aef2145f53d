#pragma once
// Typed reads of one JSON object. Strict getters fail with JsonError when a member has the wrong
// kind (or is missing, for require*); lenient getters never fail and fall back to a default.
// An integer member accepts a whole-valued real (2.0); a fractional real is the wrong kind.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

namespace core {

class JsonError final : public std::runtime_error
{
public:
    explicit JsonError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class JsonReader final
{
public:
    explicit JsonReader(QJsonObject object, QString context = {});

    const QJsonObject &object() const { return m_object; }
    // Present and not null.
    bool has(const QString &key) const;
    bool contains(const QString &key) const { return m_object.contains(key); }

    // Strict, required: missing, null or wrong kind -> JsonError.
    qint64 requireInt(const QString &key) const;
    double requireDouble(const QString &key) const;
    QString requireString(const QString &key) const;
    bool requireBool(const QString &key) const;
    QJsonObject requireObject(const QString &key) const;
    QJsonArray requireArray(const QString &key) const;

    // Strict, optional: missing or null -> fallback; wrong kind -> JsonError.
    qint64 optInt(const QString &key, qint64 fallback = 0) const;
    double optDouble(const QString &key, double fallback = 0.0) const;
    QString optString(const QString &key, const QString &fallback = {}) const;
    bool optBool(const QString &key, bool fallback = false) const;
    // The same of a member the caller found itself, walking the object once (a record of a large
    // answer): undefined or null -> fallback.
    qint64 optInt(const QString &key, const QJsonValue &member, qint64 fallback) const;
    double optDouble(const QString &key, const QJsonValue &member, double fallback) const;
    QString optString(const QString &key, const QJsonValue &member, const QString &fallback) const;
    std::optional<qint64> maybeInt(const QString &key) const;
    std::optional<double> maybeDouble(const QString &key) const;
    std::optional<QString> maybeString(const QString &key) const;
    std::optional<bool> maybeBool(const QString &key) const;
    std::optional<QJsonObject> maybeObject(const QString &key) const;
    std::optional<QJsonArray> maybeArray(const QString &key) const;
    // The first present key of several (e.g. "total_records" else "total"), strict.
    std::optional<qint64> maybeIntOf(std::initializer_list<QString> keys) const;
    std::optional<bool> maybeBoolOf(std::initializer_list<QString> keys) const;

    // Lenient: never throws. Numbers also from numeric texts; flags also from "true"/"1"/1.
    qint64 lenientInt(const QString &key, qint64 fallback = 0) const;
    double lenientDouble(const QString &key, double fallback = 0.0) const;
    QString lenientString(const QString &key, const QString &fallback = {}) const;
    bool lenientBool(const QString &key, bool fallback = false) const;

    // Value-level helpers shared with array readers.
    static std::optional<qint64> toInteger(const QJsonValue &v);
    static std::optional<double> toNumberLenient(const QJsonValue &v);
    static std::optional<bool> toBoolLenient(const QJsonValue &v);

private:
    [[noreturn]] void fail(const QString &key, const QString &what) const;
    // The member when it is there and not null.
    std::optional<QJsonValue> present(const QString &key) const;
    QJsonValue valueOrFail(const QString &key) const;
    // A present member of the asked kind, or JsonError naming the key.
    qint64 intOf(const QString &key, const QJsonValue &v) const;
    double doubleOf(const QString &key, const QJsonValue &v) const;
    QString stringOf(const QString &key, const QJsonValue &v) const;
    bool boolOf(const QString &key, const QJsonValue &v) const;
    QJsonObject objectOf(const QString &key, const QJsonValue &v) const;
    QJsonArray arrayOf(const QString &key, const QJsonValue &v) const;

    QJsonObject m_object;
    QString m_context;
};

} // namespace core
