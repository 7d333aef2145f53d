#pragma once
// One logged counter operation that moves cash or removes a bill without a sale (cash in or out,
// the drawer opened by hand, bill lines cleared, a bill cancelled by a refund), as "/dubious-logs"
// stores it, and the per-type totals of a query.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct DubiousLog final
{
    qint64 id = 0;
    qint64 userId = 0;
    QString username;
    QString operationType;
    std::optional<double> amount;
    QDateTime dateTime;
    std::optional<qint64> shiftId;
    std::optional<qint64> relatedId;
    std::optional<QString> notes;
    QDateTime createdAt;
    std::optional<QDateTime> shiftStartTime;
    std::optional<QString> posTerminalName;

    // Strict: "id", "user_id" integers; "username", "operation_type", "date_time", "created_at"
    // texts (the times ISO-8601); "amount" a number when present and not null; "shift_id",
    // "related_id" integers, "notes", "pos_terminal_name" texts, "shift_start_time" an ISO-8601
    // text, each when present and not null. Anything else throws core::JsonError.
    static DubiousLog fromJson(const QJsonObject &json);
    // All twelve keys in order; absent optionals as null, times as ISO-8601 text.
    QJsonObject toJson() const;

    // The Thai name of the operation type ("cash_in" -> "เอาเงินเข้าลิ้นชัก", ...); an unknown
    // type (compared exactly) is its own name.
    QString getOperationDisplayName() const;
    static QString displayNameOf(const QString &operationType);

    friend bool operator==(const DubiousLog &, const DubiousLog &) = default;
};

// The totals of one operation type over the records a query selected.
struct DubiousLogSummary final
{
    QString operationType;
    qint64 count = 0;
    double totalAmount = 0.0;

    // Strict: "operation_type" text, "count" integer, "total_amount" number, all required.
    static DubiousLogSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const DubiousLogSummary &, const DubiousLogSummary &) = default;
};
