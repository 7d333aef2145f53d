/*
 * Converts the payment-method report between JSON and records that nest three deep: the report
 * holds periods, and each period holds one detail per method it was sent. readGroupedReport starts
 * the descent, each fromJson reads its own level and hands inner lists to the records below, and
 * toJson climbs back up the same way through jsonList. Totals, averages and percentages are copied
 * as sent and not checked against the rows. A wrong kind at any depth throws through all levels,
 * so the whole report fails rather than one row.
 */
#include "models/reports/payment_method_report.h"

#include <QJsonArray>

using namespace reportfields;

namespace {

// Works for a record type whose toJson gives a QJsonObject, and keeps the list's order. An empty
// list gives an empty array, so the key that holds it is still written.
template <class Record> QJsonArray jsonList(const QList<Record> &records)
{
    QJsonArray list;
    for (const Record &record : records)
        list.append(record.toJson());
    return list;
}

} // namespace

// Values go in by position and must follow the struct's field order. A count in an amount's place
// is refused as a narrowing conversion, but the last two are both double and could be swapped
// unnoticed.
PaymentMethodSummaryItem PaymentMethodSummaryItem::fromJson(const QJsonObject &json)
{
    return { count(json, QStringLiteral("method_id")), text(json, QStringLiteral("method_name")),
        count(json, QStringLiteral("total_transactions")), amount(json, QStringLiteral("total_amount")),
        amount(json, QStringLiteral("percentage")) };
}

QJsonObject PaymentMethodSummaryItem::toJson() const
{
    return { { QStringLiteral("method_id"), methodId }, { QStringLiteral("method_name"), methodName },
        { QStringLiteral("total_transactions"), totalTransactions }, { QStringLiteral("total_amount"), totalAmount },
        { QStringLiteral("percentage"), percentage } };
}

PaymentMethodSummary PaymentMethodSummary::fromJson(const QJsonObject &json)
{
    PaymentMethodSummary s;
    s.totalAmount = amount(json, QStringLiteral("total_amount"));
    s.totalTransactions = count(json, QStringLiteral("total_transactions"));
    s.uniquePaymentMethods = count(json, QStringLiteral("unique_payment_methods"));
    s.averageAmountPerTransaction = amount(json, QStringLiteral("average_amount_per_transaction"));
    // Rows stay in the order they came. A missing or null list leaves the summary without rows,
    // while its totals above are still kept.
    for (const QJsonObject &item : objects(json, QStringLiteral("payment_methods_summary")))
        s.paymentMethodsSummary.append(PaymentMethodSummaryItem::fromJson(item));
    return s;
}

QJsonObject PaymentMethodSummary::toJson() const
{
    return { { QStringLiteral("total_amount"), totalAmount },
        { QStringLiteral("total_transactions"), totalTransactions },
        { QStringLiteral("unique_payment_methods"), uniquePaymentMethods },
        { QStringLiteral("average_amount_per_transaction"), averageAmountPerTransaction },
        { QStringLiteral("payment_methods_summary"), jsonList(paymentMethodsSummary) } };
}

PaymentMethodDetail PaymentMethodDetail::fromJson(const QJsonObject &json)
{
    PaymentMethodDetail d;
    d.methodId = count(json, QStringLiteral("method_id"));
    d.methodName = text(json, QStringLiteral("method_name"));
    d.transactionCount = count(json, QStringLiteral("transaction_count"));
    d.totalAmount = amount(json, QStringLiteral("total_amount"));
    d.averageAmount = amount(json, QStringLiteral("average_amount"));
    d.minAmount = amount(json, QStringLiteral("min_amount"));
    d.maxAmount = amount(json, QStringLiteral("max_amount"));
    d.percentage = amount(json, QStringLiteral("percentage"));
    return d;
}

QJsonObject PaymentMethodDetail::toJson() const
{
    return { { QStringLiteral("method_id"), methodId }, { QStringLiteral("method_name"), methodName },
        { QStringLiteral("transaction_count"), transactionCount }, { QStringLiteral("total_amount"), totalAmount },
        { QStringLiteral("average_amount"), averageAmount }, { QStringLiteral("min_amount"), minAmount },
        { QStringLiteral("max_amount"), maxAmount }, { QStringLiteral("percentage"), percentage } };
}

// Searches in list order, so of two details with the same id the earlier one wins. Without a match
// the caller gets zeros, an empty name and the id it asked for: with details for 1 and 3,
// detailOf(2) gives methodId 2 and totalAmount 0. The result alone does not tell a missing method
// from one with zero takings.
PaymentMethodDetail PaymentMethodPeriodData::detailOf(qint64 methodId) const
{
    for (const PaymentMethodDetail &detail : paymentMethods)
        if (detail.methodId == methodId)
            return detail;
    PaymentMethodDetail none;
    none.methodId = methodId;
    return none;
}

PaymentMethodPeriodData PaymentMethodPeriodData::fromJson(const QJsonObject &json)
{
    PaymentMethodPeriodData p;
    p.period = text(json, QStringLiteral("period"));
    p.periodTotalAmount = amount(json, QStringLiteral("period_total_amount"));
    p.periodTotalTransactions = count(json, QStringLiteral("period_total_transactions"));
    for (const QJsonObject &detail : objects(json, QStringLiteral("payment_methods")))
        p.paymentMethods.append(PaymentMethodDetail::fromJson(detail));
    return p;
}

QJsonObject PaymentMethodPeriodData::toJson() const
{
    return { { QStringLiteral("period"), period }, { QStringLiteral("period_total_amount"), periodTotalAmount },
        { QStringLiteral("period_total_transactions"), periodTotalTransactions },
        { QStringLiteral("payment_methods"), jsonList(paymentMethods) } };
}

// Passes an empty default, so a missing "report_type" reads as an empty text.
PaymentMethodReport PaymentMethodReport::fromJson(const QJsonObject &json)
{
    return readGroupedReport<PaymentMethodReport>(json, QString());
}

QJsonObject PaymentMethodReport::toJson() const
{
    return writeGroupedReport(*this);
}
