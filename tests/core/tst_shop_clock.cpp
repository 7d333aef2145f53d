// The shop's day and hour wherever the machine's clock is set: every "now", "today", day
// boundary, time of day, promotion window, due date and shown time reads Bangkok at one instant
// where Bangkok is already on Friday 18/12 and the machine (run in Los Angeles, in UTC, or with
// its zone file changed) is still on Thursday 17/12.
#include "core/clock.h"
#include "models/debts/debt_records.h"
#include "models/expenses/expense.h"
#include "models/promotions/promotion.h"
#include "models/sales/sale.h"
#include "models/selling/held_bill.h"
#include "providers/checkout/debt_payment_state.h"
#include "providers/sales/sale_receipt.h"
#include "providers/sales/sales_history.h"
#include "services/selling/auto_promotion_engine.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// 06:34 on Friday in Bangkok; 15:34 on Thursday in Los Angeles; 23:34 on Thursday in UTC.
const QDateTime kInstant(QDate(2026, 12, 17), QTime(23, 34), Qt::UTC);

// Malformed text gives an empty object here, not an error, so a typo in a literal shows up only as
// a wrong row.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Start and end go through datetime::parseIso without a zone, so the promotion rows also depend on
// such text being read as Bangkok time.
Promotion promotionOf(const char *filter, const QString &start, const QString &end)
{
    Promotion p;
    p.id = 1;
    p.promotionType = 3;
    p.secondFilterJsonText = json(filter);
    p.startDate = datetime::parseIso(start);
    p.endDate = datetime::parseIso(end);
    p.createdAt = datetime::parseIso(QStringLiteral("2026-12-01T08:00:00"));
    return p;
}

// Both columns of the table hold text, so truth values become words and one comparison serves
// every row.
QString yes(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// Qt Test runs the slots in the order they are declared, so the check of the machine's zone
// reports first. Its failure does not stop places() from running.
class TestShopClock final : public QObject
{
    Q_OBJECT

private slots:
    // At 23:34 UTC a machine only 26 minutes ahead of UTC is already on the 18th. UTC+1 reads
    // 00:34 on Friday and fails here.
    void machineIsElsewhere()
    {
        // Without a machine on another day the table below would prove nothing.
        QVERIFY2(kInstant.toLocalTime().date() != QDate(2026, 12, 18),
            "run with the machine's zone behind Bangkok's day (TZ=America/Los_Angeles, TZ=UTC or a zone file)");
    }

    // The values are worked out here rather than in places(), because the test clock lives only
    // until this function returns. A row must therefore hold finished text.
    void places_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // This has to stay a named local declared before the first Clock call: a temporary would
        // be gone at the end of its own statement.
        const core::TestClock clock(kInstant);
        const QDateTime now = core::Clock::now();

        QTest::newRow("today") << core::Clock::today().toString(Qt::ISODate) << QStringLiteral("2026-12-18");
        // toString prints the time in the value's own zone, so now must carry Bangkok's offset:
        // 23:34 + 7 h = 06:34 on Friday.
        QTest::newRow("time of day") << now.toString(QStringLiteral("ddd HH:mm")) << QStringLiteral("Fri 06:34");
        // QDateTime compares instants whatever their zones, so a now held in UTC would pass this
        // row and fail the one above.
        QTest::newRow("now is the instant") << yes(now == kInstant) << yes(true);
        // Midnight in Bangkok is seven hours before midnight UTC, hence 17:00Z on the 17th.
        QTest::newRow("shop midnight") << datetime::toIsoUtc(core::Clock::at(QDate(2026, 12, 18)))
                                       << QStringLiteral("2026-12-17T17:00:00.000Z");
        QTest::newRow("date sent") << datetime::toDateParam(now) << QStringLiteral("2026-12-18");
        QTest::newRow("time sent") << datetime::toIsoLocal(now) << QStringLiteral("2026-12-18T06:34:00.000");
        const QDateTime written = datetime::parseIso(QStringLiteral("2026-12-18T06:34:00"));
        QTest::newRow("server time as written")
            << datetime::formatDateTime(written) << QStringLiteral("18/12/2026 06:34");
        QTest::newRow("server time is the instant") << yes(written == kInstant) << yes(true);
        QTest::newRow("server date alone") << datetime::toIsoUtc(datetime::parseIso(QStringLiteral("2026-12-18")))
                                           << QStringLiteral("2026-12-17T17:00:00.000Z");
        QTest::newRow("zoned server time shown")
            << datetime::formatDateTime(datetime::parseIso(QStringLiteral("2026-12-17T23:34:00Z")))
            << QStringLiteral("18/12/2026 06:34");

        // A Thursday 09:00-17:00 promotion is not on at 06:34 on Friday; a Friday morning one is.
        const QString from = QStringLiteral("2026-12-01T00:00:00");
        // The range spans all of December, so only the day and hour filters can decide the next
        // two rows.
        const QString until = QStringLiteral("2026-12-31T23:59:59");
        // Los Angeles time, Thursday 15:34, would satisfy both filters and wrongly give yes.
        QTest::newRow("promotion hours, Thursday") << yes(AutoPromotionEngine::isPromotionTimeValid(
            promotionOf(R"({"apply_days":["thursday"],"time_range":{"start":"09:00","end":"17:00"}})", from, until),
            now)) << yes(false);
        // Here a Thursday reading fails on the day, which also catches a machine in UTC.
        QTest::newRow("promotion hours, Friday") << yes(AutoPromotionEngine::isPromotionTimeValid(
            promotionOf(R"({"apply_days":["friday"],"time_range":{"start":"06:00","end":"07:00"}})", from, until), now))
                                                 << yes(true);
        // A promotion of Friday only (written without a zone, as the server writes it).
        const QList<Promotion> friday
            = { promotionOf("{}", QStringLiteral("2026-12-18T00:00:00"), QStringLiteral("2026-12-18T23:59:59")) };
        // Read in Bangkok, the window opens at 17:00Z on the 17th and holds 23:34Z. Read as UTC it
        // would not have opened yet.
        QTest::newRow("promotion window") << yes(AutoPromotionEngine::choose(friday, 3, now) != nullptr) << yes(true);

        HeldBill held;
        held.createdAt = now;
        const HeldBill back = HeldBill::fromJson(held.toJson());
        QTest::newRow("held bill time") << back.formattedTime(now) << QStringLiteral("06:34");

        Sale sale;
        sale.createdAt = written;
        QTest::newRow("receipt time") << SaleReceipt::dateText(sale, now) << QStringLiteral("18/12/2026 06:34");

        Expense expense;
        expense.expenseDate = datetime::parseIso(QStringLiteral("2026-12-18T00:00:00"));
        QTest::newRow("expense day") << expense.expenseDay().toString(Qt::ISODate) << QStringLiteral("2026-12-18");

        // The first range is seven days counting today: the 12th to the 18th.
        const saleshistory::SalesListFilter filter = saleshistory::SalesListFilter::initial(now);
        QTest::newRow("sales list opens on today")
            << filter.startText().value_or(QString()) + u' ' + filter.endText().value_or(QString())
            << QStringLiteral("2026-12-12 2026-12-18");

        Customer customer;
        customer.id = 5;
        customer.defaultPaymentTerm = 30;
        const DebtPaymentState due(100, customer, now);
        // 30 days from 18 December are 13 to the month's end and 17 more. A missing result becomes
        // an empty text and fails the row.
        QTest::newRow("pay-later due date")
            << due.result(QString(), QString()).value_or(QJsonObject()).value(u"due_date").toString()
            << QStringLiteral("2027-01-17");
        QTest::newRow("pay-later due days") << due.daysText(now) << QStringLiteral("ระยะเวลา 30 วัน");
        QTest::newRow("debt due today is not overdue")
            << yes(debts::isOverdue(json(R"({"status":"pending","due_date":"2026-12-18"})"), now)) << yes(false);
        // On the machine's Thursday the 17th would still be today, and this debt would not count
        // as overdue.
        QTest::newRow("debt due yesterday is overdue")
            << yes(debts::isOverdue(json(R"({"status":"pending","due_date":"2026-12-17"})"), now)) << yes(true);
    }

    void places()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TestShopClock)
#include "tst_shop_clock.moc"
