/*
 * Converts logged operations and their per-type totals between JSON and structs, and gives
 * operation types their Thai names. Both fromJson methods fill a local value field by field, so a
 * field the reader rejects ends the parse and no half-filled record reaches the caller. The
 * operation type is kept as the server's raw text and translated only on display, which lets a
 * type unknown here load, be written back unchanged and still be shown.
 */
#include "models/cctv/dubious_log.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

DubiousLog DubiousLog::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("dubious_log"));
    DubiousLog log;
    log.id = reader.requireInt(QStringLiteral("id"));
    log.userId = reader.requireInt(QStringLiteral("user_id"));
    log.username = reader.requireString(QStringLiteral("username"));
    log.operationType = reader.requireString(QStringLiteral("operation_type"));
    // An absent amount stays absent instead of becoming 0, so an operation logged without a sum
    // can be told from one logged with zero.
    log.amount = reader.maybeDouble(QStringLiteral("amount"));
    log.dateTime = recordjson::requireDateTime(reader, QStringLiteral("date_time"));
    log.shiftId = reader.maybeInt(QStringLiteral("shift_id"));
    log.relatedId = reader.maybeInt(QStringLiteral("related_id"));
    log.notes = reader.maybeString(QStringLiteral("notes"));
    log.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    log.shiftStartTime = recordjson::maybeDateTime(reader, QStringLiteral("shift_start_time"));
    log.posTerminalName = reader.maybeString(QStringLiteral("pos_terminal_name"));
    return log;
}

QJsonObject DubiousLog::toJson() const
{
    using recordjson::orNull;
    // Every optional goes through a helper that writes null when it is empty, and fromJson reads
    // null as absent, so the optionals survive a round trip.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("username"), username },
        { QStringLiteral("operation_type"), operationType },
        { QStringLiteral("amount"), orNull(amount) },
        { QStringLiteral("date_time"), recordjson::dateTimeText(dateTime) },
        { QStringLiteral("shift_id"), orNull(shiftId) },
        { QStringLiteral("related_id"), orNull(relatedId) },
        { QStringLiteral("notes"), orNull(notes) },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("shift_start_time"), recordjson::dateTimeValue(shiftStartTime) },
        { QStringLiteral("pos_terminal_name"), orNull(posTerminalName) },
    };
}

// Static, so that a caller holding only a type, such as the one in a DubiousLogSummary, can name
// it without a log record.
QString DubiousLog::displayNameOf(const QString &operationType)
{
    if (operationType == u"cash_in")
        return QStringLiteral("เอาเงินเข้าลิ้นชัก");
    if (operationType == u"cash_out")
        return QStringLiteral("เอาเงินออกลิ้นชัก");
    if (operationType == u"clear_bill_items")
        return QStringLiteral("ล้างรายการในบิล");
    if (operationType == u"cancel_bill")
        return QStringLiteral("ยกเลิกบิล");
    if (operationType == u"open_drawer")
        return QStringLiteral("เปิดลิ้นชัก");
    // The comparisons above are case-sensitive: "Cash_In" matches none of them and is returned as
    // it is.
    return operationType;
}

QString DubiousLog::getOperationDisplayName() const
{
    return displayNameOf(operationType);
}

DubiousLogSummary DubiousLogSummary::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("dubious_log_summary"));
    DubiousLogSummary summary;
    summary.operationType = reader.requireString(QStringLiteral("operation_type"));
    summary.count = reader.requireInt(QStringLiteral("count"));
    // Required here, unlike a single log's amount: a total that is missing or null is rejected,
    // not taken as zero.
    summary.totalAmount = reader.requireDouble(QStringLiteral("total_amount"));
    return summary;
}

QJsonObject DubiousLogSummary::toJson() const
{
    return QJsonObject { { QStringLiteral("operation_type"), operationType }, { QStringLiteral("count"), count },
        { QStringLiteral("total_amount"), totalAmount } };
}
