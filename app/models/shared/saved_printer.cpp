/*
 * Builds the active printer's record, reads and writes it as JSON, and derives changed copies from
 * it. fromJson and copyWith both end in the one constructor, which fills in an id and a last use
 * only when they are not given. Both therefore pass the id explicitly, since equality rests on it
 * alone.
 */
#include "models/shared/saved_printer.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

#include <QUuid>

// Only an absent id is replaced by a new UUID; an empty text counts as given and is kept.
SavedPrinter::SavedPrinter(QString name, PrinterConnectionType type, QString address, std::optional<QString> model,
    QString paperSize, bool enabled, PrinterMode printerMode, std::optional<QString> id,
    std::optional<QDateTime> lastUsed)
    : m_id(id ? std::move(*id) : QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_name(std::move(name))
    , m_type(type)
    , m_address(std::move(address))
    , m_model(std::move(model))
    , m_paperSize(std::move(paperSize))
    , m_enabled(enabled)
    , m_printerMode(printerMode)
    , m_lastUsed(lastUsed ? std::move(*lastUsed) : core::Clock::now())
{
}

SavedPrinter SavedPrinter::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("active_printer"));
    const QString lastUsedText = reader.requireString(QStringLiteral("lastUsed"));
    // Checked before the constructor runs, which stores a given time as it is, valid or not.
    const QDateTime lastUsed = datetime::parseIso(lastUsedText);
    if (!lastUsed.isValid())
        throw core::JsonError(QStringLiteral("JSON field \"active_printer.lastUsed\": not an ISO 8601 date"));
    // The order in which C++ evaluates these arguments is unspecified, so with several bad members
    // it is not fixed which one the exception names.
    return SavedPrinter(reader.requireString(QStringLiteral("name")),
        _parseConnectionType(reader.requireString(QStringLiteral("type"))),
        reader.requireString(QStringLiteral("address")), reader.maybeString(QStringLiteral("model")),
        reader.optString(QStringLiteral("paperSize"), k80mm), reader.optBool(QStringLiteral("enabled"), true),
        _parsePrinterMode(reader.maybeString(QStringLiteral("printerMode"))),
        reader.requireString(QStringLiteral("id")), lastUsed);
}

QJsonObject SavedPrinter::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), m_id },
        { QStringLiteral("name"), m_name },
        { QStringLiteral("type"), printerConnectionTypeName(m_type) },
        { QStringLiteral("address"), m_address },
        { QStringLiteral("model"), recordjson::orNull(m_model) },
        { QStringLiteral("paperSize"), m_paperSize },
        { QStringLiteral("enabled"), m_enabled },
        { QStringLiteral("printerMode"),
            m_printerMode == PrinterMode::windowsApi ? QStringLiteral("windowsApi") : QStringLiteral("sdk") },
        { QStringLiteral("lastUsed"), datetime::toIsoLocal(m_lastUsed) },
    };
}

SavedPrinter SavedPrinter::copyWith(std::optional<QString> name, std::optional<PrinterConnectionType> type,
    std::optional<QString> address, std::optional<QString> paperSize, std::optional<bool> enabled,
    std::optional<PrinterMode> printerMode) const
{
    // The model cannot be changed here and is carried over. Because the id is kept too, a copy
    // with enabled switched off still compares equal to its source, so == cannot tell whether a
    // setting changed.
    return SavedPrinter(std::move(name).value_or(m_name), type.value_or(m_type), std::move(address).value_or(m_address),
        m_model, std::move(paperSize).value_or(m_paperSize), enabled.value_or(m_enabled),
        printerMode.value_or(m_printerMode), m_id, core::Clock::now());
}

int SavedPrinter::paperWidthMm() const
{
    // The match is exact: "58MM" or "58 mm" gives 80.
    return m_paperSize == k58mm ? 58 : 80;
}

QString SavedPrinter::toString() const
{
    return QStringLiteral("SavedPrinter(id: ") + m_id + QStringLiteral(", name: ") + m_name + QStringLiteral(", type: ")
        + printerConnectionTypeName(m_type) + QStringLiteral(", address: ") + m_address + u')';
}

PrinterConnectionType SavedPrinter::_parseConnectionType(const QString &text)
{
    return printerConnectionTypeFromText(text);
}

PrinterMode SavedPrinter::_parsePrinterMode(const std::optional<QString> &text)
{
    // Case is ignored, so "WindowsAPI" selects windowsApi; an absent or unknown text falls back to
    // sdk instead of throwing.
    return text && text->toLower() == u"windowsapi" ? PrinterMode::windowsApi : PrinterMode::sdk;
}
