/*
 * Reads, creates, changes and deletes POS terminals over REST. Reads check the shape of the answer
 * before building records, while create and update only choose method, path and log texts and
 * leave the work to one shared coroutine, save. Every request runs inside a try block whose
 * handler calls rethrowIfOwnerGone, then handleError, then rethrows, so failures reach the caller
 * as exceptions. The coroutines use the service after their awaits, so it must outlive the tasks
 * it hands out.
 */
#include "services/terminals/terminal_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

#include <QJsonArray>

namespace {

QVariant terminalDetail(const QString &text)
{
    return text;
}

// Serves the full list and the lookup by id. A missing "data" yields an undefined value, which the
// callers' isArray and isObject tests then turn into a JsonError.
QJsonValue terminalDataOf(const ApiResponse &answer)
{
    return AnswerShape::accepted(answer, QStringLiteral("/pos-terminals")).value(QStringLiteral("data"));
}

} // namespace

TerminalService::TerminalService()
    : BaseApiService(QStringLiteral("TerminalService"))
{
}

QCoro::Task<QList<POSTerminal>> TerminalService::getAllPOSTerminals(std::optional<bool> isActive)
{
    const QString operation = QStringLiteral("ดึงรายการ POS terminals ทั้งหมด");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ POS terminals ทั้งหมด"),
            terminalDetail(QStringLiteral("is_active: ")
                + (isActive ? (*isActive ? QStringLiteral("true") : QStringLiteral("false"))
                            : QStringLiteral("null"))));
        ApiQuery query;
        // An explicit false is sent as is_active=false; only nullopt omits the parameter and so
        // asks without a filter.
        if (isActive)
            query.append({ QStringLiteral("is_active"), QVariant(*isActive) });
        const ApiResponse answer = co_await get(QStringLiteral("/pos-terminals/all"), query);
        const QJsonValue data = terminalDataOf(answer);
        if (!data.isArray())
            throw core::JsonError(QStringLiteral("POS terminals: \"data\" is not a list"));
        QList<POSTerminal> terminals;
        for (const QJsonValue &item : data.toArray()) {
            // One element of the wrong type fails the whole call, so a caller never takes a
            // shortened list for the complete one.
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("POS terminals: an element is not an object"));
            terminals.append(POSTerminal::fromJson(item.toObject()));
        }
        logSuccess(QStringLiteral("ดึงรายการ POS terminals สำเร็จ"));
        co_return terminals;
    } catch (...) {
        // Has to come before handleError: when it throws, the error handling below is skipped.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<POSTerminal> TerminalService::getPOSTerminalById(qint64 terminalId)
{
    const QString id = QString::number(terminalId);
    const QString operation = QStringLiteral("ดึงข้อมูล POS terminal ID ") + id;
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล POS terminal"), terminalDetail(QStringLiteral("ID: ") + id));
        const ApiResponse answer = co_await get(QStringLiteral("/pos-terminals/") + segment(id));
        const QJsonValue data = terminalDataOf(answer);
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("POS terminal: \"data\" is not an object"));
        const POSTerminal terminal = POSTerminal::fromJson(data.toObject());
        logSuccess(QStringLiteral("ดึงข้อมูล POS terminal สำเร็จ"), terminalDetail(terminal.name()));
        co_return terminal;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<PaginationResponse<POSTerminal>> TerminalService::getPOSTerminals(int page, int perPage)
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ POS terminals"),
            terminalDetail(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        const ApiResponse answer = co_await get(QStringLiteral("/pos-terminals"), query);
        // The paged answer is nested one level deeper than the full list: the object taken here
        // must itself hold both a "pagination" object and a "data" array, and the reader's require
        // calls insist on the two.
        const QJsonObject data = AnswerShape::dataObject(answer, QStringLiteral("/pos-terminals"));
        const core::JsonReader reader(data, QStringLiteral("POS terminals"));
        const QJsonObject pagination = reader.requireObject(QStringLiteral("pagination"));
        QList<POSTerminal> terminals
            = recordjson::listOf<POSTerminal>(reader.requireArray(QStringLiteral("data")), QStringLiteral("data"));
        // Read for the log line only; the returned paging data comes from Pagination::fromJson. A
        // numeric 42 logs "total: 42", while a missing total or the string "42" logs "total: "
        // with nothing after it and does not fail the call.
        const QJsonValue total = pagination.value(QStringLiteral("total"));
        logSuccess(QStringLiteral("ดึงรายการ POS terminals สำเร็จ"),
            terminalDetail(
                QStringLiteral("total: ") + (total.isDouble() ? QString::number(total.toInteger()) : QString())));
        co_return PaginationResponse<POSTerminal>(terminals, Pagination::fromJson(pagination));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ POS terminals"));
        throw;
    }
}

// Takes its arguments by value on purpose: the callers pass temporaries and locals and return at
// once, while this coroutine still needs them after the await. As references, path, done and
// operation would dangle by then.
QCoro::Task<POSTerminal> TerminalService::save(
    QString method, QString path, QJsonObject body, QString start, QString startDetail, QString done, QString operation)
{
    try {
        logOperation(start, terminalDetail(startDetail));
        const ApiResponse answer = co_await request(method, path, {}, body);
        // The record returned is built from the server's answer, not from the body sent, so it
        // carries whatever the server stored or filled in.
        const POSTerminal terminal = POSTerminal::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(done, terminalDetail(terminal.name()));
        co_return terminal;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<POSTerminal> TerminalService::createPOSTerminal(QJsonObject body)
{
    // Not a coroutine itself; it hands on the task from save. The body is copied, not moved,
    // because the same argument list also reads "name" from it and the order of evaluation is
    // unspecified. A missing or non-text name just gives an empty log detail.
    return save(QStringLiteral("POST"), QStringLiteral("/pos-terminals"), body,
        QStringLiteral("กำลังสร้าง POS terminal ใหม่"), body.value(QStringLiteral("name")).toString(),
        QStringLiteral("สร้าง POS terminal สำเร็จ"), QStringLiteral("สร้าง POS terminal"));
}

QCoro::Task<POSTerminal> TerminalService::updatePOSTerminal(qint64 terminalId, QJsonObject body)
{
    const QString id = QString::number(terminalId);
    // Terminal 7 becomes PUT "/pos-terminals/7". The id is made from an integer, so it holds no
    // character that would need escaping in the path.
    return save(QStringLiteral("PUT"), QStringLiteral("/pos-terminals/") + id, body,
        QStringLiteral("กำลังแก้ไข POS terminal"), QStringLiteral("ID: ") + id, QStringLiteral("แก้ไข POS terminal สำเร็จ"),
        QStringLiteral("แก้ไข POS terminal ID ") + id);
}

QCoro::Task<void> TerminalService::deletePOSTerminal(qint64 terminalId)
{
    const QString id = QString::number(terminalId);
    // Declared outside the try block, so path stays alive in the coroutine's frame for the request
    // and for the check of its answer.
    const QString path = QStringLiteral("/pos-terminals/") + id;
    try {
        logOperation(QStringLiteral("กำลังลบ POS terminal"), terminalDetail(QStringLiteral("ID: ") + id));
        // The request is passed to handleSmartDelete without being awaited first, so its outcome
        // is dealt with there. The result of accepted is dropped because the call matters only as
        // a check: without it, success would be logged for whatever answer came back.
        AnswerShape::accepted(co_await handleSmartDelete(del(path)), path);
        logSuccess(QStringLiteral("ลบ POS terminal สำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบ POS terminal ID ") + id);
        throw;
    }
}
