// The booking and resource records read from the server's JSON (lenient and strict keys), the
// bodies of a change, the hours a timed use is billed as, and the times a booking may start on.
#include "../api/api_test_support.h"
#include "models/bookings/booking.h"
#include "models/bookings/resource.h"
#include "providers/bookings/resource_time_steps.h"
#include "services/bookings/booking_service.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// Declared before the table that holds it, so every build sees the same type id.
Q_DECLARE_METATYPE(TimeOfDay)

namespace {

// Text that does not parse gives an empty object, not an error, so a typo in a row's JSON reads as
// a record with no keys at all.
QJsonObject objectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The hour is not padded but the minute is: { 8, 5 } gives "8:05". Expected texts in the rows
// therefore say "8:00", not "08:00".
QString timesText(const QList<TimeOfDay> &times)
{
    QStringList texts;
    for (const TimeOfDay &time : times)
        texts << QStringLiteral("%1:%2").arg(time.hour).arg(time.minute, 2, 10, QLatin1Char('0'));
    return texts.join(u' ');
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, with init() and
// cleanup() around each row.
class TstBookingData final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Some tests count or search log lines, so lines left by an earlier row have to go first.
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
    }
    void cleanup() { core::ConsoleLog::setSink(nullptr); }

    void bookingReadsLeniently_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        // A QVariant column lets a row tell "no customer" (an invalid QVariant) from a customer id
        // of 0.
        QTest::addColumn<QVariant>("customerId");
        QTest::newRow("id as a text") << u"{\"id\":\"12\"}"_s << qint64(12) << QVariant();
        // An unreadable id falls back to 0 without throwing, whereas an unreadable customer id
        // (below) becomes empty.
        QTest::newRow("id of letters") << u"{\"id\":\"abc\"}"_s << qint64(0) << QVariant();
        // The fraction is cut off, not rounded: 12.9 gives 12.
        QTest::newRow("id as a real") << u"{\"id\":12.9}"_s << qint64(12) << QVariant();
        QTest::newRow("customer id of letters") << u"{\"id\":1,\"customer_id\":\"x\"}"_s << qint64(1) << QVariant();
        QTest::newRow("customer id as a text")
            << u"{\"id\":1,\"customer_id\":\"7\"}"_s << qint64(1) << QVariant(qint64(7));
    }
    void bookingReadsLeniently()
    {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        QFETCH(QVariant, customerId);
        const Booking booking = Booking::fromJson(objectOf(json));
        QCOMPARE(booking.id, id);
        // The optional is turned into a QVariant so that an empty one compares equal to the row's
        // QVariant().
        QCOMPARE(booking.customerId ? QVariant(*booking.customerId) : QVariant(), customerId);
    }

    void bookingTimesAndLines()
    {
        const Booking booking = Booking::fromJson(
            objectOf(u"{\"id\":3,\"start_time\":\"2025-03-05T02:00:00.000Z\",\"end_time\":\"2025-03-05 10:30:00\","
                     "\"cancelled_at\":\"soon\",\"services\":[{\"quantity\":\"1.5\",\"price\":null}]}"_s));
        // A zoned time is an instant, shown at its local hour; a time without a zone is local.
        QCOMPARE(booking.startTime.timeSpec(), Qt::UTC);
        // 02:00 UTC is 09:00 local only where the zone is seven hours ahead of UTC, so this line
        // depends on the time zone the test runs in.
        QCOMPARE(booking.localStart(), QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        QCOMPARE(booking.localEnd(), QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
        QVERIFY(!booking.cancelledAt);
        // The unreadable time leaves the field empty and is logged exactly once; the exact count
        // relies on init() having cleared the captured lines.
        QCOMPARE(apitest::capturedLines().filter(u"Failed to parse DateTime: soon"_s).size(), 1);
        QCOMPARE(booking.services.size(), 1);
        QCOMPARE(booking.services.first().quantity, 1.5);
        QCOMPARE(booking.services.first().price, 0.0);
        const QJsonObject written = booking.toJson();
        QCOMPARE(written.value(u"start_time").toString(), u"2025-03-05T02:00:00.000Z"_s);
        // A time read without a zone is written without one, so 10:30 goes back as 10:30;
        // milliseconds are added although the input had none.
        QCOMPARE(written.value(u"end_time").toString(), u"2025-03-05T10:30:00.000"_s);
        QVERIFY(written.value(u"cancelled_at").isNull());
        const QJsonObject line = written.value(u"services").toArray().first().toObject();
        // QJsonObject::value() gives Undefined for a missing key, and isNull() is false for that.
        // These checks therefore prove that the keys are written, holding null.
        QVERIFY(line.value(u"id").isNull() && line.value(u"duration").isNull());

        // Without a start the time of reading stands in; a summary that is no object fails.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(Booking::fromJson(objectOf(u"{\"id\":1}"_s)).startTime >= before);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Booking::fromJson(objectOf(u"{\"resource\":5}"_s)));
        // Services have to be a JSON array; even an empty object in their place throws.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Booking::fromJson(objectOf(u"{\"services\":{}}"_s)));
    }

    void resourceReadsStrictly_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::newRow("plain") << u"{\"id\":1,\"name\":\"A\",\"resource_type\":\"room\"}"_s << false;
        // The same text id that a booking reads as 12 makes a resource fail.
        QTest::newRow("id as a text") << u"{\"id\":\"12\"}"_s << true;
        QTest::newRow("id missing") << u"{\"name\":\"A\"}"_s << true;
        QTest::newRow("active as 1") << u"{\"id\":1,\"is_active\":1}"_s << true;
        QTest::newRow("product as a text") << u"{\"id\":1,\"service_product_id\":\"3\"}"_s << true;
        QTest::newRow("order as a text") << u"{\"id\":1,\"display_order\":\"3\"}"_s << true;
        // An explicit null is accepted here, unlike a value of the wrong type in the rows above.
        QTest::newRow("bookings today null") << u"{\"id\":1,\"bookings_today\":null}"_s << false;
    }
    void resourceReadsStrictly()
    {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        bool failed = false;
        // Only JsonError counts as the expected failure; another exception type leaves the test
        // function uncaught.
        try {
            Resource::fromJson(objectOf(json));
        } catch (const core::JsonError &) {
            failed = true;
        }
        QCOMPARE(failed, fails);
    }

    void resourceFields()
    {
        // The metadata arrives as a text that itself holds JSON, hence the double escaping; it is
        // parsed a second time into an object.
        const Resource room
            = Resource::fromJson(objectOf(u"{\"id\":4,\"metadata\":\"{\\\"status\\\":\\\"busy\\\"}\"}"_s));
        // The JSON has no is_active, name or bookings_today, so these lines pin the defaults:
        // active, an empty name and 0.
        QVERIFY(room.isActive);
        QCOMPARE(room.name, QString());
        QCOMPARE(room.bookingsToday, 0);
        QCOMPARE(room.metadata->value(u"status").toString(), u"busy"_s);
        QVERIFY(!apitest::capturedLines().filter(u"Required field is null, using empty string"_s).isEmpty());
        // "[1]" is valid JSON but a list, so the metadata stays empty and a line is logged;
        // nothing is thrown.
        const Resource listed = Resource::fromJson(objectOf(u"{\"id\":4,\"metadata\":\"[1]\"}"_s));
        QVERIFY(!listed.metadata);
        QVERIFY(!apitest::capturedLines().filter(u"Invalid metadata type: "_s).isEmpty());
    }

    void changeBodies()
    {
        // The timer sends the metadata alone; cleared texts and a dropped link go as null.
        ResourceUpdate timer;
        timer.metadata = QJsonObject { { u"status"_s, u"busy"_s } };
        QCOMPARE(timer.body().keys(), QStringList { u"metadata"_s });
        ResourceUpdate form;
        form.name = u"ห้อง 1"_s;
        // Assigning an empty inner optional still sets the outer one, which means "send null".
        // Assigning std::nullopt would clear the outer one and leave the key out of the body.
        form.description = std::optional<QString>();
        form.serviceProductId = std::optional<qint64>();
        const QJsonObject body = form.body();
        // Three keys: the name and the two nulls. Fields that were not set add none.
        QCOMPARE(body.size(), 3);
        QVERIFY(body.value(u"description").isNull() && body.value(u"service_product_id").isNull());

        // The trailing std::nullopt leaves the notes unset, so the body must not mention them; the
        // inner empty optional assigned below sends null instead.
        BookingUpdate keepNotes { 2, QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
            QDateTime(QDate(2025, 3, 5), QTime(10, 0)), u"pending"_s, std::nullopt };
        QVERIFY(!BookingService::bookingUpdateBody(keepNotes).contains(u"notes"));
        keepNotes.notes = std::optional<QString>();
        QVERIFY(BookingService::bookingUpdateBody(keepNotes).value(u"notes").isNull());
        QCOMPARE(
            BookingService::bookingUpdateBody(keepNotes).value(u"start_time").toString(), u"2025-03-05T09:00:00.000"_s);
    }

    void billedHours_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("rounding");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("hours");
        // QTestData takes values in column order and checks their types, so the typed parameters
        // keep each row in line with the four columns above.
        const auto row = [](const char *name, int precision, const QString &rounding, int seconds, double hours) {
            QTest::newRow(name) << precision << rounding << seconds << hours;
        };
        row("15 half, 59 s", 15, u"half"_s, 59, 0.0);
        row("15 half, 7 min", 15, u"half"_s, 7 * 60, 0.0);
        row("15 half, 8 min", 15, u"half"_s, 8 * 60, 0.25);
        row("15 half, 45 min", 15, u"half"_s, 45 * 60, 0.75);
        // Seconds are dropped before rounding: 82 whole minutes are 5.47 steps of 15, which round
        // to 5, or 75 minutes. With the 40 seconds kept it would be 5.51 steps and 1.5 hours.
        row("15 half, 82 min 40 s", 15, u"half"_s, 82 * 60 + 40, 1.25);
        row("15 up, 82 min", 15, u"up"_s, 82 * 60, 1.5);
        row("15 down, 82 min", 15, u"down"_s, 82 * 60, 1.25);
        row("15 up, 7 min", 15, u"up"_s, 7 * 60, 0.25);
        // The expected value is written as a division because a shortened decimal such as 0.517
        // would fail the comparison.
        row("1 up, 31 min", 1, u"up"_s, 31 * 60, 31.0 / 60.0);
        row("1 half, 31 min 59 s", 1, u"half"_s, 31 * 60 + 59, 31.0 / 60.0);
        row("5 up, 31 min", 5, u"up"_s, 31 * 60, 35.0 / 60.0);
        row("5 half, 7 min", 5, u"half"_s, 7 * 60, 5.0 / 60.0);
        row("5 half, 8 min", 5, u"half"_s, 8 * 60, 10.0 / 60.0);
        // An exact half goes up: 45 minutes are 1.5 steps of 30, billed as 2 steps, or one hour.
        row("30 half, 45 min", 30, u"half"_s, 45 * 60, 1.0);
        row("30 down, 90 min", 30, u"down"_s, 90 * 60, 1.5);
        // Half a step gives 1, not 0, which rules out rounding halves to the even number.
        row("60 half, 30 min", 60, u"half"_s, 30 * 60, 1.0);
        row("60 half, 90 min", 60, u"half"_s, 90 * 60, 2.0);
        row("60 down, 59 s", 60, u"down"_s, 59, 0.0);
        row("60 up, 31 min", 60, u"up"_s, 31 * 60, 1.0);
        row("0 counts as 15", 0, u"half"_s, 8 * 60, 0.25);
        row("unknown rounding is half", 15, u"nearest"_s, 8 * 60, 0.25);
    }
    void billedHours()
    {
        QFETCH(int, precision);
        QFETCH(QString, rounding);
        QFETCH(int, seconds);
        QFETCH(double, hours);
        // QCOMPARE on doubles allows a tiny relative difference, enough for sums in sixtieths; an
        // expected 0.0 has to be met exactly.
        QCOMPARE(ResourceTimeSteps::billedHours(std::chrono::seconds(seconds), precision, rounding), hours);
    }

    void allowedTimes_data()
    {
        QTest::addColumn<TimeOfDay>("lower");
        QTest::addColumn<TimeOfDay>("upper");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Both ends count: 12 hours hold 48 steps of 15 minutes, which makes 49 times.
        QTest::newRow("defaults") << TimeOfDay { 8, 0 } << TimeOfDay { 20, 0 } << 15 << 49 << u"8:00"_s << u"20:00"_s;
        // Steps run from the lower time, not from the clock's quarters: 710 minutes hold 47 whole
        // steps, so there are 48 times and the last is 8:10 plus 705 minutes, 19:55.
        QTest::newRow("from 08:10") << TimeOfDay { 8, 10 } << TimeOfDay { 20, 0 } << 15 << 48 << u"8:10"_s
                                    << u"19:55"_s;
        QTest::newRow("precision 30") << TimeOfDay { 8, 0 } << TimeOfDay { 20, 0 } << 30 << 25 << u"8:00"_s
                                      << u"20:00"_s;
        // A lower time after the upper one gives an empty list.
        QTest::newRow("start 20:00") << TimeOfDay { 20, 15 } << TimeOfDay { 20, 0 } << 15 << 0 << QString()
                                     << QString();
        QTest::newRow("precision 0") << TimeOfDay { 8, 0 } << TimeOfDay { 20, 0 } << 0 << 49 << u"8:00"_s << u"20:00"_s;
        // The upper time of 25:00 would allow 24:00 and later, but the list ends at 23:30.
        QTest::newRow("never past midnight")
            << TimeOfDay { 23, 0 } << TimeOfDay { 25, 0 } << 30 << 2 << u"23:00"_s << u"23:30"_s;
    }
    void allowedTimes()
    {
        QFETCH(TimeOfDay, lower);
        QFETCH(TimeOfDay, upper);
        QFETCH(int, precision);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QList<TimeOfDay> times = ResourceTimeSteps::allowedTimes(lower, upper, precision);
        QCOMPARE(times.size(), count);
        // first() and last() must not be called on an empty list, so an empty text stands in,
        // matching the row that expects no times.
        QCOMPARE(times.isEmpty() ? QString() : timesText({ times.first() }), first);
        QCOMPARE(times.isEmpty() ? QString() : timesText({ times.last() }), last);
    }

    void nearestTimeTakesTheEarlierOnATie()
    {
        const QList<TimeOfDay> times = ResourceTimeSteps::allowedTimes({ 8, 0 }, { 20, 0 }, 15);
        // 9:07 is 7 minutes from 9:00 and 8 from 9:15; one minute later the nearer time changes.
        QCOMPARE(ResourceTimeSteps::nearestIndex(times, { 9, 7 }), times.indexOf(TimeOfDay { 9, 0 }));
        QCOMPARE(ResourceTimeSteps::nearestIndex(times, { 9, 8 }), times.indexOf(TimeOfDay { 9, 15 }));
        // A time before the first one maps to the first index.
        QCOMPARE(ResourceTimeSteps::nearestIndex(times, { 7, 0 }), 0);
        // Whole minutes cannot tie between quarter-hour steps, as 15 is odd. Steps of 30 can: 9:15
        // lies 15 minutes from both 9:00 and 9:30.
        const QList<TimeOfDay> halves = ResourceTimeSteps::allowedTimes({ 8, 0 }, { 20, 0 }, 30);
        QCOMPARE(ResourceTimeSteps::nearestIndex(halves, { 9, 15 }), halves.indexOf(TimeOfDay { 9, 0 }));
        // An empty list gives -1, which a caller has to check before using it as an index.
        QCOMPARE(ResourceTimeSteps::nearestIndex({}, { 7, 0 }), -1);
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstBookingData)
#include "tst_booking_data.moc"
