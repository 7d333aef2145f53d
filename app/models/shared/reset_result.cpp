/*
 * Converts a reset report between JSON and ResetResult; the first bad member ends the read with an
 * exception, so a partly filled result is not returned.
 */
#include "models/shared/reset_result.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

ResetResult ResetResult::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("ResetResult"));
    ResetResult result;
    result.tablesTruncated = reader.requireInt(QStringLiteral("tables_truncated"));
    result.sequencesReset = reader.requireInt(QStringLiteral("sequences_reset"));
    const QString timestamp = QStringLiteral("timestamp");
    result.timestamp = datetime::parseIso(reader.requireString(timestamp));
    // An unreadable text shows up as an invalid time, which would be kept as the timestamp without
    // this check.
    if (!result.timestamp.isValid())
        throw core::JsonError(timestamp + QStringLiteral(" is not an ISO-8601 date and time"));
    result.performedBy = reader.requireString(QStringLiteral("performed_by"));
    return result;
}

QJsonObject ResetResult::toJson() const
{
    // The time goes out through toIsoUtc, whatever zone it was read with.
    return QJsonObject {
        { QStringLiteral("tables_truncated"), tablesTruncated },
        { QStringLiteral("sequences_reset"), sequencesReset },
        { QStringLiteral("timestamp"), datetime::toIsoUtc(timestamp) },
        { QStringLiteral("performed_by"), performedBy },
    };
}
