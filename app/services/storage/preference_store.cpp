/*
 * Keeps JSON values as rows of the preferences table, each holding a kind name and a text form.
 * Writes go through encode, which splits a value into that pair, and reads go through decode,
 * which rebuilds it or throws StoreError. The typed readers are built on value and turn a kind
 * mismatch into none. Each public operation on the table first passes checkHook, so a hook that
 * throws stops it before any SQL runs. The hook is the only state held in memory here; nothing is
 * cached, so each read queries the database.
 */
#include "services/storage/preference_store.h"

#include "core/json_reader.h"
#include "services/storage/local_database.h"
#include "services/storage/store_error.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {

QMutex g_hookMutex;
PreferenceStore::FailureHook g_hook;

// The hook is copied under the lock and called after its release, so a hook may itself call
// setFailureHook without deadlocking on the mutex.
void checkHook(PreferenceStore::Operation operation, const QString &key)
{
    PreferenceStore::FailureHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(operation, key);
}

// The stored kind of a value; the value column holds the text form of that kind.
const QString kString = QStringLiteral("string");
const QString kNumber = QStringLiteral("number");
const QString kBool = QStringLiteral("bool");
const QString kList = QStringLiteral("list");
const QString kObject = QStringLiteral("object");
const QString kNull = QStringLiteral("null");

// Undefined is stored like null, as a row with empty text; setting it does not remove the key.
std::pair<QString, QString> encode(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return { kString, value.toString() };
    case QJsonValue::Double: {
        const QCborValue cbor = QCborValue::fromJsonValue(value);
        if (cbor.isInteger())
            return { kNumber, QString::number(cbor.toInteger()) };
        // 17 significant digits bring any finite double back unchanged; 0.1 is written as
        // 0.10000000000000001.
        return { kNumber, QString::number(value.toDouble(), 'g', 17) };
    }
    case QJsonValue::Bool:
        return { kBool, value.toBool() ? QStringLiteral("true") : QStringLiteral("false") };
    case QJsonValue::Array:
        return { kList, QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)) };
    case QJsonValue::Object:
        return { kObject, QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)) };
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return { kNull, QString() };
}

// Text that does not parse as its kind, and a kind not listed here, both fall through to the throw
// at the end.
QJsonValue decode(const QString &key, const QString &type, const QString &text)
{
    if (type == kString)
        return text;
    if (type == kNumber) {
        bool ok = false;
        // Whole numbers are tried first to stay exact: "12" ends here, while "2.5" fails and is
        // read as a double.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return QJsonValue(whole);
        const double real = text.toDouble(&ok);
        if (ok)
            return real;
    } else if (type == kBool) {
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    } else if (type == kList || type == kObject) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (type == kList && doc.isArray())
            return doc.array();
        if (type == kObject && doc.isObject())
            return doc.object();
    } else if (type == kNull) {
        return QJsonValue(QJsonValue::Null);
    }
    throw StoreError(QStringLiteral("the stored preference \"%1\" cannot be read").arg(key));
}

} // namespace

// A stored null comes back as a filled optional holding Null; nullopt means there is no row.
std::optional<QJsonValue> PreferenceStore::value(const QString &key)
{
    checkHook(Operation::Read, key);
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT type, value FROM preferences WHERE key = ?"), { key });
    if (!query.next())
        return std::nullopt;
    return decode(key, query.value(0).toString(), query.value(1).toString());
}

// Looks only for the row without decoding it, so a stored null counts as present.
bool PreferenceStore::contains(const QString &key)
{
    checkHook(Operation::Read, key);
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT 1 FROM preferences WHERE key = ?"), { key });
    return query.next();
}

void PreferenceStore::setValue(const QString &key, const QJsonValue &value)
{
    checkHook(Operation::Write, key);
    const auto [type, text] = encode(value);
    // Kind and text are replaced in one statement, so a row never pairs a new kind with old text.
    LocalDatabase::run(QStringLiteral("INSERT INTO preferences (key, type, value) VALUES (?, ?, ?) "
                                      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
        { key, type, text });
}

// The text is not parsed here; if it is not one JSON object, the row is still written and a later
// value call throws.
void PreferenceStore::setObjectText(const QString &key, const QString &objectText)
{
    checkHook(Operation::Write, key);
    LocalDatabase::run(QStringLiteral("INSERT INTO preferences (key, type, value) VALUES (?, ?, ?) "
                                      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
        { key, kObject, objectText });
}

void PreferenceStore::remove(const QString &key)
{
    checkHook(Operation::Remove, key);
    LocalDatabase::run(QStringLiteral("DELETE FROM preferences WHERE key = ?"), { key });
}

void PreferenceStore::removeAll()
{
    // The hook gets an empty key because no single key is concerned.
    checkHook(Operation::RemoveAll, QString());
    LocalDatabase::run(QStringLiteral("DELETE FROM preferences"));
}

QStringList PreferenceStore::keys()
{
    checkHook(Operation::Read, QString());
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT key FROM preferences ORDER BY key"));
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

// Another kind gives none, but a row that cannot be decoded still throws from value.
std::optional<QString> PreferenceStore::string(const QString &key)
{
    const auto stored = value(key);
    if (!stored || !stored->isString())
        return std::nullopt;
    return stored->toString();
}

std::optional<qint64> PreferenceStore::integer(const QString &key)
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    return core::JsonReader::toInteger(*stored);
}

std::optional<bool> PreferenceStore::boolean(const QString &key)
{
    const auto stored = value(key);
    if (!stored || !stored->isBool())
        return std::nullopt;
    return stored->toBool();
}

// An empty function switches the check off.
void PreferenceStore::setFailureHook(FailureHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}
