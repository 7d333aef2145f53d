// The host program as a user starts it: it shows its window once the application has put its
// first page in and stays up; its arguments reach the application's entry point in their order;
// and it gives up with exit code 1 when the application library is not beside it.
#include "temp_data_folder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts the host with a private data folder and waits until its window is shown.
QByteArray runUntilShown(const QStringList &arguments)
{
    testsupport::TempDataFolder data;
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(ORDELO_HOST_PATH), arguments);
    if (!host.waitForStarted(10000))
        return {};
    QByteArray output;
    const bool shown = QTest::qWaitFor(
        [&] {
            output += host.readAll();
            return output.contains("Window shown with the application's first page")
                || host.state() == QProcess::NotRunning;
        },
        60000);
    const bool stillRunning = host.state() == QProcess::Running;
    host.terminate();
    host.waitForFinished(10000);
    output += host.readAll();
    if (!shown || !stillRunning)
        qWarning("%s", output.constData());
    return stillRunning ? output : QByteArray();
}

} // namespace

class TstRunner final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheMainApplicationWithItsPlugins()
    {
        const QByteArray output = runUntilShown({});
        QVERIFY(output.contains("Window shown"));
        QVERIFY(output.contains("Registered plug-ins: multi-window, file dialogs, serial ports, secret store, video "
                                "output, video player, permissions, printing, web links"));
        QVERIFY(output.contains("Environment variables loaded")); // the main application started
    }

    void argumentsReachTheEntryPointInOrder()
    {
        // "multi_window" first starts only the customer display: the main application's start
        // lines never come.
        const QByteArray display = runUntilShown({ u"multi_window"_s, u"1"_s, u"{\"a\": 1}"_s });
        QVERIFY(display.contains("Window shown"));
        QVERIFY(!display.contains("Environment variables loaded"));
        // Not first, or in other letters, it does not.
        const QByteArray main = runUntilShown({ u"1"_s, u"multi_window"_s });
        QVERIFY(main.contains("Environment variables loaded"));
        QVERIFY(runUntilShown({ u"MULTI_WINDOW"_s }).contains("Environment variables loaded"));
    }

    void exitsWithOneWithoutTheApplicationLibrary()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("ordelo"));
        QVERIFY(QFile::copy(QStringLiteral(ORDELO_HOST_PATH), copy));
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(copy, {});
        QVERIFY(host.waitForFinished(20000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(host.readAll().contains("cannot load the application"));
    }
};

QTEST_GUILESS_MAIN(TstRunner)
#include "tst_runner.moc"
