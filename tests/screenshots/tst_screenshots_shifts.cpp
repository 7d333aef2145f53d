// Pictures of a cashier's shift (its opening, the drawer's cash, the counter's dialogs and
// the summary), the staff pages (workers, terminals, the shift history and details, the video
// guide) and the camera viewer beside the dubious-operation log.
#include "../common/layout_faults.h"
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "providers/cctv/dubious_log_provider.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/products/product_provider.h"
#include "providers/shifts/shift_detail_state.h"
#include "providers/shifts/shift_history_state.h"
#include "providers/shifts/shift_provider.h"
#include "providers/terminals/terminal_list_state.h"
#include "providers/workers/worker_provider.h"
#include "routes/dubious_log_routes.h"
#include "routes/shift_report_routes.h"
#include "routes/shop_settings_routes.h"
#include "screens/cctv/cctv_viewer_screen.h"
#include "screens/guide/video_user_guide_screen.h"
#include "screens/login/login_screen.h"
#include "screens/selling/counter_body.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "screens/selling/weight_dialog.h"
#include "screens/shifts/shift_detail_screen.h"
#include "screens/shifts/shift_history_widgets.h"
#include "screens/shifts/shift_list_screen.h"
#include "screens/shifts/shift_open_screen.h"
#include "screens/shifts/shift_summary_screen.h"
#include "screens/terminals/pos_terminal_form_screen.h"
#include "screens/terminals/pos_terminal_list_screen.h"
#include "screens/workers/worker_dialog.h"
#include "screens/workers/worker_management_screen.h"
#include "services/api/write_failure.h"
#include "services/storage/pending_write_store.h"
#include "widgets/drawer_cash_dialog.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace shots;

namespace {

// The camera's picture for the viewer's pictures: a still frame, opened when the test says.
class StillCamera final : public MediaPlayer
{
public:
    // Hands out the next ticket and opens nothing: success is reported only through answer(), so
    // the test decides when the viewer hears that the stream is up, or lets the wait run out.
    quint64 open(const QString &) override { return ++m_tickets; }
    // Reports playing at once and from inside the call, so a caller must be ready for the signal
    // before play() returns.
    void play() override { Q_EMIT playingChanged(true); }
    // Emits nothing, so a viewer that shows itself stopped after this call cannot have learned it
    // from the player.
    void stop() override { }
    void playOrPause() override { }
    void seek(double) override { }
    void setVolume(double volume) override { Q_EMIT volumeChanged(volume); }
    double position() const override { return 0; }
    // Paints a frame of exactly the size asked for. A new QImage starts with undefined pixels, so
    // the gradient has to cover the whole rectangle before the caption is drawn. The caption is a
    // fixed text, which keeps the picture the same from run to run.
    QImage renderFrame(const QSize &size) override
    {
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient shade(0, 0, size.width(), size.height());
        shade.setColorAt(0, QColor(0x37, 0x47, 0x4F));
        shade.setColorAt(1, QColor(0x90, 0xA4, 0xAE));
        painter.fillRect(frame.rect(), shade);
        painter.setPen(Qt::white);
        // The margins are 16 pixels at the sides and 12 at top and bottom: in a frame of 640 by
        // 360 the text area starts at (16, 12) and measures 608 by 336.
        painter.drawText(frame.rect().adjusted(16, 12, -16, -12), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("CAM 1  2026-12-16 14:29:50"));
        return frame;
    }
    // Answers the latest open() with its own ticket. It must follow an open(): before the first
    // one it would send ticket 0, which open() never hands out.
    void answer() { Q_EMIT opened(m_tickets); }

private:
    // Raised before it is returned, so the first ticket is 1 and the value held here is always
    // that of the latest open().
    quint64 m_tickets = 0;
};

} // namespace

class TestScreenshotsShifts final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before shiftPages() and runs the test once for each row added here, so
    // the whole walk, sign-in included, is repeated for every language.
    void shiftPages_data() { languageRows(); }
    void shiftPages()
    {
        pointAtShop();
        Program program;
        useLanguage(program);
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"cashier"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"cashier1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        ShiftOpenScreen *open = nullptr;
        // The QTRY macros evaluate their expression again on each try, so the assignment inside
        // looks the page up afresh until it exists. The && order keeps the null pointer from being
        // used, and the check of the body waits for the form itself to replace whatever the page
        // shows first.
        QTRY_VERIFY_WITH_TIMEOUT((open = program.page()->findChild<ShiftOpenScreen *>()) && open->isVisible()
                && open->body() == ShiftOpenScreen::Body::form,
            10000);
        QVERIFY(testseam::named<QPushButton>(open, u"openShiftButton"_s));
        // Pressed before the test has typed an amount, to get the refusal on the page. The form
        // stays open, so the same button works again once 1000 is filled in, and only then is the
        // route expected to become /pos.
        QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
        shoot(program, u"shift_open_refused"_s);
        QVERIFY(testseam::named<FormField>(open, u"openingAmountField"_s));
        testseam::named<FormField>(open, u"openingAmountField"_s)->setText(u"1000"_s);
        QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/pos"_s, 10000);

        // This dialog is for the picture alone: the cash-out choice is selected but nothing is
        // submitted. The movement that is really recorded goes through a second dialog below.
        auto *drawer = DrawerCashDialog::show(program.scope(), program.page());
        auto *outChoice = testseam::named<QRadioButton>(drawer, u"cashOutChoice"_s);
        QVERIFY(outChoice);
        outChoice->click();
        shootDialog(drawer, u"dialog_drawer_cash"_s);
        // Held in a QPointer because a successful submission destroys the dialog. The pointer then
        // turns null, and that is what the wait after the click looks for; a plain pointer would
        // be left dangling.
        QPointer<DrawerCashDialog> moved = DrawerCashDialog::show(program.scope(), program.page());
        auto *movedAmount = testseam::named<FormField>(moved, u"drawerAmountField"_s);
        auto *movedReason = testseam::named<QPlainTextEdit>(moved, u"drawerReasonField"_s);
        auto *movedSubmit = testseam::named<QPushButton>(moved, u"submitButton"_s);
        QVERIFY(movedAmount && movedReason && movedSubmit);
        movedAmount->setText(u"250"_s);
        movedReason->setPlainText(u"เติมเงินทอน"_s);
        QTest::mouseClick(movedSubmit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!moved, 10000);
        // A movement whose answer was lost: the form shows it locked until it is sent again.
        const QString slot = ShiftProvider::drawerCashSlot(program.scope().get<ShiftProvider>().currentShift()->id);
        QVERIFY(PendingWriteStore::begin(
            slot, QJsonObject { { u"operation"_s, u"out"_s }, { u"amount"_s, 120 }, { u"reason"_s, u"ฝากธนาคาร"_s } }));
        // Ending the write with an Unreachable failure leaves it pending, because nobody knows
        // whether the shop received it. The dialog opened next finds it in the slot, and its
        // disabled amount field confirms that.
        PendingWriteStore::end(slot, std::make_exception_ptr(WriteFailure(WriteFailure::Kind::Unreachable, {})));
        QPointer<DrawerCashDialog> kept = DrawerCashDialog::show(program.scope(), program.page());
        auto *keptAmount = testseam::named<FormField>(kept, u"drawerAmountField"_s);
        QVERIFY(keptAmount);
        QVERIFY(!keptAmount->isEnabled());
        shootDialog(kept, u"dialog_drawer_cash_kept"_s);
        kept->reject();
        // Ended without a failure this time, after the dialog has been dismissed, so that the
        // invented movement of 120 is not left pending for the shift summary further down.
        PendingWriteStore::end(slot);

        // The weight dialog (the scale is off on this device), a group's variant tiles, and the
        // counter standing upright with its sections collapsed.
        auto *weight = new WeightDialog(program.scope().get<WeightScaleProvider>(), u"กล้วยหอมทอง"_s, program.page());
        weight->setAttribute(Qt::WA_DeleteOnClose);
        weight->show();
        auto *errorLabel = testseam::named<QLabel>(weight, u"weightError"_s);
        QVERIFY(errorLabel);
        auto *weightPanel = testseam::named<QStackedWidget>(weight, u"weightPanel"_s);
        QVERIFY(weightPanel);
        // The panel is a stack that switches to the error label when the scale gives no reading.
        // Waiting for that switch keeps the dialog's earlier face out of the picture.
        QTRY_VERIFY_WITH_TIMEOUT(weightPanel->currentWidget() == errorLabel, 10000);
        shootDialog(weight, u"dialog_weight"_s);
        // The counter lies under the shift pages in the window's stack of pages.
        POSScreen *counter = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((counter = program.window.findChild<POSScreen *>()) != nullptr, 10000);
        // The variant tiles are cut from this list, so an empty one would give a dialog without
        // tiles.
        QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<ProductProvider>().products().isEmpty(), 10000);
        // mid() copies up to five products, or fewer if the shop has fewer. Stamping the group's
        // id on the copies makes them its variants and leaves the provider's own products as they
        // were.
        QList<Product> variants = program.scope().get<ProductProvider>().products().mid(0, 5);
        for (Product &variant : variants)
            variant.productGroupId = 1;
        ProductGroup group;
        group.id = 1;
        group.name = u"เสื้อยืด"_s;
        // The dialog works on the counter's own grid model, which is why the counter page had to
        // be found first.
        auto *tiles = new ProductGroupVariantDialog(group, variants, {}, *counter->gridModel(), program.page());
        tiles->setAttribute(Qt::WA_DeleteOnClose);
        tiles->show();
        shootDialog(tiles, u"dialog_variant_tiles"_s);
        // A window taller than it is wide turns the counter to its upright layout. The change
        // takes effect through the event loop, hence settle() and the wait for isPortrait() before
        // the window is grabbed.
        program.window.resize(768, 1366);
        settle();
        auto *counterBody = testseam::named<CounterBody>(counter, u"counterBody"_s);
        QVERIFY(counterBody);
        QTRY_VERIFY(counterBody->isPortrait());
        // This picture is grabbed directly instead of through shoot(), so the layout check is made
        // here too. Its faults get a prefix that tells them apart from those of the landscape
        // counter.
        program.window.grab().save(QStringLiteral("%1/pos_portrait-%2.png").arg(shotFolder(), m_language));
        for (const QString &fault : layoutcheck::faults(&program.window))
            m_faults << u"pos portrait: "_s + fault;
        // Back to the first standard size, or the summary would be laid out for the upright
        // window.
        program.window.resize(kSizes.first());

        ShiftSummaryScreen *summary = ShiftSummaryScreen::openForCurrentShift(program.scope(), program.page());
        QVERIFY(summary);
        // The end of loading is not enough, since a failed load ends as well; the drawer report
        // must also be there.
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isLoading() && summary->reports().drawerReport, 10000);
        QVERIFY(testseam::named<FormField>(summary, u"countedCashField"_s));
        // With 1000 in the drawer at the opening and 250 added for change, 1250 is expected, so a
        // count of 1240 is 10 short. The pending 120 was never sent and does not enter the sum.
        testseam::named<FormField>(summary, u"countedCashField"_s)->lineEdit()->setText(u"1240"_s);
        shoot(program, u"shift_summary"_s);
        shootWidget(testseam::named<QWidget>(summary, u"shiftSummaryContent"_s), u"shift_summary_cards"_s,
            u"shift summary cards"_s);
        reportFaults();
    }

    void staffPages_data() { languageRows(); }
    void staffPages()
    {
        QSqlDatabase shopDb = m_shop->database();
        // Seeded before the program starts; the shift history and the two shift details further
        // down read these rows.
        QVERIFY(standin::ShiftReportRoutes::seedDemo(shopDb));
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/workers"_s);
        WorkerManagementScreen *workers = nullptr;
        // Both the page's face and the provider are checked: rows may be on screen while a load is
        // still running, and the edit dialog below takes the first worker of the loaded list.
        QTRY_VERIFY_WITH_TIMEOUT((workers = program.page()->findChild<WorkerManagementScreen *>())
                && workers->isVisible() && workers->face() == WorkerManagementScreen::Face::rows
                && !program.scope().get<WorkerProvider>().isLoading(),
            30000);
        shoot(program, u"workers"_s);
        // Without a worker the dialog is for adding; with one it is for editing. Neither deletes
        // itself on closing, and the window as parent would keep them until the program ends,
        // hence deleteLater() after each picture.
        auto *addWorker = new WorkerDialog(std::nullopt, &program.window);
        addWorker->open();
        shootDialog(addWorker, u"dialog_worker_add"_s);
        addWorker->deleteLater();
        auto *editWorker
            = new WorkerDialog(program.scope().get<WorkerProvider>().workers().constFirst(), &program.window);
        editWorker->open();
        shootDialog(editWorker, u"dialog_worker_edit"_s);
        editWorker->deleteLater();

        program.nav().pushReplacementNamed(u"/terminals"_s);
        POSTerminalListScreen *terminals = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((terminals = program.page()->findChild<POSTerminalListScreen *>())
                && terminals->isVisible() && !terminals->state().list().isLoading()
                && !terminals->state().list().isEmpty(),
            30000);
        shoot(program, u"terminals"_s);
        // Copied by value because the list page and its state are replaced further down, while
        // this terminal is still needed for the edit form and then for the history filter.
        const POSTerminal first = terminals->state().list().records().constFirst();
        shootPushed(program, new POSTerminalFormScreen(program.scope(), std::nullopt), u"terminal_form"_s);
        shootPushed(program, new POSTerminalFormScreen(program.scope(), first), u"terminal_form_edit"_s);

        program.nav().pushReplacementNamed(u"/shift-history"_s);
        ShiftListScreen *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = program.page()->findChild<ShiftListScreen *>()) && history->isVisible()
                && !history->state().isLoading() && history->state().summary(),
            30000);
        shoot(program, u"shift_history"_s);
        auto *filters = new FilterDialog(history->state(), &program.window);
        filters->open();
        shootDialog(filters, u"dialog_shift_filter"_s);
        filters->deleteLater();
        // Narrows the history to one terminal, from the start of 2025 to the day of the run, and
        // leaves the first filter unset. The load is then run explicitly and its result checked,
        // so a failed reload stops the test here.
        history->state().applyFilters({ std::nullopt, first.id(), QDate(2025, 1, 1), QDate::currentDate() });
        QVERIFY(tasktest::run(history->state().loadHistory()).value);
        QTRY_VERIFY(
            testseam::named<QFrame>(history, u"shiftFilterStatus"_s)->isVisible() && !history->state().isLoading());
        shoot(program, u"shift_history_filtered"_s);
        // The demo's closed shift (1) and its open one (3).
        for (const auto &[id, name] :
            { std::pair { 1, u"shift_detail_closed"_s }, std::pair { 3, u"shift_detail_open"_s } }) {
            auto *detail = new ShiftDetailScreen(program.scope(), id);
            program.nav().push(detail);
            QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isLoading(), 30000);
            // A failed load ends the loading state too, so without this check the error page could
            // be saved under the detail's name.
            QVERIFY(!detail->state().error());
            shoot(program, name);
            // Takes the detail off again, so the next one is pushed on the history page and not on
            // top of this one.
            program.nav().pop();
        }
        program.nav().pushNamed(u"/video-user-guide"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<VideoUserGuideScreen *>(), 30000);
        shoot(program, u"video_user_guide"_s);
        reportFaults();
    }

    void cameraPages_data() { languageRows(); }
    void cameraPages()
    {
        QSqlDatabase shopDb = m_shop->database();
        QVERIFY(standin::ShiftReportRoutes::seedDemo(shopDb));
        QVERIFY(standin::DubiousLogRoutes::seedDemo(shopDb));
        QString error;
        // The address only has to be there: the viewer is waited for until it has one, and
        // StillCamera ignores what it is asked to open.
        QVERIFY2(standin::ShopSettingsRoutes::store(
                     *m_shop, u"camera_rtsp_url"_s, u"rtsp://viewer:pw@127.0.0.1:8554/recording"_s, &error),
            qPrintable(error));
        pointAtShop();
        Program program;
        // The dubious-operation log the viewer lists is the administrators' to read.
        QVERIFY(loginOn(program));
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);

        StillCamera *camera = nullptr;
        // The viewer owns the player it gets from this factory; the test keeps a bare pointer to
        // drive it. That pointer is null until the viewer calls the factory and must not be used
        // after the viewer is gone. The lambda holds a reference to the local variable, which
        // therefore has to outlive the viewer's use of it.
        auto *viewer = new CCTVViewerScreen(program.scope(), [&camera] {
            auto player = std::make_unique<StillCamera>();
            camera = player.get();
            return player;
        });
        program.nav().push(viewer);
        // A reference into the viewer, valid until the page is popped at the end.
        CctvViewerState &state = viewer->state();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible() && !state.logs().isLoading() && !state.logs().logs().isEmpty()
                && !state.cameraAddress().isEmpty(),
            30000);
        shoot(program, u"cctv_viewer"_s);
        state.toggleFilter();
        shoot(program, u"cctv_viewer_filter"_s);
        state.toggleFilter();
        // The task finishes with true before the stream is open. Playing starts when answer()
        // reports the ticket of this open. The demo log must hold at least three entries, as the
        // second and third are played here.
        QVERIFY(tasktest::run(state.playLog(state.logs().logs().at(1))).value);
        camera->answer();
        QTRY_VERIFY(state.isPlaying());
        // The still camera never announces a frame by itself, so the test does it to make the
        // viewer ask for one and draw it.
        Q_EMIT camera->frameReady();
        shoot(program, u"cctv_viewer_playing"_s);
        state.stop();
        // The limit is cut to 50 milliseconds and this time the camera is not answered, so the
        // opening runs out of time and the viewer shows its error. Answering here would make it
        // play instead.
        state.setOpenLimitForTests(std::chrono::milliseconds(50));
        QVERIFY(tasktest::run(state.playLog(state.logs().logs().at(2))).value);
        QTRY_VERIFY_WITH_TIMEOUT(state.error().has_value(), 10000);
        shoot(program, u"cctv_viewer_error"_s);
        program.nav().pop();
        reportFaults();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// for the test to link.
QTEST_MAIN(TestScreenshotsShifts)
#include "tst_screenshots_shifts.moc"
