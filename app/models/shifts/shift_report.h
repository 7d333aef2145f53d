#pragma once
// One row of the shift history: a shift with its user, terminal, amounts and length as the history
// report answers it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct ShiftReport final
{
    qint64 id = 0;
    QDateTime startTime;
    std::optional<QDateTime> endTime;
    qint64 userId = 0;
    QString username;
    QString userRole;
    qint64 posTerminalId = 0;
    QString posTerminalName;
    double openingBalance = 0.0;
    std::optional<double> closingBalance;
    double totalSales = 0.0;
    QString status;
    double durationHours = 0.0;
    std::optional<qint64> totalTransactions;
    std::optional<QString> notes;
    std::optional<QString> shiftDate;

    // "id", "user_id", "pos_terminal_id" integers and "start_time" (ISO-8601) are required; texts
    // read "" when null; the amounts must be JSON numbers (a numeric text fails the whole row),
    // 0 when null, "closing_balance" absent when null. Throws core::JsonError.
    static ShiftReport fromJson(const QJsonObject &json);
    // All sixteen keys in order; dates as ISO-8601 text, a missing end as null.
    QJsonObject toJson() const;

    bool isClosed() const { return status == QLatin1String("closed"); }
    // From the start to the end, or to now (core::Clock) while the row has no end.
    qint64 durationSecs() const;

    friend bool operator==(const ShiftReport &, const ShiftReport &) = default;
};
