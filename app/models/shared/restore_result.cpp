/*
 * Converts a restore report between JSON and RestoreResult, passing its time through a helper that
 * both reads and validates it.
 */
#include "models/shared/restore_result.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

namespace {

// A required ISO-8601 member; an unreadable text fails like a mistyped member.
QDateTime requireRestoreTime(const core::JsonReader &reader, const QString &key)
{
    // requireString deals with a missing or mistyped member, so the check below is left with texts
    // that are present but do not parse.
    const QDateTime time = datetime::parseIso(reader.requireString(key));
    if (!time.isValid())
        throw core::JsonError(key + QStringLiteral(" is not an ISO-8601 date and time"));
    return time;
}

} // namespace

// Members are read one after another, so with several bad ones the exception names the first in
// this order, starting with shop_name.
RestoreResult RestoreResult::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("RestoreResult"));
    RestoreResult result;
    result.shopName = reader.requireString(QStringLiteral("shop_name"));
    result.sqlFile = reader.requireString(QStringLiteral("sql_file"));
    result.uploadsRestored = reader.requireBool(QStringLiteral("uploads_restored"));
    result.timestamp = requireRestoreTime(reader, QStringLiteral("timestamp"));
    result.performedBy = reader.requireString(QStringLiteral("performed_by"));
    return result;
}

QJsonObject RestoreResult::toJson() const
{
    // These are the keys fromJson requires, so a key renamed on one side only would break reading
    // the record back.
    return QJsonObject {
        { QStringLiteral("shop_name"), shopName },
        { QStringLiteral("sql_file"), sqlFile },
        { QStringLiteral("uploads_restored"), uploadsRestored },
        { QStringLiteral("timestamp"), datetime::toIsoUtc(timestamp) },
        { QStringLiteral("performed_by"), performedBy },
    };
}
