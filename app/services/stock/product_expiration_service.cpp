/*
 * Reads, creates and deletes product lots, and replaces every failure it handles with one AppError
 * carrying a short English message. A reply goes through acceptedBody first and only then into the
 * model's fromJson. Whatever throws on the way, the request, the check or the parsing, reaches the
 * method's handler and from there failWith, which logs the detail and asks messageOf for the text
 * to show. The base class's handleError is not used here, so logging and wording are decided in
 * this code alone.
 */
#include "services/stock/product_expiration_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/api_failure.h"

#include <QJsonArray>
#include <QList>

namespace {

const core::Logger kLog { QStringLiteral("ProductExpirationService") };

// The body of a successful answer: the status expected and "success" true, else the
// operation's own refusal.
const QList<int> kExpiryAnswered { 200 };
// Creation takes either status, but acceptedBody asks for "success" true with both; a 201 to any
// of the other operations is refused.
const QList<int> kExpiryCreated { 200, 201 };

QJsonObject acceptedBody(const ApiResponse &answer, const QList<int> &statuses, const QString &fallback)
{
    // The comparison is by JSON type as well as value, so a missing "success", the string "true"
    // or the number 1 all count as refusal. isJsonObject() is tested before object() is used, and
    // the order of the conditions must keep it so.
    const bool statusOk = statuses.contains(answer.statusCode);
    if (!statusOk || !answer.isJsonObject() || answer.object().value(u"success") != QJsonValue(true))
        throw AppError(QStringLiteral("Exception: ") + fallback);
    return answer.object();
}

// Logs the failure and fails with "Exception: " and its message.
[[noreturn]] void failWith(
    const std::exception_ptr &failure, const QString &operation, const QString &fallback, bool creation)
{
    // Rethrowing is how the type behind an exception_ptr is found. These handlers only log; the
    // exception that leaves is thrown after them. Since the function never returns, callers can
    // end their handler with it and need no co_return there.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &api) {
        if (api.response())
            kLog.failure(operation + QStringLiteral(": ") + api.message() + QStringLiteral(" ")
                + consoleExcerpt(QString::fromUtf8(api.response()->rawBody)));
        else
            kLog.failure(operation + QStringLiteral(": ") + api.message());
    } catch (...) {
        kLog.failure(operation + QStringLiteral(": ") + describeFailure(failure));
    }
    // The original exception type ends here: callers see an AppError whatever went wrong, and have
    // only its text to go by.
    throw AppError(QStringLiteral("Exception: ") + ProductExpirationService::messageOf(failure, fallback, creation));
}

} // namespace

ProductExpirationService::ProductExpirationService()
    : BaseApiService(QStringLiteral("ProductExpirationService"))
{
}

// Sorts a failure into three cases: the server replied, no reply came, or something other than an
// ApiFailure was thrown.
QString ProductExpirationService::messageOf(const std::exception_ptr &failure, const QString &fallback, bool creation)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &api) {
        if (api.response()) {
            const QJsonObject body = api.response()->object();
            // Looked at before "error", and only for a creation. Two entries with the messages "A"
            // and "B" become "A, B".
            if (creation && body.value(u"errors").isArray()) {
                QStringList messages;
                for (const QJsonValue &error : body.value(u"errors").toArray())
                    messages.append(error.toObject().value(u"message").toString());
                return messages.join(QStringLiteral(", "));
            }
            // A missing "error", or one that is an object or a number, gives the operation's
            // fallback text.
            const QJsonValue error = body.value(u"error");
            return error.isString() ? error.toString() : fallback;
        }
        return QStringLiteral("Network error: ") + api.message();
    } catch (...) {
        // Called inside the handler, while the exception it describes is still the current one.
        return fallback + QStringLiteral(": ") + describeCurrentFailure();
    }
}

QCoro::Task<QList<ProductExpiration>> ProductExpirationService::getAllProductExpirations() const
{
    const QString fallback = QStringLiteral("Failed to load product expirations");
    try {
        const ApiResponse answer = co_await get(QStringLiteral("/product-expirations"));
        const QJsonObject body = acceptedBody(answer, kExpiryAnswered, fallback);
        QList<ProductExpiration> lots;
        for (const QJsonValue &lot : core::JsonReader(body).requireArray(QStringLiteral("data"))) {
            // One bad element fails the whole list, since toObject() would turn it into an empty
            // object and a blank lot. The lots read so far are dropped with the local list.
            if (!lot.isObject())
                throw core::JsonError(QStringLiteral("data holds an element that is not an object"));
            lots.append(ProductExpiration::fromJson(lot.toObject()));
        }
        co_return lots;
    } catch (...) {
        // Must stay ahead of failWith, which would turn whatever this rethrows into an ordinary
        // AppError.
        rethrowIfOwnerGone();
        failWith(std::current_exception(), QStringLiteral("getAllProductExpirations"), fallback, false);
    }
}

QCoro::Task<ProductExpiration> ProductExpirationService::createProductExpiration(
    QDateTime expirationDate, QString lotNumber, qint64 productId) const
{
    const QString fallback = QStringLiteral("Failed to create product expiration");
    try {
        const QJsonObject request { { QStringLiteral("lot_number"), lotNumber },
            { QStringLiteral("product_id"), productId },
            { QStringLiteral("expiration_date"), expiry::dateText(expirationDate) } };
        const ApiResponse answer = co_await post(QStringLiteral("/product-expirations"), request);
        const QJsonObject body = acceptedBody(answer, kExpiryCreated, fallback);
        co_return ProductExpiration::fromJson(core::JsonReader(body).requireObject(QStringLiteral("data")));
    } catch (...) {
        rethrowIfOwnerGone();
        // The true makes messageOf read the "errors" list; the other operations pass false.
        failWith(std::current_exception(), QStringLiteral("createProductExpiration"), fallback, true);
    }
}

QCoro::Task<void> ProductExpirationService::deleteProductExpiration(qint64 id) const
{
    const QString fallback = QStringLiteral("Failed to delete product expiration");
    try {
        const ApiResponse answer = co_await del(QStringLiteral("/product-expirations/") + QString::number(id));
        // Called for its check alone: the returned body is dropped, and the reply needs no "data".
        acceptedBody(answer, kExpiryAnswered, fallback);
    } catch (...) {
        rethrowIfOwnerGone();
        failWith(std::current_exception(), QStringLiteral("deleteProductExpiration"), fallback, false);
    }
}

QCoro::Task<ExpiringProductsReport> ProductExpirationService::getExpiringProducts(int days) const
{
    const QString fallback = QStringLiteral("Failed to load expiring products");
    try {
        const ApiQuery query { { QStringLiteral("days"), QString::number(days) } };
        const ApiResponse answer = co_await get(QStringLiteral("/product-expirations/expiring"), query);
        const QJsonObject body = acceptedBody(answer, kExpiryAnswered, fallback);
        co_return ExpiringProductsReport::fromJson(core::JsonReader(body).requireObject(QStringLiteral("data")));
    } catch (...) {
        rethrowIfOwnerGone();
        failWith(std::current_exception(), QStringLiteral("getExpiringProducts"), fallback, false);
    }
}
