// The month schedule's geometry (week rows, the day of each cell, a day's entries where they lie,
// bookings placed by their local start day) and which month and resource a load leaves shown.
#include "models/bookings/resource_month.h"
#include "providers/bookings/resource_monthly_schedule_state.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

Booking startingAt(const QString &start, const QString &end, const QString &customer = QString())
{
    Booking booking;
    booking.startTime = QDateTime::fromString(start, Qt::ISODate);
    booking.endTime = QDateTime::fromString(end, Qt::ISODate);
    if (!customer.isEmpty())
        booking.customer = BookingCustomer { 1, customer, std::nullopt };
    return booking;
}

// The texts of a day's entries: the customer of each booking listed, then any "+N เพิ่มเติม".
QStringList entriesOf(const month::Grid &grid, const QList<Booking> &bookings, int day)
{
    QStringList texts;
    for (const month::Entry &entry : grid.cells.at(day - 1).entries)
        texts << (entry.booking ? bookings.at(*entry.booking).customer->name : month::moreText(entry.hidden));
    return texts;
}

} // namespace

class TstResourceMonth final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthRows_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        QTest::newRow("a February of 28 days from a Sunday fills 4 rows") << QDate(2026, 2, 1) << 0 << 4 << 3 << 6;
        QTest::newRow("31 days from a Saturday") << QDate(2026, 8, 1) << 6 << 6 << 5 << 1;
        QTest::newRow("30 days from a Saturday") << QDate(2025, 11, 1) << 6 << 6 << 5 << 0;
        QTest::newRow("a leap February from a Thursday") << QDate(2024, 2, 1) << 4 << 5 << 4 << 4;
        QTest::newRow("31 days from a Tuesday") << QDate(2026, 12, 1) << 2 << 5 << 4 << 4;
    }
    void monthRows()
    {
        QFETCH(QDate, month);
        QFETCH(int, blanks);
        QFETCH(int, rows);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        QCOMPARE(month::leadingBlanks(month), blanks);
        QCOMPARE(month::rowCount(month), rows);
        // Empty cells before the 1st and after the last day; no day of the neighbouring months.
        for (int c = 0; c < blanks; ++c)
            QVERIFY(!month::dayAt(month, 0, c).isValid());
        QCOMPARE(month::dayAt(month, 0, blanks), month);
        const QDate last = month.addDays(month.daysInMonth() - 1);
        QCOMPARE(month::dayAt(month, lastRow, lastColumn), last);
        if (lastColumn < 6)
            QVERIFY(!month::dayAt(month, lastRow, lastColumn + 1).isValid());
        // Laid out across 700: the 1st in its column of the first row, the last in the last row.
        const month::Grid grid = month::layOut(month, {}, 700, QDate());
        QCOMPARE(grid.cells.size(), month.daysInMonth());
        QCOMPARE(grid.cells.first().rect, QRectF(blanks * 100, 40, 100, 120));
        QCOMPARE(grid.cells.last().rect, QRectF(lastColumn * 100, 40 + lastRow * 120, 100, 120));
        QCOMPARE(grid.height, 40 + rows * 120.0);
    }

    void steppingMonths_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("to");
        QTest::newRow("January back to December") << QDate(2026, 1, 15) << -1 << QDate(2025, 12, 1);
        QTest::newRow("December on to January") << QDate(2026, 12, 31) << 1 << QDate(2027, 1, 1);
        QTest::newRow("from the 31st into February") << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 1);
    }
    void steppingMonths()
    {
        QFETCH(QDate, from);
        QFETCH(int, delta);
        QFETCH(QDate, to);
        QCOMPARE(month::stepped(from, delta), to);
    }

    // The machine runs in Asia/Bangkok (UTC+7), where the shop reads its bookings.
    void bookingsOnTheirLocalDay()
    {
        const QList<Booking> bookings {
            startingAt(u"2026-12-09T23:00:00"_s, u"2026-12-10T01:00:00"_s, u"across midnight"_s),
            startingAt(u"2026-11-30T17:30:00Z"_s, u"2026-11-30T19:00:00Z"_s, u"zoned"_s),
            startingAt(u"2026-12-31T17:00:00Z"_s, u"2026-12-31T18:00:00Z"_s, u"next year"_s),
            startingAt(u"2026-11-30T10:00:00"_s, u"2026-11-30T11:00:00"_s, u"last month"_s),
        };
        const QDate today(2026, 12, 10);
        const month::Grid december = month::layOut(QDate(2026, 12, 1), bookings, 700, today);
        QCOMPARE(entriesOf(december, bookings, 9), QStringList { u"across midnight"_s });
        QVERIFY(entriesOf(december, bookings, 10).isEmpty());
        // 17:30 UTC on the 30th is half past midnight of the 1st in the shop.
        QCOMPARE(entriesOf(december, bookings, 1), QStringList { u"zoned"_s });
        QVERIFY(entriesOf(december, bookings, 31).isEmpty());
        int listed = 0;
        for (const month::Cell &cell : december.cells) {
            listed += int(cell.entries.size());
            QCOMPARE(cell.today, cell.day == today);
        }
        QCOMPARE(listed, 2);
        const month::Grid january = month::layOut(QDate(2027, 1, 1), bookings, 700, today);
        QCOMPARE(entriesOf(january, bookings, 1), QStringList { u"next year"_s });
        QVERIFY(
            std::none_of(january.cells.cbegin(), january.cells.cend(), [](const month::Cell &c) { return c.today; }));
    }

    void fullDays_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("one") << 1 << QStringList { u"1"_s };
        QTest::newRow("exactly four, all listed") << 4 << QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s };
        QTest::newRow("five: three and the rest") << 5 << QStringList { u"1"_s, u"2"_s, u"3"_s, u"+2 เพิ่มเติม"_s };
        QTest::newRow("seven: three and +4") << 7 << QStringList { u"1"_s, u"2"_s, u"3"_s, u"+4 เพิ่มเติม"_s };
    }
    void fullDays()
    {
        QFETCH(int, count);
        QFETCH(QStringList, entries);
        // The day's bookings in the list's order, with one of another day between them.
        QList<Booking> bookings;
        for (int i = 1; i <= count; ++i) {
            bookings << startingAt(u"2026-12-16T%1:00:00"_s.arg(8 + i, 2, 10, QLatin1Char('0')),
                u"2026-12-16T%1:30:00"_s.arg(8 + i, 2, 10, QLatin1Char('0')), QString::number(i));
            if (i == 1)
                bookings << startingAt(u"2026-12-17T09:00:00"_s, u"2026-12-17T10:00:00"_s, u"other day"_s);
        }
        const month::Grid grid = month::layOut(QDate(2026, 12, 1), bookings, 700, QDate());
        QCOMPARE(entriesOf(grid, bookings, 16), entries);
        // Stacked from 26 below the cell's top, 18 high and 3 apart, inset 4 from its sides; all
        // within the cell.
        const month::Cell &cell = grid.cells.at(15);
        for (int k = 0; k < cell.entries.size(); ++k) {
            QCOMPARE(cell.entries.at(k).rect, QRectF(cell.rect.left() + 4, cell.rect.top() + 26 + k * 21, 92, 18));
            QVERIFY(cell.rect.contains(cell.entries.at(k).rect));
        }
    }

    void monthLabelIsThaiWithTheCommonEraYear()
    {
        QCOMPARE(ResourceMonthlyScheduleState::monthLabel(QDate(2026, 12, 1)), u"ธันวาคม 2026"_s);
        QCOMPARE(ResourceMonthlyScheduleState::monthLabel(QDate(2027, 1, 1)), u"มกราคม 2027"_s);
    }

    // A month and resource chosen in turn; the last answered load's choice is what is shown.
    void putBackAndOvertaken()
    {
        const month::Choice december { QDate(2026, 12, 1), 1 };
        const month::Choice january { QDate(2027, 1, 1), 1 };
        const month::Choice otherRoom { QDate(2027, 1, 1), 2 };
        month::Loads loads(december);
        QVERIFY(loads.finish(loads.begin(december), { Booking {} }));
        // A new room and month that fail go back to December's room and its booking.
        const quint64 failing = loads.begin(otherRoom);
        QCOMPARE(loads.fail(failing, u"down"_s), std::optional<QString>(u"เกิดข้อผิดพลาด: down"_s));
        QCOMPARE(loads.chosen(), december);
        QCOMPARE(loads.records().size(), 1);
        // January overtaken by the other room: January's late answer is dropped, its failure silent.
        const quint64 older = loads.begin(january);
        const quint64 newer = loads.begin(otherRoom);
        QVERIFY(loads.finish(newer, {}));
        QVERIFY(!loads.finish(older, { Booking {}, Booking {} }));
        QCOMPARE(loads.fail(older, u"late"_s), std::nullopt);
        QCOMPARE(loads.shown(), otherRoom);
        QCOMPARE(loads.chosen(), otherRoom);
        QVERIFY(loads.records().isEmpty());
        // A month with nothing to load shown at once overtakes a load under way.
        const quint64 pending = loads.begin(december);
        loads.settle(month::Choice { QDate(2027, 2, 1), std::nullopt });
        QVERIFY(!loads.finish(pending, { Booking {} }));
        QCOMPARE(loads.shown().month, QDate(2027, 2, 1));
        QVERIFY(!loads.isLoading());
    }
};

QTEST_GUILESS_MAIN(TstResourceMonth)
#include "tst_resource_month.moc"
