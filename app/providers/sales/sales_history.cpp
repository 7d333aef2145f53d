/*
 * Turns recorded sales into the texts and yes-or-no answers the sales history screens need, and
 * the list's filter into optional query values, where an empty optional means the filter gives no
 * value. The functions work on their arguments alone, apart from a fixed Thai locale and, for the
 * detail time, the program's default locale. Status words are compared exactly when deciding on
 * actions but without case in statusText, so "Completed" gets the Thai text yet passes neither
 * isSuccessStatus nor hasActionStatus.
 */
#include "providers/sales/sales_history.h"

#include "core/clock.h"

#include "utils/number_format.h"

#include <QLocale>

namespace saleshistory {

namespace {

const QLocale kThai(QLocale::Thai, QLocale::Thailand);

} // namespace

SalesListFilter SalesListFilter::initial(const QDateTime &now)
{
    SalesListFilter filter;
    // The day is read after the conversion by inShop, so the range follows that clock's date and
    // not the date `now` carries.
    const QDate today = core::Clock::inShop(now).date();
    filter.endDate = today;
    // Both ends count: with today 10 March the range starts on 4 March, which makes seven days.
    filter.startDate = today.addDays(-6);
    return filter;
}

void SalesListFilter::setBillNumber(const QString &text)
{
    // Empty text becomes no filter here, which keeps the rule that billNumber is never an empty
    // string.
    billNumber = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString SalesListFilter::dateText(const QDate &date)
{
    return kThai.toString(date, QStringLiteral("d MMM yyyy"));
}

QString SalesListFilter::dateButtonText() const
{
    if (!startDate || !endDate)
        return QStringLiteral("เลือกวันที่");
    return dateText(*startDate) + QStringLiteral(" - ") + dateText(*endDate);
}

std::optional<QString> SalesListFilter::startText() const
{
    return startDate ? std::optional<QString>(startDate->toString(Qt::ISODate)) : std::nullopt;
}

std::optional<QString> SalesListFilter::endText() const
{
    return endDate ? std::optional<QString>(endDate->toString(Qt::ISODate)) : std::nullopt;
}

std::optional<qint64> SalesListFilter::userIdFor(std::optional<qint64> currentUserId) const
{
    return mine ? currentUserId : std::nullopt;
}

QString statusText(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"completed" || lower == u"success")
        return QStringLiteral("เสร็จสิ้น");
    if (lower == u"pending")
        return QStringLiteral("รอดำเนินการ");
    if (lower == u"cancelled")
        return QStringLiteral("ยกเลิก");
    if (lower == u"debt")
        return QStringLiteral("ติดหนี้");
    return status.toUpper();
}

bool isSuccessStatus(const QString &status)
{
    return status == u"completed" || status == u"success";
}

QString billTitle(const Sale &sale)
{
    if (sale.billNumber && !sale.billNumber->isEmpty())
        return *sale.billNumber;
    // A sale with neither a bill number nor an id reads "Bill #0".
    return QStringLiteral("Bill #") + QString::number(sale.id.value_or(0));
}

QString cardTimeText(const QDateTime &time)
{
    return kThai.toString(time, QStringLiteral("d MMM yyyy")) + QStringLiteral(" at ")
        + time.toString(QStringLiteral("HH:mm"));
}

bool hasActionStatus(const Sale &sale)
{
    // A credit sale partly paid ("partial") is as recorded as one still wholly owed: its receipt
    // reprints and its goods come back, the refund coming off what it still owes.
    return sale.status == u"completed" || sale.status == u"success" || sale.status == u"debt"
        || sale.status == u"partial";
}

bool hasCustomer(const Sale &sale)
{
    return sale.customerId && sale.customerName;
}

bool canRefund(const Sale &sale)
{
    // A missing refundInfo does not block a refund; only one that is present and not refundable
    // does.
    return !sale.isRefund && (!sale.refundInfo || sale.refundInfo->refundable);
}

double totalReceived(const Sale &sale)
{
    double sum = 0;
    for (const Payment &payment : sale.payments)
        sum += payment.amount;
    return sum;
}

double netCollected(const Sale &sale)
{
    // What stays after change: 500 received with 120 given back makes 380. It uses the sale's own
    // fields, while totalReceived adds up the payment rows.
    return sale.receivedAmount - sale.changeAmount;
}

QString detailTimeText(const QDateTime &time)
{
    // The default locale follows the program's language, so a Thai screen names the month in Thai.
    return QLocale().toString(time, QStringLiteral("MMM dd, yyyy 'at' HH:mm"));
}

} // namespace saleshistory
