// The camera viewer's decisions without a window: the recording address of a logged moment, the
// camera address from the shop settings (missing, empty, the deployment's value), the log list of
// the period, and playback against a fake player: started, the 15-second limit, a failure with
// the advice, stop, a second tap while playing (stop, then 500 ms) and while opening (the later
// opening wins), the volume's bounds; the credentials stay in the played address and are hidden
// in every console line and text.
#include "../shift/shift_test_support.h"

#include "models/settings/shop_settings.h"
#include "providers/cctv/cctv_viewer_state.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "utils/stored_value_masker.h"
#include "wait_for.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;
using namespace Qt::StringLiterals;

namespace {

const QString kCamera = u"rtsp://admin:s3cr@t@127.0.0.1:8554/recording?channel=1"_s;
const QString kSecret = u"s3cr@t"_s;

// A player that records what it is asked and answers when the test says.
class FakePlayer final : public MediaPlayer
{
public:
    quint64 open(const QString &address) override
    {
        addresses << address;
        return ++tickets;
    }
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void playOrPause() override { ++toggles; }
    void seek(double seconds) override { seeks << seconds; }
    void setVolume(double volume) override { volumes << volume; }
    double position() const override { return at; }
    QImage renderFrame(const QSize &) override { return {}; }

    QStringList addresses;
    quint64 tickets = 0;
    int plays = 0;
    int stops = 0;
    int toggles = 0;
    QList<double> seeks;
    QList<double> volumes;
    double at = 0;
};

DubiousLog logAt(qint64 id, const QDateTime &moment)
{
    DubiousLog log;
    log.id = id;
    log.username = u"cashier"_s;
    log.operationType = u"cash_out"_s;
    log.dateTime = moment;
    return log;
}

const DubiousLog kLog1 = logAt(1, QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
const DubiousLog kLog2 = logAt(2, QDateTime(QDate(2024, 3, 1), QTime(0, 5)));

using SettingPairs = QList<QPair<QString, QString>>;

// The server's answer listing the shop's settings.
QJsonObject settingsBody(const SettingPairs &pairs)
{
    QJsonArray data;
    int id = 0;
    for (const auto &[name, value] : pairs)
        data.append(ShopSettings(++id, name, name, value).toJson());
    return QJsonObject { { u"success"_s, true }, { u"data"_s, data } };
}

} // namespace

class TstCctvViewerState final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<DubiousLogProvider> m_logs;
    std::unique_ptr<CctvViewerState> m_state;
    FakePlayer *m_player = nullptr;

    // The state over a settings list holding `settings`, with a fake player, its address loaded.
    void open(const SettingPairs &settings)
    {
        m_world->server.respondJson("GET", "/api/settings", 200, settingsBody(settings));
        m_settings = std::make_unique<SettingsProvider>();
        m_settings->setFallbackCameraRtspUrl(u"rtsp://deploy:pw@10.0.0.9/rec"_s);
        QVERIFY(run(m_settings->loadSettings(true)).value);
        m_logs = std::make_unique<DubiousLogProvider>();
        m_state = std::make_unique<CctvViewerState>(*m_logs, m_settings.get());
        m_state->start([this] {
            auto player = std::make_unique<FakePlayer>();
            m_player = player.get();
            return player;
        });
        QVERIFY(m_state->isReady());
        m_state->loadCameraAddress();
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<ScriptedWorld>(u"tok-cctv"_s);
        ScriptedWorld::captureConsole();
    }
    void cleanup()
    {
        m_state.reset();
        m_logs.reset();
        m_settings.reset();
        m_world.reset();
    }

    void theRecordingAddress_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("address");
        QTest::newRow("5 March 14:30") << u"rtsp://cam/rec"_s << kLog1.dateTime
                                       << u"rtsp://cam/rec?starttime=20240305T072950Z&endtime=20240305T073450Z"_s;
        QTest::newRow("just after midnight falls on the day before")
            << u"rtsp://cam/rec"_s << kLog2.dateTime
            << u"rtsp://cam/rec?starttime=20240229T170450Z&endtime=20240229T170950Z"_s;
        QTest::newRow("the address's own query is replaced")
            << u"rtsp://u:p@cam/rec?starttime=1&x=2"_s << kLog1.dateTime
            << u"rtsp://u:p@cam/rec?starttime=20240305T072950Z&endtime=20240305T073450Z"_s;
        QTest::newRow("a moment written with its zone is that instant")
            << u"rtsp://cam/rec"_s << QDateTime(QDate(2024, 3, 5), QTime(7, 30), Qt::UTC)
            << u"rtsp://cam/rec?starttime=20240305T072950Z&endtime=20240305T073450Z"_s;
    }
    void theRecordingAddress()
    {
        QFETCH(QString, camera);
        QFETCH(QDateTime, moment);
        QFETCH(QString, address);
        QCOMPARE(CctvViewerState::recordingAddress(camera, moment), address);
    }

    void credentialsHiddenInAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString b = StoredValueMasker::bullets();
        QTest::newRow("an address alone") << u"rtsp://admin:pw@cam/rec"_s << u"rtsp://"_s + b + u"@cam/rec"_s;
        QTest::newRow("a password with its own @") << u"Opening rtsp://admin:s3cr@t@10.0.0.2:554/x?a=1 now"_s
                                                   << u"Opening rtsp://"_s + b + u"@10.0.0.2:554/x?a=1 now"_s;
        QTest::newRow("two addresses in a player's line")
            << u"ffmpeg: rtsp://u:p@a/1 -> rtsp://v:q@b/2"_s
            << u"ffmpeg: rtsp://"_s + b + u"@a/1 -> rtsp://"_s + b + u"@b/2"_s;
        QTest::newRow("no credentials") << u"tcp://127.0.0.1:554 refused"_s << u"tcp://127.0.0.1:554 refused"_s;
        QTest::newRow("a password with a slash")
            << u"Playing rtsp://admin:pa/ss@cam/rec"_s << u"Playing rtsp://"_s + b + u"@cam/rec"_s;
        QTest::newRow("a password with a blank")
            << u"Playing rtsp://admin:my pass@cam/rec"_s << u"Playing rtsp://"_s + b + u"@cam/rec"_s;
        QTest::newRow("without a scheme")
            << u"camera admin:p@w/x@192.168.1.20:554/s failed"_s << u"camera "_s + b + u"@192.168.1.20:554/s failed"_s;
        QTest::newRow("percent-encoded") << u"url=rtsp%3A%2F%2Fadmin%3Apw%40cam%2Frec"_s
                                         << u"url=rtsp%3A%2F%2F"_s + b + u"%40cam%2Frec"_s;
        QTest::newRow("JSON-escaped") << u"{\"url\":\"rtsp:\\/\\/admin:pw@cam\\/rec\"}"_s
                                      << u"{\"url\":\"rtsp:\\/\\/"_s + b + u"@cam\\/rec\"}"_s;
        QTest::newRow("a time and an e-mail stay")
            << u"Saved 10:30 by owner@shop.example"_s << u"Saved 10:30 by owner@shop.example"_s;
    }
    void credentialsHiddenInAnyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(StoredValueMasker::maskAddresses(text), shown);
    }

    void theCameraAddress_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the shop's") << true << kCamera << kCamera;
        QTest::newRow("missing: the deployment's") << false << QString() << u"rtsp://deploy:pw@10.0.0.9/rec"_s;
        QTest::newRow("empty stays empty") << true << QString() << QString();
    }
    void theCameraAddress()
    {
        QFETCH(bool, present);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        SettingPairs settings;
        if (present)
            settings.append({ u"camera_rtsp_url"_s, value });
        open(settings);
        QCOMPARE(m_state->cameraAddress(), expected);
        QVERIFY(apitest::linesContaining(u"Loaded RTSP URL from settings: "_s).size() == 1);
        QVERIFY(apitest::linesContaining(u":pw@"_s).isEmpty());
        QVERIFY(apitest::linesContaining(kSecret).isEmpty());
    }

    void refusedAddresses()
    {
        open({ { u"camera_rtsp_url"_s, QString() } });
        QSignalSpy notices(m_state.get(), &CctvViewerState::failureNotice);
        QVERIFY(run(m_state->playLog(kLog1)).value);
        QCOMPARE(notices.takeFirst(), (QVariantList { CctvViewerState::kNoAddress, 3000 }));
        QCOMPARE(m_state->selectedLog()->id, 1); // selected, nothing plays
        QVERIFY(m_player->addresses.isEmpty());
        m_state.reset();
        open({ { u"camera_rtsp_url"_s, u"http://cam/rec"_s } });
        QSignalSpy refused(m_state.get(), &CctvViewerState::failureNotice);
        QVERIFY(run(m_state->playLog(kLog1)).value);
        QCOMPARE(refused.takeFirst(), (QVariantList { CctvViewerState::kNotRtsp, 3000 }));
        QVERIFY(!m_state->isLoading());
        // Letter case counts.
        m_state->playAddress(u"RTSP://cam/rec"_s);
        QCOMPARE(refused.size(), 1);
    }

    void playbackAgainstAFakePlayer()
    {
        open({ { u"camera_rtsp_url"_s, kCamera } });
        QVERIFY(run(m_state->playLog(kLog1)).value);
        QVERIFY(m_state->isLoading() && !m_state->isPlaying());
        // The credentials stay in the address played, and are hidden in the console.
        QCOMPARE(m_player->addresses,
            QStringList { u"rtsp://admin:s3cr@t@127.0.0.1:8554/recording?starttime=20240305T072950Z"
                          u"&endtime=20240305T073450Z"_s });
        QVERIFY(apitest::hasLine(u"ℹ️ [CCTVViewerScreen] Playing RTSP Playback: rtsp://"_s
            + StoredValueMasker::bullets()
            + u"@127.0.0.1:8554/recording?starttime=20240305T072950Z&endtime=20240305T073450Z"_s));
        Q_EMIT m_player->opened(1);
        QVERIFY(!m_state->isLoading() && m_state->isPlaying());
        QCOMPARE(m_player->plays, 1);
        QVERIFY(!m_state->playerPlaying()); // until the player says
        Q_EMIT m_player->playingChanged(true);
        QVERIFY(m_state->playerPlaying());

        // Seek and volume, from the player's last values.
        m_player->at = 5;
        m_state->seekBy(-10);
        m_state->seekBy(10);
        QCOMPARE(m_player->seeks, (QList<double> { -5, 15 }));
        m_state->volumeUp(); // 100 before the player said
        Q_EMIT m_player->volumeChanged(95);
        m_state->volumeUp();
        Q_EMIT m_player->volumeChanged(5);
        m_state->volumeDown();
        QCOMPARE(m_player->volumes, (QList<double> { 100, 100, 0 }));

        // A second tap while playing: stop, 500 ms, then the new one.
        QElapsedTimer clock;
        clock.start();
        auto second = start(m_state->playLog(kLog2));
        QCOMPARE(m_player->stops, 1);
        QVERIFY(!m_state->isPlaying() && !m_state->selectedLog());
        QVERIFY(finish(second, 10000));
        QVERIFY(clock.elapsed() >= 450); // a timer may end a little early
        QCOMPARE(m_player->addresses.size(), 2);
        QCOMPARE(m_state->selectedLog()->id, 2);
        Q_EMIT m_player->opened(2);
        QVERIFY(m_state->isPlaying());

        m_state->stop();
        QVERIFY(!m_state->isPlaying() && !m_state->selectedLog());
        QVERIFY(apitest::hasLine(u"ℹ️ [CCTVViewerScreen] Video stopped"_s));
        QVERIFY(apitest::linesContaining(kSecret).isEmpty());
    }

    void failuresAndTheLimit()
    {
        open({ { u"camera_rtsp_url"_s, kCamera } });
        m_state->setOpenLimitForTests(std::chrono::milliseconds(200));
        QVERIFY(run(m_state->playLog(kLog1)).value);
        // The player's failure names the address: shown and logged without its password.
        Q_EMIT m_player->failed(1, u"Failed to open rtsp://admin:s3cr@t@127.0.0.1:8554/recording"_s);
        QVERIFY(!m_state->isLoading() && !m_state->isPlaying());
        QCOMPARE(*m_state->error(),
            u"ไม่สามารถเชื่อมต่อกับกล้อง: Failed to open rtsp://"_s + StoredValueMasker::bullets()
                + u"@127.0.0.1:8554/recording"_s + CctvViewerState::kAdvice);
        QCOMPARE(m_state->selectedLog()->id, 1);

        // The limit: the banner, the player stopped, and its late answer plays nothing.
        QVERIFY(run(m_state->playLog(kLog1)).value);
        QVERIFY(!m_state->error());
        QTRY_COMPARE_WITH_TIMEOUT(m_state->error().value_or(QString()), CctvViewerState::kTimeout, 10000);
        QVERIFY(!m_state->isLoading());
        QCOMPARE(m_player->stops, 1);
        Q_EMIT m_player->opened(2);
        QVERIFY(!m_state->isPlaying());
        QVERIFY(apitest::linesContaining(kSecret).isEmpty());
    }

    void aTapWhileOpeningSupersedesIt()
    {
        open({ { u"camera_rtsp_url"_s, kCamera } });
        m_state->setOpenLimitForTests(std::chrono::milliseconds(300));
        QVERIFY(run(m_state->playLog(kLog1)).value);
        QVERIFY(run(m_state->playLog(kLog2)).value); // no stop, no wait: nothing played yet
        QCOMPARE(m_player->addresses.size(), 2);
        QCOMPARE(m_player->stops, 0);
        // The first opening's failure and end touch nothing of the second.
        Q_EMIT m_player->failed(1, u"stream closed"_s);
        Q_EMIT m_player->opened(1);
        QVERIFY(m_state->isLoading() && !m_state->error() && !m_state->isPlaying());
        QCOMPARE(m_state->selectedLog()->id, 2);
        Q_EMIT m_player->opened(2);
        QVERIFY(m_state->isPlaying());
        // Nor does the first one's limit, once passed.
        QVERIFY(testsupport::holdsFor([this] { return !m_state->error() && m_state->isPlaying(); }, 600));
    }

    void theLogListOfThePeriod()
    {
        open({ { u"camera_rtsp_url"_s, kCamera } });
        QCOMPARE(*m_state->endDate(), QDate::currentDate());
        QCOMPARE(*m_state->startDate(), QDate::currentDate().addDays(-7));
        m_world->server.respondJson("GET", "/api/dubious-logs", 200,
            envelope(QJsonObject { { u"logs"_s, QJsonArray {} }, { u"summary"_s, QJsonArray {} },
                { u"pagination"_s, QJsonObject { { u"current_page"_s, 1 }, { u"total"_s, 0 } } } }));
        // An end before the start is sent as it is.
        m_state->setStartDate(QDate(2025, 3, 9));
        m_state->setEndDate(QDate(2025, 3, 2));
        QCOMPARE(m_state->periodText(), u"09/03/2025 - 02/03/2025"_s);
        QVERIFY(run(m_state->loadLogs()).value);
        const QList<testsupport::RecordedRequest> asked = m_world->server.requests(u"/api/dubious-logs");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.constFirst().queryValue(u"start_date"_s), u"2025-03-09"_s);
        QCOMPARE(asked.constFirst().queryValue(u"end_date"_s), u"2025-03-02"_s);
        QVERIFY(apitest::hasLine(u"ℹ️ [CCTVViewerScreen] Loaded 0 dubious logs from 2025-03-09 to 2025-03-02"_s));

        m_world->server.respondJson("GET", "/api/dubious-logs", 500, QJsonObject { { u"message"_s, u"ล่ม"_s } });
        QSignalSpy notices(m_state.get(), &CctvViewerState::failureNotice);
        QVERIFY(run(m_state->loadLogs()).value);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.at(0).at(0).toString().startsWith(u"เกิดข้อผิดพลาดในการโหลดข้อมูล: "_s));
    }

    void aPlayerThatCannotBeMade()
    {
        m_logs = std::make_unique<DubiousLogProvider>();
        CctvViewerState state(*m_logs, nullptr);
        state.start([]() -> std::unique_ptr<MediaPlayer> { throw std::runtime_error("no libmpv"); });
        QVERIFY(!state.isReady());
        QCOMPARE(*state.error(), u"ไม่สามารถเริ่มต้นเครื่องเล่น: no libmpv"_s);
        state.setStartDate(QDate(2025, 1, 1));
        QVERIFY(run(state.playLog(kLog1)).value); // no address: refused before the player
    }
};

QTEST_GUILESS_MAIN(TstCctvViewerState)
#include "tst_cctv_viewer_state.moc"
