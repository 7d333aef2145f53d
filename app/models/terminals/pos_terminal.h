#pragma once
// One POS terminal of the shop: a named selling point with its own stock location. Read from the
// "/pos-terminals" answers and kept on the device as the user's terminal.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

class POSTerminal final
{
public:
    POSTerminal() = default;
    POSTerminal(std::optional<qint64> id, QString name, std::optional<QString> description, qint64 stockLocationId,
        std::optional<QString> stockLocationName, std::optional<QString> printerName, bool isActive,
        QDateTime createdAt);

    // "name", "stock_location_id" and "created_at" (ISO-8601 text) are required; "id",
    // "description", "stock_location_name" and "printer_name" may be absent or null; "is_active"
    // absent or null reads as true. A present, non-null "updated_at" must be an ISO-8601 text that
    // parses (its value is not kept). A key of the wrong kind fails. Throws core::JsonError.
    static POSTerminal fromJson(const QJsonObject &json);
    // The eight keys above in that order (absent optionals as null), the date as ISO-8601 text
    // (a time read in UTC keeps its "Z"); no "updated_at".
    QJsonObject toJson() const;

    POSTerminal copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<QString> description = std::nullopt, std::optional<qint64> stockLocationId = std::nullopt,
        std::optional<QString> stockLocationName = std::nullopt, std::optional<QString> printerName = std::nullopt,
        std::optional<bool> isActive = std::nullopt, std::optional<QDateTime> createdAt = std::nullopt) const;

    const std::optional<qint64> &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const std::optional<QString> &description() const { return m_description; }
    qint64 stockLocationId() const { return m_stockLocationId; }
    const std::optional<QString> &stockLocationName() const { return m_stockLocationName; }
    const std::optional<QString> &printerName() const { return m_printerName; }
    bool isActive() const { return m_isActive; }
    const QDateTime &createdAt() const { return m_createdAt; }

    friend bool operator==(const POSTerminal &, const POSTerminal &) = default;

private:
    std::optional<qint64> m_id;
    QString m_name;
    std::optional<QString> m_description;
    qint64 m_stockLocationId = 0;
    std::optional<QString> m_stockLocationName;
    std::optional<QString> m_printerName;
    bool m_isActive = true;
    QDateTime m_createdAt;
};
