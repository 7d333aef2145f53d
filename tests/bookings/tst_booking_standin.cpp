// The booking and resource holders against the stand-in shop: resources made, listed past ten,
// filtered, switched and deleted (a booked one refused); bookings made in local time and answered
// as instants, found by Bangkok day, an overlap refused with the server's words, notes cleared,
// cancelled; the counter's roles may only change a resource's metadata; the reset wipes bookings.
// The month schedule's state: the first resource's month, a failure putting month and resource
// back, an overtaken answer dropped, and no request while no resource is chosen.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "answers_out_of_order.h"
#include "forwarding_proxy.h"
#include "providers/bookings/booking_provider.h"
#include "providers/bookings/resource_monthly_schedule_state.h"
#include "providers/bookings/resource_provider.h"
#include "services/login/auth_service.h"
#include "services/settings/database_management_service.h"
#include "standin_server.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

ResourceInput roomOf(const QString &name, const QString &type = u"room"_s)
{
    ResourceInput input;
    input.name = name;
    input.resourceType = type;
    input.color = u"#FF5733"_s;
    return input;
}

BookingCreateRequest bookingOf(qint64 resourceId, QDateTime start, QDateTime end)
{
    BookingCreateRequest request;
    request.resourceId = resourceId;
    request.customerName = u"คุณสมชาย"_s;
    request.startTime = start;
    request.endTime = end;
    request.status = u"pending"_s;
    request.notes = u"ห้องริมหน้าต่าง"_s;
    return request;
}

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

} // namespace

class TstBookingStandin final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    void open(const QString &user)
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, user, user + u"1234"_s)).failure);
    }

private Q_SLOTS:
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void resourcesListedFilteredAndChanged()
    {
        open(u"manager"_s);
        ResourceProvider resources;
        for (int i = 1; i <= 12; ++i)
            QVERIFY(!authtest::run(resources.createResource(roomOf(u"ห้อง %1"_s.arg(i)))).failure);
        QVERIFY(!authtest::run(resources.createResource(roomOf(u"ช่างตัดผม"_s, u"staff"_s))).failure);
        QVERIFY(!authtest::runVoid(resources.fetchResources()).failure);
        QCOMPARE(resources.resources().size(), 13); // an eleventh room is listed
        QVERIFY(!authtest::runVoid(resources.fetchResources(u"staff"_s)).failure);
        QCOMPARE(resources.resources().size(), 1);
        QVERIFY(!authtest::runVoid(resources.fetchResources(std::nullopt, u"ห้อง 1"_s)).failure);
        QCOMPARE(resources.resources().size(), 4); // 1, 10, 11, 12

        // A cleared description goes as null and is gone; the switch keeps it listed.
        const Resource first = resources.resources().first();
        ResourceUpdate change;
        change.description = std::optional<QString>(u"ชั้น 2"_s);
        QCOMPARE(authtest::run(resources.updateResource(first.id, change)).value->description, u"ชั้น 2"_s);
        change.description = std::optional<QString>();
        change.isActive = false;
        const auto cleared = authtest::run(resources.updateResource(first.id, change));
        QVERIFY(cleared.value);
        QVERIFY(!cleared.value->description);
        QVERIFY(!cleared.value->isActive);
        QCOMPARE(resources.resources().first(), *cleared.value);

        // A resource with a booking still to come is not deleted; a free one is.
        BookingProvider bookings;
        const QDate tomorrow = QDate::currentDate().addDays(1);
        QVERIFY(!authtest::run(bookings.createBooking(bookingOf(first.id, at(tomorrow, 9), at(tomorrow, 10)))).failure);
        const auto refused = authtest::runVoid(resources.deleteResource(first.id));
        QVERIFY(refused.failure);
        QVERIFY2(refused.failureText().contains(u"การจอง"_s), qPrintable(refused.failureText()));
        QCOMPARE(resources.error(), refused.failureText());
        const qint64 second = resources.resources().at(1).id;
        QVERIFY(!authtest::runVoid(resources.deleteResource(second)).failure);
        QCOMPARE(resources.resources().size(), 3);
    }

    void bookingsKeepTheirTimesAndRefuseOverlaps()
    {
        open(u"admin"_s);
        ResourceProvider resources;
        const auto room = authtest::run(resources.createResource(roomOf(u"ห้องนวด"_s)));
        QVERIFY(room.value);
        BookingProvider bookings;
        const QDate day(2025, 3, 5);
        // 06:30 Bangkok time is 23:30 UTC of the day before: the booking is on the Bangkok day.
        const auto made = authtest::run(bookings.createBooking(bookingOf(room.value->id, at(day, 6, 30), at(day, 8))));
        QVERIFY2(made.value, qPrintable(made.failureText()));
        // Answered as the server writes times: Bangkok wall-clock, no zone, read as the shop's time.
        QCOMPARE(made.value->startTime.toString(u"yyyy-MM-dd HH:mm"_s), day.toString(u"yyyy-MM-dd"_s) + u" 06:30"_s);
        QCOMPARE(made.value->localStart(), at(day, 6, 30));
        QCOMPARE(made.value->durationMinutes, 90);
        QCOMPARE(made.value->customer->name, u"คุณสมชาย"_s);
        QVERIFY(!authtest::runVoid(bookings.fetchBookings(u"2025-03-05"_s)).failure);
        QCOMPARE(bookings.bookings().size(), 1);
        QVERIFY(!authtest::runVoid(bookings.fetchBookings(u"2025-03-04"_s)).failure);
        QVERIFY(bookings.bookings().isEmpty());

        // An overlap with a live booking is refused with the server's own words.
        const auto overlap = authtest::run(bookings.createBooking(bookingOf(room.value->id, at(day, 7), at(day, 9))));
        QVERIFY(overlap.failure);
        QVERIFY2(overlap.failureText().contains(u"ช่วงเวลานี้มีการจอง"_s), qPrintable(overlap.failureText()));
        QCOMPARE(bookings.error(), overlap.failureText());

        // Saved untouched (the instants sent back as they came) the booking keeps its times;
        // notes left out stay, notes sent as null are cleared.
        BookingUpdate same { made.value->resourceId, made.value->startTime, made.value->endTime, u"confirmed"_s,
            std::nullopt };
        const auto kept = authtest::run(bookings.updateBooking(made.value->id, same));
        QVERIFY2(kept.value, qPrintable(kept.failureText()));
        QCOMPARE(kept.value->startTime, made.value->startTime);
        QCOMPARE(kept.value->notes, made.value->notes);
        same.notes = std::optional<QString>();
        QVERIFY(!authtest::run(bookings.updateBooking(made.value->id, same)).value->notes);

        // A cancelled booking frees its time.
        QVERIFY(!authtest::runVoid(bookings.deleteBooking(made.value->id)).failure);
        QVERIFY(!authtest::run(bookings.createBooking(bookingOf(room.value->id, at(day, 7), at(day, 9)))).failure);
        QVERIFY(!authtest::runVoid(bookings.fetchBookings(u"2025-03-05"_s, u"cancelled"_s)).failure);
        QCOMPARE(bookings.bookings().size(), 1);
        QVERIFY(bookings.bookings().first().cancelledAt);

        // The reset wipes the bookings, not the resources.
        QVERIFY(!authtest::run(DatabaseManagementService().resetTransactions()).failure);
        QVERIFY(!authtest::runVoid(bookings.fetchBookings()).failure);
        QVERIFY(bookings.bookings().isEmpty());
        QVERIFY(!authtest::runVoid(resources.fetchResources()).failure);
        QCOMPARE(resources.resources().size(), 1);
    }

    void monthScheduleKeepsTheLatestMonthAndPutsBackFailures()
    {
        open(u"manager"_s);
        ResourceProvider resources;
        const qint64 first = authtest::run(resources.createResource(roomOf(u"ห้อง 1"_s))).value.value_or(Resource {}).id;
        const qint64 second
            = authtest::run(resources.createResource(roomOf(u"ห้อง 2"_s))).value.value_or(Resource {}).id;
        QVERIFY(first > 0 && second > 0);
        BookingProvider bookings;
        const QDate december(2026, 12, 1);
        // Half past midnight of the 1st (17:30 UTC of November 30th), across the year's last
        // midnight, in January, and one of the other room.
        for (const auto &[room, start, end] : { std::tuple { first, at(december, 0, 30), at(december, 2) },
                 std::tuple { first, at(QDate(2026, 12, 31), 23), at(QDate(2027, 1, 1), 1) },
                 std::tuple { first, at(QDate(2027, 1, 5), 10), at(QDate(2027, 1, 5), 11) },
                 std::tuple { second, at(QDate(2026, 12, 10), 10), at(QDate(2026, 12, 10), 11) } })
            QVERIFY(!authtest::run(bookings.createBooking(bookingOf(room, start, end))).failure);
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);

        ResourceMonthlyScheduleState state(QDate(2026, 12, 16));
        const auto opened = authtest::run(state.open());
        QVERIFY2(
            opened.value && !*opened.value, qPrintable(opened.value ? opened.value->value_or(QString()) : QString()));
        QCOMPARE(state.resources().size(), 2);
        QCOMPARE(state.loads().shown(), (month::Choice { december, first }));
        QCOMPARE(state.loads().records().size(), 2);
        QVERIFY(!state.isLoadingResources());

        // The other room's load fails: December's first room and its bookings stay, chosen again.
        proxy.enqueue(
            "GET", "/api/bookings", testsupport::ForwardingProxy::Action::replace(500, R"({"success":false})"));
        const auto failed = authtest::run(state.chooseResource(second));
        QVERIFY(failed.value && *failed.value && failed.value->value().startsWith(u"เกิดข้อผิดพลาด: "_s));
        QCOMPARE(state.loads().chosen(), (month::Choice { december, first }));
        QCOMPARE(state.chosenIndex(), 0);
        QCOMPARE(state.loads().records().size(), 2);

        // January of the first room overtaken by the other room's January: the late answer is dropped.
        const QString order = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/bookings", [&state] { tasktest::start(state.stepMonth(1)); },
                [&state, second] { tasktest::start(state.chooseResource(second)); },
                [&state, second] {
                    return state.loads().shown() == month::Choice { QDate(2027, 1, 1), second }
                    && state.loads().records().isEmpty() && !state.loads().isLoading();
                } });
        QVERIFY2(order.isEmpty(), qPrintable(order));

        // Without its resources the month still moves, and nothing is asked.
        proxy.enqueue(
            "GET", "/api/resources", testsupport::ForwardingProxy::Action::replace(500, R"({"success":false})"));
        ResourceMonthlyScheduleState bare(QDate(2026, 12, 16));
        const auto unlisted = authtest::run(bare.open());
        QVERIFY(unlisted.value && *unlisted.value);
        QVERIFY(bare.resources().isEmpty());
        const int asked = proxy.answeredCount("GET", "/api/bookings");
        const auto stepped = authtest::run(bare.stepMonth(1));
        QVERIFY(stepped.value && !*stepped.value);
        QCOMPARE(bare.loads().chosen(), (month::Choice { QDate(2027, 1, 1), std::nullopt }));
        QCOMPARE(bare.chosenIndex(), -1);
        QCOMPARE(proxy.answeredCount("GET", "/api/bookings"), asked);
    }

    void aCashierOnlyTimes()
    {
        open(u"admin"_s);
        qint64 id = 0;
        {
            ResourceProvider resources;
            id = authtest::run(resources.createResource(roomOf(u"ห้อง VIP"_s))).value->id;
        }
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        BookingService service;
        const auto listed = authtest::run(service.getResources(true, 100));
        QVERIFY2(listed.value, qPrintable(listed.failureText()));
        QCOMPARE(listed.value->data().size(), 1);
        ResourceUpdate timer;
        timer.metadata = QJsonObject { { u"status"_s, u"busy"_s } };
        const auto timed = authtest::run(service.updateResource(id, timer));
        QVERIFY2(timed.value, qPrintable(timed.failureText()));
        QCOMPARE(timed.value->metadata->value(u"status").toString(), u"busy"_s);
        ResourceUpdate renamed;
        renamed.name = u"ห้อง X"_s;
        QVERIFY(authtest::run(service.updateResource(id, renamed)).failure);
        QVERIFY(authtest::run(service.getBookings(100)).failure);
    }
};

QTEST_GUILESS_MAIN(TstBookingStandin)
#include "tst_booking_standin.moc"
