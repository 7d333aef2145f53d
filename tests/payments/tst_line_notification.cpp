// The payment-notification listener on this desktop: the feature follows its setting but never
// starts (no permission), and the expectation's matcher confirms once within 0.01 baht and 300
// seconds, leaving a mismatch or an expired expectation stored.
#include "../settings/settings_test_support.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/settings/settings_provider.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using settingstest::run;

// Each test builds a LineNotificationProvider by hand and reads its behaviour from return values,
// the changed signal and captured log lines. Settings reach it through a SettingsProvider loaded
// from the scripted server in m_world; the matcher tests pass no provider and move the clock in
// m_world instead of waiting. A new World is made before every test and data row, so scripted
// answers and clock shifts do not carry over.
class TstLineNotification final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<settingstest::World> m_world;

    // A null listen value leaves the key out of the answer altogether, which is how the "missing"
    // row differs from a row with some other word. The answer has to be scripted before
    // loadSettings(true) asks for it.
    void loadSettings(SettingsProvider &settings, const QString &listen)
    {
        settingstest::Pairs pairs;
        if (!listen.isNull())
            pairs.append({ u"listen_line_notification"_s, listen });
        m_world->server.respondJson(
            "GET", "/api/settings", 200, settingstest::listBody(settingstest::settingsOf(pairs)));
        run(settings.loadSettings(true));
        QVERIFY(settings.isLoaded());
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<settingstest::World>(); }
    void cleanup() { m_world.reset(); }

    // Letter case is ignored, but no other word counts as on: "yes" gives the same result as
    // "disabled" or an absent key.
    void featureFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << u"enabled"_s << true;
        QTest::newRow("any case") << u"EnAbled"_s << true;
        QTest::newRow("disabled") << u"disabled"_s << false;
        QTest::newRow("other") << u"yes"_s << false;
        QTest::newRow("missing") << QString() << false;
    }
    void featureFollowsTheSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        SettingsProvider settings;
        loadSettings(settings, value);
        // Declared after settings, so it is destroyed first and the pointer it was given stays
        // valid throughout.
        LineNotificationProvider listener(&settings);
        QCOMPARE(listener.isFeatureEnabled(), enabled);
        QVERIFY(!listener.isPlatformSupported());
        QVERIFY(!listener.hasPermission());
        // Never starts on this desktop, and says why.
        apitest::capturedLines().clear();
        QCOMPARE(run(listener.startListening()).value, std::optional<bool>(false));
        QVERIFY(!listener.isListening());
        // Permission is missing in every row, so the disabled rows also prove the order of the
        // checks: the setting is tested first and is the only reason logged.
        const QString reason = enabled ? u"LineNotificationProvider: No permission"_s
                                       : u"LineNotificationProvider: Feature disabled in settings"_s;
        QCOMPARE(settingstest::World::linesContaining(reason).size(), 1);
        QVERIFY(!LineNotificationProvider(nullptr).isFeatureEnabled());
    }

    void settingsHolderSwap()
    {
        SettingsProvider first;
        SettingsProvider second;
        LineNotificationProvider listener(&first);
        QSignalSpy changed(&listener, &LineNotificationProvider::changed);
        Q_EMIT first.changed();
        QCOMPARE(changed.count(), 1);
        listener.updateSettingsProvider(&first); // the same holder: nothing
        QCOMPARE(changed.count(), 1);
        listener.updateSettingsProvider(&second); // runs the reaction once
        QCOMPARE(changed.count(), 2);
        Q_EMIT first.changed(); // no longer followed
        QCOMPARE(changed.count(), 2);
        Q_EMIT second.changed();
        QCOMPARE(changed.count(), 3);
    }

    // The expected amount is 120. As a double, 120.01 minus 120 is about 0.010000000000005, so a
    // bare comparison with 0.01 would reject the "one satang" row. The time limit is exclusive:
    // 299 seconds still confirms, 300 does not.
    void matcher_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("exact") << 120.0 << 0 << true;
        QTest::newRow("half satang") << 120.005 << 10 << true;
        QTest::newRow("one satang") << 120.01 << 10 << true;
        QTest::newRow("two satang") << 120.02 << 10 << false;
        QTest::newRow("just in time") << 120.0 << 299 << true;
        QTest::newRow("expired") << 120.0 << 300 << false;
    }
    void matcher()
    {
        QFETCH(double, received);
        QFETCH(int, secondsLater);
        QFETCH(bool, confirms);
        LineNotificationProvider listener;
        int confirmed = 0;
        listener.setExpectedPayment(120, [&] { ++confirmed; });
        QVERIFY(listener.hasActiveExpectedPayment());
        m_world->stores.clock.advanceSecs(secondsLater);
        listener.onPaymentReceived(received);
        QCOMPARE(confirmed, confirms ? 1 : 0);
        // A match clears the expectation; a mismatch or an expired one stays stored.
        QCOMPARE(listener.expectedAmount().has_value(), !confirms);
        // A second, exact payment shows what was left behind. After a match nothing is expected,
        // so the count stays 1; after 120.02 at 10 seconds the stored expectation still confirms,
        // 0 to 1; at 300 seconds it stays 0.
        listener.onPaymentReceived(120);
        QCOMPARE(confirmed, confirms ? 1 : (secondsLater < 300 ? 1 : 0));
    }

    // Only one expectation is held at a time. Setting 80 replaces 50 along with its callback, so
    // the payment of 50 is a mismatch and only the payment of 80 runs anything.
    void replacingAndClearing()
    {
        LineNotificationProvider listener;
        QVERIFY(!listener.hasActiveExpectedPayment());
        QStringList ran;
        listener.setExpectedPayment(50, [&] { ran << u"first"_s; });
        listener.setExpectedPayment(80, [&] { ran << u"second"_s; });
        listener.onPaymentReceived(50);
        listener.onPaymentReceived(80);
        QCOMPARE(ran, QStringList { u"second"_s });
        QSignalSpy changed(&listener, &LineNotificationProvider::changed);
        listener.clearExpectedPayment(); // nothing set: still notifies and says so
        QCOMPARE(changed.count(), 1);
        // Three is the total captured by this point, not the output of the last call alone, so
        // logging changes in the earlier set and match steps also affect it.
        QCOMPARE(settingstest::World::linesContaining(u"Expected payment cleared"_s).size(), 3);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstLineNotification)
#include "tst_line_notification.moc"
