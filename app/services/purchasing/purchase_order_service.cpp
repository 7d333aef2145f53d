/*
 * Carries out the calls on "/purchase-orders": listing, reading, creating, updating, confirming,
 * cancelling, receiving, numbering and the tax report. Most of them log the operation, await the
 * request, let AnswerShape take the "data" out of the answer, build the model and log the success;
 * on an exception they run the owner check, then handleError, and throw it on. Two differ: the
 * received details are fetched without a handler of their own, and the next number falls back to
 * one made on the device. The report calls are passed to taxreport. The file keeps no state
 * between calls.
 */
#include "services/purchasing/purchase_order_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/purchasing/tax_report_calls.h"

#include <QJsonDocument>
#include <QUuid>

namespace {

const core::Logger kLog { QStringLiteral("PurchaseOrderService") };

// The stem of every path that concerns one order; confirm, cancel and the receiving calls append
// their own part to it.
QString purchaseOrderPath(qint64 id)
{
    return QStringLiteral("/purchase-orders/") + QString::number(id);
}

QString purchaseIdText(qint64 id)
{
    return QStringLiteral("ID: ") + QString::number(id);
}

// "ID: " and the answer's data.id, as the success lines name the order the server answered with.
QString answeredIdText(const ApiResponse &answer)
{
    // Every step tolerates a missing or wrongly shaped value, so an answer without an id logs a
    // bare "ID: " and cannot fail a call that has already succeeded. Going through a variant
    // prints a number and a text alike.
    return QStringLiteral("ID: ")
        + answer.data.toObject().value(u"data").toObject().value(u"id").toVariant().toString();
}

// The figures of an order's body go as reals (10.0, not 10).
RequestOptions orderFiguresAsReals(const QJsonObject &body)
{
    // The body travels inside the returned options, which is why the callers pass an empty
    // QJsonValue as the body itself. Matching is by field name: a new figure that has to go as a
    // real must be added to this list.
    return BaseApiService::withReals(body,
        { QStringLiteral("subtotal"), QStringLiteral("tax"), QStringLiteral("total"), QStringLiteral("quantity"),
            QStringLiteral("unit_cost"), QStringLiteral("price_per_package"), QStringLiteral("quantity_per_package") });
}

// Names the type for the debug dump only. JSON has a single number type, so whole numbers are told
// apart by value.
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // toInteger answers 0 for a number with a fraction: 2.5 is compared with 0 and is a
        // "double", 2.0 is compared with 2 and is an "int".
        return value.toDouble() == double(value.toInteger()) ? QStringLiteral("int") : QStringLiteral("double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("Null");
    default:
        return QStringLiteral("Object");
    }
}

QString jsonValueText(const QJsonValue &value)
{
    // Null and missing come first because a variant would turn both into an empty text, which
    // could not be told from an empty string.
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // An object or an array has no text form as a variant and comes out empty.
    return value.toVariant().toString();
}

// Writes both quantities with their JSON types, so that a quantity sent as the text "5" can be
// told from the number 5 in the log. It only reads the entries.
void dumpReceivedDetails(qint64 id, const QList<QJsonObject> &entries)
{
    kLog.given(QStringLiteral("=== RECEIVED DETAILS DEBUG ==="));
    kLog.given(QStringLiteral("Purchase Order ID: ") + QString::number(id));
    kLog.given(QStringLiteral("Data count: ") + QString::number(entries.size()));
    for (const QJsonObject &entry : entries) {
        const QJsonValue ordered = entry.value(u"ordered_quantity");
        const QJsonValue received = entry.value(u"received_quantity");
        kLog.given(QStringLiteral("---"));
        kLog.given(QStringLiteral("Product: ") + jsonValueText(entry.value(u"product_name")));
        kLog.given(QStringLiteral("ordered_quantity: ") + jsonValueText(ordered) + QStringLiteral(" (type: ")
            + jsonTypeName(ordered) + u')');
        kLog.given(QStringLiteral("received_quantity: ") + jsonValueText(received) + QStringLiteral(" (type: ")
            + jsonTypeName(received) + u')');
        kLog.given(QStringLiteral("is_weight: ") + jsonValueText(entry.value(u"is_weight")));
        kLog.given(QStringLiteral("unit_price: ") + jsonValueText(entry.value(u"unit_price")));
    }
    kLog.given(QStringLiteral("=== END DEBUG ==="));
}

} // namespace

PurchaseOrderService::PurchaseOrderService()
    : BaseApiService(QStringLiteral("PurchaseOrderService"))
{
}

QCoro::Task<PaginationResponse<PurchaseOrder>> PurchaseOrderService::getPurchaseOrders(
    int page, int perPage, PurchaseOrderFilters filters) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ Purchase Orders"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // An empty status counts as no filter. The other filters are sent whenever they hold a
        // value.
        if (filters.status && !filters.status->isEmpty())
            query.append({ QStringLiteral("status"), *filters.status });
        if (filters.supplierId)
            query.append({ QStringLiteral("supplier_id"), *filters.supplierId });
        if (filters.startDate)
            query.append({ QStringLiteral("start_date"), *filters.startDate });
        if (filters.endDate)
            query.append({ QStringLiteral("end_date"), *filters.endDate });
        const QString path = QStringLiteral("/purchase-orders");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        // Building the model happens inside the try, so an exception from a malformed order takes
        // the same path as a failed request.
        PaginationResponse<PurchaseOrder> result
            = PaginationResponse<PurchaseOrder>::fromJson(data, &PurchaseOrder::fromJson);
        // The total is read from the raw map for the log alone; if it is missing, the line ends
        // after "total: " and the result is still answered.
        logSuccess(QStringLiteral("ดึงรายการ Purchase Orders สำเร็จ"),
            QString(QStringLiteral("total: ")
                + data.value(u"pagination").toObject().value(u"total").toVariant().toString()));
        co_return result;
    } catch (...) {
        // Must stay ahead of handleError: what it throws leaves at once and is not reported as a
        // failed call. If it returns, the error is handled and the bare throw passes the same
        // exception to the caller. The other handlers that end in throw keep this order.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถดึงรายการ Purchase Orders ได้"));
        throw;
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderService::getPurchaseOrder(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล Purchase Order"), purchaseIdText(id));
        const QString path = purchaseOrderPath(id);
        const ApiResponse answer = co_await get(path);
        // The path doubles as the label given to AnswerShape, here and in the other calls of this
        // kind.
        PurchaseOrder order = PurchaseOrder::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงข้อมูล Purchase Order สำเร็จ"), purchaseIdText(id));
        co_return order;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), QStringLiteral("ไม่สามารถดึงข้อมูล Purchase Order ID: ") + QString::number(id));
        throw;
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderService::createPurchaseOrder(QJsonObject body, QString idempotencyKey) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง Purchase Order"),
            QString(QStringLiteral("data: ") + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))));
        const QString path = QStringLiteral("/purchase-orders");
        RequestOptions options = orderFiguresAsReals(body);
        // The key is passed on as the caller gave it, with no replacement for an empty one, unlike
        // in confirmPurchaseOrderReceivedWithDetails. A caller that repeats the call for the same
        // order should hand in the same key.
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        PurchaseOrder order = PurchaseOrder::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้าง Purchase Order สำเร็จ"), answeredIdText(answer));
        co_return order;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถสร้าง Purchase Order"));
        throw;
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderService::updatePurchaseOrder(qint64 id, QJsonObject body) const
{
    try {
        logOperation(QStringLiteral("กำลังอัปเดต Purchase Order"),
            QString(purchaseIdText(id) + QStringLiteral(", data: ")
                + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))));
        const QString path = purchaseOrderPath(id);
        // The figures are treated as in createPurchaseOrder, but no idempotency key is set, since
        // a PUT to one order's path is meant to be repeatable.
        const RequestOptions options = orderFiguresAsReals(body);
        const ApiResponse answer = co_await put(path, QJsonValue(), options);
        PurchaseOrder order = PurchaseOrder::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("อัปเดต Purchase Order สำเร็จ"), answeredIdText(answer));
        co_return order;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), QStringLiteral("ไม่สามารถอัปเดต Purchase Order ID: ") + QString::number(id));
        throw;
    }
}

// Answers the "data" map as received instead of a PurchaseOrder, so the caller reads the fields it
// needs by name. The request has no body, only the key.
QCoro::Task<QJsonObject> PurchaseOrderService::confirmPurchaseOrder(qint64 id, QString idempotencyKey) const
{
    try {
        logOperation(QStringLiteral("กำลังยืนยัน Purchase Order"), purchaseIdText(id));
        const QString path = purchaseOrderPath(id) + QStringLiteral("/confirm");
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        QJsonObject data = AnswerShape::dataObject(answer, path);
        logSuccess(QStringLiteral("ยืนยัน Purchase Order สำเร็จ"), answeredIdText(answer));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถยืนยัน Purchase Order ID: ") + QString::number(id));
        throw;
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderService::cancelPurchaseOrder(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังยกเลิก Purchase Order"), purchaseIdText(id));
        const QString path = purchaseOrderPath(id) + QStringLiteral("/cancel");
        // Sent without a body and without an idempotency key.
        const ApiResponse answer = co_await post(path);
        PurchaseOrder order = PurchaseOrder::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ยกเลิก Purchase Order สำเร็จ"), answeredIdText(answer));
        co_return order;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), QStringLiteral("ไม่สามารถยกเลิก Purchase Order ID: ") + QString::number(id));
        throw;
    }
}

// Has no try block: a failed request or a wrongly shaped answer reaches the caller directly,
// without passing handleError.
QCoro::Task<QList<QJsonObject>> PurchaseOrderService::getPurchaseOrderReceivedDetails(qint64 id) const
{
    logOperation(QStringLiteral("กำลังดึงรายละเอียดการรับสินค้า"), purchaseIdText(id));
    const QString path = purchaseOrderPath(id) + QStringLiteral("/received-details");
    const ApiResponse answer = co_await get(path);
    const QJsonArray data = AnswerShape::dataArray(answer, path);
    QList<QJsonObject> entries;
    entries.reserve(data.size());
    // An entry that is not an object becomes an empty one rather than being dropped, so the list
    // keeps the length and the order of the answer.
    for (const QJsonValue &entry : data)
        entries.append(entry.toObject());
    dumpReceivedDetails(id, entries);
    logSuccess(QStringLiteral("ดึงรายละเอียดการรับสินค้าสำเร็จ"), purchaseIdText(id));
    co_return entries;
}

QCoro::Task<PurchaseOrder> PurchaseOrderService::confirmPurchaseOrderReceivedWithDetails(
    qint64 id, QJsonObject payload, QString idempotencyKey) const
{
    try {
        logOperation(QStringLiteral("กำลังยืนยันการรับสินค้าแบบระบุจำนวน"),
            QString(purchaseIdText(id) + QStringLiteral(", data: ")
                + QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))));
        const QString path = purchaseOrderPath(id) + QStringLiteral("/confirm-received-with-details");
        // Of the payload's figures only the received quantities are forced to reals, so a whole 3
        // goes as 3.0.
        RequestOptions options = withReals(payload, { QStringLiteral("received_quantity") });
        // An empty key is replaced by a new UUID on every call, so two calls with an empty key
        // carry different keys. To have a repeated call carry the same key, the caller must supply
        // it.
        options.idempotencyKey
            = idempotencyKey.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : idempotencyKey;
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        PurchaseOrder order = PurchaseOrder::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ยืนยันการรับสินค้าพร้อมรายละเอียดสำเร็จ"), answeredIdText(answer));
        co_return order;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), QStringLiteral("ไม่สามารถยืนยันการรับสินค้าแบบระบุจำนวน ID: ") + QString::number(id));
        throw;
    }
}

// Builds "PO", the date as eight digits, a dash and the milliseconds of the current second padded
// to three digits: 7 ms ends in "-007". The suffix is a part of the clock time from 000 to 999,
// not a running count. The time comes in as an argument, so the result depends on nothing else.
QString PurchaseOrderService::localOrderNumber(const QDateTime &now)
{
    return QStringLiteral("PO") + now.toString(QStringLiteral("yyyyMMdd")) + u'-'
        + QStringLiteral("%1").arg(now.time().msec(), 3, 10, QLatin1Char('0'));
}

// Answers a number even when the server gives none. A failed request, an answer without a "data"
// map and a "next_number" that is not a text all end at the local number; only what
// rethrowIfOwnerGone throws gets out of the handler.
QCoro::Task<QString> PurchaseOrderService::getNextPurchaseOrderNumber() const
{
    try {
        const ApiResponse answer = co_await get(QStringLiteral("/purchase-orders/next-number"));
        // Read by hand instead of through AnswerShape, so that an unexpected shape leads to the
        // fallback quietly.
        const QJsonValue data = answer.data.toObject().value(u"data");
        const QJsonValue next = data.toObject().value(u"next_number");
        if (data.isObject() && next.isString())
            co_return next.toString();
    } catch (...) {
        // No handleError and no throw here: if this returns, the error is dropped and control runs
        // on to the local number below.
        rethrowIfOwnerGone();
    }
    co_return localOrderNumber(core::Clock::now());
}
// Not a coroutine itself: it returns the helper's task, so logging and error handling are left to
// taxreport::fetch. The Thai text names the kind of report.
QCoro::Task<QJsonObject> PurchaseOrderService::getPurchaseTaxReport(QString startDate, QString endDate) const
{
    return taxreport::fetch(*this, QStringLiteral("/purchase-orders/reports/purchase-tax-report"),
        QStringLiteral("ภาษีซื้อ"), std::move(startDate), std::move(endDate));
}

// Uses the same path and report name as getPurchaseTaxReport; the helper that is called makes the
// difference, and the whole answer comes back instead of a map.
QCoro::Task<ApiResponse> PurchaseOrderService::downloadPurchaseTaxReportExcel(QString startDate, QString endDate) const
{
    return taxreport::download(*this, QStringLiteral("/purchase-orders/reports/purchase-tax-report"),
        QStringLiteral("ภาษีซื้อ"), std::move(startDate), std::move(endDate));
}
