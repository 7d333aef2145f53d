/*
 * Looks up POS terminals over REST, as a list or by id. Both lookups follow one path: log the
 * start, await the GET, take "data" out of the answer, check its JSON type, then build records
 * with POSTerminal::fromJson. A failure at any of these steps lands in the same catch block, which
 * reports it through handleError and rethrows, so a caller has to expect exceptions and never gets
 * a partial result.
 */
#include "services/terminal_service.h"

#include "core/json_reader.h"
#include "services/answer_shape.h"

#include <QJsonArray>

namespace {

QVariant detail(const QString &text)
{
    return text;
}

// A missing "data" comes back as an undefined value rather than an error, so each caller must test
// the type before converting it.
QJsonValue dataOf(const ApiResponse &answer)
{
    return AnswerShape::accepted(answer, QStringLiteral("/pos-terminals")).value(QStringLiteral("data"));
}

} // namespace

TerminalService::TerminalService()
    : BaseApiService(QStringLiteral("TerminalService"))
{
}

// The coroutine uses this again after the await, so the service object must outlive the returned
// task.
QCoro::Task<QList<POSTerminal>> TerminalService::getAllPOSTerminals(std::optional<bool> isActive)
{
    const QString operation = QStringLiteral("ดึงรายการ POS terminals ทั้งหมด");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ POS terminals ทั้งหมด"),
            detail(QStringLiteral("is_active: ")
                + (isActive ? (*isActive ? QStringLiteral("true") : QStringLiteral("false"))
                            : QStringLiteral("null"))));
        ApiQuery query;
        // Tests whether a value was given, not whether it is true: false still sends
        // is_active=false, and only nullopt leaves the filter out.
        if (isActive)
            query.append({ QStringLiteral("is_active"), QVariant(*isActive) });
        const ApiResponse answer = co_await get(QStringLiteral("/pos-terminals/all"), query);
        const QJsonValue data = dataOf(answer);
        // An empty array passes and gives an empty list; a missing or null "data" is refused, so
        // it cannot pass for "no terminals".
        if (!data.isArray())
            throw core::JsonError(QStringLiteral("POS terminals: \"data\" is not a list"));
        QList<POSTerminal> terminals;
        for (const QJsonValue &item : data.toArray()) {
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("POS terminals: an element is not an object"));
            terminals.append(POSTerminal::fromJson(item.toObject()));
        }
        logSuccess(QStringLiteral("ดึงรายการ POS terminals สำเร็จ"));
        co_return terminals;
    } catch (...) {
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<POSTerminal> TerminalService::getPOSTerminalById(qint64 terminalId)
{
    const QString id = QString::number(terminalId);
    // Built before the try block so that the catch block can still name the operation.
    const QString operation = QStringLiteral("ดึงข้อมูล POS terminal ID ") + id;
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล POS terminal"), detail(QStringLiteral("ID: ") + id));
        const ApiResponse answer = co_await get(QStringLiteral("/pos-terminals/") + segment(id));
        const QJsonValue data = dataOf(answer);
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("POS terminal: \"data\" is not an object"));
        const POSTerminal terminal = POSTerminal::fromJson(data.toObject());
        logSuccess(QStringLiteral("ดึงข้อมูล POS terminal สำเร็จ"), detail(terminal.name()));
        co_return terminal;
    } catch (...) {
        handleError(std::current_exception(), operation);
        throw;
    }
}
