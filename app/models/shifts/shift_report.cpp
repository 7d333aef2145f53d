/*
 * Reads one shift history row from JSON, writes it back, and measures how long the shift ran.
 * Field reading is left to core::JsonReader and the date handling to recordjson, so the first key
 * that fails ends the read and no partial row is returned. The length exists twice: durationHours
 * is the figure received, while durationSecs is computed from the row's own times, and neither is
 * checked against the other.
 */
#include "models/shifts/shift_report.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"

ShiftReport ShiftReport::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("shift_report"));
    ShiftReport row;
    row.id = reader.requireInt(QStringLiteral("id"));
    row.startTime = recordjson::requireDateTime(reader, QStringLiteral("start_time"));
    row.endTime = recordjson::maybeDateTime(reader, QStringLiteral("end_time"));
    row.userId = reader.requireInt(QStringLiteral("user_id"));
    row.username = reader.optString(QStringLiteral("username"));
    row.userRole = reader.optString(QStringLiteral("user_role"));
    row.posTerminalId = reader.requireInt(QStringLiteral("pos_terminal_id"));
    row.posTerminalName = reader.optString(QStringLiteral("pos_terminal_name"));
    // Amounts are stricter here than in Shift::fromJson: the text "2500.00" is a valid total there
    // but throws here.
    row.openingBalance = reader.optDouble(QStringLiteral("opening_balance"));
    // Kept optional so that a shift without a closing balance differs from one closed with 0.
    row.closingBalance = reader.maybeDouble(QStringLiteral("closing_balance"));
    row.totalSales = reader.optDouble(QStringLiteral("total_sales"));
    row.status = reader.optString(QStringLiteral("status"));
    row.durationHours = reader.optDouble(QStringLiteral("duration_hours"));
    row.totalTransactions = reader.maybeInt(QStringLiteral("total_transactions"));
    row.notes = reader.maybeString(QStringLiteral("notes"));
    row.shiftDate = reader.maybeString(QStringLiteral("shift_date"));
    return row;
}

QJsonObject ShiftReport::toJson() const
{
    using recordjson::orNull;
    // Reading null and writing again is not symmetric for plain fields: a null username was read
    // as "" and goes out as "", while the fields wrapped in orNull go out as null again.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("start_time"), recordjson::dateTimeText(startTime) },
        { QStringLiteral("end_time"), recordjson::dateTimeValue(endTime) },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("username"), username },
        { QStringLiteral("user_role"), userRole },
        { QStringLiteral("pos_terminal_id"), posTerminalId },
        { QStringLiteral("pos_terminal_name"), posTerminalName },
        { QStringLiteral("opening_balance"), openingBalance },
        { QStringLiteral("closing_balance"), orNull(closingBalance) },
        { QStringLiteral("total_sales"), totalSales },
        { QStringLiteral("status"), status },
        { QStringLiteral("duration_hours"), durationHours },
        { QStringLiteral("total_transactions"), orNull(totalTransactions) },
        { QStringLiteral("notes"), orNull(notes) },
        { QStringLiteral("shift_date"), orNull(shiftDate) },
    };
}

// A shift from 09:00 to 17:30 gives 30,600. The result is negative when the end, or the present
// moment for an open row, lies before the start.
qint64 ShiftReport::durationSecs() const
{
    return startTime.secsTo(endTime.value_or(core::Clock::now()));
}
