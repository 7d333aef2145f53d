/*
 * Each operation here logs its start, awaits one HTTP call, unwraps the answer with
 * AnswerShape::dataObject and logs success only once the answer has been read. The customer and
 * points-history calls build typed models, the two lists through pageOf, while the manual points
 * and credit calls share dataCall and hand back plain JSON. On failure rethrowIfOwnerGone runs
 * first, then the error is handled under the operation's label and thrown on to the caller. The
 * class adds no fields of its own, so its methods need no order among themselves.
 */
#include "services/customers/customer_service.h"

#include "models/customers/customer_form_rules.h"
#include "services/api/answer_shape.h"
#include "services/api/write_failure.h"
#include "utils/number_format.h"

namespace {

// The tail brings its own leading slash and is read as Latin-1, so keep it plain ASCII: idPath(7,
// "/points") gives "/customers/7/points", and idPath(7) gives "/customers/7".
QString idPath(qint64 id, const char *tail = "")
{
    return QStringLiteral("/customers/") + QString::number(id) + QLatin1String(tail);
}

// Serves log lines only, so it tolerates any shape: a missing "pagination" reads as an empty
// object, and a total that is absent or not a number leaves "total: " with nothing after it.
QString totalOf(const QJsonObject &data)
{
    const QJsonValue total = data.value(u"pagination").toObject().value(u"total");
    return QStringLiteral("total: ") + (total.isDouble() ? QString::number(total.toInteger()) : QString());
}

// A list answer: its "data" object with the records under "data" (missing or null: none) and
// the page object under "pagination", which must be there.
template <class T> PaginationResponse<T> pageOf(QJsonObject data)
{
    // Both tests are needed, since a missing key reads as undefined and not as null. The insert
    // changes only this function's copy; the caller's object, which is logged afterwards, stays as
    // received.
    if (data.value(u"data").isNull() || data.value(u"data").isUndefined())
        data.insert(QStringLiteral("data"), QJsonArray());
    // T must offer a static fromJson that takes a QJsonObject; the lambda hands it over as the
    // reader of one record.
    return PaginationResponse<T>::fromJson(data, [](const QJsonObject &json) { return T::fromJson(json); });
}

} // namespace

CustomerService::CustomerService()
    : BaseApiService(QStringLiteral("CustomerService"))
{
}

// The search text is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the call suspends at co_await.
QCoro::Task<PaginationResponse<Customer>> CustomerService::getCustomers(
    int page, int perPage, std::optional<QString> search) const
{
    // Built outside the try block because the catch handler needs it too.
    const QString op = QStringLiteral("ดึงรายการลูกค้า");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการลูกค้า"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage) + QStringLiteral(", search: ") + search.value_or(QString())));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // An empty search counts as no search: page 2, perPage 20 and "" send only page=2 and
        // per_page=20. Text made of blanks is not empty and is sent.
        if (search && !search->isEmpty())
            query.append({ QStringLiteral("search"), *search });
        const ApiResponse answer = co_await get(QStringLiteral("/customers"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, QStringLiteral("/customers"));
        // Parsing comes before the success line, so an answer whose records cannot be read ends in
        // the handler and is never logged as a success.
        PaginationResponse<Customer> result = pageOf<Customer>(data);
        logSuccess(QStringLiteral("ดึงรายการลูกค้าสำเร็จ"), totalOf(data));
        co_return result;
    } catch (...) {
        // Has to stay first in the handler: when it rethrows, handleError is skipped.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        // Reached only if handleError returns; it passes the original exception on, so the
        // coroutine cannot end without a result or an error.
        throw;
    }
}

QCoro::Task<Customer> CustomerService::getCustomer(qint64 id) const
{
    const QString op = QStringLiteral("ดึงข้อมูลลูกค้า ID ") + QString::number(id);
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลลูกค้า"), QString(QStringLiteral("ID: ") + QString::number(id)));
        const ApiResponse answer = co_await get(idPath(id));
        // Read inside the try block, so a record that fromJson rejects is reported under this
        // operation like a failed request.
        const Customer customer = Customer::fromJson(AnswerShape::dataObject(answer, idPath(id)));
        logSuccess(QStringLiteral("ดึงข้อมูลลูกค้าสำเร็จ"), QString(QStringLiteral("name: ") + customer.name));
        co_return customer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Customer> CustomerService::createCustomer(Customer customer) const
{
    const QString op = QStringLiteral("สร้างลูกค้า");
    try {
        logOperation(QStringLiteral("กำลังสร้างลูกค้าใหม่"),
            QString(QStringLiteral("name: ") + customer.name + QStringLiteral(", phone: ") + customer.phone));
        const ApiResponse answer = co_await post(QStringLiteral("/customers"), customer.toCreateJson());
        // The result is built from the server's answer and not from the argument, so callers
        // should go on with the returned record.
        const Customer created = Customer::fromJson(AnswerShape::dataObject(answer, QStringLiteral("/customers")));
        logSuccess(QStringLiteral("สร้างลูกค้าสำเร็จ"),
            QString(QStringLiteral("name: ") + created.name + QStringLiteral(", phone: ") + created.phone));
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Customer> CustomerService::updateCustomer(qint64 id, Customer customer) const
{
    const QString op = QStringLiteral("แก้ไขลูกค้า ID ") + QString::number(id);
    try {
        logOperation(QStringLiteral("กำลังแก้ไขลูกค้า"), QString(QStringLiteral("ID: ") + QString::number(id)));
        // The path takes the id argument, whatever the customer object holds. The body comes from
        // customerform::updateBody and not from toCreateJson, so a field added for creation does
        // not reach updates by itself.
        const ApiResponse answer = co_await put(idPath(id), customerform::updateBody(customer));
        const Customer changed = Customer::fromJson(AnswerShape::dataObject(answer, idPath(id)));
        logSuccess(QStringLiteral("แก้ไขลูกค้าสำเร็จ"), QString(QStringLiteral("name: ") + changed.name));
        co_return changed;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<PaginationResponse<CustomerPoint>> CustomerService::getCustomerPointsHistory(qint64 id, int page) const
{
    const QString op = QStringLiteral("ดึงประวัติแต้มลูกค้า ID ") + QString::number(id);
    try {
        logOperation(QStringLiteral("กำลังดึงประวัติแต้มลูกค้า"),
            QString(QStringLiteral("customer_id: ") + QString::number(id) + QStringLiteral(", page: ")
                + QString::number(page)));
        // The page size is fixed at 20, so a caller can choose only the page; counted from 1, page
        // 3 would hold entries 41 to 60.
        const ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), 20 } };
        const ApiResponse answer = co_await get(idPath(id, "/points"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, idPath(id, "/points"));
        PaginationResponse<CustomerPoint> result = pageOf<CustomerPoint>(data);
        logSuccess(QStringLiteral("ดึงประวัติแต้มลูกค้าสำเร็จ"), totalOf(data));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Shared path of the points adjustment and the credit calls. The texts are ready-made log and
// error wording, and successKey only picks the value shown in the success line; it does not affect
// the result. All parameters are by value, so they outlive the callers' temporaries while the
// request is pending.
QCoro::Task<QJsonObject> CustomerService::dataCall(QString method, QString path, ApiQuery query, QJsonObject body,
    QString op, QString opLine, QString detail, QString successLine, QString successKey, QString idempotencyKey) const
{
    try {
        logOperation(opLine, detail);
        // Decided before the await: a conditional's temporaries inside an awaited call are
        // destroyed twice by this compiler.
        QJsonValue payload;
        // With an empty body the payload stays a null JSON value instead of becoming {}, which is
        // how the credit history GET passes through here.
        if (!body.isEmpty())
            payload = body;
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await request(method, path, query, payload, options);
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        // A key missing from the answer is no failure: the line then shows the key and a colon
        // with nothing behind them.
        const QJsonValue shown = data.value(successKey);
        logSuccess(successLine,
            QString(successKey + QStringLiteral(": ")
                + (shown.isDouble() ? numfmt::formatShortest(shown.toDouble()) : shown.toVariant().toString())));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        // A given key marks a write that may be sent again, so its failure goes through
        // WriteFailure::throwMapped, with handleError passed as a callback. Calls without a key,
        // such as the credit history, take the plain path below.
        if (!idempotencyKey.isEmpty())
            WriteFailure::throwMapped(std::current_exception(), [&] { handleError(std::current_exception(), op); });
        handleError(std::current_exception(), op);
        throw;
    }
}

// Not a coroutine itself: it builds the arguments and returns dataCall's task, whose handler deals
// with the failures. The points go out unchanged, sign included; only the log text is formatted.
QCoro::Task<QJsonObject> CustomerService::manualPointsAdjustment(
    qint64 id, QString description, double points, QString idempotencyKey) const
{
    return dataCall(QStringLiteral("POST"), idPath(id, "/points/manual"), {},
        QJsonObject { { QStringLiteral("points"), points }, { QStringLiteral("description"), description } },
        QStringLiteral("ปรับแต้มลูกค้า ID ") + QString::number(id), QStringLiteral("กำลังปรับแต้มแบบ manual"),
        QStringLiteral("customer_id: ") + QString::number(id) + QStringLiteral(", points: ")
            + numfmt::formatShortest(points),
        QStringLiteral("ปรับแต้มสำเร็จ"), QStringLiteral("new_total_points"), std::move(idempotencyKey));
}

QCoro::Task<QJsonObject> CustomerService::getCreditTransactions(qint64 id, int page) const
{
    // This endpoint takes "page_size" where the points history takes "per_page". The logged
    // "total" is read from the top level of the data, not from "pagination" as in totalOf.
    return dataCall(QStringLiteral("GET"), idPath(id, "/credit/transactions"),
        { { QStringLiteral("page"), page }, { QStringLiteral("page_size"), 50 } }, {},
        QStringLiteral("ดึงประวัติ credit balance ลูกค้า ID ") + QString::number(id),
        QStringLiteral("กำลังดึงประวัติ credit balance"),
        QStringLiteral("customer_id: ") + QString::number(id) + QStringLiteral(", page: ") + QString::number(page),
        QStringLiteral("ดึงประวัติ credit balance สำเร็จ"), QStringLiteral("total"));
}

QCoro::Task<QJsonObject> CustomerService::topUpCredit(qint64 id, double amount, qint64 paymentMethodId,
    std::optional<qint64> saleId, QString description, QString idempotencyKey) const
{
    QJsonObject body { { QStringLiteral("amount"), amount }, { QStringLiteral("payment_method_id"), paymentMethodId } };
    // Tests presence, not value: without a sale the key is left out rather than sent as null,
    // while a sale id of 0 would still be sent.
    if (saleId)
        body.insert(QStringLiteral("sale_id"), *saleId);
    body.insert(QStringLiteral("description"), description);
    return dataCall(QStringLiteral("POST"), idPath(id, "/credit/top-up"), {}, body,
        QStringLiteral("เติม credit balance ลูกค้า ID ") + QString::number(id), QStringLiteral("กำลังเติม credit balance"),
        QStringLiteral("customer_id: ") + QString::number(id) + QStringLiteral(", amount: ")
            + numfmt::formatShortest(amount),
        QStringLiteral("เติม credit balance สำเร็จ"), QStringLiteral("new_balance"), idempotencyKey);
}

// The path alone tells a deduction from a top-up, so the amount is not negated here: an amount of
// 100 is posted as 100. It is neither rounded nor range-checked on the way, which leaves that to
// the caller.
QCoro::Task<QJsonObject> CustomerService::deductCredit(
    qint64 id, double amount, QString description, std::optional<qint64> saleId, QString idempotencyKey) const
{
    QJsonObject body { { QStringLiteral("amount"), amount }, { QStringLiteral("description"), description } };
    if (saleId)
        body.insert(QStringLiteral("sale_id"), *saleId);
    return dataCall(QStringLiteral("POST"), idPath(id, "/credit/deduct"), {}, body,
        QStringLiteral("หัก credit balance ลูกค้า ID ") + QString::number(id), QStringLiteral("กำลังหัก credit balance"),
        QStringLiteral("customer_id: ") + QString::number(id) + QStringLiteral(", amount: ")
            + numfmt::formatShortest(amount),
        QStringLiteral("หัก credit balance สำเร็จ"), QStringLiteral("new_balance"), idempotencyKey);
}
