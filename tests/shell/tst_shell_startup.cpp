// Start-up: which application each argument list starts, what each engine loads, the
// environment asset's held-bill limit, and a media-playback failure stopping both.
#include "../api/api_test_support.h"
#include "config/env_config.h"
#include "config/hold_bills_config.h"
#include "core/console_log.h"
#include "icons/custom_icons.h"
#include "shell/app_startup.h"
#include "shell/customer_display_app.h"
#include "shell/my_app.h"
#include "temp_data_folder.h"
#include "utils/media_playback.h"

#include <QFile>
#include <QMainWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TempDataFolder;

// Runs the start-up against an empty main window and judges it by the outcome, the names of the
// steps taken, the central widget and the captured console lines. Tests that start a program first
// write their own asset root, with or without an environment file. init() clears the process-wide
// state of the environment, media playback and captured lines, which would otherwise leak from one
// row into the next. The held-bill limit rows skip the start-up and load the file directly.
class TestShellStartup final : public QObject
{
    Q_OBJECT

private:
    // An asset root of our own, with or without a ".env" holding `envText`.
    void useAssets(const std::optional<QByteArray> &envText)
    {
        // Replacing the pointer deletes the previous temporary folder with its files, so no row
        // sees the ".env" of an earlier one.
        m_assets.reset(new QTemporaryDir);
        // Made even without a ".env", so that in this case only the file is missing and not its
        // folder.
        QDir(m_assets->path()).mkpath(u"assets"_s);
        CustomIcons::setAssetRoot(m_assets->path());
        if (envText) {
            // Closed and flushed when this block ends, before the caller goes on to read it.
            QFile env(m_assets->path() + u"/assets/.env"_s);
            QVERIFY(env.open(QIODevice::WriteOnly));
            env.write(*envText);
        }
    }

    // Runs the start-up task to its end and returns its result. It aborts with qFatal because
    // QVERIFY returns without a value and cannot be used in a function that has to return one.
    AppStartup::Result start(const QStringList &args, QMainWindow &window)
    {
        auto out = tasktest::run(AppStartup::run(args, &window));
        if (!out.done || !out.value)
            qFatal("start-up did not finish");
        return *out.value;
    }

    // Has to live as long as the asset root points into it, since the folder goes when the object
    // does.
    std::unique_ptr<QTemporaryDir> m_assets;
    std::unique_ptr<TempDataFolder> m_data;

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<TempDataFolder>();
        EnvConfig::resetForTests();
        // Also matters for realMediaLibraryInitialises(), which runs after the rows that set a
        // failing check and expects success.
        MediaPlayback::resetForTests();
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(apitest::captureLine);
    }
    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        CustomIcons::setAssetRoot(QString());
    }

    // The first argument decides, and its case counts: "multi_window" opens the display even with
    // an empty map, while "MULTI_WINDOW" starts the main program like any other word.
    void choosesTheApplication_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("multi_window, empty map") << QStringList { u"multi_window"_s, u"1"_s, QString() } << true;
        QTest::newRow("multi_window with a map") << QStringList { u"multi_window"_s, u"2"_s, u"{}"_s } << true;
        QTest::newRow("capitals are another word") << QStringList { u"MULTI_WINDOW"_s, u"1"_s, u"{}"_s } << false;
        QTest::newRow("anything else") << QStringList { u"--foo"_s } << false;
    }
    void choosesTheApplication()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        // 12 differs from the default of 50, so reading 12 back proves that the limit came from
        // this file.
        useAssets(QByteArray("HOLD_BILLS_MAX_COUNT=12\n"));
        QMainWindow window;
        const auto result = start(args, window);
        // Both engines know the server address, the local mode and media playback.
        QVERIFY(result.steps.contains(u"local mode"_s));
        QVERIFY(result.steps.contains(u"shop server address"_s));
        QVERIFY(result.steps.contains(u"media playback"_s));
        if (display) {
            QCOMPARE(result.outcome, AppStartup::Outcome::CustomerDisplay);
            QVERIFY(qobject_cast<CustomerDisplayApp *>(window.centralWidget()));
            QCOMPARE(window.windowTitle(), u"Customer Display"_s);
            QVERIFY(!result.steps.contains(u"date formatting"_s));
            QVERIFY(!result.steps.contains(u"environment asset"_s));
            // The file was there to read, so it stayed unloaded because the display's start-up
            // leaves that step out.
            QVERIFY(!EnvConfig::isLoaded());
        } else {
            QCOMPARE(result.outcome, AppStartup::Outcome::MainApp);
            QVERIFY(qobject_cast<MyApp *>(window.centralWidget()));
            QVERIFY(result.steps.contains(u"date formatting"_s));
            QVERIFY(apitest::hasLine(u"✅ Environment variables loaded successfully"_s));
            QCOMPARE(HoldBillsConfig::maxCount(), 12);
        }
    }

    // A missing file is no failure: the main program still starts, logs each of the two notices
    // once and falls back to 50 held bills.
    void missingEnvAsset()
    {
        useAssets(std::nullopt);
        QMainWindow window;
        const auto result = start({}, window);
        QCOMPARE(result.outcome, AppStartup::Outcome::MainApp);
        QCOMPARE(apitest::countLinesContaining(u"⚠️ .env file not found or failed to load: "_s), 1);
        QCOMPARE(apitest::countLinesContaining(u"📝 Hold Bills feature will use default configuration"_s), 1);
        QCOMPARE(HoldBillsConfig::maxCount(), 50);
        QVERIFY(apitest::hasLine(u"📝 .env not initialized, using default maxCount: 50"_s));
    }

    // Spaces around the equals sign, quotes, comments and blank lines are tolerated. A value that
    // is not a whole number is dropped and not rounded: "2.5" gives 50, not 2.
    void holdBillsLimit_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<int>("limit");
        QTest::newRow("whole number") << QByteArray("HOLD_BILLS_MAX_COUNT=20\n") << 20;
        QTest::newRow("comment and blank lines") << QByteArray("# parked carts\n\nHOLD_BILLS_MAX_COUNT = 7\n") << 7;
        QTest::newRow("quoted") << QByteArray("HOLD_BILLS_MAX_COUNT=\"9\"\n") << 9;
        QTest::newRow("not a number") << QByteArray("HOLD_BILLS_MAX_COUNT=many\n") << 50;
        QTest::newRow("fraction") << QByteArray("HOLD_BILLS_MAX_COUNT=2.5\n") << 50;
        QTest::newRow("empty value") << QByteArray("HOLD_BILLS_MAX_COUNT=\n") << 50;
        QTest::newRow("key absent") << QByteArray("OTHER=1\n") << 50;
    }
    void holdBillsLimit()
    {
        QFETCH(QByteArray, env);
        QFETCH(int, limit);
        useAssets(env);
        // Loading succeeds in each row, even with the key absent, so the fallback to 50 is made
        // when the limit is read and not here.
        QVERIFY(EnvConfig::load(AppStartup::envAssetPath()));
        QCOMPARE(HoldBillsConfig::maxCount(), limit);
    }

    void mediaPlaybackFailureStartsNeither_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("main window") << QStringList();
        QTest::newRow("customer display") << QStringList { u"multi_window"_s, u"1"_s, u"{}"_s };
    }
    void mediaPlaybackFailureStartsNeither()
    {
        QFETCH(QStringList, args);
        useAssets(QByteArray("HOLD_BILLS_MAX_COUNT=3\n"));
        // A returned text counts as the reason for failure. It is set after the reset in init()
        // and before the start, so that the start-up meets it.
        MediaPlayback::setCheckForTests([] { return u"libmpv.so.2: cannot open shared object file"_s; });
        QMainWindow window;
        const auto result = start(args, window);
        QCOMPARE(result.outcome, AppStartup::Outcome::Failed);
        QVERIFY(result.failure.contains(u"libmpv"_s));
        // Neither application was placed in the window, and the environment file was left unread
        // although it was present.
        QCOMPARE(window.centralWidget(), nullptr);
        QVERIFY(!EnvConfig::isLoaded());
    }

    // Sets no check of its own, so the machine that runs the test needs a media library that
    // loads.
    void realMediaLibraryInitialises()
    {
        MediaPlayback::ensureInitialized();
        QVERIFY(MediaPlayback::isInitialized());
    }
};

QTEST_MAIN(TestShellStartup)
#include "tst_shell_startup.moc"
