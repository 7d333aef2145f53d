// Our ESC/POS printer layer against the stand-in network printer: what each call sends and how
// the stand-in reads it back (text, raster threshold, feed, cut, drawer), the ports (network
// errors, USB devices opened only when they exist and lie in the device folder, serial ports looked up
// through libserialport) and the network search, which probes only the range given.
#include "devices/escpos_decoder.h"
#include "devices/escpos_printer_server.h"
#include "printer_sdk/escpos_codes.h"
#include "printer_sdk/escpos_commands.h"
#include "printer_sdk/escpos_printer_sdk.h"
#include "printer_sdk/network_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <atomic>
#include <fcntl.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Callers keep the result in a variable, because the c_str() pointer they pass on is valid only as
// long as the string.
std::u16string portText(const QString &text)
{
    return text.toStdU16String();
}

// Sets an environment variable for one scope.
class ScopedEnv final
{
public:
    // The old state is read in the initialiser list, before the body overwrites it. Only the
    // name's pointer is kept, so the name must outlive the object, as a literal does.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was set but empty is told apart from one that was not set, and each is
        // put back as it was. Nested scopes on one variable unwind in reverse order.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TstEscPosPrinter final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<standin::EscPosPrinterServer> m_printer;
    EscPosPrinterSdk m_sdk;

    PrinterSdk::Handle openNetwork()
    {
        const PrinterSdk::Handle handle = m_sdk.initPrinter("");
        const std::u16string port = portText(u"NET,127.0.0.1:"_s + QString::number(m_printer->port()));
        const int code = m_sdk.openPort(handle, port.c_str());
        // QCOMPARE returns without a value on failure, so it cannot be used in a function that
        // returns a handle. A failed open only warns here, and the handle is returned all the
        // same; the caller's first command then shows the failure.
        if (code != escpos::kOk)
            qWarning("openPort gave %d", code);
        return handle;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before and cleanup() after each test function and each data row, so
        // no job carries over from one to the next.
        m_printer = std::make_unique<standin::EscPosPrinterServer>();
        QVERIFY2(m_printer->start(), qPrintable(m_printer->errorString()));
    }

    // A test may already have dropped the server; resetting an empty pointer does nothing.
    void cleanup() { m_printer.reset(); }

    void commandsReachThePrinterInOrder()
    {
        const PrinterSdk::Handle handle = openNetwork();
        static const unsigned char kPulse[] = { 0x1B, 0x70, 0x00, 0x19, 0x19 };
        QCOMPARE(m_sdk.writeData(handle, kPulse, 5), 0);
        QCOMPARE(m_sdk.printerInitialize(handle), 0);
        QCOMPARE(m_sdk.setAlign(handle, 1), 0);
        // The log expected below has emphasis and size set before this text and put back after it,
        // which is why the next line comes out plain.
        QCOMPARE(m_sdk.printText(handle, "BIG\n", 1, 1), 0);
        QCOMPARE(m_sdk.printTextS(handle, "plain\n"), 0);
        QCOMPARE(m_sdk.feedLine(handle, 300), 0); // held to the command's 255
        QCOMPARE(m_sdk.cutPaper(handle, 1), 0);
        // The cut ends the job, so it is complete here although the connection is still open.
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 1, 10000);
        const standin::PrintedJob &job = m_printer->jobs().constFirst();
        // The whole list is compared, so a missing, extra or swapped command fails the test.
        QCOMPARE(job.job.log,
            (QStringList { u"drawer pin 0 on 25 off 25"_s, u"initialize"_s, u"align 1"_s, u"emphasis 1"_s,
                u"size 0x11"_s, u"text BIG"_s, u"size 0x00"_s, u"emphasis 0"_s, u"text plain"_s, u"feed 255"_s,
                u"cut 1"_s }));
        const QList<standin::EscPosPiece> &pieces = job.job.pieces;
        QCOMPARE(pieces.size(), 3);
        QVERIFY(pieces.at(0).bold && pieces.at(0).doubled && pieces.at(0).alignment == 1);
        QVERIFY(!pieces.at(1).bold && !pieces.at(1).doubled);
        // The job came out as a picture of the paper, and its command log beside it.
        QImage page(job.pngPath);
        QVERIFY(!page.isNull());
        QCOMPARE(page.width(), 576);
        QFile log(job.logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Trimming drops a closing line break, which would otherwise add an empty last entry to
        // the split.
        QCOMPARE(QString::fromUtf8(log.readAll()).trimmed().split(u'\n'), job.job.log);
        m_sdk.releasePrinter(handle);
    }

    // A printer started again on its folder numbers on from the jobs already there.
    void jobsAreNumberedOnFromTheFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // With 7 as the highest number in the folder, the next job must become 8.
        QFile earlier(folder.filePath(u"job-0007.png"_s));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        standin::EscPosPrinterOptions options;
        options.folder = folder.path();
        // Takes the place of the server init() started, which knows nothing of this folder.
        // openNetwork() reads the port from m_printer, so it reaches the new one.
        m_printer = std::make_unique<standin::EscPosPrinterServer>(options);
        QVERIFY2(m_printer->start(), qPrintable(m_printer->errorString()));
        const PrinterSdk::Handle handle = openNetwork();
        QCOMPARE(m_sdk.printTextS(handle, "next\n"), 0);
        QCOMPARE(m_sdk.cutPaper(handle, 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 1, 10000);
        QCOMPARE(m_printer->jobs().constFirst().number, 8);
        QCOMPARE(QFileInfo(m_printer->jobs().constFirst().pngPath).fileName(), u"job-0008.png"_s);
        // The old bytes prove that the earlier file was not overwritten.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        m_sdk.releasePrinter(handle);
    }

    // A row of 13 pixels needs two whole bytes, so the raster is 16 wide and columns 13 to 15 are
    // padding. The greys 100 and 200 fall on either side of the threshold.
    void rasterKeepsTheImageSizeAndThresholdsEachPixel()
    {
        // Dark grey and black print; light grey, white and transparent do not.
        QImage image(13, 3, QImage::Format_ARGB32);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        image.setPixel(1, 0, qRgb(100, 100, 100));
        image.setPixel(2, 0, qRgb(200, 200, 200));
        // The same black as the opaque pixel beside it, but with alpha 0: a threshold that looked
        // at the colour alone would print it.
        image.setPixel(3, 0, qRgba(0, 0, 0, 0));
        image.setPixel(4, 0, qRgba(0, 0, 0, 255));
        // The last column of the last row, which would be lost if the partly filled byte or the
        // final row were dropped.
        image.setPixel(12, 2, qRgb(10, 10, 10));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"strip.png"_s);
        QVERIFY(image.save(path, "PNG"));

        const PrinterSdk::Handle handle = openNetwork();
        QCOMPARE(m_sdk.printImage(handle, path.toUtf8().constData(), 0), 0);
        // A file that cannot be read gives its own code and must send nothing: the job below still
        // holds a single raster.
        QCOMPARE(m_sdk.printImage(handle, dir.filePath(u"missing.png"_s).toUtf8().constData(), 0),
            int(escpos::kImageUnreadable));
        m_sdk.releasePrinter(handle); // the connection closes: the job ends there
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 1, 10000);
        const standin::EscPosJob &job = m_printer->jobs().constFirst().job;
        QCOMPARE(job.rasterSizes(), QList<QSize> { QSize(16, 3) }); // whole bytes per row
        const QImage raster = job.pieces.constFirst().raster;
        // In the decoded raster, index 1 is a printed dot.
        const auto black = [&raster](int x, int y) { return raster.pixelIndex(x, y) == 1; };
        QVERIFY(black(0, 0) && black(1, 0) && !black(2, 0) && !black(3, 0) && black(4, 0));
        // Column 13 is the first padding bit and must stay blank, column 11 shows that the dot did
        // not shift, and (0, 1) that rows do not run into each other.
        QVERIFY(black(12, 2) && !black(13, 2) && !black(11, 2) && !black(0, 1));
    }

    void theDecoderReadsAStreamCutAnywhere()
    {
        // Network reads may break the stream at any byte, even inside a command or the raster
        // data. The stream is decoded once in one piece as the reference, then once for each
        // possible cut into two parts, and the logs must agree.
        QImage image(8, 2, QImage::Format_Mono);
        image.fill(0);
        const QByteArray stream = escpos::initialize() + escpos::drawerPulse() + "line\n"
            + escpos::raster(image.convertToFormat(QImage::Format_ARGB32)) + escpos::feedLines(5) + escpos::cut(1)
            + "second\n";
        standin::EscPosDecoder whole;
        // feed() returns the jobs completed so far, here the one ended by the cut; "second" has no
        // cut after it and comes out only through finish().
        const QList<standin::EscPosJob> expected = whole.feed(stream);
        const std::optional<standin::EscPosJob> expectedRest = whole.finish();
        QCOMPARE(expected.size(), 1);
        QVERIFY(expectedRest);
        // Runs from 1 to size - 1, so neither part is ever empty.
        for (qsizetype split = 1; split < stream.size(); ++split) {
            standin::EscPosDecoder decoder;
            QList<standin::EscPosJob> jobs = decoder.feed(stream.left(split));
            // Which of the two calls returns the job depends on whether the split lies before the
            // end of the cut command, so both results are joined.
            jobs += decoder.feed(stream.mid(split));
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs.constFirst().log, expected.constFirst().log);
            QCOMPARE(decoder.finish()->log, expectedRest->log);
        }
    }

    void networkPortsFailWithACode()
    {
        QTcpServer closed;
        // Listening without a port number lets the system choose a free one; once closed, that
        // port has nobody answering on it.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 unused = closed.serverPort();
        closed.close();
        const PrinterSdk::Handle handle = m_sdk.initPrinter("");
        struct Case
        {
            QString port;
            int code;
        };
        // Only the first case reaches the network. The others are refused as text: no host, port
        // 0, a port above 65535, a bracket left open, and nothing at all.
        const QList<Case> cases {
            { u"NET,127.0.0.1:"_s + QString::number(unused), escpos::kConnectFailed },
            { u"NET,"_s, escpos::kBadPortText },
            { u"NET,127.0.0.1:0"_s, escpos::kBadPortText },
            { u"NET,127.0.0.1:70000"_s, escpos::kBadPortText },
            { u"NET,[::1"_s, escpos::kBadPortText },
            { QString(), escpos::kBadPortText },
        };
        for (const Case &c : cases) {
            const std::u16string text = portText(c.port);
            // The same handle serves all the cases, so a refused open must leave it usable for the
            // next.
            QCOMPARE(m_sdk.openPort(handle, text.c_str()), c.code);
        }
        // Commands on a handle without a port, or on no handle at all, fail too.
        QCOMPARE(m_sdk.feedLine(handle, 1), int(escpos::kPortNotOpen));
        m_sdk.releasePrinter(handle);
        // Once released, the handle is unknown, which is reported differently from a known handle
        // without a port.
        QCOMPARE(m_sdk.feedLine(handle, 1), int(escpos::kNoSuchHandle));
        // A printer that went away makes the next write fail.
        const PrinterSdk::Handle live = openNetwork();
        QTRY_VERIFY(m_printer->emptyConnections() == 0);
        m_printer.reset();
        const QByteArray big(1 << 20, 'x');
        int code = escpos::kOk;
        // The first writes after the other side has gone can still succeed, because the system
        // takes the bytes into its buffers. Up to 20 writes of 1 MiB each are tried until the
        // error comes through.
        for (int i = 0; i < 20 && code == escpos::kOk; ++i)
            code = m_sdk.writeData(live, reinterpret_cast<const unsigned char *>(big.constData()), int(big.size()));
        QCOMPARE(code, int(escpos::kWriteFailed));
        m_sdk.releasePrinter(live);
    }

    void usbDevicesAreOpenedOnlyWhenTheyExist()
    {
        QTemporaryDir devices;
        const ScopedEnv folder("ORDELO_USB_PRINTER_DIR", devices.path().toUtf8());
        // Stand-ins for printer devices: links to a character device that takes any bytes.
        QVERIFY(QFile::link(u"/dev/null"_s, devices.filePath(u"lp1"_s)));
        // Linked after lp1, so the order expected below cannot come from the order of creation.
        QVERIFY(QFile::link(u"/dev/null"_s, devices.filePath(u"lp0"_s)));
        QFile plain(devices.filePath(u"lp2"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        int size = 0;
        // The first call, without a buffer, only asks for the size in char16_t units; the second
        // fills a buffer of that size.
        QCOMPARE(m_sdk.listPrinters(nullptr, 0, &size), 0);
        std::u16string buffer(size_t(size), u'\0');
        QCOMPARE(m_sdk.listPrinters(buffer.data(), size, &size), 0);
        // Both names in sorted order, each with its NUL, then the NUL that ends the list; the
        // plain file lp2 is left out.
        const QString expected
            = devices.filePath(u"lp0"_s) + QChar(u'\0') + devices.filePath(u"lp1"_s) + QChar(u'\0') + QChar(u'\0');
        QCOMPARE(QString::fromStdU16String(buffer), expected);

        const PrinterSdk::Handle handle = m_sdk.initPrinter("");
        struct Case
        {
            QString port;
            int code;
        };
        // A bare name is looked up in the device folder and a full path must lie inside it. So
        // /dev/null is refused by its own path, although the links that lead to it are accepted.
        const QList<Case> cases {
            { u"USB,"_s, escpos::kOk }, // the first device present
            { u"USB,lp1"_s, escpos::kOk }, { u"USB,"_s + devices.filePath(u"lp1"_s), escpos::kOk },
            { u"USB,lp2"_s, escpos::kDeviceNotFound }, // a plain file is no printer
            { u"USB,lp9"_s, escpos::kDeviceNotFound }, { u"USB,../lp0"_s, escpos::kDeviceNotFound },
            { u"USB,/dev/null"_s, escpos::kDeviceNotFound }, // outside the device folder
        };
        for (const Case &c : cases) {
            const std::u16string text = portText(c.port);
            QCOMPARE(m_sdk.openPort(handle, text.c_str()), c.code);
        }
        // Trying a missing device must not create a file under its name.
        QVERIFY(!QFileInfo::exists(devices.filePath(u"lp9"_s)));
        static const unsigned char kPulse[] = { 0x1B, 0x70, 0x00, 0x19, 0x19 };
        // The last cases were all refused, yet this write is expected to work: a refused open
        // leaves the port opened earlier in place.
        QCOMPARE(m_sdk.writeData(handle, kPulse, 5), 0);
        m_sdk.releasePrinter(handle);

        // This folder was never created, so a missing folder has to count as one without devices.
        // The outer ScopedEnv on the same variable is restored after this one.
        const ScopedEnv none("ORDELO_USB_PRINTER_DIR", devices.filePath(u"empty"_s).toUtf8());
        QCOMPARE(m_sdk.listPrinters(nullptr, 0, &size), 0);
        QCOMPARE(size, 1); // just the empty text that ends the list
        const PrinterSdk::Handle other = m_sdk.initPrinter("");
        const std::u16string first = portText(u"USB,"_s);
        QCOMPARE(m_sdk.openPort(other, first.c_str()), int(escpos::kDeviceNotFound));
        m_sdk.releasePrinter(other);
    }

    // A USB printer that takes no more bytes (a terminal nobody reads stands in for it) fails
    // the write within the port's time limit instead of holding the worker for good.
    void aUsbPrinterThatStopsTakingBytesFailsTheWrite()
    {
        // Opens the controlling side of a pseudo-terminal, which the test never reads. O_NOCTTY
        // keeps it from becoming the process's controlling terminal.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        // ptsname() returns a pointer to a static buffer that a later call may overwrite, so the
        // name is copied at once.
        const QString terminal = QString::fromLocal8Bit(::ptsname(master));
        QTemporaryDir devices;
        const ScopedEnv folder("ORDELO_USB_PRINTER_DIR", devices.path().toUtf8());
        const ScopedEnv limit("ORDELO_USB_PRINTER_WRITE_MS", "300");
        QVERIFY(QFile::link(terminal, devices.filePath(u"lp0"_s)));
        const PrinterSdk::Handle handle = m_sdk.initPrinter("");
        const std::u16string port = portText(u"USB,lp0"_s);
        QCOMPARE(m_sdk.openPort(handle, port.c_str()), int(escpos::kOk));
        // One MiB is far more than the terminal buffers, so the write is bound to stall partway.
        const QByteArray big(1 << 20, 'x');
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_sdk.writeData(handle, reinterpret_cast<const unsigned char *>(big.constData()), int(big.size())),
            int(escpos::kWriteFailed));
        // The limit is set to 300 ms; the wide margin up to 5000 keeps a slow machine from failing
        // the test, while a write that hangs still does.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        m_sdk.releasePrinter(handle);
        ::close(master);
    }

    // libserialport (0.1.1) knows only ports the kernel lists as serial devices and refuses
    // pseudo-terminals, so without a serial port on the machine only its refusals can be checked.
    void serialPortsAreFoundThroughLibserialport()
    {
        QTemporaryDir dir;
        QFile plain(dir.filePath(u"ttyFAKE"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        struct Case
        {
            QString port;
            int code;
        };
        // Text without a NET or USB prefix is taken as a device path with an optional speed after
        // a comma. The bad speeds give kBadPortText although the file is no serial port either, so
        // the text is judged before the device is looked up.
        const QList<Case> cases {
            { dir.filePath(u"no-such-port"_s), escpos::kDeviceNotFound },
            { dir.filePath(u"ttyFAKE"_s), escpos::kDeviceNotFound }, // a file is no serial port
            { dir.filePath(u"ttyFAKE"_s) + u",fast"_s, escpos::kBadPortText },
            { dir.filePath(u"ttyFAKE"_s) + u",0"_s, escpos::kBadPortText },
            { u",9600"_s, escpos::kBadPortText },
        };
        const PrinterSdk::Handle handle = m_sdk.initPrinter("");
        for (const Case &c : cases) {
            const std::u16string text = portText(c.port);
            QCOMPARE(m_sdk.openPort(handle, text.c_str()), c.code);
        }
        m_sdk.releasePrinter(handle);
        // The refused open must not have created the file.
        QCOMPARE(QFileInfo(dir.filePath(u"no-such-port"_s)).exists(), false);
    }

    void scanRangesAreReadStrictly_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("addresses"); // empty: refused
        QTest::newRow("one") << u"127.0.0.1"_s << QStringList { u"127.0.0.1"_s };
        QTest::newRow("span") << u"127.0.0.1-127.0.0.3"_s
                              << QStringList { u"127.0.0.1"_s, u"127.0.0.2"_s, u"127.0.0.3"_s };
        // A /30 holds four addresses, .0 to .3; without the first (network) and the last
        // (broadcast), .1 and .2 remain.
        QTest::newRow("block without network and broadcast")
            << u"127.0.0.0/30"_s << QStringList { u"127.0.0.1"_s, u"127.0.0.2"_s };
        // Addresses keep the order in which they first appear: .2 comes from the first entry, the
        // span then adds .1, and its own .2 is dropped.
        QTest::newRow("list without repeats")
            << u"127.0.0.2, 127.0.0.1-127.0.0.2"_s << QStringList { u"127.0.0.2"_s, u"127.0.0.1"_s };
        QTest::newRow("backwards span") << u"127.0.0.3-127.0.0.1"_s << QStringList();
        QTest::newRow("not an address") << u"printer.local"_s << QStringList();
        QTest::newRow("IPv6") << u"::1"_s << QStringList();
        // A /16 covers 65536 addresses, which is over the limit.
        QTest::newRow("too many") << u"10.0.0.0/16"_s << QStringList();
        // Separators and blanks alone name no address, and that is refused instead of giving an
        // empty list.
        QTest::newRow("empty") << u" , "_s << QStringList();
    }

    void scanRangesAreReadStrictly()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, addresses);
        const std::optional<std::vector<QString>> parsed = NetworkScan::parseRange(range);
        // An empty expected list stands for a refusal, so a parsed range must have at least one
        // address.
        QCOMPARE(parsed.has_value(), !addresses.isEmpty());
        if (parsed)
            QCOMPARE(QStringList(parsed->begin(), parsed->end()), addresses);
    }

    void theSearchProbesOnlyTheConfiguredRange()
    {
        {
            // Nothing configured: only the loopback address, on the printer port.
            const ScopedEnv unset("ORDELO_PRINTER_SCAN_RANGE", QByteArray());
            // The variable is set to empty text here, which has to count the same as not being
            // set.
            QCOMPARE(NetworkScan::configuredAddresses(), std::vector<QString> { u"127.0.0.1"_s });
            const ScopedEnv bad("ORDELO_PRINTER_SCAN_RANGE", "192.168.0.0/8");
            // A range that is refused gives no addresses at all; it does not fall back to
            // loopback.
            QVERIFY(NetworkScan::configuredAddresses().empty());
        }
        const ScopedEnv range("ORDELO_PRINTER_SCAN_RANGE", "127.0.0.1-127.0.0.3");
        const ScopedEnv port("ORDELO_PRINTER_PORT", QByteArray::number(m_printer->port()));
        QStringList found;
        // Runs on the search's side, not in this thread, so found may be read only after the join.
        PrinterSdk::NetworkFound collect
            = [&found](unsigned char *text) { found << QString::fromUtf8(reinterpret_cast<const char *>(text)); };
        std::atomic_bool searched { false };
        std::thread search([this, &collect, &searched] {
            m_sdk.searchEscNetDevice(1, &collect);
            searched = true;
        });
        // The stand-in's event loop keeps running while the search waits for its probes.
        QTRY_VERIFY_WITH_TIMEOUT(searched.load(), 10000);
        search.join();
        QCOMPARE(found, QStringList { u"127.0.0.1:"_s + QString::number(m_printer->port()) });
        QTRY_COMPARE(m_printer->emptyConnections(), 1);
        QVERIFY(m_printer->jobs().isEmpty());
        QCOMPARE(NetworkScan::printerAddress(u"127.0.0.1"_s, 9100), u"127.0.0.1"_s);
    }
};

// The stand-in draws text lines, which needs the toolkit's fonts.
QTEST_MAIN(TstEscPosPrinter)
#include "tst_escpos_printer.moc"
