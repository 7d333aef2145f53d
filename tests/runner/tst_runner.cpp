// The host program as a user starts it: it stays up with the application loaded, and it gives
// up with exit code 1 when the application library is not beside it.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstRunner final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAndKeepsRunningWithTheApplication()
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(ORDELO_HOST_PATH), {});
        QVERIFY(host.waitForStarted(5000));
        QVERIFY2(!host.waitForFinished(1500), host.readAll().constData());
        host.terminate();
        QVERIFY(host.waitForFinished(5000));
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
        QVERIFY(host.waitForFinished(10000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(host.readAll().contains("cannot load the application"));
    }
};

QTEST_GUILESS_MAIN(TstRunner)
#include "tst_runner.moc"
