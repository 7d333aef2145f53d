// The POSIX counterparts of the Windows host code: arguments must be UTF-8 (an argument that is
// not becomes an empty text in its place), temporary PNG files are new, private and removable,
// and the window manager's pieces change nothing.
#include "platform/host_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Calls the host functions directly and checks them against the real environment and file system;
// no plug-in, window or event loop takes part. The three slots share no state of their own. The
// one for PNG files does change the process environment: it points TMPDIR at its own folder, then
// at a missing one, and unsets it at the end.
class TstHostPlatform final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentsMustBeUtf8()
    {
        char program[] = "ordelo";
        char thai[] = "\xE0\xB8\xA3\xE0\xB9\x89\xE0\xB8\xB2\xE0\xB8\x99";
        char broken[] = "a\xFF"; // not UTF-8
        char spaced[] = "two words";
        char empty[] = "";
        char *argv[] = { program, thai, broken, spaced, empty, nullptr };
        // Five entries go in and four come out: the program's name is dropped, and the broken
        // argument keeps its place, so "two words" is still third.
        const std::vector<std::string> arguments = host_platform::commandLineArguments(5, argv);
        QCOMPARE(arguments, (std::vector<std::string> { thai, "", spaced, "" }));
        QVERIFY(host_platform::commandLineArguments(1, argv).empty());
    }

    void temporaryPngFilesAreNewAndPrivate()
    {
        QTemporaryDir folder;
        qputenv("TMPDIR", folder.path().toUtf8());
        const std::uint8_t bytes[] = { 0x89, 'P', 'N', 'G', 0, 1 };
        const std::optional<std::string> first = host_platform::writeTemporaryPng(bytes, sizeof bytes);
        const std::optional<std::string> second = host_platform::writeTemporaryPng(bytes, sizeof bytes);
        // The comparison runs only when both writes gave a path, and a failed QVERIFY leaves the
        // slot, so the later uses of *first and *second are valid.
        QVERIFY(first && second && *first != *second);
        const QFileInfo info(QString::fromStdString(*first));
        QCOMPARE(info.absolutePath(), QDir(folder.path()).absolutePath());
        QVERIFY(info.fileName().startsWith(u"prt") && info.fileName().endsWith(u".png"));
        // The struct keyword is needed because a function named stat is in scope too.
        struct stat status
        {
        };
        QCOMPARE(::stat(first->c_str(), &status), 0);
        // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the
        // owner alone.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
        QVERIFY(host_platform::removeFile(*first));
        // The same path a second time: the file is gone, so the removal must report false.
        QVERIFY(!host_platform::removeFile(*first));
        QVERIFY(host_platform::removeFile(*second));

        qputenv("TMPDIR", (folder.path() + QStringLiteral("/missing")).toUtf8());
        QVERIFY(!host_platform::writeTemporaryPng(bytes, sizeof bytes));
        qunsetenv("TMPDIR");
    }

    void theWindowManagerKeepsItsOwnPieces()
    {
        QVERIFY(!host_platform::prefersDarkTitleBar());
        QVERIFY(!host_platform::applyTitleBarTheme(nullptr));
        QVERIFY(!host_platform::isColorizationChange(0x0320));
        QVERIFY(!host_platform::monitorDpiAt(10, 10));
        QVERIFY(!host_platform::placeWindow(nullptr, { 10, 10, 1280, 720 }));
        const host_platform::ComApartment com;
        QVERIFY(!com.isInitialised());
        // 144 dpi is 1.5 times the usual 96: 10 becomes 15, 1280 becomes 1920 and 720 becomes
        // 1080.
        QVERIFY((
            host_platform::scaleToDpi({ 10, 10, 1280, 720 }, 144) == host_platform::WindowRect { 15, 15, 1920, 1080 }));
    }
};

QTEST_GUILESS_MAIN(TstHostPlatform)
#include "tst_host_platform.moc"
