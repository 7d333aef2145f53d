/*
 * Asks the server for the shift open on one terminal and turns the answer into an optional Shift.
 * The request goes out through the inherited client, the answer passes AnswerShape::accepted
 * before its "data" is read, and a failure in any of these steps ends in the single catch block.
 */
#include "services/shift_service.h"

#include "core/json_reader.h"
#include "services/answer_shape.h"

namespace {

QVariant detail(const QString &text)
{
    return text;
}

} // namespace

ShiftService::ShiftService()
    : BaseApiService(QStringLiteral("ShiftService"))
{
}

QCoro::Task<std::optional<Shift>> ShiftService::getTerminalCurrentShift(qint64 terminalId)
{
    const QString id = QString::number(terminalId);
    const QString operation = QStringLiteral("ดึง shift ปัจจุบันของ terminal ") + id;
    try {
        logOperation(QStringLiteral("กำลังดึง shift ปัจจุบันของ terminal"), detail(QStringLiteral("terminal: ") + id));
        const ApiResponse answer
            = co_await get(QStringLiteral("/pos-terminals/") + segment(id) + QStringLiteral("/current-shift"));
        const QJsonValue data
            = AnswerShape::accepted(answer, QStringLiteral("current shift")).value(QStringLiteral("data"));
        if (data.isNull() || data.isUndefined()) {
            logSuccess(QStringLiteral("ไม่มี shift ที่เปิดอยู่"), detail(QStringLiteral("terminal: ") + id));
            co_return std::nullopt;
        }
        // The error thrown here lands in the catch below, so a "data" of the wrong kind is
        // reported under the same operation name as a failed request.
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("current shift: \"data\" is not an object"));
        Shift shift = Shift::fromJson(data.toObject());
        logSuccess(
            QStringLiteral("ดึง shift ปัจจุบันสำเร็จ"), detail(QStringLiteral("shift: ") + QString::number(shift.id)));
        co_return shift;
    } catch (...) {
        handleError(std::current_exception(), operation);
        throw;
    }
}
