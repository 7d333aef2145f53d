#pragma once
// The cash figures of a shift being closed, worked out once from the three reports the server gave
// (any of them may be missing) and the shift itself: what the drawer should hold and how the
// counted cash compares. The close screen and the close report to Telegram both read them, so the
// two never disagree.
#include "models/shifts/shift.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ShiftCloseReports final
{
    std::optional<QJsonObject> shiftReport; // GET /shifts/<id>/report
    std::optional<QJsonObject> paymentsReport; // GET /shifts/<id>/payments
    std::optional<QJsonObject> drawerReport; // GET /shifts/<id>/drawer-cash
};

class ShiftCloseFigures final
{
public:
    ShiftCloseFigures(const Shift &shift, const ShiftCloseReports &reports);

    // The report's "opening_balance" when it is a number, else the shift's own.
    double openingAmount() const { return m_opening; }
    // The sum of "net_amount" over the payments whose "method_name" in lower case is "cash" or
    // "เงินสด"; other methods (transfer, QR) do not count.
    double cashTotal() const { return m_cash; }
    // The drawer report's summary "net_change" (cash in minus out); 0 when missing.
    double drawerNet() const { return m_drawerNet; }
    double expectedCash() const { return m_opening + m_cash + m_drawerNet; }
    // The shift report's "sales_summary" "total_sales"; 0 when either is missing.
    double salesTotal() const { return m_salesTotal; }

    enum class Balance { matches, short_, over };
    // counted − expected.
    double difference(double counted) const { return counted - expectedCash(); }
    // Matches while the difference is below 0.01 in size, taken to the thousandth the counts are
    // entered in (so 3,599.995 against 3,600.00 matches, 0.01 does not).
    Balance balanceOf(double counted) const;

    // A number of a server answer, or its decimal text ("2500.00"), as a finite amount; anything
    // else (absent, "nan", "inf", not a number) -> fallback. Clamped to ±1e12 so no figure of a
    // faulty answer overflows the sums.
    static double amountOf(const QJsonValue &value, double fallback = 0.0);

    // Whether a row of the payments report is shown: it took money or had a bill.
    static bool paymentShown(const QJsonObject &payment);
    // Each payment row's part of the shift's takings in percent, in the report's order (0 for a row
    // not shown): its "net_amount" over the sum of the shown rows' net amounts, so the column adds
    // up to 100 whatever pay-later left owing or refunds gave back; all 0 when that sum is 0 or less.
    static QList<double> paymentShares(const QJsonArray &payments);

private:
    double m_opening = 0.0;
    double m_cash = 0.0;
    double m_drawerNet = 0.0;
    double m_salesTotal = 0.0;
};

// The text forms the close screen and the close report share.
namespace shifttext {

// "#,##0.00".
QString money(double value);
// "+" before an amount of 0 or more, nothing before a negative one (its own minus shows):
// "+0.00", "-15.50"; `gap` puts one space after the sign ("+ 200.00", "-200.00" stays as it is).
QString signedMoney(double value, bool gap = false);
// Whole hours, ":" and the minutes past the hour as two digits: 5 h 7 min -> "5:07", 26 h -> "26:00".
// A negative span counts as 0.
QString hoursAndMinutes(qint64 seconds);
// "dd/MM/yyyy HH:mm" in local time.
QString dateTime(const QDateTime &time);
// The close screen's expected-cash line of a drawer net, and the difference panel's text.
QString balanceText(const ShiftCloseFigures &figures, double counted);

} // namespace shifttext
