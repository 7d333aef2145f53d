// A receipt's whole road: the application's PrinterService calls the channel, the host's
// plug-in drives our ESC/POS layer over the network, and the stand-in printer writes what it
// received as PNG and a command log. The test page and the receipt come out as two jobs; the
// drawer pulse arrives before the receipt's first raster, and each raster has its strip's size.
#include "../common/printed_pictures.h"
#include "channel_fixture.h"
#include "devices/escpos_printer_server.h"
#include "services/printing/printer_service.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray strip(int width, int height, const QString &label)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, 6, Qt::black);
    painter.drawText(QRect(0, 8, width, height - 8), Qt::AlignCenter, label);
    painter.end();
    return printedpictures::png(image);
}

} // namespace

class TstPrinterE2e final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }

    void aTestPageAndAReceiptReachThePrinter()
    {
        standin::EscPosPrinterOptions options;
        options.folder = m_temp.filePath(u"printed"_s);
        standin::EscPosPrinterServer printer(options);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        ChannelFixture host(PrinterSdk::create());
        PrinterService service;

        // Nothing is connected yet: every print fails without reaching the printer.
        QCOMPARE(tasktest::run(service.testPrint()).value, std::optional<bool>(false));
        QCOMPARE(tasktest::run(service.openCashDrawer()).value, std::optional<bool>(false));
        QCOMPARE(
            tasktest::run(service.printReceiptImage(2, { strip(576, 40, u"x"_s) })).value, std::optional<bool>(false));
        QCOMPARE(tasktest::run(service.connectPrinter(u"00:11:22:33"_s, PrinterConnectionType::bluetooth)).value,
            std::optional<bool>(false));

        const QString address = u"127.0.0.1:"_s + QString::number(printer.port());
        QCOMPARE(tasktest::run(service.connectPrinter(address, PrinterConnectionType::lan)).value,
            std::optional<bool>(true));
        QCOMPARE(tasktest::run(service.testPrint()).value, std::optional<bool>(true));
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 10000);
        const standin::PrintedJob page = printer.jobs().at(0);
        QVERIFY(page.job.log.contains(u"text    TEST PRINT   "_s));
        QVERIFY(page.job.log.contains(u"text Address: "_s + address));
        QVERIFY(page.job.log.contains(u"text Test Successful!"_s));
        QCOMPARE(page.job.log.constLast(), u"cut 1"_s);
        QVERIFY(!QImage(page.pngPath).isNull());

        // After a sale: the drawer opens without waiting, then the receipt's strips follow.
        const QList<QByteArray> strips { strip(576, 120, u"ร้านตัวอย่าง"_s), strip(576, 80, u"รวม 120.00"_s),
            strip(560, 33, u"ขอบคุณ"_s) };
        auto drawer = tasktest::start(service.openCashDrawer());
        QCOMPARE(tasktest::run(service.printReceiptImage(2, strips), 15000).value, std::optional<bool>(true));
        QVERIFY(tasktest::finish(drawer, 10000));
        QCOMPARE(drawer->value, std::optional<bool>(true));
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 2, 10000);
        const standin::PrintedJob &receipt = printer.jobs().at(1);
        const QStringList &log = receipt.job.log;
        const qsizetype pulse = log.indexOf(u"drawer pin 0 on 25 off 25"_s);
        const qsizetype firstRaster = log.indexOf(QRegularExpression(u"raster .*"_s));
        QVERIFY2(pulse >= 0 && pulse < firstRaster, qPrintable(log.join(u" | ")));
        QCOMPARE(receipt.job.rasterSizes(), (QList<QSize> { QSize(576, 120), QSize(576, 80), QSize(560, 33) }));
        // Reset before the first strip only; fed 2 + 3 lines and cut after the last.
        QCOMPARE(log.count(u"initialize"_s), 1);
        QCOMPARE(log.mid(log.size() - 2), (QStringList { u"feed 5"_s, u"cut 1"_s }));
        const QImage paper(receipt.pngPath);
        QVERIFY(!paper.isNull());
        QCOMPARE(paper.height(), 120 + 80 + 33 + 5 * 24);
        QVERIFY(QFileInfo::exists(receipt.logPath));
        // Every temporary strip file is gone.
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), QStringList());
    }

private:
    QTemporaryDir m_temp;
};

// The stand-in printer draws text lines, which needs the toolkit's fonts.
QTEST_MAIN(TstPrinterE2e)
#include "tst_printer_e2e.moc"
