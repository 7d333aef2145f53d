/*
 * Sends the payment method requests and turns the answers into PaymentMethod records. The lists
 * share fetchList, create and update share write, and delete has its own path because its request
 * goes through handleSmartDelete. Each path logs the start, awaits the answer, checks it and logs
 * the success. An exception on the way goes to rethrowIfOwnerGone, then to handleError, and then
 * on to the caller.
 */
#include "services/settings/payment_method_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"

namespace {
QString idText(qint64 id)
{
    return QString::number(id);
}

// The phrase of the success line: the operation without its name or id.
QString phraseOf(const QString &op)
{
    const qsizetype cut = op.indexOf(QStringLiteral(": "));
    // Looked for first because " ID: " also contains ": ". For an update ending in " ID: 7" the
    // cut falls before " ID"; for a create, whose text ends in ": " and the name, it falls before
    // the colon.
    const qsizetype idCut = op.indexOf(QStringLiteral(" ID: "));
    if (idCut >= 0)
        return op.left(idCut);
    return cut >= 0 ? op.left(cut) : op;
}
} // namespace

PaymentMethodService::PaymentMethodService()
    : BaseApiService(QStringLiteral("PaymentMethodService"))
{
}

// The parameters are copies because callers return the task without awaiting it, and their own
// locals are gone by then. The service itself is not copied and must live until the task ends.
QCoro::Task<QList<PaymentMethod>> PaymentMethodService::fetchList(
    QString op, QString filter, QString path, ApiQuery query, QString emptyText) const
{
    try {
        if (filter.isEmpty())
            logOperation(QStringLiteral("กำลัง") + op);
        else
            logOperation(QStringLiteral("กำลัง") + op, QVariant(QStringLiteral("filter: ") + filter));
        const ApiResponse answer = co_await get(path, query);
        // Thrown inside the try, so an empty answer is also passed to handleError under this
        // operation's name.
        if (answer.rawBody.isEmpty())
            throw AppError(emptyText);
        QList<PaymentMethod> methods = recordjson::listOf<PaymentMethod>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(op + QStringLiteral("สำเร็จ"), QVariant(QStringLiteral("total: ") + QString::number(methods.size())));
        co_return methods;
    } catch (...) {
        // Must stay ahead of handleError: when it throws, the failure is not handled as one of
        // this operation.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        // Passes on the same exception, so callers can still catch it by its own type.
        throw;
    }
}

QCoro::Task<QList<PaymentMethod>> PaymentMethodService::getActivePaymentMethods() const
{
    QList<PaymentMethod> methods = co_await fetchList(QStringLiteral("ดึงรายการวิธีการชำระเงินที่ใช้งานได้"), QString(),
        QStringLiteral("/payment-methods"), {}, QStringLiteral("Failed to fetch active payment methods"));
    // The checkout offers what this answers: a server that also lists switched-off methods here
    // must not bring them to the counter.
    methods.removeIf([](const PaymentMethod &method) { return !method.isActive; });
    co_return methods;
}

QCoro::Task<QList<PaymentMethod>> PaymentMethodService::getAllPaymentMethods() const
{
    return fetchList(QStringLiteral("ดึงรายการวิธีการชำระเงินทั้งหมด"), QString(), QStringLiteral("/payment-methods/all"), {},
        QStringLiteral("Failed to fetch all payment methods"));
}

// Three cases: no value sends no query and asks for all, true and false send "is_active" with that
// word. `filter` goes only to the log.
QCoro::Task<QList<PaymentMethod>> PaymentMethodService::getPaymentMethods(std::optional<bool> isActive) const
{
    ApiQuery query;
    QString filter = QStringLiteral("all");
    if (isActive) {
        query.append({ QStringLiteral("is_active"), *isActive ? QStringLiteral("true") : QStringLiteral("false") });
        filter = *isActive ? QStringLiteral("active") : QStringLiteral("inactive");
    }
    return fetchList(QStringLiteral("ดึงรายการวิธีการชำระเงิน"), filter, QStringLiteral("/payment-methods"), query,
        QStringLiteral("Failed to fetch payment methods"));
}

// Shared by create and update; `op` may carry a name or an id, which phraseOf removes for the
// success line.
QCoro::Task<PaymentMethod> PaymentMethodService::write(
    QString op, QString method, QString path, QJsonObject body, QString emptyText) const
{
    try {
        logOperation(QStringLiteral("กำลัง") + op);
        const ApiResponse answer = co_await request(method, path, {}, body);
        if (answer.rawBody.isEmpty())
            throw AppError(emptyText);
        // The record lies two levels down, as in {"data":{"data":{...}}}: dataObject opens the
        // outer one, the next lines the inner one.
        const QJsonObject outer = AnswerShape::dataObject(answer, path);
        const QJsonValue inner = outer.value(u"data");
        if (!inner.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data.data\": not an object"));
        const PaymentMethod saved = PaymentMethod::fromJson(inner.toObject());
        logSuccess(phraseOf(op) + QStringLiteral("สำเร็จ"),
            QVariant(QStringLiteral("ID: ") + idText(saved.id) + QStringLiteral(", Name: ") + saved.name));
        co_return saved;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<PaymentMethod> PaymentMethodService::createPaymentMethod(QJsonObject body) const
{
    // The name is read only for the log text; the body is sent as the caller built it.
    return write(QStringLiteral("สร้างวิธีการชำระเงินใหม่: ") + body.value(u"name").toString(), QStringLiteral("POST"),
        QStringLiteral("/payment-methods"), body, QStringLiteral("Failed to create payment method"));
}

QCoro::Task<PaymentMethod> PaymentMethodService::updatePaymentMethod(qint64 id, QJsonObject body) const
{
    return write(QStringLiteral("แก้ไขวิธีการชำระเงิน ID: ") + idText(id), QStringLiteral("PUT"),
        QStringLiteral("/payment-methods/") + segment(idText(id)), body,
        QStringLiteral("Failed to update payment method"));
}

QCoro::Task<void> PaymentMethodService::deletePaymentMethod(qint64 id) const
{
    const QString op = QStringLiteral("ลบวิธีการชำระเงิน ID: ") + idText(id);
    try {
        logOperation(QStringLiteral("กำลัง") + op);
        const ApiResponse answer
            = co_await handleSmartDelete(del(QStringLiteral("/payment-methods/") + segment(idText(id))));
        // An empty body counts as a successful delete. Otherwise the answer is checked, and the
        // object that check returns is not needed.
        if (!answer.rawBody.isEmpty())
            AnswerShape::accepted(answer, QStringLiteral("payment method delete"));
        logSuccess(QStringLiteral("ลบวิธีการชำระเงินสำเร็จ"), QVariant(QStringLiteral("ID: ") + idText(id)));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
