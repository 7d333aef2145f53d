// The day timeline's geometry (slots, a booking's box in local time, cut at the grid's edges)
// and which load's answer it keeps.
#include "models/bookings/resource_timeline.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Both values are minutes since midnight, 480 and 1200. A half-hour slot is 60 units wide, so a
// time's x in this span is (minutes - 480) * 2: 09:00 gives 120.
constexpr timeline::WorkingSpan kDefault { 8 * 60, 20 * 60 };

// Sets no id, so the tests tell bookings apart by their index in the list. Qt reads an ISO string
// without a zone as local time and one ending in Z as UTC; the placing rows depend on both.
Booking bookingOf(qint64 resourceId, const QString &start, const QString &end)
{
    Booking booking;
    booking.resourceId = resourceId;
    booking.startTime = QDateTime::fromString(start, Qt::ISODate);
    booking.endTime = QDateTime::fromString(end, Qt::ISODate);
    return booking;
}

Resource resourceOf(qint64 id)
{
    Resource resource;
    resource.id = id;
    return resource;
}

} // namespace

class TstResourceTimeline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotsOfTheSpan_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The end is itself a slot, hence the extra one: (1200 - 480) / 30 + 1 = 25.
        QTest::newRow("08:00 to 20:00") << 8 * 60 << 20 * 60 << 25 << u"08:00"_s << u"20:00"_s;
        // 585 minutes hold 19 whole half hours, plus one for the start gives 20; the last label is
        // 480 + 19 * 30 = 1050, that is 17:30 and not the span's end.
        QTest::newRow("08:00 to 17:45") << 8 * 60 << 17 * 60 + 45 << 20 << u"08:00"_s << u"17:30"_s;
        QTest::newRow("start equals end") << 9 * 60 << 9 * 60 << 1 << u"09:00"_s << u"09:00"_s;
        QTest::newRow("end before start") << 20 * 60 << 8 * 60 << 0 << QString() << QString();
    }
    void slotsOfTheSpan()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const timeline::WorkingSpan span { from, to };
        const QStringList labels = timeline::slotLabels(span);
        QCOMPARE(timeline::slotCount(span), count);
        QCOMPARE(labels.size(), count);
        // The last slot has its full width too, so the grid runs half an hour past the last label:
        // 25 * 60 = 1500, which is 20:30 on a grid from 08:00.
        QCOMPARE(timeline::gridWidth(span), count * 60.0);
        // value(0) gives a null string on an empty list, while last() must not be called on one,
        // hence the check on the next line. The reversed span takes this way.
        QCOMPARE(labels.value(0), first);
        QCOMPARE(labels.isEmpty() ? QString() : labels.last(), last);
    }

    // The machine runs in Asia/Bangkok (UTC+7), where the shop reads its bookings.
    void placing_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        const int w0 = 8 * 60;
        const int w1 = 20 * 60;
        QTest::newRow("09:00-10:30 from 08:00")
            << w0 << w1 << u"2026-12-16T09:00:00"_s << u"2026-12-16T10:30:00"_s << true << 120.0 << 180.0;
        // 02:00 UTC is 09:00 at UTC+7, so the box equals that of the row above. The row holds only
        // while the process runs in that zone.
        QTest::newRow("a zoned answer at its local time")
            << w0 << w1 << u"2026-12-16T02:00:00Z"_s << u"2026-12-16T03:30:00Z"_s << true << 120.0 << 180.0;
        // 07:00 would fall at -120; the left edge is moved to 0 and only the hour from 08:00 to
        // 09:00 is counted in the width.
        QTest::newRow("cut at the working start")
            << w0 << w1 << u"2026-12-16T07:00:00"_s << u"2026-12-16T09:00:00"_s << true << 0.0 << 120.0;
        // 19:00 is at (1140 - 480) * 2 = 1320 and the grid ends at 1500, which leaves 180 of the
        // booking's full 360.
        QTest::newRow("cut at the grid's end, half an hour past the last slot")
            << w0 << w1 << u"2026-12-16T19:00:00"_s << u"2026-12-16T22:00:00"_s << true << 1320.0 << 180.0;
        // Twenty slots make the grid 1200 wide, so it closes at 18:00 although the span says
        // 17:45: from 1080 that leaves 120.
        QTest::newRow("a span not of whole slots ends its grid at 18:00")
            << w0 << 17 * 60 + 45 << u"2026-12-16T17:00:00"_s << u"2026-12-16T19:00:00"_s << true << 1080.0 << 120.0;
        QTest::newRow("wholly before the start")
            << w0 << w1 << u"2026-12-16T06:00:00"_s << u"2026-12-16T07:30:00"_s << false << 0.0 << 0.0;
        // 20:30 is exactly the grid's right edge, 1500. A booking that only touches the edge has
        // no visible part and gets no box.
        QTest::newRow("wholly past the grid")
            << w0 << w1 << u"2026-12-16T20:30:00"_s << u"2026-12-16T21:00:00"_s << false << 0.0 << 0.0;
        QTest::newRow("past midnight") << w0 << w1 << u"2026-12-16T22:00:00"_s << u"2026-12-17T01:00:00"_s << false
                                       << 0.0 << 0.0;
        QTest::newRow("no slots when the end comes first")
            << w1 << w0 << u"2026-12-16T09:00:00"_s << u"2026-12-16T10:00:00"_s << false << 0.0 << 0.0;
    }
    void placing()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, seen);
        QFETCH(double, left);
        QFETCH(double, width);
        const std::optional<timeline::Across> across
            = timeline::place(bookingOf(1, start, end), timeline::WorkingSpan { from, to });
        // QCOMPARE leaves the test function on a mismatch, so the dereference below is reached
        // only when there is a value. The left and width of unseen rows are never compared.
        QCOMPARE(across.has_value(), seen);
        if (seen)
            QCOMPARE(*across, (timeline::Across { left, width }));
    }

    void rowsHoldTheirResourcesBookingsInListOrder()
    {
        // The ids are out of numeric order on purpose of the check: rows follow this list, so
        // resource 7 is row 0 and resource 3 is row 1.
        const QList<Resource> resources { resourceOf(7), resourceOf(3) };
        const QList<Booking> bookings { bookingOf(3, u"2026-12-16T09:00:00"_s, u"2026-12-16T11:00:00"_s),
            bookingOf(9, u"2026-12-16T09:00:00"_s, u"2026-12-16T10:00:00"_s),
            bookingOf(3, u"2026-12-16T10:00:00"_s, u"2026-12-16T12:00:00"_s),
            bookingOf(7, u"2026-12-16T08:00:00"_s, u"2026-12-16T08:30:00"_s) };
        const QList<timeline::Box> boxes = timeline::layOut(resources, bookings, kDefault);
        QCOMPARE(boxes.size(), 3); // the booking of resource 9, not shown, has no box
        QCOMPARE(boxes.at(0).booking, 3);
        // Rows are 80 apart with the box 64 high and 8 below the row's top, so the first row has y
        // 8 and the second 88. The half hour from 08:00 gives x 0 and width 60.
        QCOMPARE(boxes.at(0).rect, QRectF(0, 8, 60, 64));
        // The overlapping two on the second row, the later one painted last, over the earlier.
        QCOMPARE(boxes.at(1).booking, 0);
        QCOMPARE(boxes.at(2).booking, 2);
        QCOMPARE(boxes.at(2).rect, QRectF(240, 88, 240, 64));
    }

    // Two loads started in turn (day A, then day B); their answers come back in the row's order.
    void loads_data()
    {
        QTest::addColumn<QString>("answers"); // per answer: its load (a, b) and ok or failed
        QTest::addColumn<QString>("shown"); // the day shown: today, a or b
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("bookings");
        QTest::addColumn<QStringList>("messages");
        // The bookings column tells whose answer was kept: load a brings one record, load b two,
        // and 0 means that neither was taken.
        QTest::newRow("in order") << u"a ok, b ok"_s << u"b"_s << u"b"_s << 2 << QStringList();
        QTest::newRow("the overtaken answer last is dropped")
            << u"b ok, a ok"_s << u"b"_s << u"b"_s << 2 << QStringList();
        QTest::newRow("the latest failing keeps today and puts its day back")
            << u"a failed, b failed"_s << u"today"_s << u"today"_s << 0 << QStringList { u"เกิดข้อผิดพลาด: down"_s };
        // The answer of load a comes while b is still awaited and is not taken even so: after b
        // fails, the day shown is today with no bookings, not day a.
        QTest::newRow("the latest failing after the earlier's answer came")
            << u"a ok, b failed"_s << u"today"_s << u"today"_s << 0 << QStringList { u"เกิดข้อผิดพลาด: down"_s };
        QTest::newRow("an overtaken failure is silent")
            << u"a failed, b ok"_s << u"b"_s << u"b"_s << 2 << QStringList();
    }
    void loads()
    {
        QFETCH(QString, answers);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(int, bookings);
        QFETCH(QStringList, messages);
        const QDate today(2026, 12, 16);
        const QHash<QString, QDate> days { { u"today"_s, today }, { u"a"_s, today.addDays(1) },
            { u"b"_s, today.addDays(2) } };
        timeline::DayLoads loads(today);
        // Elements of a braced list are evaluated left to right, so load a begins before load b
        // and b is the latest. Swapping the two entries would turn every row's expectation round.
        const QHash<QString, quint64> tickets { { u"a"_s, loads.begin(days[u"a"_s]) },
            { u"b"_s, loads.begin(days[u"b"_s]) } };
        // The chosen day moves as soon as a load begins, before its answer; a failure of the
        // latest load has to move it back.
        QCOMPARE(loads.chosenDay(), days[u"b"_s]);
        QVERIFY(loads.isLoading());
        QStringList said;
        for (const QString &answer : answers.split(u", "_s)) {
            const QString load = answer.section(u' ', 0, 0);
            const QList<Booking> records(load == u"a" ? 1 : 2, Booking {});
            if (answer.endsWith(u"ok"))
                loads.finish(tickets[load], { resourceOf(1) }, records);
            else if (const std::optional<QString> message = loads.fail(tickets[load], u"down"_s))
                said << *message;
        }
        QCOMPARE(loads.shownDay(), days[shown]);
        QCOMPARE(loads.chosenDay(), days[chosen]);
        QCOMPARE(loads.bookings().size(), bookings);
        QCOMPARE(said, messages);
        QVERIFY(!loads.isLoading());
    }
};

// The guiless main creates a QCoreApplication, which is enough since QRectF belongs to QtCore. The
// moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstResourceTimeline)
#include "tst_resource_timeline.moc"
