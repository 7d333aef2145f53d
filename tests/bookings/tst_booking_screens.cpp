// The booking screens in the whole program's window against the stand-in shop. The resource
// timer on an open shift, on a stepped clock: started, left, back two hours later and stopped, its
// hours in the cart and the resource free again on the server; a resource whose product is gone
// keeps running with the reason shown. The resource list and form as a manager: twelve
// resources listed, one added, a cleared description saved as null, a link to a product that is
// no service product kept, a type chip and the delete of a booked resource refused. The booking
// list and form: twelve resources offered, a booking made on the time wheels, an overlap refused
// with the server's words, a zoned booking saved untouched keeping its instants, a cancellation.
// The day timeline: a booking made through the API on its resource's row at its local time, its
// details, and a failed load keeping the day shown. The month schedule reached through the menu:
// the first resource's month, a zoned booking on its local day, a full day's "+N เพิ่มเติม", a
// booking's details, another resource, and a failed month putting month and bookings back.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "core/clock.h"
#include "core/coro.h"
#include "forwarding_proxy.h"
#include "models/shifts/shift.h"
#include "providers/login/auth_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/bookings/booking_form_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "screens/bookings/resource_form_screen.h"
#include "screens/bookings/resource_list_screen.h"
#include "screens/bookings/resource_month_view.h"
#include "screens/bookings/resource_monthly_schedule_screen.h"
#include "screens/bookings/resource_timeline_screen.h"
#include "screens/bookings/resource_timeline_view.h"
#include "screens/bookings/resource_timer_screen.h"
#include "services/bookings/booking_service.h"
#include "services/bookings/resource_timer_store.h"
#include "services/selling/kept_cart_store.h"
#include "services/storage/preference_store.h"
#include "standin_server.h"
#include "wait_for.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::shownDialog;

namespace {

void shot(programtest::Program &program, const QString &name)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    program.screenshot(name);
}

// The page of that type on top: the page itself (a pushed form) or the screen in its route's frame.
// The cards or tiles of a page, by their object name, in the order they are shown.
QList<QFrame *> cardsIn(const QWidget *page, const QString &name)
{
    return page->findChildren<QFrame *>(name);
}

template <class Page> Page *pageAs(programtest::Program &program)
{
    QWidget *page = program.page();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<Page *>(page))
        return own;
    return page->findChild<Page *>();
}

void confirmQuestion(QWidget &window)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!question || !question->isVisible());
}

} // namespace

class TstBookingScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

    qint64 addResource(const QString &name, const QString &type, const QVariant &productId)
    {
        cell(u"INSERT INTO resources (name, resource_type, color, is_active, service_product_id, display_order,"
             " created_at, updated_at) VALUES (?, ?, '#8E24AA', 1, ?, 0, '2025-01-01T00:00:00.000Z',"
             " '2025-01-01T00:00:00.000Z')"_s,
            { name, type, productId });
        return cell(u"SELECT MAX(id) FROM resources"_s).toLongLong();
    }

    // The cashier signed in with a shift open and the catalogue the bills read loaded once, as the
    // counter would.
    void openCounter(Program &program)
    {
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(tasktest::run(program.scope().get<ShiftProvider>().openShift(std::nullopt, 0)).value);
        QVERIFY(tasktest::run(program.scope().get<ProductProvider>().loadProducts(), 60000).value);
    }

    ResourceTimerScreen *openTimer(Program &program, int tiles)
    {
        program.app->navigator().pushNamed(u"/resource-timer"_s);
        ResourceTimerScreen *timer = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (timer = program.page()->findChild<ResourceTimerScreen *>()) && timer->isVisible()
                        && cardsIn(timer, u"resourceTile"_s).size() == tiles;
                },
                15000))
            return nullptr;
        return timer;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    void timerBillsItsHoursIntoTheSale()
    {
        authtest::DeviceWorld counter;
        core::TestClock clock(QDateTime(QDate::currentDate(), QTime(10, 0)));
        const qint64 productId
            = cell(u"SELECT id FROM products WHERE is_active = 1 ORDER BY id LIMIT 1"_s).toLongLong();
        const qint64 karaoke = addResource(u"ห้องคาราโอเกะ 1"_s, u"room"_s, productId);
        const qint64 lost = addResource(u"ห้องประชุมเล็ก"_s, u"room"_s, 999999);
        addResource(u"ช่างตัดผม"_s, u"staff"_s, QVariant());
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        openCounter(program);
        if (QTest::currentTestFailed())
            return;
        CartProvider &cart = program.scope().get<CartProvider>();
        QVERIFY(cart.items().isEmpty());
        ResourceTimerScreen *timer = openTimer(program, 3);
        QVERIFY(timer);
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_COMPARE(program.snackText(), u"เริ่มการทำงานของ ห้องคาราโอเกะ 1 แล้ว"_s);
        QTRY_VERIFY(cell(u"SELECT metadata FROM resources WHERE id = ?"_s, { karaoke }).toString().contains(u"busy"_s));
        QVERIFY(PreferenceStore::value(ResourceTimerState::kStoreKey)->toObject().contains(QString::number(karaoke)));

        // Left for two hours and five minutes: the time away counts.
        program.app->navigator().pushReplacementNamed(u"/dashboard"_s);
        QTRY_VERIFY(!program.page()->findChild<ResourceTimerScreen *>());
        clock.advanceSecs(2 * 3600 + 5 * 60);
        timer = openTimer(program, 3);
        QVERIFY(timer);
        QTRY_VERIFY(timer->state().elapsed(karaoke) && *timer->state().elapsed(karaoke) >= std::chrono::hours(2));
        QCOMPARE(programtest::textOf(cardsIn(timer, u"resourceTile"_s).at(0), u"resourceTileElapsed"_s), u"02:05:00"_s);
        shot(program, u"resource_timer_running"_s);

        // A resource whose product is gone keeps running, its hours and the reason shown.
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(1), Qt::LeftButton);
        confirmQuestion(program.window);
        // Its start told to the server: a tile takes no stop while its start is under way.
        QTRY_VERIFY(timer->state().isRunning(lost) && !timer->state().isBusy(lost));
        clock.advanceSecs(30 * 60);
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(1), Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_VERIFY2_WITH_TIMEOUT(
            program.snackText().contains(u"ไม่พบสินค้า ID: 999999"_s), qPrintable(program.snackText()), 30000);
        QVERIFY(program.snackText().contains(u"0.500"_s));
        QVERIFY(timer->state().isRunning(lost));
        QVERIFY(cart.items().isEmpty());
        shot(program, u"resource_timer_two_running"_s);

        // Stopped: 2 h 35 min in quarter hours, half up, bill 2.5 hours and the sale opens.
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 15000);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().productId, productId);
        QCOMPARE(cart.items().first().quantity, 2.5);
        QTRY_VERIFY(program.snackText().contains(u"(2.500 "_s));
        QTRY_VERIFY(
            cell(u"SELECT metadata FROM resources WHERE id = ?"_s, { karaoke }).toString().contains(u"available"_s));
        const QJsonObject stored = PreferenceStore::value(ResourceTimerState::kStoreKey)->toObject();
        QVERIFY(!stored.contains(QString::number(karaoke)));
        QVERIFY(stored.contains(QString::number(lost)));
    }

    // A second tap on a tile whose stop still waits for the server asks nothing and bills nothing:
    // one line of the hour, the timer gone once the one stop is answered.
    void timerStoppedTwiceBillsOnce()
    {
        authtest::DeviceWorld counter;
        core::TestClock clock(QDateTime(QDate::currentDate(), QTime(10, 0)));
        const qint64 productId
            = cell(u"SELECT id FROM products WHERE is_active = 1 ORDER BY id LIMIT 1"_s).toLongLong();
        const qint64 karaoke = addResource(u"ห้องคาราโอเกะ 2"_s, u"room"_s, productId);
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        logintest::storeLocalModeRecord(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        Program program;
        openCounter(program);
        if (QTest::currentTestFailed())
            return;
        CartProvider &cart = program.scope().get<CartProvider>();
        ResourceTimerScreen *timer = openTimer(program, 1);
        QVERIFY(timer);
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_VERIFY(timer->state().isRunning(karaoke) && !timer->state().isBusy(karaoke));
        clock.advanceSecs(3600);

        const QByteArray path = "/api/resources/" + QByteArray::number(karaoke);
        proxy.enqueue("PUT", path, testsupport::ForwardingProxy::Action::hold());
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_COMPARE_WITH_TIMEOUT(proxy.heldCount("PUT", path), 1, 15000);
        QCOMPARE(cart.items().size(), 1);
        QVERIFY(timer->state().isBusy(karaoke) && !cardsIn(timer, u"resourceTile"_s).at(0)->isEnabled());
        QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
        QVERIFY(testsupport::holdsFor([&] { return !shownDialog<QuestionDialog>(program.window); }, 300));
        const auto second = tasktest::run(timer->state().stop(timer->state().resources().constFirst()));
        QVERIFY(second.value && second.value->message.isEmpty());
        QCOMPARE(cart.items().size(), 1);

        QCOMPARE(proxy.releaseHeld("PUT", path), 1);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 15000);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().quantity, 1.0);
        QTRY_VERIFY(program.snackText().contains(u"(1.000 "_s));
        QVERIFY(!PreferenceStore::value(ResourceTimerState::kStoreKey)->toObject().contains(QString::number(karaoke)));
    }

    // Stopped into the cart and the program stopped before payment: the next start brings the
    // billed hour and a half back into the counter's cart once, whether the kept cart still held
    // it or the program went before the cart was written, and no timer bills it again. The
    // timer's bill is kept until the sale that holds it is recorded.
    void timerBillOutlivesTheProgram_data()
    {
        QTest::addColumn<bool>("cartRowKept");
        QTest::newRow("the kept cart holds the line") << true;
        QTest::newRow("killed before the cart was written") << false;
    }

    void timerBillOutlivesTheProgram()
    {
        QFETCH(bool, cartRowKept);
        authtest::DeviceWorld counter;
        core::TestClock clock(QDateTime(QDate::currentDate(), QTime(10, 0)));
        const qint64 productId
            = cell(u"SELECT id FROM products WHERE is_active = 1 ORDER BY id LIMIT 1"_s).toLongLong();
        const qint64 room = addResource(u"ห้องคาราโอเกะ 3"_s, u"room"_s, productId);
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        {
            Program program;
            openCounter(program);
            if (QTest::currentTestFailed())
                return;
            ResourceTimerScreen *timer = openTimer(program, 1);
            QVERIFY(timer);
            QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
            confirmQuestion(program.window);
            QTRY_VERIFY(timer->state().isRunning(room) && !timer->state().isBusy(room));
            clock.advanceSecs(90 * 60);
            QTest::mouseClick(cardsIn(timer, u"resourceTile"_s).at(0), Qt::LeftButton);
            confirmQuestion(program.window);
            QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 15000);
            QCOMPARE(program.scope().get<CartProvider>().items().size(), 1);
        }
        if (!cartRowKept)
            KeptCartStore::clear();
        authtest::DeviceWorld::forgetStores();
        Program next;
        if (!QTest::qWaitFor([&] { return next.scope().get<AuthProvider>().isAuthenticated(); }, 5000))
            programtest::logIn(next, u"cashier"_s, u"cashier1234"_s);
        next.app->navigator().pushNamed(u"/pos"_s);
        CartProvider &cart = next.scope().get<CartProvider>();
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(next.snackText().contains(u"กู้คืนตะกร้าที่ค้างไว้ 1 รายการ"_s), 15000);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().quantity, 1.5);
        const QJsonObject timers = PreferenceStore::value(ResourceTimerState::kStoreKey)->toObject();
        QVERIFY(!timers.contains(QString::number(room)));
        QCOMPARE(ResourceTimerStore::billed().size(), 1);
        QVERIFY(cell(u"SELECT metadata FROM resources WHERE id = ?"_s, { room }).toString().contains(u"available"_s));

        // Paid: the sale holds the time, and the timer's bill goes.
        const std::optional<Shift> shift = next.scope().get<ShiftProvider>().currentShift();
        QVERIFY(shift);
        QVERIFY(tasktest::run(cart.recalculateCartImmediate(false)).value);
        cart.addPayment(1, u"เงินสด"_s, cart.grandTotal());
        const auto sold = tasktest::run(cart.completeSale(shift->id));
        QVERIFY2(sold.value && sold.value->has_value(), qPrintable(cart.errorMessage().value_or(u"-"_s)));
        QVERIFY(ResourceTimerStore::billed().isEmpty());
        QCOMPARE(cell(u"SELECT COUNT(*) FROM sales WHERE shift_id = ?"_s, { shift->id }).toInt(), 1);
    }

    // A billed time whose line the cashier takes off goes with it: nothing comes back later.
    void timerBillGoesWithItsLine()
    {
        authtest::DeviceWorld counter;
        const qint64 productId
            = cell(u"SELECT id FROM products WHERE is_active = 1 ORDER BY id LIMIT 1"_s).toLongLong();
        CartProvider cart;
        ResourceTimerStore::bill({ 5, productId, 1.5, QDateTime::currentDateTime(), QDateTime::currentDateTime() });
        Product product;
        product.id = productId;
        product.name = u"ห้อง"_s;
        QVERIFY(cart.addProductWithQuantity(product, 1.5));
        QVERIFY(tasktest::run(cart.holdCurrentBill()).value);
        cart.dropBilledTimeNotHeld();
        QCOMPARE(ResourceTimerStore::billed().size(), 1); // parked, not taken off
        const qint64 hold = cart.heldBills().constFirst().holdNumber;
        QVERIFY(tasktest::run(cart.deleteHeldBill(hold)).value);
        QVERIFY(ResourceTimerStore::billed().isEmpty());
    }

    void resourceListAndForm()
    {
        authtest::DeviceWorld office;
        const qint64 goods = cell(u"SELECT id FROM products WHERE product_type = 1 ORDER BY id LIMIT 1"_s).toLongLong();
        for (int i = 1; i <= 11; ++i)
            addResource(u"ห้อง %1"_s.arg(i, 2, 10, QLatin1Char('0')), u"room"_s, QVariant());
        const qint64 linked = addResource(u"ช่างนวด"_s, u"staff"_s, goods);
        cell(u"UPDATE resources SET description = 'นวดแผนไทย' WHERE id = ?"_s, { linked });
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/resources"_s);
        ResourceListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ResourceListScreen *>()) && list->isVisible()
                && cardsIn(list, u"resourceCard"_s).size() == 12,
            15000);
        shot(program, u"resource_list"_s);

        // Added through the form.
        QPushButton *add = list->findChild<QPushButton *>(u"resourceAddButton"_s);
        QTest::mouseClick(add, Qt::LeftButton);
        ResourceFormScreen *form = nullptr;
        QTRY_VERIFY((form = pageAs<ResourceFormScreen>(program)) && form->isVisible());
        form->findChild<QLineEdit *>(u"resourceNameField"_s)->setText(u"เครื่องฉายภาพ"_s);
        auto *type = form->findChild<QComboBox *>(u"resourceTypeField"_s);
        type->setCurrentIndex(type->findData(u"equipment"_s));
        shot(program, u"resource_form"_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"resourceSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"สร้างทรัพยากรสำเร็จ"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = program.page()->findChild<ResourceListScreen *>()) && cardsIn(list, u"resourceCard"_s).size() == 13,
            15000);
        QCOMPARE(cell(u"SELECT resource_type FROM resources WHERE name = 'เครื่องฉายภาพ'"_s).toString(), u"equipment"_s);

        // Edited: the cleared description goes, the link the form could not offer stays.
        Resource staff;
        for (const Resource &r : list->state().resources().resources())
            if (r.id == linked)
                staff = r;
        QCOMPARE(staff.serviceProductId, std::optional<qint64>(goods));
        core::runDetached(list->openForm(staff), u"test"_s);
        QTRY_VERIFY((form = pageAs<ResourceFormScreen>(program)) && form->isVisible());
        QTRY_VERIFY(form->findChild<QComboBox *>(u"resourceProductField"_s)->count() >= 1);
        QCOMPARE(form->findChild<QComboBox *>(u"resourceProductField"_s)->currentText(), u"ไม่ผูกกับสินค้า"_s);
        form->findChild<QPlainTextEdit *>(u"resourceDescriptionField"_s)->clear();
        QTest::mouseClick(form->findChild<QPushButton *>(u"resourceSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"อัปเดตทรัพยากรสำเร็จ"_s);
        QTRY_VERIFY(program.page()->findChild<ResourceListScreen *>());
        QVERIFY(cell(u"SELECT description FROM resources WHERE id = ?"_s, { linked }).isNull());
        QCOMPARE(cell(u"SELECT service_product_id FROM resources WHERE id = ?"_s, { linked }).toLongLong(), goods);

        // The staff chip, then the delete of a booked resource is refused with the server's words.
        list = program.page()->findChild<ResourceListScreen *>();
        core::runDetached(list->state().pressType(u"staff"_s), u"test"_s);
        QTRY_COMPARE(cardsIn(list, u"resourceCard"_s).size(), 1);
        cell(u"INSERT INTO bookings (booking_number, resource_id, start_time, end_time, status, created_at, updated_at)"
             " VALUES ('BK-1', ?, '2099-01-01T02:00:00.000Z', '2099-01-01T03:00:00.000Z', 'pending', '', '')"_s,
            { linked });
        core::runDetached(list->remove(staff), u"test"_s);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"เกิดข้อผิดพลาด: ไม่สามารถลบทรัพยากรได้"_s));
        QVERIFY(cell(u"SELECT deleted_at FROM resources WHERE id = ?"_s, { linked }).isNull());
    }

    // Picks a time on the wheel the box opens.
    void pickTime(Program &program, QPushButton *box, const QString &text)
    {
        QTRY_VERIFY(box->isEnabled());
        box->click();
        QDialog *wheel = nullptr;
        QTRY_VERIFY((wheel = shownDialog<QDialog>(program.window, u"bookingTimeWheel"_s)));
        auto *list = wheel->findChild<QListWidget *>(u"bookingTimeList"_s);
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
        shot(program, u"booking_time_wheel"_s);
        QTest::mouseClick(wheel->findChild<QPushButton *>(u"bookingTimeOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog<QDialog>(program.window, u"bookingTimeWheel"_s));
        QTRY_COMPARE(box->text(), text);
    }

    void timelineShowsTheDaysBookings()
    {
        authtest::DeviceWorld office;
        addResource(u"ห้อง A"_s, u"room"_s, QVariant());
        const qint64 room = addResource(u"ห้อง B"_s, u"room"_s, QVariant());
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        const QDate today = QDate::currentDate();
        BookingCreateRequest request;
        request.resourceId = room;
        request.customerName = u"คุณมานะ"_s;
        request.startTime = QDateTime(today, QTime(9, 0)).toUTC();
        request.endTime = QDateTime(today, QTime(10, 30)).toUTC();
        request.status = u"confirmed"_s;
        const auto made = authtest::run(BookingService().createBooking(request));
        QVERIFY2(made.value, qPrintable(made.failureText()));

        program.app->navigator().pushNamed(u"/resource-timeline"_s);
        ResourceTimelineScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = pageAs<ResourceTimelineScreen>(program)) && screen->isVisible()
                && testseam::named<ResourceTimelineView>(screen, u"resourceTimelineView"_s)->boxRects().size() == 1,
            15000);
        // The second row; 09:00 lies 120 after the working start of 08:00, 90 minutes are 180 wide.
        auto *view = testseam::named<ResourceTimelineView>(screen, u"resourceTimelineView"_s);
        QVERIFY(view);
        const QRectF box = view->boxRects().first();
        QCOMPARE(box, QRectF(150 + 120 + 2, 50 + 80 + 8, 180 - 4, 64));
        QCOMPARE(programtest::textOf(screen, u"timelineResourceCount"_s), u"2"_s);
        QCOMPARE(programtest::textOf(screen, u"timelineBookingCount"_s), u"1"_s);
        QCOMPARE(programtest::textOf(screen, u"timelineWorkingHours"_s), u"08:00 - 20:00"_s);
        shot(program, u"resource_timeline"_s);

        QTest::mouseClick(view, Qt::LeftButton, {}, box.center().toPoint());
        QDialog *details = nullptr;
        QTRY_VERIFY((details = shownDialog<QDialog>(program.window, u"bookingDetailsDialog"_s)));
        QStringList texts;
        for (const QLabel *label : details->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(u"09:00 - 10:30"_s) && texts.contains(u"คุณมานะ"_s) && texts.contains(u"ยืนยันแล้ว"_s),
            qPrintable(texts.join(u" | ")));
        details->reject();

        // With the server gone, another day fails: the day shown and its booking stay.
        m_shop.reset();
        DatePickerDialog::setNextAnswer(today.addDays(1));
        QTest::mouseClick(screen->findChild<QToolButton *>(u"timelineDateButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), 15000);
        QCOMPARE(screen->state().day().chosenDay(), today);
        QCOMPARE(screen->findChild<QToolButton *>(u"timelineDateButton"_s)->text(), today.toString(u"dd/MM/yyyy"));
        QCOMPARE(view->boxRects().size(), 1);
    }

    void monthScheduleThroughTheMenu()
    {
        authtest::DeviceWorld office;
        const qint64 first = addResource(u"ห้อง A"_s, u"room"_s, QVariant());
        const qint64 second = addResource(u"ห้อง B"_s, u"room"_s, QVariant());
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        const QDate month = month::firstOf(QDate::currentDate());
        const auto book = [](qint64 room, const QString &customer, QDateTime start, QDateTime end) {
            BookingCreateRequest request;
            request.resourceId = room;
            request.customerName = customer;
            request.startTime = start.toUTC();
            request.endTime = end.toUTC();
            request.status = u"confirmed"_s;
            const auto made = authtest::run(BookingService().createBooking(request));
            QVERIFY2(made.value, qPrintable(made.failureText()));
        };
        // Half past midnight of the 1st, sent and answered as an instant of the day before (UTC).
        book(first, u"คุณมานะ"_s, QDateTime(month, QTime(0, 30)), QDateTime(month, QTime(2, 0)));
        const QDate busy = month.addDays(14);
        for (int i = 0; i < 5; ++i)
            book(first, u"ลูกค้า %1"_s.arg(i + 1), QDateTime(busy, QTime(9 + i, 0)), QDateTime(busy, QTime(9 + i, 45)));
        book(second, u"คุณสมศรี"_s, QDateTime(busy, QTime(10, 0)), QDateTime(busy, QTime(11, 0)));

        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(program.page());
        QVERIFY(menu);
        auto *section = menu->findChild<QAbstractButton *>(u"menu_section_service_management_section"_s);
        QVERIFY(section);
        QTest::mouseClick(section, Qt::LeftButton);
        QAbstractButton *item = nullptr;
        QTRY_VERIFY(
            (item = menu->findChild<QAbstractButton *>(u"menu_item_resource_monthly_schedule"_s)) && item->isVisible());
        QTest::mouseClick(item, Qt::LeftButton);
        QTRY_COMPARE(program.route(), u"/resource-monthly-schedule"_s);
        ResourceMonthlyScheduleScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = pageAs<ResourceMonthlyScheduleScreen>(program)) && screen->isVisible()
                && testseam::named<ResourceMonthView>(screen, u"resourceMonthView"_s)->entryTexts().size() == 5,
            15000);
        auto *resources = screen->findChild<QComboBox *>(u"monthResourceField"_s);
        QCOMPARE(resources->currentText(), u"ห้อง A"_s);
        QCOMPARE(programtest::textOf(screen, u"monthLabel"_s), ResourceMonthlyScheduleState::monthLabel(month));
        auto *view = testseam::named<ResourceMonthView>(screen, u"resourceMonthView"_s);
        QVERIFY(view);
        QCOMPARE(
            view->entryTexts(), (QStringList { u"คุณมานะ"_s, u"ลูกค้า 1"_s, u"ลูกค้า 2"_s, u"ลูกค้า 3"_s, u"+2 เพิ่มเติม"_s }));
        const month::Cell &firstDay = view->grid().cells.first();
        QCOMPARE(firstDay.entries.size(), 1);
        shot(program, u"resource_monthly_schedule"_s);

        // The booking's details give its local day and times.
        QTest::mouseClick(view, Qt::LeftButton, {}, firstDay.entries.first().rect.center().toPoint());
        QDialog *details = nullptr;
        QTRY_VERIFY((details = shownDialog<QDialog>(program.window, u"bookingDetailsDialog"_s)));
        QStringList texts;
        for (const QLabel *label : details->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(month.toString(u"dd/MM/yyyy"_s) + u" 00:30 - 02:00"_s) && texts.contains(u"คุณมานะ"_s),
            qPrintable(texts.join(u" | ")));
        details->reject();

        // The other room.
        resources->setFocus();
        QTest::keyClick(resources, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(view->entryTexts(), QStringList { u"คุณสมศรี"_s }, 15000);
        QCOMPARE(screen->state().loads().shown(), (month::Choice { month, second }));

        // With the server gone the next month fails: the label and the room's booking come back.
        m_shop.reset();
        QTest::mouseClick(screen->findChild<QToolButton *>(u"monthNextButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), 15000);
        QCOMPARE(programtest::textOf(screen, u"monthLabel"_s), ResourceMonthlyScheduleState::monthLabel(month));
        QCOMPARE(resources->currentText(), u"ห้อง B"_s);
        QCOMPARE(view->entryTexts(), QStringList { u"คุณสมศรี"_s });
    }

    void bookingListAndForm()
    {
        authtest::DeviceWorld office;
        qint64 last = 0;
        for (int i = 1; i <= 12; ++i)
            last = addResource(u"ห้อง %1"_s.arg(i, 2, 10, QLatin1Char('0')), u"room"_s, QVariant());
        const QDate day = QDate::currentDate().addDays(1);
        const auto instant = [&day](int hour, int minute) -> QString {
            return QDateTime(day, QTime(hour, minute)).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
        };
        // What the server writes: the shop's wall-clock time without a zone.
        const auto wall = [&day](int hour, int minute) -> QString {
            return QDateTime(day, QTime(hour, minute)).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
        };
        // A booking kept from before as UTC instants at a quarter past, off the wheel's steps.
        cell(u"INSERT INTO bookings (booking_number, resource_id, customer_name, start_time, end_time, status,"
             " created_at, updated_at) VALUES ('BK-000001', ?, 'คุณสมศรี', ?, ?, 'pending', '', '')"_s,
            { last, instant(9, 10), instant(10, 40) });
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/bookings"_s);
        BookingListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = pageAs<BookingListScreen>(program)) && cardsIn(list, u"bookingCard"_s).size() == 1, 15000);
        QCOMPARE(
            programtest::textOf(cardsIn(list, u"bookingCard"_s).first(), u"bookingCardSpan"_s), u"09:10 - 10:40"_s);
        cardsIn(list, u"bookingCard"_s).first()->findChild<QToolButton *>(u"bookingCardExpand"_s)->click();
        shot(program, u"booking_list"_s);

        // A new booking over the stored one is refused with the server's words.
        QTest::mouseClick(list->findChild<QPushButton *>(u"bookingAddButton"_s), Qt::LeftButton);
        BookingFormScreen *form = nullptr;
        QTRY_VERIFY((form = pageAs<BookingFormScreen>(program)) && form->isVisible());
        auto *resources = form->findChild<QComboBox *>(u"bookingResourceField"_s);
        QTRY_COMPARE(resources->count(), 12);
        form->state().chooseResource(last);
        form->findChild<QLineEdit *>(u"bookingCustomerNameField"_s)->setText(u"คุณมานะ"_s);
        DatePickerDialog::setNextAnswer(day);
        QTest::mouseClick(form->findChild<QPushButton *>(u"bookingDateBox"_s), Qt::LeftButton);
        QTRY_VERIFY(form->state().date() == day);
        pickTime(program, form->findChild<QPushButton *>(u"bookingStartBox"_s), u"10:00"_s);
        pickTime(program, form->findChild<QPushButton *>(u"bookingEndBox"_s), u"11:30"_s);
        shot(program, u"booking_form"_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"bookingSaveButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().contains(u"ช่วงเวลานี้มีการจอง"_s), 15000);
        QCOMPARE(pageAs<BookingFormScreen>(program), form);

        // After the stored one it is made.
        pickTime(program, form->findChild<QPushButton *>(u"bookingStartBox"_s), u"11:45"_s);
        QTRY_VERIFY(!form->state().endTime()); // a start past the end clears it
        pickTime(program, form->findChild<QPushButton *>(u"bookingStartBox"_s), u"10:45"_s);
        pickTime(program, form->findChild<QPushButton *>(u"bookingEndBox"_s), u"11:30"_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"bookingSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"สร้างการจองสำเร็จ"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = pageAs<BookingListScreen>(program)) && cardsIn(list, u"bookingCard"_s).size() == 2, 15000);
        QCOMPARE(cell(u"SELECT customer_name FROM bookings WHERE start_time = ?"_s, { wall(10, 45) }).toString(),
            u"คุณมานะ"_s);

        // The stored booking saved untouched keeps its instants (now written as the server writes
        // times); its customer is not asked for.
        const Booking stored = list->state().bookings().bookings().first();
        core::runDetached(list->openForm(stored), u"test"_s);
        QTRY_VERIFY((form = pageAs<BookingFormScreen>(program)) && form->isVisible());
        QVERIFY(form->findChild<QLineEdit *>(u"bookingCustomerNameField"_s)->isReadOnly());
        QCOMPARE(form->findChild<QPushButton *>(u"bookingStartBox"_s)->text(), u"09:10"_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"bookingSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"อัปเดตการจองสำเร็จ"_s, 15000);
        QTRY_VERIFY(pageAs<BookingListScreen>(program));
        QCOMPARE(cell(u"SELECT start_time FROM bookings WHERE booking_number = 'BK-000001'"_s).toString(), wall(9, 10));
        QCOMPARE(cell(u"SELECT end_time FROM bookings WHERE booking_number = 'BK-000001'"_s).toString(), wall(10, 40));

        // Cancelled from its card.
        list = pageAs<BookingListScreen>(program);
        QTRY_COMPARE(cardsIn(list, u"bookingCard"_s).size(), 2);
        core::runDetached(list->cancelBooking(stored.id), u"test"_s);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"ยกเลิกการจองสำเร็จ"_s);
        QCOMPARE(cell(u"SELECT status FROM bookings WHERE booking_number = 'BK-000001'"_s).toString(), u"cancelled"_s);
    }
};

QTEST_MAIN(TstBookingScreens)
#include "tst_booking_screens.moc"
