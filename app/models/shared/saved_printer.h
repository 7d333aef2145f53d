#pragma once
// The one active receipt printer: how it is reached, its address (or the operating system's
// printer name), its paper, whether it is enabled and which output path drives it. Kept as JSON
// text under "active_printer" in the preference store and held by PrinterProvider. Two records
// with the same id are the same printer.
#include "models/settings/printer_connection_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// `sdk`: the host's printer channel; `windowsApi`: an operating-system printer chosen by name.
enum class PrinterMode { sdk, windowsApi };

class SavedPrinter final
{
public:
    static inline const QString k58mm = QStringLiteral("58mm");
    static inline const QString k80mm = QStringLiteral("80mm");

    // A new printer: a new version-4 UUID as its id unless one is given, and now as its last use.
    SavedPrinter(QString name, PrinterConnectionType type, QString address, std::optional<QString> model = std::nullopt,
        QString paperSize = k80mm, bool enabled = true, PrinterMode printerMode = PrinterMode::sdk,
        std::optional<QString> id = std::nullopt, std::optional<QDateTime> lastUsed = std::nullopt);

    // "id", "name", "type", "address" and "lastUsed" (ISO 8601) are required texts; "model" and
    // "paperSize" texts or null ("80mm" when absent), "enabled" a boolean or null (true when
    // absent), "printerMode" a text or null. Throws core::JsonError otherwise.
    static SavedPrinter fromJson(const QJsonObject &json);
    // The nine keys in order, "lastUsed" as local ISO 8601 text.
    QJsonObject toJson() const;

    // The fields given replace the current ones; the last use becomes now.
    SavedPrinter copyWith(std::optional<QString> name = std::nullopt,
        std::optional<PrinterConnectionType> type = std::nullopt, std::optional<QString> address = std::nullopt,
        std::optional<QString> paperSize = std::nullopt, std::optional<bool> enabled = std::nullopt,
        std::optional<PrinterMode> printerMode = std::nullopt) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    PrinterConnectionType type() const { return m_type; }
    const QString &address() const { return m_address; }
    const std::optional<QString> &model() const { return m_model; }
    const QString &paperSize() const { return m_paperSize; }
    bool enabled() const { return m_enabled; }
    PrinterMode printerMode() const { return m_printerMode; }
    const QDateTime &lastUsed() const { return m_lastUsed; }

    // The paper width printing uses: 58 for "58mm", 80 for anything else.
    int paperWidthMm() const;

    // "SavedPrinter(id: …, name: …, type: usb, address: …)".
    QString toString() const;

    friend bool operator==(const SavedPrinter &a, const SavedPrinter &b) { return a.m_id == b.m_id; }

private:
    static PrinterConnectionType _parseConnectionType(const QString &text);
    static PrinterMode _parsePrinterMode(const std::optional<QString> &text);

    QString m_id;
    QString m_name;
    PrinterConnectionType m_type;
    QString m_address;
    std::optional<QString> m_model;
    QString m_paperSize;
    bool m_enabled;
    PrinterMode m_printerMode;
    QDateTime m_lastUsed;
};
