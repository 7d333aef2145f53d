// Pictures of the bookings: the resources, the booking list and form with its date and time
// pickers, the day's timeline, the timer tiles and one room's month.
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "core/coro.h"
#include "providers/shifts/shift_provider.h"
#include "screens/bookings/booking_form_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "screens/bookings/resource_list_screen.h"
#include "screens/bookings/resource_month_view.h"
#include "screens/bookings/resource_monthly_schedule_screen.h"
#include "screens/bookings/resource_timeline_screen.h"
#include "screens/bookings/resource_timeline_view.h"
#include "screens/bookings/resource_timer_screen.h"
#include "services/storage/pending_write_store.h"

#include <QDialog>
#include <QFrame>
#include <QJsonObject>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Writes resources and bookings straight into the shop's database, signs in as the manager, then
// goes through the real pages by route and takes a picture at each stop. Before shooting a page
// the tests poll until it shows as many items as were seeded, so the seeded rows and the awaited
// counts must change together. The first test starts from a restarted shop and also opens a shift
// for the timer page; the second adds one room and its month without a restart.
class TestScreenshotsBookings final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    void bookingPages_data() { languageRows(); }
    void bookingPages()
    {
        // The waits below expect exactly the seven resources and seven bookings added here, and
        // the bookings name their resources by ids 1 to 7, so the shop has to begin with neither.
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        QSqlQuery seed(m_shop->database());
        const QStringList rooms { u"ห้องคาราโอเกะ 1"_s, u"ห้องคาราโอเกะ 2"_s, u"ห้องประชุม"_s, u"ช่างตัดผม"_s, u"ช่างนวด"_s,
            u"โปรเจคเตอร์"_s, u"ห้อง VIP"_s };
        for (qsizetype i = 0; i < rooms.size(); ++i) {
            // Indexes 0, 1, 2 and 6 are rooms, 3 and 4 staff, 5 equipment. Index 6 is also the one
            // stored as inactive.
            const QString type = i < 3 || i == 6 ? u"room"_s : i < 5 ? u"staff"_s : u"equipment"_s;
            QVERIFY(seed.exec(u"INSERT INTO resources (name, resource_type, color, is_active, display_order,"
                              " created_at, updated_at) VALUES ('%1', '%2', '%3', %4, %5, '', '')"_s
                                  .arg(rooms.at(i), type, i % 2 ? u"#1E88E5"_s : u"#8E24AA"_s, i == 6 ? u"0"_s : u"1"_s)
                                  .arg(i)));
            // Slots move one hour per index: index 0 runs 09:00 to 10:30, index 6 runs 15:00 to
            // 16:30. Neighbours overlap by half an hour, but on different resources. The hours are
            // local and stored as UTC text.
            const QString start
                = QDateTime(QDate::currentDate(), QTime(9 + int(i), 0)).toUTC().toString(Qt::ISODateWithMs);
            const QString end
                = QDateTime(QDate::currentDate(), QTime(10 + int(i), 30)).toUTC().toString(Qt::ISODateWithMs);
            // The first arg() puts i + 1 in each %1, so index 0 gives booking BK-000001 on
            // resource 1; the second fills %2 to %4. Indexes 0, 3 and 6 are pending, the others
            // confirmed.
            QVERIFY(seed.exec(u"INSERT INTO bookings (booking_number, resource_id, customer_name, customer_phone,"
                              " start_time, end_time, status, created_at, updated_at) VALUES ('BK-00000%1', %1,"
                              " 'คุณลูกค้า %1', '0812345678', '%2', '%3', '%4', '', '')"_s.arg(i + 1)
                                  .arg(start, end, i % 3 ? u"confirmed"_s : u"pending"_s)));
        }
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/resources"_s);
        ResourceListScreen *resources = nullptr;
        // The page is looked up again at each poll because it may not exist yet, and && keeps a
        // null pointer from being used. The inactive resource counts here too.
        QTRY_VERIFY_WITH_TIMEOUT((resources = program.page()->findChild<ResourceListScreen *>())
                && resources->isVisible()
                && resources->findChildren<QFrame *>(u"resourceCard"_s).size() == rooms.size(),
            30000);
        shoot(program, u"resource_list"_s);
        program.nav().pushReplacementNamed(u"/bookings"_s);
        BookingListScreen *bookings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bookings = program.page()->findChild<BookingListScreen *>()) && bookings->isVisible()
                && bookings->findChildren<QFrame *>(u"bookingCard"_s).size() == rooms.size(),
            30000);
        bookings->findChildren<QFrame *>(u"bookingCard"_s)
            .first()
            ->findChild<QToolButton *>(u"bookingCardExpand"_s)
            ->click();
        shoot(program, u"booking_list"_s);
        // Started without waiting for it to finish, so the test can go on to poll for the form and
        // press its buttons.
        core::runDetached(bookings->openForm(bookings->state().bookings().bookings().first()), u"test"_s);
        BookingFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<BookingFormScreen *>(program.page()))
                && form->state().resources().size() == rooms.size(),
            30000);
        shoot(program, u"booking_form"_s);
        form->findChild<QPushButton *>(u"bookingDateBox"_s)->click();
        QDialog *calendar = nullptr;
        QTRY_VERIFY((calendar = program.window.findChild<QDialog *>(u"datePickerDialog"_s)) && calendar->isVisible());
        shootDialog(calendar, u"dialog_booking_date"_s);
        form->findChild<QPushButton *>(u"bookingStartBox"_s)->click();
        QDialog *wheel = nullptr;
        QTRY_VERIFY((wheel = program.window.findChild<QDialog *>(u"bookingTimeWheel"_s)) && wheel->isVisible());
        shootDialog(wheel, u"dialog_booking_time_wheel"_s);
        wheel->reject();
        // A new booking kept awaiting the server's answer: the new-booking form shows it with its re-send.
        PendingWriteStore::keep(u"booking:new"_s, u"k-4"_s, QJsonObject { { u"customer_name"_s, u"คุณจอง"_s } },
            u"จอง คุณจอง 20/12/2026 10:00"_s);
        // The form opened for editing leaves the stack first, so the next one is again opened over
        // the list. The kept entry is already stored by then, as the new form's banner depends on
        // it.
        program.nav().pop();
        core::runDetached(bookings->openForm(std::nullopt), u"test"_s);
        BookingFormScreen *fresh = nullptr;
        // isEditing() tells the new form from the one just closed, which is of the same class.
        QTRY_VERIFY_WITH_TIMEOUT((fresh = qobject_cast<BookingFormScreen *>(program.page()))
                && !fresh->state().isEditing() && fresh->state().resources().size() == rooms.size()
                && testseam::named<QWidget>(fresh, u"bookingKeptBanner"_s)->isVisible(),
            30000);
        shoot(program, u"booking_form_kept"_s);
        // Ended under the key it was kept with, right after its picture, so the entry does not
        // follow the test into later pages.
        PendingWriteStore::end(u"booking:new"_s);
        program.nav().pushReplacementNamed(u"/resource-timeline"_s);
        ResourceTimelineScreen *day = nullptr;
        // Six boxes, not seven: the booking on the inactive resource has none. The timer page
        // below likewise counts six tiles.
        QTRY_VERIFY_WITH_TIMEOUT((day = program.page()->findChild<ResourceTimelineScreen *>()) && day->isVisible()
                && testseam::named<ResourceTimelineView>(day, u"resourceTimelineView"_s)->boxRects().size()
                    == rooms.size() - 1,
            30000);
        shoot(program, u"resource_timeline"_s);

        QVERIFY(tasktest::run(program.scope().get<ShiftProvider>().openShift(std::nullopt, 0)).value);
        program.nav().pushNamedAndRemoveUntil(u"/resource-timer"_s, [](const core::RouteSettings &) { return false; });
        ResourceTimerScreen *timer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((timer = program.page()->findChild<ResourceTimerScreen *>()) && timer->isVisible()
                && timer->findChildren<QFrame *>(u"resourceTile"_s).size() == rooms.size() - 1,
            30000);
        shoot(program, u"resource_timer"_s);
        reportFaults();
    }

    // One room's month: bookings through the month, two overlapping ones, and a day of seven.
    void monthlySchedulePages_data() { languageRows(); }
    void monthlySchedulePages()
    {
        QSqlQuery seed(m_shop->database());
        QVERIFY(seed.exec(u"INSERT INTO resources (name, resource_type, color, is_active, display_order, created_at,"
                          " updated_at) VALUES ('ห้องคาราโอเกะ 1', 'room', '#8E24AA', 1, 0, '', '')"_s));
        // Read back instead of taken as 1, since this test does not restart the shop and earlier
        // rows may exist.
        const qint64 room = seed.lastInsertId().toLongLong();
        // The seeded days go up to 27, so they exist in whichever month the test runs.
        const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        struct Seeded
        {
            int day;
            int hour;
            int minutes;
            QString customer;
            QString status;
        };
        QList<Seeded> seeded { { 2, 10, 90, u"คุณสมชาย ใจดี"_s, u"confirmed"_s }, { 5, 13, 60, u"คุณมานี"_s, u"pending"_s },
            { 5, 13, 120, u"คุณปิติ (ซ้อน)"_s, u"confirmed"_s },
            { 9, 9, 60, u"บริษัท เอ บี ซี จำกัด สาขาใหญ่"_s, u"completed"_s }, { 12, 18, 60, u"คุณชูใจ"_s, u"cancelled"_s },
            { 20, 11, 60, u"คุณวีระ"_s, u"no_show"_s }, { 27, 15, 90, QString(), u"pending"_s } };
        // Seven one-hour bookings end to end on day 16, from 09:00 to 16:00. The month shows three
        // of them and folds the other four into one line.
        for (int i = 0; i < 7; ++i)
            seeded.append({ 16, 9 + i, 60, u"ลูกค้าวันเต็ม %1"_s.arg(i + 1), i % 2 ? u"pending"_s : u"confirmed"_s });
        int number = 0;
        for (const Seeded &b : std::as_const(seeded)) {
            const QDateTime start(month.addDays(b.day - 1), QTime(b.hour, 0));
            seed.prepare(
                u"INSERT INTO bookings (booking_number, resource_id, customer_name, customer_phone, start_time,"
                " end_time, status, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', '')"_s);
            seed.addBindValue(u"BK-%1"_s.arg(++number, 6, 10, QLatin1Char('0')));
            seed.addBindValue(room);
            seed.addBindValue(b.customer.isEmpty() ? QVariant() : QVariant(b.customer));
            seed.addBindValue(b.customer.isEmpty() ? QVariant() : QVariant(u"0812345678"_s));
            seed.addBindValue(start.toUTC().toString(Qt::ISODateWithMs));
            // The length is in minutes: 90 minutes from 10:00 are 5400 seconds, so that booking
            // ends at 11:30.
            seed.addBindValue(start.addSecs(b.minutes * 60).toUTC().toString(Qt::ISODateWithMs));
            seed.addBindValue(b.status);
            // The counter was raised while the booking number was built above, so it is 1 for the
            // first booking alone: BK-000001 on day 2, whose details are opened at the end.
            seed.addBindValue(number == 1 ? QVariant(u"ขอห้องริมหน้าต่าง"_s) : QVariant());
            QVERIFY2(seed.exec(), qPrintable(seed.lastError().text()));
        }
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/resource-monthly-schedule"_s);
        // Days 2, 9, 12, 20 and 27 show one entry each, day 5 shows two, and day 16 three and its
        // fold line: 5 + 2 + 3 + 1 = 11.
        ResourceMonthlyScheduleScreen *schedule = nullptr;
        // Six days of one entry, one of two, and the full day's three and "+4 เพิ่มเติม".
        QTRY_VERIFY_WITH_TIMEOUT((schedule = program.page()->findChild<ResourceMonthlyScheduleScreen *>())
                && schedule->isVisible()
                && testseam::named<ResourceMonthView>(schedule, u"resourceMonthView"_s)->entryTexts().size() == 11,
            30000);
        auto *view = testseam::named<ResourceMonthView>(schedule, u"resourceMonthView"_s);
        QVERIFY(view);
        QVERIFY(view->entryTexts().contains(u"+4 เพิ่มเติม"_s));
        shoot(program, u"resource_monthly_schedule"_s);
        const month::Cell &second = view->grid().cells.at(1);
        // The entries are areas inside the one month widget, so the click is aimed at the middle
        // of the entry's rectangle. The cell must hold an entry, as first() may not be called on
        // an empty list.
        QTest::mouseClick(view, Qt::LeftButton, {}, second.entries.first().rect.center().toPoint());
        QDialog *details = nullptr;
        QTRY_VERIFY((details = program.window.findChild<QDialog *>(u"bookingDetailsDialog"_s)) && details->isVisible());
        shootDialog(details, u"dialog_resource_month_booking"_s);
        details->reject();
        reportFaults();
    }
};

QTEST_MAIN(TestScreenshotsBookings)
#include "tst_screenshots_bookings.moc"
