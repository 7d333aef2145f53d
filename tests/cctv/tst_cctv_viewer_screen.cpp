// The camera viewer with its real parts: the libmpv player drawing a test source through the
// video view under the offscreen platform (a frame that is not black), and the screen in the whole
// program against the stand-in shop: an administrator (the dubious-operation log is theirs to
// read) sees the last week's dubious operations, taps one, and the camera's recording of its
// window is asked for with the shop's camera address; a camera that cannot be reached shows the
// connection error, its password hidden on screen and in the log; the stand-in camera then plays
// the next entry's window.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/whole_program.h"
#include "../shift/shift_test_support.h"

#include "devices/rtsp_camera.h"
#include "providers/cctv/cctv_viewer_state.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "routes/dubious_log_routes.h"
#include "routes/shift_report_routes.h"
#include "routes/shop_settings_routes.h"
#include "screens/cctv/cctv_viewer_screen.h"
#include "standin_server.h"
#include "utils/mpv_player.h"
#include "utils/stored_value_masker.h"
#include "widgets/video_view.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;

namespace {

// The entry's card in the screen's list of suspicious events.
QWidget *logCardOf(const QWidget *screen, qint64 id)
{
    return testseam::named<QWidget>(screen, u"cctvLog_"_s + QString::number(id));
}

// Pixels of the picture that are not (nearly) black.
int litPixels(const QImage &picture)
{
    int lit = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 4)
        for (int x = 0; x < rgb.width(); x += 4)
            lit += qGray(rgb.pixel(x, y)) > 40;
    return lit;
}

} // namespace

class TstCctvViewerScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    void theRealPlayerDrawsATestSource()
    {
        MpvPlayer player;
        QSignalSpy opened(&player, &MediaPlayer::opened);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        VideoView view;
        view.resize(320, 240);
        view.setPlayer(&player);
        view.show();
        const quint64 ticket = player.open(u"av://lavfi:testsrc"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() || !failed.isEmpty(), 20000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        QCOMPARE(opened.constFirst().at(0).toULongLong(), ticket);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(view.lastFrame()) > 100, 20000);
        // The picture fills the 16:9 box, centred.
        QCOMPARE(view.videoBox(), QRect(0, 30, 320, 180));
        QCOMPARE(view.lastFrame().size(), QSize(320, 180));
        QVERIFY(view.grab().save(QCoreApplication::applicationDirPath() + u"/cctv-testsrc.png"_s));
        player.stop();
    }

    void aManagerReplaysADubiousOperation()
    {
        authtest::DeviceWorld device;
        standin::StandinServer shop;
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        QSqlDatabase db = shop.database();
        QVERIFY(standin::ShiftReportRoutes::seedDemo(db));
        QVERIFY(standin::DubiousLogRoutes::seedDemo(db));
        // A camera on a port where nothing listens, with its user name and password.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString camera = u"rtsp://viewer:cam-pass-77@127.0.0.1:"_s + QString::number(closed.serverPort())
            + u"/Streaming/tracks/101"_s;
        closed.close();
        QString error;
        QVERIFY2(standin::ShopSettingsRoutes::store(shop, u"camera_rtsp_url"_s, camera, &error), qPrintable(error));
        logintest::storeLocalModeRecord(shop.apiUrl().toString(), u"demo"_s);
        shifttest::ScriptedWorld::captureConsole();

        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/cctv-viewer"_s);
        CCTVViewerScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (screen = program.page()->findChild<CCTVViewerScreen *>()) && screen->isVisible(), 20000);
        CctvViewerState &state = screen->state();
        QVERIFY(state.isReady());
        QTRY_VERIFY_WITH_TIMEOUT(!state.logs().isLoading() && state.logs().logs().size() == 10, 20000);
        QCOMPARE(state.cameraAddress(), camera);
        QCOMPARE(screen->findChild<QLabel *>(u"cctvPeriod"_s)->text(), state.periodText());

        // A tap on the newest entry opens its recording; nothing answers there.
        const DubiousLog newest = state.logs().logs().constFirst();
        QWidget *card = logCardOf(screen, newest.id);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(state.selectedLog() && state.selectedLog()->id == newest.id, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state.error().has_value(), 30000);
        QVERIFY(!state.isPlaying());
        auto *banner = screen->findChild<QLabel *>(u"cctvErrorText"_s);
        QVERIFY(banner->isVisible());
        QVERIFY2(banner->text().startsWith(u"ไม่สามารถเชื่อมต่อกับกล้อง: "_s) || banner->text() == CctvViewerState::kTimeout,
            qPrintable(banner->text()));
        QVERIFY(!banner->text().contains(u"cam-pass-77"_s));
        QVERIFY(apitest::linesContaining(u"cam-pass-77"_s).isEmpty());
        QVERIFY(
            !apitest::linesContaining(u"Playing RTSP Playback: rtsp://"_s + StoredValueMasker::bullets()).isEmpty());
        QVERIFY(logCardOf(screen, newest.id)->property("selected").toBool());

        // The shop's camera answers: the next tap plays the recording of that entry's window.
        standin::RtspCamera rtsp;
        QVERIFY(rtsp.start());
        const QString reachable
            = u"rtsp://viewer:cam-pass-77@127.0.0.1:"_s + QString::number(rtsp.port()) + u"/recording"_s;
        QVERIFY2(standin::ShopSettingsRoutes::store(shop, u"camera_rtsp_url"_s, reachable, &error), qPrintable(error));
        QVERIFY(tasktest::run(program.scope().get<SettingsProvider>().loadSettings(true)).value);
        state.loadCameraAddress();
        const DubiousLog second = state.logs().logs().at(1);
        QTest::mouseClick(logCardOf(screen, second.id), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(state.selectedLog() && state.selectedLog()->id == second.id, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state.isPlaying() || (state.error() && !state.isLoading()), 30000);
        QVERIFY2(state.isPlaying(),
            qPrintable(
                state.error().value_or(QString()) + u'\n' + apitest::linesContaining(u"MpvPlayer"_s).join(u'\n')));
        const QString asked = CctvViewerState::recordingAddress(reachable, second.dateTime);
        QTRY_COMPARE_WITH_TIMEOUT(rtsp.askedWindows().value(0), asked.mid(asked.indexOf(u'?') + 1), 10000);
        auto *videoView = testseam::named<VideoView>(screen, u"cctvVideoView"_s);
        QVERIFY(videoView);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(videoView->lastFrame()) > 100, 20000);
        auto *stopButton = testseam::named<QToolButton>(screen, u"cctvStop"_s);
        QVERIFY(stopButton);
        QVERIFY(stopButton->isVisible());
        QVERIFY(apitest::linesContaining(u"cam-pass-77"_s).isEmpty());
        QTest::mouseClick(stopButton, Qt::LeftButton);
        QVERIFY(!state.isPlaying() && !state.selectedLog());
    }
};

QTEST_MAIN(TstCctvViewerScreen)
#include "tst_cctv_viewer_screen.moc"
