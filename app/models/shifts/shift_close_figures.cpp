/*
 * Works out the cash position of a closing shift and words it for display. The constructor reads
 * whichever reports are present, passing each amount through amountOf, and stores four plain
 * numbers; the later calls only compute from these. balanceOf compares a counted amount with the
 * expected cash, and balanceText turns that verdict into a line of text. The payment helpers are
 * static and work on report rows without a constructed object.
 */
#include "models/shifts/shift_close_figures.h"

#include "core/clock.h"

#include "utils/number_format.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One amount at this limit is 1e15 thousandths, still below 2^53, so a double holds it as an exact
// whole number when balanceOf scales by 1000.
constexpr double kAmountLimit = 1e12;

} // namespace

double ShiftCloseFigures::amountOf(const QJsonValue &value, double fallback)
{
    double amount = fallback;
    bool ok = value.isDouble();
    if (ok) {
        amount = value.toDouble();
    } else if (value.isString()) {
        // Servers that send money as decimal text ("2500.00") mean the same number.
        amount = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(amount))
        return fallback;
    return std::clamp(amount, -kAmountLimit, kAmountLimit);
}

bool ShiftCloseFigures::paymentShown(const QJsonObject &payment)
{
    return amountOf(payment.value(QStringLiteral("sales_amount"))) > 0
        || amountOf(payment.value(QStringLiteral("transaction_count"))) > 0;
}

// Takes two passes because a share needs the full total first. Shown rows of 300 and 100 beside a
// hidden 50 give 75, 25 and 0; shown rows of 500 and -100 give 125 and -25. An entry that is not
// an object reads as an empty row and still gets its 0, so indexes match the input.
QList<double> ShiftCloseFigures::paymentShares(const QJsonArray &payments)
{
    // Each row's counted amount is read once; a row not shown counts for nothing, in the total and in its share.
    QList<double> amounts;
    amounts.reserve(payments.size());
    double takings = 0.0;
    for (const QJsonValue &entry : payments) {
        const QJsonObject payment = entry.toObject();
        const double amount = paymentShown(payment) ? amountOf(payment.value(QStringLiteral("net_amount"))) : 0.0;
        amounts.append(amount);
        takings += amount;
    }
    QList<double> shares;
    shares.reserve(amounts.size());
    for (const double amount : amounts)
        shares.append(takings > 0 && amount != 0.0 ? amount / takings * 100.0 : 0.0);
    return shares;
}

ShiftCloseFigures::ShiftCloseFigures(const Shift &shift, const ShiftCloseReports &reports)
    : m_opening(shift.openingBalance)
{
    if (reports.shiftReport) {
        m_opening = amountOf(reports.shiftReport->value(QStringLiteral("opening_balance")), shift.openingBalance);
        m_salesTotal = amountOf(reports.shiftReport->value(QStringLiteral("sales_summary"))
                                    .toObject()
                                    .value(QStringLiteral("total_sales")));
    }
    if (reports.paymentsReport) {
        const QJsonArray payments = reports.paymentsReport->value(QStringLiteral("payments")).toArray();
        // Cash is summed without asking paymentShown, so a cash row with only a negative net
        // amount still lowers the total. With an opening of 1000, cash of 2500 and a drawer net of
        // -200, expectedCash gives 3300.
        for (const QJsonValue &entry : payments) {
            const QJsonObject payment = entry.toObject();
            const QJsonValue name = payment.value(QStringLiteral("method_name"));
            const QString method = name.isString() ? name.toString().toLower() : QString();
            if (method == u"cash" || method == u"เงินสด")
                m_cash += amountOf(payment.value(QStringLiteral("net_amount")));
        }
    }
    if (reports.drawerReport)
        m_drawerNet = amountOf(
            reports.drawerReport->value(QStringLiteral("summary")).toObject().value(QStringLiteral("net_change")));
}

ShiftCloseFigures::Balance ShiftCloseFigures::balanceOf(double counted) const
{
    // Rounding to whole thousandths removes binary noise before the comparison: 3599.99 counted
    // against 3600 becomes exactly -10 and is short, whatever the subtraction left in the last
    // digits.
    const double thousandths = std::round(difference(counted) * 1000.0);
    if (std::abs(thousandths) < 10.0)
        return Balance::matches;
    return thousandths < 0 ? Balance::short_ : Balance::over;
}

namespace shifttext {

QString money(double value)
{
    return numfmt::formatGrouped(value, 2);
}

QString signedMoney(double value, bool gap)
{
    // The sign follows the satang value rather than the raw double, so numfmt::toSatang settles
    // whether a tiny negative amount counts as zero.
    const QString sign = numfmt::toSatang(value) >= 0 ? QStringLiteral("+") : QString();
    return sign + (gap && !sign.isEmpty() ? QStringLiteral(" ") : QString()) + money(value);
}

QString hoursAndMinutes(qint64 seconds)
{
    // Leftover seconds are dropped, not rounded: 18,479 s is 307 whole minutes, shown as "5:07".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    return QString::number(minutes / 60) + u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString dateTime(const QDateTime &time)
{
    return QLocale(QLocale::Thai, QLocale::Thailand)
        .toString(core::Clock::inShop(time), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString balanceText(const ShiftCloseFigures &figures, double counted)
{
    const double difference = figures.difference(counted);
    switch (figures.balanceOf(counted)) {
    case ShiftCloseFigures::Balance::matches:
        return QStringLiteral("✅ ยอดเงินตรงกัน");
    case ShiftCloseFigures::Balance::short_:
        // The wording already says the cash is short, so the minus is removed: a difference of -50
        // is shown as 50.
        return QStringLiteral("📉 เงินขาด: ") + money(std::abs(difference)) + QStringLiteral(" บาท");
    case ShiftCloseFigures::Balance::over:
        return QStringLiteral("📈 เงินเกิน: ") + money(difference) + QStringLiteral(" บาท");
    }
    return {};
}

} // namespace shifttext
