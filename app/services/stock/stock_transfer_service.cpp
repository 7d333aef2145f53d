/*
 * Sends the stock transfer requests and reads their answers. A body counts only when its "success"
 * is true: methods that return a record or number go on through transferData to "data", while
 * update, delete and confirm stop at transferBody. Failures end in rethrowTransfer, which turns a
 * transport failure into an AppError with a text from transportMessage and keeps the original
 * nested inside. Unlike the location service, it does not call handleError.
 */
#include "services/stock/stock_transfer_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"

#include <QJsonArray>
#include <exception>

namespace {

// Used only by confirmStockTransfer, to log the answer of a confirmation that failed.
const core::Logger kLog { QStringLiteral("StockTransferService") };

QString transferPath(qint64 id)
{
    return QStringLiteral("/stock-transfers/") + QString::number(id);
}

// The body when its "success" is true; the refusal with its "error" (or the fallback) otherwise.
QJsonObject transferBody(const ApiResponse &answer, const QString &fallback)
{
    const QJsonObject body = answer.object();
    // Compares with the JSON value true, so a missing "success", the number 1 or the text "true"
    // all count as a refusal. { "success": false, "error": "closed" } throws "Exception: closed";
    // an "error" that is not text gives the fallback.
    if (body.value(u"success") != QJsonValue(true)) {
        const QJsonValue error = body.value(u"error");
        throw AppError(QStringLiteral("Exception: ") + (error.isString() ? error.toString() : fallback));
    }
    return body;
}

QJsonObject transferData(const ApiResponse &answer, const QString &fallback)
{
    // The refusal is checked first, so a refused answer without "data" reports its own error and
    // not a missing object.
    const QJsonValue data = transferBody(answer, fallback).value(u"data");
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("StockTransferService: \"data\" is not an object"));
    return data.toObject();
}

// Writes a validation value as text, calling itself for lists: ["too small", "required"] becomes
// "[too small, required]". An object or a missing value gives an empty text.
QString transferValueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &part : value.toArray())
            parts << transferValueText(part);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.isNull() ? QStringLiteral("null") : QString();
}

// A transport failure becomes the service's own failure; any other passes unchanged.
[[noreturn]] void rethrowTransfer()
{
    // Raises the exception now being handled again to learn its type, so this may only be called
    // from inside a catch block; with no exception in flight the program would terminate. What is
    // not an ApiFailure passes straight through.
    try {
        throw;
    } catch (const ApiFailure &failure) {
        BaseApiService::rethrowIfOwnerGone();
        // The transport's failure stays nested: a write reads from it whether anything was applied.
        std::throw_with_nested(
            AppError(QStringLiteral("Exception: ") + StockTransferService::transportMessage(failure)));
    }
}

} // namespace

StockTransferService::StockTransferService()
    : BaseApiService(QStringLiteral("StockTransferService"))
{
}

QString StockTransferService::transportMessage(const ApiFailure &failure)
{
    using Kind = ApiFailure::Kind;
    // Without a response only the kind of failure can tell what happened. Past this block a
    // response exists, which the lines below rely on when they read its status and body.
    if (!failure.response()) {
        switch (failure.kind()) {
        case Kind::ConnectionTimeout:
        case Kind::SendTimeout:
        case Kind::ReceiveTimeout:
            return QStringLiteral("Connection timeout. Please check your internet connection.");
        case Kind::ConnectionError:
            return QStringLiteral("Cannot connect to server. Please try again later.");
        default:
            return failure.message().isEmpty() ? QStringLiteral("An unexpected error occurred") : failure.message();
        }
    }
    const int status = failure.response()->statusCode;
    const QJsonObject body = failure.response()->object();
    // The status goes before the body: 403 and 404 get a fixed text even when the server sent an
    // "error" of its own.
    if (status == 403)
        return QStringLiteral("ไม่มีสิทธิ์เข้าถึงข้อมูล กรุณาตรวจสอบว่าคุณมี role admin หรือ manager");
    if (status == 404)
        return QStringLiteral("ไม่พบข้อมูลใบโอนสินค้า");
    // One line for each field: { "note": "too long", "quantity": ["required"] } gives "note: too
    // long" and "quantity: [required]". A 422 without an "errors" object goes on to the general
    // texts below.
    if (status == 422 && body.value(u"errors").isObject()) {
        const QJsonObject errors = body.value(u"errors").toObject();
        QStringList lines;
        for (auto it = errors.constBegin(); it != errors.constEnd(); ++it)
            lines << it.key() + QStringLiteral(": ") + transferValueText(it.value());
        return lines.join(u'\n');
    }
    // "error" wins over "message" when both are text; a value of another kind is passed over as if
    // it were absent.
    if (body.value(u"error").isString())
        return body.value(u"error").toString();
    if (body.value(u"message").isString())
        return body.value(u"message").toString();
    return QStringLiteral("Unknown error");
}

QCoro::Task<StockTransferPage> StockTransferService::getStockTransfers(int page, std::optional<QString> status) const
{
    try {
        // The page size goes out as "limit" here, while the location requests call theirs
        // "per_page".
        ApiQuery query { { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("limit"), QString::number(kPageSize) } };
        if (status)
            query.append({ QStringLiteral("status"), *status });
        logOperation(QStringLiteral("GET /stock-transfers"), page);
        const ApiResponse answer = co_await get(QStringLiteral("/stock-transfers"), query);
        const core::JsonReader data(
            transferData(answer, QStringLiteral("Failed to get stock transfers")), QStringLiteral("stock-transfers"));
        StockTransferPage result;
        result.transfers = recordjson::listOf<StockTransfer>(
            data.requireArray(QStringLiteral("transfers")), QStringLiteral("transfers"));
        result.pagination = Pagination::fromJson(data.requireObject(QStringLiteral("pagination")));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}

QCoro::Task<StockTransfer> StockTransferService::getStockTransferById(qint64 id) const
{
    try {
        const ApiResponse answer = co_await get(transferPath(id));
        // The record is one level down, under "transfer" in "data", so both wrappings are opened
        // before StockTransfer reads it.
        co_return StockTransfer::fromJson(
            core::JsonReader(transferData(answer, QStringLiteral("Failed to get stock transfer")))
                .requireObject(QStringLiteral("transfer")));
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}

QCoro::Task<StockTransfer> StockTransferService::createStockTransfer(CreateStockTransferRequest request) const
{
    try {
        // The request's JSON travels inside the options that withReals builds, with "quantity"
        // named to it. That is why the body argument of post() is left empty; updateStockTransfer
        // does the same with put().
        const RequestOptions options = withReals(request.toJson(), { QStringLiteral("quantity") });
        const ApiResponse answer = co_await post(QStringLiteral("/stock-transfers"), {}, options);
        co_return StockTransfer::fromJson(
            core::JsonReader(transferData(answer, QStringLiteral("Failed to create stock transfer")))
                .requireObject(QStringLiteral("transfer")));
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}

QCoro::Task<void> StockTransferService::updateStockTransfer(qint64 id, UpdateStockTransferRequest request) const
{
    try {
        const RequestOptions options = withReals(request.toJson(), { QStringLiteral("quantity") });
        const ApiResponse answer = co_await put(transferPath(id), {}, options);
        // Called for its check alone: the returned body is dropped, but a refusal throws.
        transferBody(answer, QStringLiteral("Failed to update stock transfer"));
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}

QCoro::Task<void> StockTransferService::deleteStockTransfer(qint64 id) const
{
    try {
        const ApiResponse answer = co_await del(transferPath(id));
        transferBody(answer, QStringLiteral("Failed to delete stock transfer"));
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}

QCoro::Task<void> StockTransferService::confirmStockTransfer(qint64 id, QString idempotencyKey) const
{
    try {
        RequestOptions options;
        // The key is the caller's and none is made here, so a repeated confirmation can be
        // recognised as the same one only if the caller passes the same key again.
        options.idempotencyKey = std::move(idempotencyKey);
        const ApiResponse answer = co_await post(transferPath(id) + QStringLiteral("/confirm"), QJsonObject(), options);
        transferBody(answer, QStringLiteral("Failed to confirm stock transfer"));
    } catch (...) {
        rethrowIfOwnerGone();
        // Raises the failure once more just to log it. The inner handlers swallow that copy of the
        // flow, and the outer exception is still the current one afterwards, so rethrowTransfer
        // can raise it. The empty catch keeps other types from leaving before that call.
        try {
            throw;
        } catch (const ApiFailure &failure) {
            // A timeout or lost connection has no response, so there is no status or body to log.
            if (failure.response())
                kLog.line(core::mark::cross,
                    QStringLiteral("confirm answered ") + QString::number(failure.response()->statusCode)
                        + QStringLiteral(": ") + failure.response()->bodyText());
        } catch (...) {
        }
        rethrowTransfer();
    }
}

QCoro::Task<QString> StockTransferService::getNextTransferNumber() const
{
    try {
        const ApiResponse answer = co_await get(QStringLiteral("/stock-transfers/next-number"));
        // The number is read as text and returned as it came, without being parsed.
        co_return core::JsonReader(transferData(answer, QStringLiteral("Failed to get next transfer number")))
            .requireString(QStringLiteral("transfer_number"));
    } catch (...) {
        rethrowIfOwnerGone();
        rethrowTransfer();
    }
}
