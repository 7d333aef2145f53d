/*
 * Reads, sells and uses customer packages, and fetches their reports. Requests run in two stages:
 * call sends the request, checks the "success" flag and returns the whole body, then the public
 * method unwraps "data" and converts or returns it. Each stage has its own try block, so a failure
 * is reported by the stage where it arose. Creating and using a package also pass an idempotency
 * key, which changes how call treats a failure. The two paged reports and the answer to a use are
 * returned as raw JSON.
 */
#include "services/customers/customer_package_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"

#include <QJsonArray>

namespace {

// The tail follows the id directly and brings its own slash: id 12 with "/use" gives
// "/customer-packages/12/use".
QString packagePath(qint64 id, const char *tail = "")
{
    return QStringLiteral("/customer-packages/") + QString::number(id) + QLatin1String(tail);
}

QJsonObject dataOf(const QJsonObject &body)
{
    // A missing, null or array "data" throws here, inside the caller's try block, so it is
    // reported under that operation's name.
    const QJsonValue data = body.value(u"data");
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
    return data.toObject();
}

QString countAndTotal(const QJsonObject &data)
{
    // Serves only the log line, so odd shapes count as 0 instead of throwing: a rows value that is
    // not an array, or a total sent as a string. A page of 20 rows out of 57 gives "Count: 20,
    // Total: 57".
    const qsizetype rows = data.value(u"data").isArray() ? data.value(u"data").toArray().size() : 0;
    const QJsonValue total = data.value(u"pagination").toObject().value(u"total");
    return QStringLiteral("Count: ") + QString::number(rows) + QStringLiteral(", Total: ")
        + QString::number(total.isDouble() ? total.toInteger() : 0);
}

QString orNone(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

CustomerPackageService::CustomerPackageService()
    : BaseApiService(QStringLiteral("CustomerPackageService"))
{
}

// All arguments are taken by value because the coroutine suspends at the request and still needs
// `op`, `refusedText` and the key afterwards.
QCoro::Task<QJsonObject> CustomerPackageService::call(QString method, QString path, ApiQuery query, QJsonValue body,
    QString op, QString opLine, QString detail, QString refusedText, QString idempotencyKey) const
{
    try {
        logOperation(opLine, detail);
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await request(method, path, query, body, options);
        const QJsonObject json = answer.object();
        // Only a JSON true passes; a missing flag, 1 or "true" counts as a refusal. The error is
        // thrown inside the try, so a refusal in a successful HTTP answer takes the same path as a
        // failed request.
        if (json.value(u"success") != QJsonValue(true)) {
            const QJsonValue error = json.value(u"error");
            // The server's own text wins when it is a non-empty string; {"success": false,
            // "error": ""} gives `refusedText`.
            throw AppError(error.isString() && !error.toString().isEmpty() ? error.toString() : refusedText);
        }
        co_return json;
    } catch (...) {
        // Must come before any reporting: when it rethrows, neither the write mapping nor
        // handleError runs.
        rethrowIfOwnerGone();
        // The key, not the HTTP method, selects this path. The failure of a keyed write goes to
        // throwMapped, with the usual report handed over as a callback; requests without a key go
        // straight to the report below.
        if (!idempotencyKey.isEmpty())
            WriteFailure::throwMapped(std::current_exception(), [&] { handleError(std::current_exception(), op); });
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QList<CustomerPackage>> CustomerPackageService::getCustomerPackages(qint64 customerId) const
{
    const QString op = QStringLiteral("Fetch customer packages");
    // Awaited outside the try block because call has already reported its own failures; inside it,
    // the same failure would go through handleError twice. The other methods keep this split too.
    const QJsonObject body = co_await call(QStringLiteral("GET"),
        QStringLiteral("/customer-packages/customer/") + QString::number(customerId), {}, {}, op,
        QStringLiteral("Fetching customer packages"), QStringLiteral("customer: ") + QString::number(customerId),
        QStringLiteral("Failed to fetch customer packages"));
    try {
        // The list sits one level deeper than the unwrapped object, as {"data": {"data": […]}}.
        const QJsonObject data = dataOf(body);
        const QList<CustomerPackage> packages
            = recordjson::listOf<CustomerPackage>(data.value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("Fetched customer packages"),
            QString(QStringLiteral("Count: ") + QString::number(packages.size())));
        co_return packages;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<CustomerPackage> CustomerPackageService::getCustomerPackageDetail(qint64 packageId) const
{
    const QString op = QStringLiteral("Fetch customer package detail");
    const QJsonObject body = co_await call(QStringLiteral("GET"), packagePath(packageId), {}, {}, op,
        QStringLiteral("Fetching customer package detail"), QStringLiteral("ID: ") + QString::number(packageId),
        QStringLiteral("Failed to fetch customer package detail"));
    try {
        // The log line below takes the id from the record read, not from the argument, so it shows
        // what the server returned.
        const CustomerPackage package = CustomerPackage::fromJson(dataOf(body));
        logSuccess(QStringLiteral("Fetched customer package detail"),
            QString(QStringLiteral("ID: ") + QString::number(package.id)));
        co_return package;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<CustomerPackage> CustomerPackageService::createCustomerPackage(
    qint64 customerId, qint64 promotionId, QString idempotencyKey) const
{
    const QString op = QStringLiteral("Create customer package");
    // Only the two ids are sent; the other fields of the package come back in the answer.
    const QJsonObject request { { QStringLiteral("customer_id"), customerId },
        { QStringLiteral("promotion_id"), promotionId } };
    const QJsonObject body = co_await call(QStringLiteral("POST"), QStringLiteral("/customer-packages"), {}, request,
        op, QStringLiteral("Creating customer package"),
        QStringLiteral("customer: ") + QString::number(customerId) + QStringLiteral(", promotion: ")
            + QString::number(promotionId),
        QStringLiteral("Failed to create customer package"), idempotencyKey);
    // The server has already reported success at this point. An answer that cannot be read still
    // throws, so a failure from here does not mean that no package was created, and a repeat has
    // to carry the same idempotency key to count as the same request.
    try {
        const CustomerPackage package = CustomerPackage::fromJson(dataOf(body));
        logSuccess(
            QStringLiteral("Customer package created"), QString(QStringLiteral("ID: ") + QString::number(package.id)));
        co_return package;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> CustomerPackageService::usePackage(
    qint64 packageId, PackageUsageRequest request, QString idempotencyKey) const
{
    const QString op = QStringLiteral("Use customer package");
    const QJsonObject body = co_await call(QStringLiteral("POST"), packagePath(packageId, "/use"), {}, request.toJson(),
        op, QStringLiteral("Using customer package"),
        QStringLiteral("ID: ") + QString::number(packageId) + QStringLiteral(", sale: ")
            + QString::number(request.saleId),
        QStringLiteral("Failed to use customer package"), idempotencyKey);
    // As with creation, a failure from here on comes after the server has accepted the use, so it
    // does not show that the package was left untouched.
    try {
        const QJsonObject data = dataOf(body);
        logSuccess(
            QStringLiteral("Customer package used"), QString(QStringLiteral("ID: ") + QString::number(packageId)));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> CustomerPackageService::getCustomerPackagesReport(
    int page, std::optional<qint64> customerId, std::optional<bool> useableStatus, int comingExpireDays) const
{
    const QString op = QStringLiteral("Fetch customer packages report");
    // The page size is fixed at 20 and repeated as text in the log line below; change both
    // together. "coming_expire" is sent even when it is 0.
    ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), 20 },
        { QStringLiteral("coming_expire"), comingExpireDays } };
    if (customerId)
        query.append({ QStringLiteral("customer_id"), *customerId });
    // Three cases: no value sends no filter, while true and false each send one. The flag goes as
    // the text "true" or "false", so false is not the same as leaving it out.
    if (useableStatus)
        query.append(
            { QStringLiteral("useable_status"), *useableStatus ? QStringLiteral("true") : QStringLiteral("false") });
    // Named before the await: GCC 12 destroys a conditional's temporary inside a co_await twice.
    const QString useable
        = useableStatus ? (*useableStatus ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    const QJsonObject body = co_await call(QStringLiteral("GET"), QStringLiteral("/customer-packages/report"), query,
        {}, op, QStringLiteral("Fetching customer packages report"),
        QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", perPage: 20, customer: ")
            + orNone(customerId) + QStringLiteral(", useable: ") + useable + QStringLiteral(", expire: ")
            + QString::number(comingExpireDays),
        QStringLiteral("Failed to fetch customer packages report"));
    try {
        // Returned whole, so the caller gets the "pagination" object along with the rows; only the
        // presence of the "data" object is checked here.
        const QJsonObject data = dataOf(body);
        logSuccess(QStringLiteral("Fetched customer packages report"), countAndTotal(data));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> CustomerPackageService::getUsageLogsReport(
    int page, std::optional<qint64> customerId, std::optional<QString> startDate, std::optional<QString> endDate) const
{
    const QString op = QStringLiteral("Fetch usage logs report");
    ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), 20 } };
    if (customerId)
        query.append({ QStringLiteral("customer_id"), *customerId });
    // Either date can be sent without the other, and both go as given: their format and order are
    // not checked here.
    if (startDate)
        query.append({ QStringLiteral("start_date"), *startDate });
    if (endDate)
        query.append({ QStringLiteral("end_date"), *endDate });
    // The detail text uses value_or and orNone, which keeps conditional expressions out of the
    // co_await; writing one inline here would bring back the double destruction noted at
    // `useable`.
    const QJsonObject body
        = co_await call(QStringLiteral("GET"), QStringLiteral("/customer-packages/usage-logs/report"), query, {}, op,
            QStringLiteral("Fetching usage logs report"),
            QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", perPage: 20, customer: ")
                + orNone(customerId) + QStringLiteral(", dates: ") + startDate.value_or(QStringLiteral("null"))
                + QStringLiteral(" - ") + endDate.value_or(QStringLiteral("null")),
            QStringLiteral("Failed to fetch usage logs report"));
    try {
        const QJsonObject data = dataOf(body);
        logSuccess(QStringLiteral("Fetched usage logs report"), countAndTotal(data));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<CustomerPackageUsageLogDetail> CustomerPackageService::getUsageLogDetail(qint64 usageLogId) const
{
    const QString op = QStringLiteral("Fetch usage log detail");
    // The id stands in the middle of this path, so id 9 gives
    // "/customer-packages/usage-logs/9/detail"; packagePath does not fit because it puts the id
    // right after "/customer-packages/".
    const QJsonObject body = co_await call(QStringLiteral("GET"),
        QStringLiteral("/customer-packages/usage-logs/") + QString::number(usageLogId) + QStringLiteral("/detail"), {},
        {}, op, QStringLiteral("Fetching usage log detail"), QStringLiteral("ID: ") + QString::number(usageLogId),
        QStringLiteral("Failed to fetch usage log detail"));
    try {
        // The detail record wraps the log entry itself, so the id logged below is read from
        // `detail.log`.
        const CustomerPackageUsageLogDetail detail = CustomerPackageUsageLogDetail::fromJson(dataOf(body));
        logSuccess(QStringLiteral("Fetched usage log detail"),
            QString(QStringLiteral("ID: ") + QString::number(detail.log.id)));
        co_return detail;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
