#pragma once
// What the server reports after wiping the sales data. Every member is required with its kind;
// fromJson fails (core::JsonError) on a missing or mistyped one.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class ResetResult final
{
public:
    qint64 tablesTruncated = 0; // "tables_truncated"
    qint64 sequencesReset = 0; // "sequences_reset"
    QDateTime timestamp; // "timestamp", an ISO-8601 date and time
    QString performedBy; // "performed_by"

    static ResetResult fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const ResetResult &, const ResetResult &) = default;
};
