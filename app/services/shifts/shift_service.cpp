/*
 * Turns shift operations into HTTP requests and their replies into a Shift or a plain JSON object.
 * The path is the same throughout: log the start, await the request, check the reply's shape, log
 * success, return. A failure at one of these steps lands in the method's single handler, where
 * rethrowIfOwnerGone runs first and the error is then passed to handleError and thrown on; only
 * the drawer write goes through WriteFailure instead. The three per-shift reports share dataOf.
 * Nothing here keeps a result between calls, so callers hold the shift id themselves.
 */
#include "services/shifts/shift_service.h"

#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/write_failure.h"

#include <QUuid>

namespace {

// The QString parameter settles the text first: where + yields a string-builder expression, it
// becomes a real QString before it is wrapped in the QVariant.
QVariant shiftDetail(const QString &text)
{
    return text;
}

} // namespace

ShiftService::ShiftService()
    : BaseApiService(QStringLiteral("ShiftService"))
{
}

// The optional keeps two outcomes apart: a terminal without an open shift is a normal result and
// gives nullopt, while a reply that cannot be read throws.
QCoro::Task<std::optional<Shift>> ShiftService::getTerminalCurrentShift(qint64 terminalId)
{
    // Both strings are built before the try because the handler needs the operation text as well.
    const QString id = QString::number(terminalId);
    const QString operation = QStringLiteral("ดึง shift ปัจจุบันของ terminal ") + id;
    try {
        logOperation(QStringLiteral("กำลังดึง shift ปัจจุบันของ terminal"), shiftDetail(QStringLiteral("terminal: ") + id));
        const ApiResponse answer
            = co_await get(QStringLiteral("/pos-terminals/") + segment(id) + QStringLiteral("/current-shift"));
        // The reply has to pass accepted() before "data" is looked at, so a rejected one throws
        // instead of passing for a terminal without a shift.
        const QJsonValue data
            = AnswerShape::accepted(answer, QStringLiteral("current shift")).value(QStringLiteral("data"));
        // QJsonObject::value gives Undefined for a missing key and Null for an explicit null, so
        // both have to be tested.
        if (data.isNull() || data.isUndefined()) {
            logSuccess(QStringLiteral("ไม่มี shift ที่เปิดอยู่"), shiftDetail(QStringLiteral("terminal: ") + id));
            co_return std::nullopt;
        }
        // On a string or an array toObject() would quietly return an empty object, and
        // Shift::fromJson would get no fields to read.
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("current shift: \"data\" is not an object"));
        Shift shift = Shift::fromJson(data.toObject());
        logSuccess(
            QStringLiteral("ดึง shift ปัจจุบันสำเร็จ"), shiftDetail(QStringLiteral("shift: ") + QString::number(shift.id)));
        co_return shift;
    } catch (...) {
        // Has to come before handleError: when it throws, the failure leaves the method without
        // being handled further.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

namespace {

QString shiftIdText(qint64 id)
{
    return QString::number(id);
}

// Opening and closing both read their shift through here; a reply that dataObject refuses throws
// before a Shift is built.
Shift shiftOf(const ApiResponse &answer, const QString &context)
{
    return Shift::fromJson(AnswerShape::dataObject(answer, context));
}

} // namespace

QCoro::Task<Shift> ShiftService::openShift(std::optional<QString> notes, double openingBalance)
{
    try {
        // QString::number keeps six significant digits, so 1234567.5 is logged as 1.23457e+06. The
        // request body below carries the double itself.
        logOperation(QStringLiteral("กำลังเปิด shift"),
            shiftDetail(QStringLiteral("opening: ") + QString::number(openingBalance)));
        QJsonObject body { { QStringLiteral("opening_balance"), openingBalance } };
        // An absent value leaves the key out, while a present but empty string is still sent as
        // "".
        if (notes)
            body.insert(QStringLiteral("notes"), *notes);
        const ApiResponse answer = co_await post(QStringLiteral("/shifts/open"), body);
        Shift shift = shiftOf(answer, QStringLiteral("open shift"));
        logSuccess(QStringLiteral("เปิด shift สำเร็จ"), shiftDetail(QStringLiteral("shift: ") + shiftIdText(shift.id)));
        co_return shift;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("เปิด shift"));
        throw;
    }
}

// The returned shift is built from the reply, not from the arguments, so the id in the success
// line is the server's and the one in the start line is the caller's.
QCoro::Task<Shift> ShiftService::closeShift(qint64 shiftId, double closingBalance)
{
    try {
        logOperation(QStringLiteral("กำลังปิด shift"), shiftDetail(QStringLiteral("shift: ") + shiftIdText(shiftId)));
        const QString path = QStringLiteral("/shifts/") + shiftIdText(shiftId) + QStringLiteral("/close");
        const QJsonObject body { { QStringLiteral("closing_balance"), closingBalance } };
        const ApiResponse answer = co_await post(path, body);
        Shift shift = shiftOf(answer, QStringLiteral("close shift"));
        logSuccess(QStringLiteral("ปิด shift สำเร็จ"), shiftDetail(QStringLiteral("shift: ") + shiftIdText(shift.id)));
        co_return shift;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ปิด shift ID ") + shiftIdText(shiftId));
        throw;
    }
}

// The strings are taken by value so that the coroutine frame owns them: they are still needed
// after the request suspends, when a caller's temporaries may be gone.
QCoro::Task<QJsonObject> ShiftService::addDrawerCashRecord(
    QString operation, QString reason, qint64 shiftId, double amount, QString idempotencyKey)
{
    RequestOptions options;
    // A null and an empty key both count as not given. The generated key lives for this one call,
    // so a caller that wants to repeat the same movement after a failure must pass its own key
    // both times; two calls without one carry different keys.
    options.idempotencyKey
        = idempotencyKey.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : std::move(idempotencyKey);
    // Only the log wording depends on this: "in" gives "เข้า" and any other value gives "ออก". The
    // body sends operation exactly as received.
    const QString direction = operation == u"in" ? QStringLiteral("เข้า") : QStringLiteral("ออก");
    try {
        logOperation(QStringLiteral("กำลังบันทึกเงิน") + direction + QStringLiteral("ลิ้นชัก"),
            shiftDetail(QStringLiteral("shift: ") + shiftIdText(shiftId) + QStringLiteral(", amount: ")
                + QString::number(amount)));
        QJsonObject body;
        body.insert(QStringLiteral("operation"), operation);
        body.insert(QStringLiteral("amount"), amount);
        body.insert(QStringLiteral("reason"), reason);
        const ApiResponse answer = co_await post(
            QStringLiteral("/shifts/") + shiftIdText(shiftId) + QStringLiteral("/drawer-cash"), body, options);
        QJsonObject data = AnswerShape::dataObject(answer, QStringLiteral("drawer cash"));
        logSuccess(QStringLiteral("บันทึกเงิน") + direction + QStringLiteral("ลิ้นชักสำเร็จ"));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        // There is no throw or co_return after this call, so the handler relies on throwMapped to
        // leave by throwing. handleError is handed over as a callback, which leaves the decision
        // to run it to throwMapped.
        WriteFailure::throwMapped(std::current_exception(),
            [&] { handleError(std::current_exception(), QStringLiteral("บันทึกเงินเข้าออกลิ้นชัก")); });
    }
}

// Four parameters of the same type are easy to swap: operation names the failure for handleError,
// start and done are the two log lines. They are by value because the callers pass temporaries,
// which a reference would outlive once the request suspends.
QCoro::Task<QJsonObject> ShiftService::dataOf(QString path, QString operation, QString start, QString done)
{
    try {
        logOperation(start);
        const ApiResponse answer = co_await get(path);
        // The path doubles as the context given to dataObject, so each report is told apart
        // without a further argument.
        QJsonObject data = AnswerShape::dataObject(answer, path);
        logSuccess(done);
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

// Not a coroutine itself: it builds the strings and hands back dataOf's task, so failures reach
// the caller when that task is awaited. Shift 12 asks for "/shifts/12/drawer-cash".
QCoro::Task<QJsonObject> ShiftService::getShiftDrawerCashRecords(qint64 shiftId)
{
    return dataOf(QStringLiteral("/shifts/") + shiftIdText(shiftId) + QStringLiteral("/drawer-cash"),
        QStringLiteral("ดึงประวัติเงินเข้าออกลิ้นชักของ shift ID ") + shiftIdText(shiftId),
        QStringLiteral("กำลังดึงประวัติเงินเข้าออกลิ้นชัก: shift ") + shiftIdText(shiftId),
        QStringLiteral("ดึงประวัติเงินเข้าออกลิ้นชักสำเร็จ"));
}

QCoro::Task<QJsonObject> ShiftService::getShiftPaymentsReport(qint64 shiftId)
{
    return dataOf(QStringLiteral("/shifts/") + shiftIdText(shiftId) + QStringLiteral("/payments"),
        QStringLiteral("ดึงรายงานการชำระเงินของ shift ID ") + shiftIdText(shiftId),
        QStringLiteral("กำลังดึงรายงานการชำระเงิน: shift ") + shiftIdText(shiftId),
        QStringLiteral("ดึงรายงานการชำระเงินสำเร็จ"));
}

QCoro::Task<QJsonObject> ShiftService::getShiftReport(qint64 shiftId)
{
    return dataOf(QStringLiteral("/shifts/") + shiftIdText(shiftId) + QStringLiteral("/report"),
        QStringLiteral("ดึงรายงาน shift ID ") + shiftIdText(shiftId),
        QStringLiteral("กำลังดึงรายงาน shift: ") + shiftIdText(shiftId), QStringLiteral("ดึงรายงาน shift สำเร็จ"));
}

QCoro::Task<QJsonObject> ShiftService::getShiftHistory(int page, int perPage, HistoryFilters filters)
{
    try {
        logOperation(QStringLiteral("กำลังดึงประวัติ shifts"),
            shiftDetail(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        // Page and size go out as given, followed by the filters that are set: page 2, size 20 and
        // user 7 give page=2, per_page=20, user_id=7. A date that is set but empty is still
        // appended.
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        if (filters.userId)
            query.append({ QStringLiteral("user_id"), *filters.userId });
        if (filters.startDate)
            query.append({ QStringLiteral("start_date"), *filters.startDate });
        if (filters.endDate)
            query.append({ QStringLiteral("end_date"), *filters.endDate });
        if (filters.posTerminalId)
            query.append({ QStringLiteral("pos_terminal_id"), *filters.posTerminalId });
        const ApiResponse answer = co_await get(QStringLiteral("/shifts/reports/history"), query);
        QJsonObject data = AnswerShape::dataObject(answer, QStringLiteral("shift history"));
        logSuccess(QStringLiteral("ดึงประวัติ shifts สำเร็จ"));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงประวัติ shifts"));
        throw;
    }
}
