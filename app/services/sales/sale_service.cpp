/*
 * Calculates carts, records sales and refunds, reads sales back and assigns customers, all through
 * the server. The calls share a pattern: log, send, read the reply through saleData or
 * calculationOf, and pass failures through handleError. Recording a sale goes further: a failed
 * post leaves as a SalePostFailure, while a reply without lines is completed through getSale or
 * getSales. Once the server has recorded a sale or refund, a gap in the reply is logged or filled
 * and not reported as a failure, so the user is not led to repeat it.
 */
#include "services/sales/sale_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/aside_reading.h"
#include "services/api/write_answer.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QUuid>

namespace {

const QString kOperation = QStringLiteral("คำนวณ Cart");
const core::Logger kSalesLog { QStringLiteral("SaleService") };

QJsonObject requestBody(const QList<QJsonObject> &items)
{
    QJsonArray lines;
    for (const QJsonObject &item : items)
        lines.append(item);
    return QJsonObject { { QStringLiteral("items"), lines } };
}

// The reply's "data" as a calculation; a reply that is not a success is a failure.
CartCalculation calculationOf(const QJsonObject &body)
{
    // Stricter than saleData, which accepts a reply that lacks "success": here it must be present
    // and be the boolean true.
    if (body.value(u"success") != QJsonValue(true))
        throw core::JsonError(QStringLiteral("the calculation's \"success\" is not true"));
    const QJsonValue data = body.value(u"data");
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
    return CartCalculation::fromJson(data.toObject());
}

QVariant summaryText(const CartCalculation &calculation)
{
    return QVariant(QStringLiteral("subtotal: ") + QString::number(calculation.summary.subtotal)
        + QStringLiteral(", tax: ") + QString::number(calculation.summary.tax));
}

} // namespace

SaleService::SaleService()
    : BaseApiService(QStringLiteral("SaleService"))
{
}

QCoro::Task<CartCalculation> SaleService::calculateCart(QList<QJsonObject> items) const
{
    try {
        logOperation(
            QStringLiteral("กำลังคำนวณ Cart"), QVariant(QStringLiteral("items: ") + QString::number(items.size())));
        const ApiResponse answer = co_await post(QStringLiteral("/sales/calculate"), requestBody(items));
        const CartCalculation calculation = calculationOf(answer.object());
        logSuccess(QStringLiteral("คำนวณ Cart สำเร็จ"), summaryText(calculation));
        co_return calculation;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), kOperation);
        throw;
    }
}

namespace {

// The "data" object of an answer whose "success" is not false.
QJsonObject saleData(const ApiResponse &answer, const QString &context)
{
    return AnswerShape::dataObject(answer, context);
}

// "data"."id" as an integer, a text of digits parsed; anything else none.
std::optional<qint64> idOf(const QJsonValue &value)
{
    // The number 41 and the text " 41 " both give 41, while "A41", an empty text and null give
    // none. None makes recordSale fall back to the bill number.
    if (value.isDouble())
        return value.toInteger();
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<Sale> SaleService::createSale(SaleRequest request, QString idempotencyKey) const
{
    // The request is turned into JSON before the coroutine starts, and recordSale owns that copy,
    // so nothing refers to the request while the post is pending.
    return recordSale(request.toJson(), std::move(idempotencyKey));
}

QCoro::Task<Sale> SaleService::recordSale(QJsonObject body, QString idempotencyKey) const
{
    const QString op = QStringLiteral("สร้างการขาย");
    // Both outlive the try because the completion step needs them: the sale to see whether its
    // lines came, and the raw data for its id and bill number.
    QJsonObject data;
    Sale sale;
    try {
        logOperation(QStringLiteral("กำลังบันทึกการขาย"),
            QString(QStringLiteral("items: ") + QString::number(body.value(u"items").toArray().size())
                + QStringLiteral(", total: ") + numfmt::formatFixed(body.value(u"total").toDouble(), 2)));
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(QStringLiteral("/sales"), body, options);
        data = saleData(answer, QStringLiteral("/sales"));
        sale = Sale::fromJson(data);
        logSuccess(
            QStringLiteral("บันทึกการขายสำเร็จ"), QString(QStringLiteral("bill: ") + sale.billNumber.value_or(QString())));
    } catch (...) {
        rethrowIfOwnerGone();
        // Kind and code have to be taken from the original exception now. In the inner handler
        // below, current_exception would give the mapped AppError in its place.
        const SalePostFailure::Kind kind = SalePostFailure::kindOf(std::current_exception());
        const QString code = writeErrorCodeOf(std::current_exception());
        try {
            // handleError is expected to throw the failure as an AppError. Its message is kept and
            // joined with the kind and code read above, so the caller gets all three in one
            // exception.
            handleError(std::current_exception(), op);
        } catch (const AppError &mapped) {
            throw SalePostFailure(kind, mapped.message(), code);
        }
        // Reached when handleError returns normally; the original exception is then the current
        // one again and goes on to the caller.
        throw;
    }
    // From here on the sale exists on the server, since a failed post has already left the
    // function.
    if (!sale.items.isEmpty())
        co_return sale;
    // The sale is recorded; a reply without its lines is completed from the server, and a
    // failure of that only leaves the sale as first answered.
    try {
        const std::optional<qint64> id = idOf(data.value(u"id"));
        if (id)
            co_return co_await getSale(*id);
        const QString bill = data.value(u"bill_number").toVariant().toString();
        // A bill number sent as a number is searched as text, 1024 as "1024". A missing, empty or
        // null one skips the search, which would otherwise run without a usable number.
        if (!bill.isEmpty() && !data.value(u"bill_number").isNull()) {
            // The first page with a single entry is enough. If nothing is found, the sale as first
            // answered is returned at the end.
            const PaginationResponse<Sale> page = co_await getSales(bill, 1, 1);
            if (!page.data().isEmpty())
                co_return page.data().first();
        }
    } catch (const std::exception &failure) {
        // This comes before the logging so that whatever it rethrows is not swallowed here like an
        // ordinary failed lookup.
        rethrowIfOwnerGone();
        kSalesLog.failure(QStringLiteral("ดึงการขายที่บันทึกแล้วไม่สำเร็จ: ") + QString::fromUtf8(failure.what()));
    }
    co_return sale;
}

QCoro::Task<PaginationResponse<Sale>> SaleService::getSales(std::optional<QString> billNumber, int page, int pageSize,
    std::optional<QString> startDate, std::optional<QString> endDate, std::optional<qint64> userId) const
{
    const QString op = QStringLiteral("ดึงรายการการขาย");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการการขาย"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(pageSize)));
        // Paging is sent with every request, the filters only when set. Presence is what counts
        // here: a filter that holds an empty text is still sent.
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), pageSize } };
        if (startDate)
            query.append({ QStringLiteral("start_date"), *startDate });
        if (endDate)
            query.append({ QStringLiteral("end_date"), *endDate });
        if (userId)
            query.append({ QStringLiteral("user_id"), *userId });
        if (billNumber)
            query.append({ QStringLiteral("bill_number"), *billNumber });
        // A page can be large: its sales are read on the worker that parses it.
        AsideReading<PaginationResponse<Sale>> reading([](const ApiResponse &answer) {
            // The lambda captures nothing, so it touches neither this service nor the coroutine's
            // variables while it runs on the worker.
            return PaginationResponse<Sale>::fromJson(saleData(answer, QStringLiteral("/sales")),
                [](const QJsonObject &json) { return Sale::fromJson(json); });
        });
        // The order is fixed: the reading supplies the options, the request runs with them, and
        // take then gets the page from that same answer. The reading is a local of the coroutine,
        // so it stays alive during the wait.
        RequestOptions options = reading.options();
        const ApiResponse answer = co_await get(QStringLiteral("/sales"), query, std::move(options));
        PaginationResponse<Sale> result = reading.take(answer);
        logSuccess(QStringLiteral("ดึงรายการการขายสำเร็จ"),
            QString(QStringLiteral("count: ") + QString::number(result.data().size())));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Sale> SaleService::getSale(qint64 id) const
{
    // The id is part of the operation name, so a reported failure tells which sale could not be
    // read.
    const QString op = QStringLiteral("ดึงข้อมูลการขาย ID ") + QString::number(id);
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลการขาย"), QString(QStringLiteral("ID: ") + QString::number(id)));
        const QString path = QStringLiteral("/sales/") + QString::number(id);
        const ApiResponse answer = co_await get(path);
        const Sale sale = Sale::fromJson(saleData(answer, path));
        logSuccess(QStringLiteral("ดึงข้อมูลการขายสำเร็จ"));
        co_return sale;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QJsonObject SaleService::refundBody(const QList<QJsonObject> &items, const QList<QJsonObject> &payments,
    const std::optional<QList<Discount>> &discounts)
{
    // The refund lines use the same "items" wrapping as the cart calculation. "payments" is added
    // even when the list is empty, whereas "discounts" appears only if there is at least one.
    QJsonObject body = requestBody(items);
    QJsonArray paid;
    for (const QJsonObject &payment : payments)
        paid.append(payment);
    body.insert(QStringLiteral("payments"), paid);
    if (discounts && !discounts->isEmpty()) {
        QJsonArray list;
        for (const Discount &discount : *discounts)
            list.append(discount.toJson());
        body.insert(QStringLiteral("discounts"), list);
    }
    body.insert(QStringLiteral("refund_reason"), QStringLiteral("คืนสินค้า"));
    return body;
}

QCoro::Task<QJsonObject> SaleService::createRefund(qint64 saleId, QList<QJsonObject> items, QList<QJsonObject> payments,
    std::optional<QList<Discount>> discounts, QString idempotencyKey) const
{
    const QString op = QStringLiteral("สร้างการคืนเงิน");
    RequestOptions options;
    // A refund is sent with a key in any case: the caller's, or a fresh UUID. A generated key
    // differs from call to call, so a caller that repeats a refund and wants the server to see it
    // as the same one must pass the same key both times.
    options.idempotencyKey
        = idempotencyKey.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : std::move(idempotencyKey);
    try {
        logOperation(QStringLiteral("กำลังสร้างการคืนเงิน"),
            QString(QStringLiteral("sale: ") + QString::number(saleId) + QStringLiteral(", items: ")
                + QString::number(items.size())));
        const QString path = QStringLiteral("/sales/") + QString::number(saleId) + QStringLiteral("/refund");
        const ApiResponse answer = co_await post(path, refundBody(items, payments, discounts), options);
        const QJsonObject bill = saleData(answer, path);
        // The server recorded the refund: an answer without its number is still that refund,
        // never a failure that would invite the user to refund again.
        const QString number = bill.value(u"bill_number").toVariant().toString();
        // Text conversion accepts a number or a text; null or a missing field ends up empty and
        // leads to the warning, with the bill still returned.
        if (number.isEmpty())
            kSalesLog.warning(QStringLiteral("The recorded refund came without \"bill_number\""));
        logSuccess(QStringLiteral("สร้างการคืนเงินสำเร็จ"), QString(QStringLiteral("bill: ") + number));
        co_return bill;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Sale> SaleService::assignCustomerToSale(qint64 customerId, qint64 saleId) const
{
    const QString op = QStringLiteral("ระบุลูกค้าให้ sale ID ") + QString::number(saleId);
    try {
        logOperation(QStringLiteral("กำลังระบุลูกค้า"),
            QString(QStringLiteral("sale: ") + QString::number(saleId) + QStringLiteral(", customer: ")
                + QString::number(customerId)));
        const QString path = QStringLiteral("/sales/") + QString::number(saleId) + QStringLiteral("/customer");
        const QJsonObject body { { QStringLiteral("customer_id"), customerId } };
        const ApiResponse answer = co_await patch(path, body);
        // The returned sale is read from the server's reply, not patched together locally, so it
        // shows the customer as the server stored it.
        const Sale sale = Sale::fromJson(saleData(answer, path));
        logSuccess(QStringLiteral("ระบุลูกค้าสำเร็จ"));
        co_return sale;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
