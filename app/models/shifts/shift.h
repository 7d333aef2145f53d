#pragma once
// One shift as the server returns it: a cashier's working period on one POS terminal. Also the
// form in which the current shift is kept on the device (toJson/fromJson round-trip).
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

class Shift final
{
public:
    Shift() = default;

    // "id", "pos_terminal_id", "user_id" (integers), "start_time", "created_at" (ISO-8601 texts)
    // and "status" (text) are required. "end_time" and "machine_timestamp" are parsed when present
    // and not null; a time with a zone stays that UTC instant. "opening_balance" reads leniently
    // (absent or unreadable: 0), "closing_balance" and "total_sales" leniently as optional.
    // Throws core::JsonError.
    static Shift fromJson(const QJsonObject &json);
    // Every key in order; absent optionals as null, except "machine_timestamp", written only when
    // present. Times as ISO-8601 text (a time read in UTC keeps its "Z").
    QJsonObject toJson() const;

    bool isOpen() const { return status == QLatin1String("open"); }

    struct Changes;
    Shift copyWith(const Changes &changes) const;

    qint64 id = 0;
    qint64 posTerminalId = 0;
    std::optional<QString> posTerminalName;
    qint64 userId = 0;
    std::optional<QString> username;
    QDateTime startTime;
    std::optional<QDateTime> endTime;
    double openingBalance = 0.0;
    std::optional<double> closingBalance;
    std::optional<double> totalSales;
    std::optional<QString> notes;
    QString status;
    QDateTime createdAt;
    std::optional<QDateTime> machineTimestamp;

    friend bool operator==(const Shift &, const Shift &) = default;

private:
    // The lenient number reader: null -> none, a number -> itself, a numeric text -> its value,
    // anything else -> none.
    static std::optional<double> _parseToDouble(const QJsonValue &value);
};

// The fields copyWith replaces; unset ones keep the record's value.
struct Shift::Changes
{
    std::optional<qint64> id;
    std::optional<qint64> posTerminalId;
    std::optional<QString> posTerminalName;
    std::optional<qint64> userId;
    std::optional<QString> username;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<double> openingBalance;
    std::optional<double> closingBalance;
    std::optional<double> totalSales;
    std::optional<QString> notes;
    std::optional<QString> status;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> machineTimestamp;
};
