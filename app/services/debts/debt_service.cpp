/*
 * The list calls rebuild the server's answer under fixed keys, while the by-id calls return its
 * "data" object unchanged. A payment takes three steps: debtPaymentBody checks the input and
 * builds the body, createDebtPayment settles the idempotency key, and recordDebtPayment posts
 * both, so a kept body and key can enter at the last step. Failed reads go through handleError and
 * are rethrown; a failed post goes through WriteFailure::throwMapped. The static helpers only
 * build or read data and send nothing.
 */
#include "services/debts/debt_service.h"

#include "services/api/answer_shape.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>

namespace {

// The "data" object of an accepted answer.
QJsonObject debtData(const ApiResponse &answer, const QString &context)
{
    return AnswerShape::dataObject(answer, context);
}

} // namespace

// Its console lines carry the sales family's tag: a debt is one of the server's sales, made on credit.
DebtService::DebtService()
    : BaseApiService(QStringLiteral("SaleService"))
{
}

ApiQuery DebtService::debtQuery(int page, const DebtQuery &filters)
{
    ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), 20 } };
    // These filters are tested for presence only, so a set but empty text is still sent; leave the
    // optional unset to drop a filter.
    if (filters.status)
        query.append({ QStringLiteral("status"), *filters.status });
    if (filters.startDate)
        query.append({ QStringLiteral("start_date"), *filters.startDate });
    if (filters.endDate)
        query.append({ QStringLiteral("end_date"), *filters.endDate });
    if (filters.customerId)
        query.append({ QStringLiteral("customer_id"), *filters.customerId });
    // One request carries at most one "due_date_filter". With overdue set and dueSoonDays 7, only
    // "overdue" goes out; dueSoonDays 7 alone sends "coming_due" with "coming_due_days" 7, and 0
    // sends neither.
    if (filters.overdue) {
        query.append({ QStringLiteral("due_date_filter"), QStringLiteral("overdue") });
    } else if (filters.dueSoonDays && *filters.dueSoonDays > 0) {
        query.append({ QStringLiteral("due_date_filter"), QStringLiteral("coming_due") });
        query.append({ QStringLiteral("coming_due_days"), *filters.dueSoonDays });
    }
    return query;
}

QCoro::Task<QJsonObject> DebtService::getDebts(int page, DebtQuery filters) const
{
    const QString op = QStringLiteral("ดึงรายการใบแจ้งหนี้");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการใบแจ้งหนี้"), QString(QStringLiteral("page: ") + QString::number(page)));
        const QString path = QStringLiteral("/sales/debts");
        const ApiResponse answer = co_await get(path, debtQuery(page, filters));
        const QJsonObject data = debtData(answer, path);
        // "debts" is always present in the result: anything but an array under the server's "data"
        // becomes an empty list.
        QJsonObject result { { QStringLiteral("debts"),
            data.value(u"data").isArray() ? data.value(u"data") : QJsonArray() } };
        // Unlike "debts", these two objects are left out when the server gave none, so callers
        // must test for them before reading.
        if (data.value(u"pagination").isObject())
            result.insert(QStringLiteral("pagination"), data.value(u"pagination"));
        if (data.value(u"summary").isObject())
            result.insert(QStringLiteral("summary"), data.value(u"summary"));
        // Every record must read as a sale before the answer counts as given.
        const qsizetype count = debtsOf(result).size();
        logSuccess(QStringLiteral("ดึงรายการใบแจ้งหนี้สำเร็จ"), QString(QStringLiteral("count: ") + QString::number(count)));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Expects the object getDebts returns, not the server's own "data". Without a "debts" array the
// list is empty; an element that is not an object reaches Sale::fromJson as an empty one.
QList<Sale> DebtService::debtsOf(const QJsonObject &answer)
{
    QList<Sale> debts;
    for (const QJsonValue &value : answer.value(u"debts").toArray())
        debts.append(Sale::fromJson(value.toObject()));
    return debts;
}

QCoro::Task<QJsonObject> DebtService::getDebtSaleById(qint64 saleId) const
{
    const QString op = QStringLiteral("ดึงรายละเอียดใบแจ้งหนี้");
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายละเอียดใบแจ้งหนี้"), QString(QStringLiteral("ID: ") + QString::number(saleId)));
        const QString path = QStringLiteral("/sales/debts/") + QString::number(saleId);
        const ApiResponse answer = co_await get(path);
        // Handed on without being read as a Sale, so a caller that needs a model has to parse it
        // and deal with bad fields itself.
        const QJsonObject data = debtData(answer, path);
        logSuccess(QStringLiteral("ดึงรายละเอียดใบแจ้งหนี้สำเร็จ"));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QJsonObject DebtService::debtPaymentBody(int paymentType, double amount, double totalAmount,
    const std::optional<qint64> &saleId, const std::optional<QList<qint64>> &saleIds)
{
    QList<qint64> ids;
    // A given list wins even when it is empty: an empty saleIds together with saleId 5 is refused
    // below, and the single id is not used as a fallback.
    if (saleIds)
        ids = *saleIds;
    else if (saleId)
        ids = { *saleId };
    if (ids.isEmpty())
        throw AppError(QStringLiteral("ต้องระบุ saleId หรือ saleIds"));
    // The finite tests are needed because every ordered comparison with NaN is false, so NaN would
    // slip past the range tests. The amount is compared after conversion to satang, not as a raw
    // double. totalAmount may be 0, and it is checked even when several sales keep it out of the
    // body.
    if (!std::isfinite(amount) || numfmt::toSatang(amount) <= 0 || !std::isfinite(totalAmount) || totalAmount < 0)
        throw AppError(QStringLiteral("จำนวนเงินไม่ถูกต้อง"));
    // Rounded once, so that "amount" and "sale_paid_amount" cannot differ.
    const double paid = numfmt::roundTo(amount, 2);
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    QJsonObject body { { QStringLiteral("sale_ids"), list }, { QStringLiteral("amount"), paid },
        { QStringLiteral("payment_type"), paymentType } };
    // The count decides, not which parameter was used. Paying 300 of 1000 on sale 5 adds sale_id
    // 5, sale_paid_amount 300 and total_amount 1000, also when it came as a list of one.
    // Duplicates are not merged, so the list 5, 5 counts as two sales and gets none of these.
    if (ids.size() == 1) {
        body.insert(QStringLiteral("sale_id"), ids.first());
        body.insert(QStringLiteral("sale_paid_amount"), paid);
        body.insert(QStringLiteral("total_amount"), numfmt::roundTo(totalAmount, 2));
    }
    return body;
}

QCoro::Task<QJsonObject> DebtService::createDebtPayment(int paymentType, double amount, double totalAmount,
    std::optional<qint64> saleId, std::optional<QList<qint64>> saleIds, QString idempotencyKey) const
{
    QJsonObject body;
    // Covers only the building of the body. The await below stays outside because
    // recordDebtPayment handles its own failures, and catching them here would handle them twice.
    try {
        body = debtPaymentBody(paymentType, amount, totalAmount, saleId, saleIds);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างการชำระหนี้"));
        throw;
    }
    QString key = std::move(idempotencyKey);
    // A key made here is not given back to the caller. Whoever wants to send the same payment
    // again must choose the key beforehand and pass it in.
    if (key.isEmpty())
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject data = co_await recordDebtPayment(body, key);
    co_return data;
}

// Posts the body as given and repeats none of debtPaymentBody's checks, so the body should come
// from there. A resend needs both the same body and the same key.
QCoro::Task<QJsonObject> DebtService::recordDebtPayment(QJsonObject body, QString idempotencyKey) const
{
    const QString op = QStringLiteral("สร้างการชำระหนี้");
    RequestOptions options;
    options.idempotencyKey = std::move(idempotencyKey);
    try {
        logOperation(QStringLiteral("กำลังบันทึกการชำระหนี้"),
            QString(QStringLiteral("sales: ") + QString::number(body.value(u"sale_ids").toArray().size())
                + QStringLiteral(", amount: ") + numfmt::formatFixed(body.value(u"amount").toDouble(), 2)));
        const QString path = QStringLiteral("/debt-payments");
        const ApiResponse answer = co_await post(path, body, options);
        const QJsonObject data = debtData(answer, path);
        logSuccess(QStringLiteral("บันทึกการชำระหนี้สำเร็จ"));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        // The handler has no throw or co_return of its own after this call, so throwMapped must
        // leave by an exception. The lambda lets it decide whether handleError runs.
        WriteFailure::throwMapped(std::current_exception(), [&] { handleError(std::current_exception(), op); });
    }
}

QCoro::Task<QJsonObject> DebtService::getDebtPayments(
    int page, std::optional<int> paymentType, std::optional<QString> startDate, std::optional<QString> endDate) const
{
    const QString op = QStringLiteral("ดึงรายการการชำระหนี้");
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายการการชำระหนี้"), QString(QStringLiteral("page: ") + QString::number(page)));
        // The page size is named "limit" here, while the debt list uses "per_page"; the two are
        // not interchangeable.
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("limit"), 50 } };
        if (paymentType)
            query.append({ QStringLiteral("payment_type"), *paymentType });
        if (startDate)
            query.append({ QStringLiteral("start_date"), *startDate });
        if (endDate)
            query.append({ QStringLiteral("end_date"), *endDate });
        const QString path = QStringLiteral("/debt-payments");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject data = debtData(answer, path);
        // Both keys are always set, with an empty array or object standing in for a missing or
        // wrongly typed value, so callers can read "pagination" without the test a getDebts result
        // needs.
        const QJsonObject result {
            { QStringLiteral("payments"), data.value(u"data").isArray() ? data.value(u"data") : QJsonArray() },
            { QStringLiteral("pagination"),
                data.value(u"pagination").isObject() ? data.value(u"pagination") : QJsonObject() },
        };
        logSuccess(QStringLiteral("ดึงรายการการชำระหนี้สำเร็จ"));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Takes the id of a payment, not of a sale; the debt itself is fetched with getDebtSaleById.
QCoro::Task<QJsonObject> DebtService::getDebtPaymentById(qint64 paymentId) const
{
    const QString op = QStringLiteral("ดึงรายละเอียดการชำระหนี้");
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายละเอียดการชำระหนี้"), QString(QStringLiteral("ID: ") + QString::number(paymentId)));
        const QString path = QStringLiteral("/debt-payments/") + QString::number(paymentId);
        const ApiResponse answer = co_await get(path);
        const QJsonObject data = debtData(answer, path);
        logSuccess(QStringLiteral("ดึงรายละเอียดการชำระหนี้สำเร็จ"));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
