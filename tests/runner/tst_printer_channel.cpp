// The printer channel as the application drives it, over a scripted SDK: the checks of every
// method and their order, the error table, the SDK calls each method makes (defaults of
// printImage, feed and cut only after the last strip, the drawer's bytes, the USB list's size
// protocol, the test page), and the plug-in's own guarantees: one FIFO worker for its handle,
// every call answered once, shutdown waiting for the running job.
#include "channel_fixture.h"
#include "printer_test_page.h"
#include "scripted_printer_sdk.h"
#include "wait_for.h"

#include <QCborArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Sends calls over the printer channel and compares both the replies and the SDK calls that a
// scripted SDK recorded. init() gives a test a new SDK and plug-in, connect() brings them to an
// open port and empties the record, and the test then compares the calls made since. cleanup()
// lets a held strip go before it destroys the plug-in, then checks that no temporary file is left.
// The last tests hold a strip in the SDK on purpose to see what queues, waits or is dropped behind
// it.
QCborMap imageArguments(
    const QByteArray &bytes, std::optional<int> index = {}, std::optional<int> total = {}, std::optional<int> feed = {})
{
    QCborMap map { { u"imageBytes"_s, bytes } };
    // A value that is not given leaves its key out of the map, so the plug-in's own default
    // applies; the "defaults" row of the print table depends on that.
    if (index)
        map.insert(u"chunkIndex"_s, *index);
    if (total)
        map.insert(u"totalChunks"_s, *total);
    if (feed)
        map.insert(u"feedLines"_s, *feed);
    return map;
}

QCborMap onlyType(const QString &type)
{
    return QCborMap { { u"connectionType"_s, type } };
}

// Keeps the order of the remaining calls. It serves tests that never call connect(), where the
// InitPrinter from the plug-in's start is still in the record.
QStringList without(const QStringList &calls, const QString &prefix)
{
    QStringList kept;
    for (const QString &call : calls) {
        if (!call.startsWith(prefix))
            kept << call;
    }
    return kept;
}

// Counts the replies that reach a raw sender of the messenger.
struct ReplyCounter
{
    int replies = 0;
    // The messenger takes a plain function and a context pointer, so the counter travels as the
    // context. The reply's bytes are ignored: an error or an empty reply counts like a success.
    static void count(void *context, const unsigned char *, size_t) { ++static_cast<ReplyCounter *>(context)->replies; }
};

} // namespace

class TstPrinterChannel final : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, so a file left by one test would show up in the next;
    // cleanup() therefore checks it after each test.
    QTemporaryDir m_temp;
    // Shared with the fixture, so the record of calls can still be read after the plug-in has been
    // destroyed.
    std::shared_ptr<ScriptedPrinterSdk> m_sdk;
    std::unique_ptr<ChannelFixture> m_channel;

    // Goes by the channel and not through m_channel, so it can also be used once the messenger is
    // gone; the reply is then marked missing.
    static ChannelReply call(const QString &method, const QCborValue &arguments = {})
    {
        return ChannelFixture::call(method, arguments);
    }

    // Hides QObject::connect inside this class. A QVERIFY that fails here returns from this helper
    // only: the failure is recorded, but the calling test goes on.
    void connect(const QString &type = u"lan"_s, const QString &address = u"10.0.0.5"_s)
    {
        const ChannelReply reply = call(u"connectPrinter"_s, ChannelFixture::connection(type, address));
        QVERIFY(reply.success && reply.value.isTrue());
        // Empties the record last, so the opening of the port does not appear in the lists that
        // tests compare afterwards.
        m_sdk->clearCalls();
    }

    QStringList temporaryFiles() const { return QDir(m_temp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // The plug-in's temporary PNG files land here, so the tests can see that none is left.
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }

    // Qt Test runs this before each test function and each data row, so handle numbers start again
    // at 1 and no scripted return code carries over.
    void init()
    {
        m_sdk = std::make_shared<ScriptedPrinterSdk>();
        m_channel = std::make_unique<ChannelFixture>(m_sdk);
    }

    void cleanup()
    {
        // A test that stopped early may have left a strip held. The plug-in's destructor waits for
        // the running job, so without this release the reset below would not return.
        if (m_sdk)
            m_sdk->releasePrintImage();
        // The plug-in goes before the folder is checked, because the files of strips still waiting
        // are removed with it.
        m_channel.reset();
        m_sdk.reset();
        QCOMPARE(temporaryFiles(), QStringList());
    }

    void failuresAreAnsweredFromTheTable_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QCborValue>("arguments");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        const QString invalid = u"INVALID_ARGS"_s;
        const QString notMap = u"Arguments must be a map"_s;
        const QString missingTarget = u"Missing address or connectionType"_s;
        // A CBOR text in the place of the argument map, which the "not a map" rows use.
        const QCborValue text(u"lan"_s);
        const QCborValue addressOnly(QCborMap { { u"address"_s, u"x"_s } });
        // The key is there but holds a number; the plug-in must answer as if the address were
        // missing.
        const QCborValue addressNotText(QCborMap { { u"connectionType"_s, u"lan"_s }, { u"address"_s, 5 } });
        const QCborValue typeOnly(onlyType(u"lan"_s));

        QTest::newRow("connect, not a map") << false << u"connectPrinter"_s << text << invalid << notMap;
        QTest::newRow("connect, no arguments") << false << u"connectPrinter"_s << QCborValue() << invalid << notMap;
        QTest::newRow("connect, no type") << false << u"connectPrinter"_s << addressOnly << invalid << missingTarget;
        QTest::newRow("connect, no address") << false << u"connectPrinter"_s << typeOnly << invalid << missingTarget;
        QTest::newRow("connect, address not text")
            << false << u"connectPrinter"_s << addressNotText << invalid << missingTarget;
        QTest::newRow("test connection, not a map") << false << u"testConnection"_s << text << invalid << notMap;
        QTest::newRow("test connection, no address")
            << false << u"testConnection"_s << typeOnly << invalid << missingTarget;
        // connectPrinter accepts "serial", but testConnection does not, and it names the refused
        // type in its message.
        QTest::newRow("test connection, serial")
            << false << u"testConnection"_s << QCborValue(ChannelFixture::connection(u"serial"_s, u"COM1"_s))
            << u"INVALID_TYPE"_s << u"Unsupported type: serial"_s;
        QTest::newRow("scan, not a map") << false << u"scanPrinters"_s << text << invalid << notMap;
        QTest::newRow("scan, no type") << false << u"scanPrinters"_s << addressOnly << invalid
                                       << u"Missing connectionType"_s;
        QTest::newRow("scan, bluetooth") << false << u"scanPrinters"_s << QCborValue(onlyType(u"bluetooth"_s))
                                         << u"INVALID_TYPE"_s << u"Unknown connectionType: bluetooth"_s;
        // Types are compared exactly, so "USB" is unknown although "usb" is served.
        QTest::newRow("scan, type in capitals") << false << u"scanPrinters"_s << QCborValue(onlyType(u"USB"_s))
                                                << u"INVALID_TYPE"_s << u"Unknown connectionType: USB"_s;
        // The connection is checked before the arguments.
        QTest::newRow("print, not connected, not a map")
            << false << u"printImage"_s << text << u"NOT_CONNECTED"_s << u"Printer not connected"_s;
        // The same arguments as in the row before, now with an open port: only then is their form
        // looked at.
        QTest::newRow("print, not a map") << true << u"printImage"_s << text << invalid << notMap;
        QTest::newRow("print, no image") << true << u"printImage"_s << QCborValue(QCborMap { { u"chunkIndex"_s, 0 } })
                                         << invalid << u"Missing imageBytes"_s;
        QTest::newRow("print, image not bytes")
            << true << u"printImage"_s << QCborValue(QCborMap { { u"imageBytes"_s, u"png"_s } }) << invalid
            << u"Missing imageBytes"_s;
        // The text for a missing connection differs between printImage, testPrint and
        // openCashDrawer, so each has its own row and the message is compared in full.
        QTest::newRow("test page, not connected") << false << u"testPrint"_s << QCborValue() << u"NOT_CONNECTED"_s
                                                  << u"Printer not connected. Please connect first."_s;
        QTest::newRow("drawer, not connected")
            << false << u"openCashDrawer"_s << QCborValue() << u"NOT_CONNECTED"_s << u"Printer is not connected"_s;
    }

    void failuresAreAnsweredFromTheTable()
    {
        QFETCH(bool, connected);
        QFETCH(QString, method);
        QFETCH(QCborValue, arguments);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // connect() empties the record, so for the connected rows a refused call should leave no
        // SDK call at all; the other rows still hold the InitPrinter from the start.
        if (connected)
            connect();
        const ChannelReply reply = call(method, arguments);
        QVERIFY(!reply.success);
        QCOMPARE(reply.code, code);
        QCOMPARE(reply.message, message);
        // A refused call never reaches a port or the paper.
        for (const QString &sdkCall : m_sdk->callTexts())
            QVERIFY2(sdkCall.startsWith(u"InitPrinter") || sdkCall.startsWith(u"ReleasePrinter"), qPrintable(sdkCall));
    }

    void unknownMethodsAreNotImplemented()
    {
        // Names must match exactly, capitals included, and an empty name is unknown as well.
        for (const QString &method : { u"printimage"_s, u"PrintImage"_s, u"openDrawer"_s, QString() })
            QVERIFY2(call(method).missing, qPrintable(method));
        QVERIFY(call(u"getPlatformVersion"_s).value.isString());
        // A channel nothing serves, as the payment terminal's printer is here.
        const core::MethodChannel other(u"com.kerrowin.pos/paydevice_printer"_s);
        QVERIFY(tasktest::run(other.invokeMethod(u"printImage"_s)).failedWith<core::MissingPluginException>());
    }

    void connectOpensThePortForItsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port"); // empty: nothing is opened
        // Without an address the comma stays: the port text is "USB," and not "USB".
        QTest::newRow("usb without address") << u"usb"_s << QString() << u"USB,"_s;
        QTest::newRow("usb device") << u"usb"_s << u"/dev/usb/lp1"_s << u"USB,/dev/usb/lp1"_s;
        QTest::newRow("lan") << u"lan"_s << u"192.168.1.50:9100"_s << u"NET,192.168.1.50:9100"_s;
        // A serial address is itself the port name, so it is passed on without a prefix.
        QTest::newRow("serial") << u"serial"_s << u"COM3"_s << u"COM3"_s;
        // A type that connectPrinter does not know is no error: the reply is a success with the
        // value false, and no port is opened.
        QTest::newRow("bluetooth") << u"bluetooth"_s << u"00:11:22"_s << QString();
        QTest::newRow("LAN in capitals") << u"LAN"_s << u"10.0.0.1"_s << QString();
    }

    void connectOpensThePortForItsType()
    {
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(QString, port);
        const ChannelReply reply = call(u"connectPrinter"_s, ChannelFixture::connection(type, address));
        QVERIFY(reply.success);
        QCOMPARE(reply.value.isTrue(), !port.isEmpty());
        QCOMPARE(call(u"isConnected"_s).value.isTrue(), !port.isEmpty());
        if (port.isEmpty()) {
            // The only call is the request for a handle made when the plug-in started. Nothing was
            // opened, so no type is remembered either.
            QCOMPARE(m_sdk->callTexts(), QStringList { u"InitPrinter "_s });
            QCOMPARE(m_channel->plugin->connectionType(), QString());
            return;
        }
        // The printer is initialised only after the port has opened, on the handle the plug-in got
        // at its start.
        QCOMPARE(
            m_sdk->callTexts(), (QStringList { u"InitPrinter "_s, u"OpenPort 1 "_s + port, u"PrinterInitialize 1"_s }));
        QCOMPARE(m_channel->plugin->connectionType(), type);
        QCOMPARE(m_channel->plugin->address(), address);
    }

    void reconnectClosesFirstAndAFailureLeavesItDisconnected()
    {
        connect(u"lan"_s, u"10.0.0.5"_s);
        // Set after the first connection, so only the second OpenPort fails.
        m_sdk->openPortCode = -4;
        const ChannelReply reply = call(u"connectPrinter"_s, ChannelFixture::connection(u"lan"_s, u"10.0.0.6"_s));
        QVERIFY(reply.success && reply.value.isFalse());
        // The old port is closed before the new one is tried, on the same handle.
        // PrinterInitialize is absent because the open failed.
        QCOMPARE(m_sdk->callTexts(), (QStringList { u"ClosePort 1"_s, u"OpenPort 1 NET,10.0.0.6"_s }));
        QVERIFY(call(u"isConnected"_s).value.isFalse());
        // The failed target is not remembered; the last good one is.
        QCOMPARE(m_channel->plugin->address(), u"10.0.0.5"_s);
        // The address still remembered does not count as a connection: the drawer is refused.
        QCOMPARE(call(u"openCashDrawer"_s).code, u"NOT_CONNECTED"_s);
    }

    void aHandleThatFailedAtStartIsAskedForAgain()
    {
        // The plug-in asks for its handle while it is constructed, so the fixture from init() has
        // to go and the 0 must be set before a new one is made.
        m_channel.reset();
        m_sdk = std::make_shared<ScriptedPrinterSdk>();
        m_sdk->nextHandle = 0;
        m_channel = std::make_unique<ChannelFixture>(m_sdk);
        QCOMPARE(m_channel->plugin->sdkHandle(), 0);
        QVERIFY(call(u"connectPrinter"_s, ChannelFixture::connection(u"lan"_s, u"10.0.0.5"_s)).value.isFalse());
        // One request comes from the start and one from connectPrinter. As both gave 0, no
        // OpenPort follows.
        QCOMPARE(m_sdk->callTexts(), (QStringList { u"InitPrinter "_s, u"InitPrinter "_s }));
        m_sdk->nextHandle = 7;
        QVERIFY(call(u"connectPrinter"_s, ChannelFixture::connection(u"lan"_s, u"10.0.0.5"_s)).value.isTrue());
        QCOMPARE(m_channel->plugin->sdkHandle(), 7);
        QVERIFY(m_sdk->callTexts().contains(u"OpenPort 7 NET,10.0.0.5"_s));
    }

    void disconnectAlwaysAnswersTrueAndKeepsTheHandle()
    {
        QVERIFY(call(u"disconnectPrinter"_s).value.isTrue());
        // With no port open there is nothing to close, so the answer is true without a ClosePort.
        QCOMPARE(m_sdk->callTexts(), QStringList { u"InitPrinter "_s });
        connect();
        QVERIFY(call(u"disconnectPrinter"_s).value.isTrue());
        QCOMPARE(m_sdk->callTexts(), QStringList { u"ClosePort 1"_s });
        QVERIFY(call(u"isConnected"_s).value.isFalse());
        // Unlike a failed reconnect, a disconnect forgets the type and the address; the handle
        // stays for the next connection.
        QCOMPARE(m_channel->plugin->connectionType(), QString());
        QCOMPARE(m_channel->plugin->address(), QString());
        QCOMPARE(m_channel->plugin->sdkHandle(), 1);
    }

    void printImageFeedsAndCutsAfterTheLastStripOnly_data()
    {
        QTest::addColumn<QCborMap>("arguments");
        QTest::addColumn<QStringList>("calls");
        // The length of 10 is the 0x89 byte, "PNG", a space and "strip".
        const QByteArray png("\x89PNG strip", 10);
        const QString init = u"PrinterInitialize 1"_s;
        const QString print = u"PrintImage 1 0"_s;
        const QString cut = u"CutPaper 1 1"_s;
        // Left-out values act as strip 0 of 1, which is both first and last: it gets the
        // initialise as well as the feed and the cut.
        QTest::newRow("defaults: one whole strip")
            << imageArguments(png) << QStringList { init, print, u"FeedLine 1 5"_s, cut };
        QTest::newRow("first of three") << imageArguments(png, 0, 3, 2) << QStringList { init, print };
        QTest::newRow("second of three") << imageArguments(png, 1, 3, 2) << QStringList { print };
        // Index 2 of 3 is the last strip, since 2 equals 3 - 1. It feeds 5 lines for the 2 asked
        // for, three more than the argument.
        QTest::newRow("last of three") << imageArguments(png, 2, 3, 2) << QStringList { print, u"FeedLine 1 5"_s, cut };
        // The same three extra lines: 3 asked for gives 6. The default row feeds 5, as an argument
        // of 2 does.
        QTest::newRow("three feed lines")
            << imageArguments(png, 0, 1, 3) << QStringList { init, print, u"FeedLine 1 6"_s, cut };
    }

    void printImageFeedsAndCutsAfterTheLastStripOnly()
    {
        QFETCH(QCborMap, arguments);
        QFETCH(QStringList, calls);
        connect();
        const ChannelReply reply = call(u"printImage"_s, arguments);
        QVERIFY(reply.success && reply.value.isTrue());
        QCOMPARE(m_sdk->callTexts(), calls);
        // The SDK read the strip's own bytes from a new ".png" file, which is gone again.
        QCOMPARE(m_sdk->printedImages(), QList<QByteArray> { arguments.value(u"imageBytes"_s).toByteArray() });
        QVERIFY(m_sdk->imagePaths().constFirst().endsWith(u".png"));
        QVERIFY(QFileInfo(m_sdk->imagePaths().constFirst()).fileName().startsWith(u"prt"));
    }

    void aStripThatFailsIsNeitherFedNorCut()
    {
        connect();
        m_sdk->printImageCode = -7;
        // Strip 0 of 1 is also the last one, so a feed and a cut would follow if the print had
        // worked.
        const ChannelReply reply = call(u"printImage"_s, imageArguments("png", 0, 1, 2));
        QCOMPARE(reply.code, u"PRINT_IMAGE_FAILED"_s);
        QCOMPARE(reply.message, u"PrintImage returned -7"_s);
        QCOMPARE(m_sdk->callTexts(), (QStringList { u"PrinterInitialize 1"_s, u"PrintImage 1 0"_s }));
        // Checked while the plug-in still lives: the file must be gone by the time of the error
        // reply, not just after the plug-in's end.
        QCOMPARE(temporaryFiles(), QStringList());
    }

    void printImageWithoutATemporaryFolderFails()
    {
        connect();
        qputenv("TMPDIR", (m_temp.path() + u"/missing"_s).toUtf8());
        const ChannelReply reply = call(u"printImage"_s, imageArguments("png"));
        // Restored before the comparisons, because a failing QCOMPARE leaves the test at once and
        // later tests would then run with the missing folder.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        QCOMPARE(reply.code, u"FILE_ERROR"_s);
        QCOMPARE(reply.message, u"Cannot create temp file"_s);
        // Not even PrinterInitialize was sent: the file is written before the printer is touched.
        QCOMPARE(m_sdk->callTexts(), QStringList());
    }

    void theDrawerGetsItsPulse()
    {
        connect();
        QVERIFY(call(u"openCashDrawer"_s).value.isTrue());
        // The length is given because the third byte is zero; without it the text would end there
        // after two bytes.
        QCOMPARE(m_sdk->writtenData(), QByteArray("\x1B\x70\x00\x19\x19", 5));
        m_sdk->writeDataCode = -5;
        const ChannelReply failed = call(u"openCashDrawer"_s);
        QCOMPARE(failed.code, u"OPEN_DRAWER_FAILED"_s);
        QCOMPARE(failed.message, u"Failed to send open drawer command: -5"_s);
    }

    void usbScanAsksForTheSizeFirst()
    {
        m_sdk->usbPrinters = { u"\\\\?\\usb#vid_0416&pid_5011#1"_s, u"USB002"_s };
        const ChannelReply reply = call(u"scanPrinters"_s, onlyType(u"usb"_s));
        QVERIFY(reply.success);
        // Joining puts one space between two names, one fewer than the NULs needed, hence plus 2.
        // Here the names have 27 and 6 characters: 28 + 7 + 1 = 36.
        const int size = int(m_sdk->usbPrinters.join(u' ').size()) + 2; // each ends with a NUL, plus the empty text
        // The first call only asks for the size; the second passes a buffer of exactly that size.
        // InitPrinter is filtered out because a scan needs no connection and so the record was not
        // emptied before.
        QCOMPARE(without(m_sdk->callTexts(), u"InitPrinter"_s),
            (QStringList { u"ListPrinters size 0"_s,
                u"ListPrinters buffer "_s + QString::number(size) + u' ' + QString::number(size) }));
        const QCborArray found = reply.value.toArray();
        QCOMPARE(found.size(), 2);
        // The shown names are numbered from 1 in the list's order; the address is the SDK's own
        // text, unchanged.
        QCOMPARE(found.at(0).toMap().value(u"name"_s).toString(), u"USB Printer 1"_s);
        QCOMPARE(found.at(0).toMap().value(u"address"_s).toString(), m_sdk->usbPrinters.at(0));
        QCOMPARE(found.at(1).toMap().value(u"name"_s).toString(), u"USB Printer 2"_s);
        QCOMPARE(found.at(1).toMap().value(u"address"_s).toString(), u"USB002"_s);
        QCOMPARE(found.at(1).toMap().value(u"type"_s).toString(), u"usb"_s);

        // A failing list or no printers at all is an empty list, not an error.
        m_sdk->listCode = 3;
        // The two printers are still scripted here, so the empty list comes from the failing code
        // alone.
        QCOMPARE(call(u"scanPrinters"_s, onlyType(u"usb"_s)).value.toArray(), QCborArray());
        m_sdk->usbPrinters.clear();
        m_sdk->clearCalls();
        QCOMPARE(call(u"scanPrinters"_s, onlyType(u"usb"_s)).value.toArray(), QCborArray());
        // The scan ends after the size request; no buffer is passed when there is nothing to put
        // in it.
        QCOMPARE(m_sdk->callTexts(), QStringList { u"ListPrinters size 0"_s });
    }

    void networkScanGathersWhatTheSearchFinds()
    {
        m_sdk->networkPrinters = { u"192.168.1.20"_s, u"192.168.1.21"_s };
        const ChannelReply reply = call(u"scanPrinters"_s, onlyType(u"lan"_s));
        QVERIFY(reply.success);
        const QCborArray found = reply.value.toArray();
        QCOMPARE(found.size(), 2); // the absent and the empty address are skipped
        QCOMPARE(found.at(0).toMap().value(u"name"_s).toString(), u"Network Printer (192.168.1.20)"_s);
        QCOMPARE(found.at(1).toMap().value(u"address"_s).toString(), u"192.168.1.21"_s);
        QCOMPARE(found.at(1).toMap().value(u"type"_s).toString(), u"lan"_s);
        QVERIFY(m_sdk->callTexts().contains(u"SearchEscNetDevice 3"_s));
    }

    void testConnectionUsesAHandleOfItsOwn()
    {
        connect(u"lan"_s, u"10.0.0.5"_s);
        const ChannelReply reply = call(u"testConnection"_s, ChannelFixture::connection(u"usb"_s, u"ignored"_s));
        QVERIFY(reply.success && reply.value.isTrue());
        const QStringList calls = m_sdk->callTexts();
        // The open connection holds handle 1 and is not closed; the test asks for a new handle,
        // which is 2.
        QCOMPARE(calls.constFirst(), u"InitPrinter "_s);
        // For USB the test opens "USB," whatever address it was given, while the page it prints
        // still shows that address.
        QCOMPARE(calls.at(1), u"OpenPort 2 USB,"_s);
        // The last two calls: the port is closed before its handle is released.
        QCOMPARE(calls.mid(calls.size() - 2), (QStringList { u"ClosePort 2"_s, u"ReleasePrinter 2"_s }));
        QVERIFY(calls.contains(u"PrintTextS 2 Type   : usb\nAddress: ignored\n"_s));
        QVERIFY(call(u"isConnected"_s).value.isTrue());
        QCOMPARE(m_channel->plugin->address(), u"10.0.0.5"_s);

        m_sdk->clearCalls();
        m_sdk->openPortCode = -4;
        const ChannelReply refused = call(u"testConnection"_s, ChannelFixture::connection(u"lan"_s, u"10.0.0.9"_s));
        QCOMPARE(refused.code, u"CONNECTION_FAILED"_s);
        QCOMPARE(refused.message, u"Cannot open port. Code: -4"_s);
        // The port never opened, so there is no ClosePort, but handle 3 must still be released or
        // each failed test would leave one behind.
        QCOMPARE(m_sdk->callTexts(),
            (QStringList { u"InitPrinter "_s, u"OpenPort 3 NET,10.0.0.9"_s, u"ReleasePrinter 3"_s }));
        QVERIFY(call(u"isConnected"_s).value.isTrue());

        // Without a handle the test fails earlier and with a code of its own, so the application
        // can tell it from a port that does not open.
        m_sdk->nextHandle = 0;
        const ChannelReply noHandle = call(u"testConnection"_s, ChannelFixture::connection(u"lan"_s, u"10.0.0.9"_s));
        QCOMPARE(noHandle.code, u"INIT_FAILED"_s);
        QCOMPARE(noHandle.message, u"Failed to initialize printer handle"_s);
    }

    void testPagePrintsTheConnectionInItsFixedOrder()
    {
        connect(u"lan"_s, u"10.0.0.5"_s);
        QVERIFY(call(u"testPrint"_s).value.isTrue());
        QStringList calls = m_sdk->callTexts();
        // Checked first because the next line reads index 8, which must exist.
        QCOMPARE(calls.size(), 17);
        const QString date = calls.at(8);
        QVERIFY2(
            QRegularExpression(u"^PrintTextS 1 \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\n$"_s).match(date).hasMatch(),
            qPrintable(date));
        // The time depends on the clock, so it is checked by its pattern and then replaced by a
        // fixed word; the whole list can then be compared at once.
        calls[8] = u"date"_s;
        const QString rule = u"===================\n"_s;
        // The last SetAlign sets 0 again before the feed and the cut, so the 1 used for the
        // closing text does not carry over to the next print.
        QCOMPARE(calls,
            (QStringList { u"PrinterInitialize 1"_s, u"FeedLine 1 1"_s, u"SetAlign 1 1"_s, u"PrintText 1 1 0 "_s + rule,
                u"PrintText 1 1 1    TEST PRINT   \n"_s, u"PrintText 1 1 0 "_s + rule, u"FeedLine 1 1"_s,
                u"SetAlign 1 0"_s, u"date"_s, u"FeedLine 1 1"_s, u"PrintTextS 1 Type   : lan\nAddress: 10.0.0.5\n"_s,
                u"FeedLine 1 1"_s, u"SetAlign 1 1"_s, u"PrintTextS 1 Test Successful!\n"_s, u"SetAlign 1 0"_s,
                u"FeedLine 1 6"_s, u"CutPaper 1 1"_s }));
    }

    void testPageTextsStayWithinTheirBuffers()
    {
        using namespace printer_test_page;
        // Day before month, with single digits filled up: 7 March at 9:05:01 gives 07/03 and
        // 09:05:01.
        QCOMPARE(dateLine(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 1))), std::string("07/03/2025 09:05:01\n"));
        const std::string longAddress(400, 'a');
        const std::string lines = connectionLines("lan", longAddress);
        // The 400 characters are cut so that text and line end together take one byte less than
        // the buffer, which leaves room for a closing NUL.
        QCOMPARE(lines.size(), kConnectionBytes - 1);
        QCOMPARE(lines.back(), '\n');
        // A cut never splits a character: "ก" is three bytes.
        std::string thai;
        // Stops at exactly 300 bytes, which is 100 characters of three bytes.
        while (thai.size() < 300)
            thai += "\xE0\xB8\x81";
        const std::string cut = connectionLines("lan", thai);
        // Only an upper limit: stepping back to a whole character can leave the text a byte or two
        // shorter than the plain letters above.
        QVERIFY(cut.size() < kConnectionBytes);
        // Half a character would decode to a replacement character and encode to other bytes, so
        // an unchanged round trip shows that the cut fell between characters.
        QVERIFY(QString::fromUtf8(cut.data(), qsizetype(cut.size())).toUtf8() == QByteArray::fromStdString(cut));
        QCOMPARE(cut.back(), '\n');
        // Control bytes in the address would be printer commands.
        QCOMPARE(connectionLines("lan", "a\x1B\x70\nb"), std::string("Type   : lan\nAddress: a?p?b\n"));
    }

    void theDrawerWaitsForTheStripBeingPrinted()
    {
        connect();
        m_sdk->holdPrintImage = true;
        const core::MethodChannel channel(PrinterPlugin::kChannelName);
        // start() does not wait for the reply, so the drawer's call can be made while this one is
        // still open.
        auto printing = tasktest::start(channel.invokeMethod(u"printImage"_s, imageArguments("png", 0, 1, 2)));
        QVERIFY(m_sdk->waitUntilPrintImageHeld(10000));
        auto drawer = tasktest::start(channel.invokeMethod(u"openCashDrawer"_s));
        // The pulse is queued behind the strip on the handle's one worker.
        QVERIFY(testsupport::holdsFor([&] { return !drawer->done && m_sdk->writtenData().isEmpty(); }, 100));
        m_sdk->releasePrintImage();
        QVERIFY(tasktest::finish(printing, 10000) && tasktest::finish(drawer, 10000));
        QVERIFY(printing->value && printing->value->isTrue());
        QVERIFY(drawer->value && drawer->value->isTrue());
        const QStringList calls = m_sdk->callTexts();
        // The pulse comes directly after the cut: it waits for the whole job with its feed and
        // cut, not just for PrintImage.
        QCOMPARE(calls.indexOf(u"CutPaper 1 1"_s) + 1, calls.indexOf(u"WriteData 1 1b 70 00 19 19"_s));
        std::set<std::thread::id> threads;
        for (const ScriptedPrinterSdk::Call &sdkCall : m_sdk->calls())
            threads.insert(sdkCall.thread);
        QCOMPARE(threads.size(), size_t(1));
        // The one thread that made the SDK calls is not the test's own, so a slow printer does not
        // block the event loop.
        QVERIFY(*threads.begin() != std::this_thread::get_id());
    }

    void everyCallIsAnsweredOnce()
    {
        connect();
        ReplyCounter counter;
        // Ten messages that mix successes, an unknown method and bytes that cannot be decoded; the
        // drawer's call stands between two strips of one image. Whatever the outcome, each must
        // bring one reply.
        const QList<QByteArray> messages {
            core::MethodCodec::encodeCall(u"isConnected"_s),
            core::MethodCodec::encodeCall(u"printImage"_s, imageArguments("png", 0, 2, 2)),
            core::MethodCodec::encodeCall(u"openCashDrawer"_s),
            core::MethodCodec::encodeCall(u"printImage"_s, imageArguments("png", 1, 2, 2)),
            core::MethodCodec::encodeCall(u"testPrint"_s),
            core::MethodCodec::encodeCall(u"scanPrinters"_s, onlyType(u"lan"_s)),
            core::MethodCodec::encodeCall(u"testConnection"_s, ChannelFixture::connection(u"lan"_s, u"x"_s)),
            core::MethodCodec::encodeCall(u"disconnectPrinter"_s),
            core::MethodCodec::encodeCall(u"nothing"_s),
            QByteArray("not cbor"),
        };
        for (const QByteArray &message : messages)
            m_channel->messenger->send(PrinterPlugin::kChannelName, message, &ReplyCounter::count, &counter);
        // Nothing is answered from inside the send itself.
        QCOMPARE(counter.replies, 0);
        QTRY_COMPARE_WITH_TIMEOUT(counter.replies, int(messages.size()), 15000);
        // The count was reached above; waiting another 200 ms would show a second reply to the
        // same call.
        QVERIFY(testsupport::holdsFor([&] { return counter.replies == int(messages.size()); }, 200));
    }

    void shutdownWaitsForTheRunningJobAndDropsItsReply()
    {
        connect();
        m_sdk->holdPrintImage = true;
        ReplyCounter counter;
        const QByteArray strip = core::MethodCodec::encodeCall(u"printImage"_s, imageArguments("png", 0, 1, 2));
        m_channel->messenger->send(PrinterPlugin::kChannelName, strip, &ReplyCounter::count, &counter);
        QVERIFY(m_sdk->waitUntilPrintImageHeld(10000));
        // A second strip waits behind it; its temporary file must not outlive the plug-in.
        m_channel->messenger->send(PrinterPlugin::kChannelName, strip, &ReplyCounter::count, &counter);
        // The worker is held in the first strip, so the second file can only appear if it is
        // written when the call arrives and not when its job runs. QTRY_COMPARE keeps the event
        // loop going until that call has been delivered.
        QTRY_COMPARE(temporaryFiles().size(), 2);

        // As the window closes: the engine and its messenger go first, then the plug-in.
        m_channel->messenger.reset();
        // Released a moment later, so the destructor is normally already waiting for it; released
        // earlier, the outcome below must be the same.
        std::thread releaser([sdk = m_sdk] {
            // The release must come from another thread, since this one is blocked in the
            // plug-in's destructor. The lambda holds its own shared pointer to the SDK.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sdk->releasePrintImage();
        });
        m_channel->plugin.reset();
        // Joined before the next check that could leave the test: destroying a thread that is
        // still joinable ends the program.
        releaser.join();
        // The running strip finished before the port was closed and the handle released; the
        // waiting strip never ran.
        const QStringList calls = m_sdk->callTexts();
        // Only the last five calls are compared, to show the order at the end: the strip's feed
        // and cut are complete before the port closes, and the handle goes last.
        QCOMPARE(calls.mid(calls.size() - 5),
            (QStringList {
                u"PrintImage 1 0"_s, u"FeedLine 1 5"_s, u"CutPaper 1 1"_s, u"ClosePort 1"_s, u"ReleasePrinter 1"_s }));
        // Two strips were sent and one was printed, so the waiting job was dropped and not run
        // during shutdown.
        QCOMPARE(calls.count(u"PrintImage 1 0"_s), 1);
        QCOMPARE(temporaryFiles(), QStringList());
        // The first strip did print, yet its reply is not delivered either, because the messenger
        // was already gone when the job finished.
        QVERIFY(testsupport::holdsFor([&] { return counter.replies == 0; }, 100));
        // The application still holds the messenger it was handed: a call now finds nothing.
        QVERIFY(call(u"isConnected"_s).missing);
    }
};

// A core application is enough: the replies need an event loop but no display.
QTEST_GUILESS_MAIN(TstPrinterChannel)
#include "tst_printer_channel.moc"
