#pragma once
// What the server reports after restoring the shop database from a backup archive. Every member
// is required with its kind; fromJson fails (core::JsonError) on a missing or mistyped one.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class RestoreResult final
{
public:
    QString shopName; // "shop_name"
    QString sqlFile; // "sql_file"
    bool uploadsRestored = false; // "uploads_restored"
    QDateTime timestamp; // "timestamp", an ISO-8601 date and time
    QString performedBy; // "performed_by"

    static RestoreResult fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const RestoreResult &, const RestoreResult &) = default;
};
