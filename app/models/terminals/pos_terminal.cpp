/*
 * Builds a terminal record from JSON, writes it back and makes changed copies of it. Reading
 * checks the name, stock location and creation time before a terminal exists, so a failed read
 * throws and yields no object. Changes go through copyWith, which leaves the source as it was and
 * passes the merged values to the same constructor that reading uses.
 */
#include "models/terminals/pos_terminal.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

namespace {

const QString kContext = QStringLiteral("POSTerminal");

// Fails in two ways: requireString rejects a missing key or wrong kind, and the check below
// rejects text that is not a time.
QDateTime requireTime(const core::JsonReader &reader, const QString &key)
{
    const QDateTime time = datetime::parseIso(reader.requireString(key));
    if (!time.isValid())
        throw core::JsonError(kContext + QStringLiteral(": \"") + key + QStringLiteral("\" is not an ISO-8601 time"));
    return time;
}

// Chooses the writer by the time's own spec, so a UTC time is written as UTC; other specs take the
// local form.
QString isoText(const QDateTime &time)
{
    return time.timeSpec() == Qt::UTC ? datetime::toIsoUtc(time) : datetime::toIsoLocal(time);
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

POSTerminal::POSTerminal(std::optional<qint64> id, QString name, std::optional<QString> description,
    qint64 stockLocationId, std::optional<QString> stockLocationName, std::optional<QString> printerName, bool isActive,
    QDateTime createdAt)
    : m_id(id)
    , m_name(std::move(name))
    , m_description(std::move(description))
    , m_stockLocationId(stockLocationId)
    , m_stockLocationName(std::move(stockLocationName))
    , m_printerName(std::move(printerName))
    , m_isActive(isActive)
    , m_createdAt(std::move(createdAt))
{
}

POSTerminal POSTerminal::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, kContext);
    // The update time is checked when present and then dropped, as the terminal has no field for
    // it; a bad one still fails the read.
    if (reader.has(QStringLiteral("updated_at")))
        requireTime(reader, QStringLiteral("updated_at"));
    // C++ does not fix the order in which these arguments are evaluated, so with several bad keys
    // the error may name any one of them.
    return POSTerminal(reader.maybeInt(QStringLiteral("id")), reader.requireString(QStringLiteral("name")),
        reader.maybeString(QStringLiteral("description")), reader.requireInt(QStringLiteral("stock_location_id")),
        reader.maybeString(QStringLiteral("stock_location_name")), reader.maybeString(QStringLiteral("printer_name")),
        reader.optBool(QStringLiteral("is_active"), true), requireTime(reader, QStringLiteral("created_at")));
}

QJsonObject POSTerminal::toJson() const
{
    QJsonObject json;
    // Written out here because orNull takes texts; a terminal without an id keeps the key with
    // null.
    json.insert(QStringLiteral("id"), m_id ? QJsonValue(*m_id) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("description"), orNull(m_description));
    json.insert(QStringLiteral("stock_location_id"), m_stockLocationId);
    json.insert(QStringLiteral("stock_location_name"), orNull(m_stockLocationName));
    json.insert(QStringLiteral("printer_name"), orNull(m_printerName));
    json.insert(QStringLiteral("is_active"), m_isActive);
    json.insert(QStringLiteral("created_at"), isoText(m_createdAt));
    return json;
}

// An empty argument means "keep the current value", so copyWith can replace a description but
// cannot clear it to unset. Passing an empty text does replace it, because the optional then holds
// a value.
POSTerminal POSTerminal::copyWith(std::optional<qint64> id, std::optional<QString> name,
    std::optional<QString> description, std::optional<qint64> stockLocationId, std::optional<QString> stockLocationName,
    std::optional<QString> printerName, std::optional<bool> isActive, std::optional<QDateTime> createdAt) const
{
    return POSTerminal(id ? id : m_id, name.value_or(m_name), description ? description : m_description,
        stockLocationId.value_or(m_stockLocationId), stockLocationName ? stockLocationName : m_stockLocationName,
        printerName ? printerName : m_printerName, isActive.value_or(m_isActive), createdAt.value_or(m_createdAt));
}
