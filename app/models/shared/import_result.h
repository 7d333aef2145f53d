#pragma once
// The server's tally of one workbook import: products added, changed and refused, the rows seen
// and a text per refused row.
#include <QJsonObject>
#include <QStringList>

struct ImportResult final
{
    qint64 imported = 0;
    qint64 updated = 0;
    qint64 failed = 0;
    qint64 total = 0;
    QStringList errors;

    enum class Status { Success, Partial, Failure };

    // Every key optional (0 or an empty list when missing or of another kind); error entries that
    // are not texts are left out.
    static ImportResult fromJson(const QJsonObject &json);
    // Every key optional (0 or an empty list when missing or null), but a count that is not a
    // whole number, an "errors" that is not a list or an entry that is not a text fails the read
    // (JsonError).
    static ImportResult fromJsonStrict(const QJsonObject &json);
    // (imported + updated) / total x 100; 0 when total is 0 or less.
    double successRate() const;
    // Success: nothing failed of a non-empty workbook; partial: some rows saved and some failed.
    Status status() const;
};
