// Serial-number and weight labels through the system printers, as the program prints them: the
// label service draws each picture and its job runner hands it to a CUPS PDF printer of a
// scheduler the test starts for itself. Each job comes out as one PDF page of the label's paper,
// and the barcodes scanned off the rendered page are what the label was to carry.
#include "../common/await_task.h"
#include "../common/barcode_reader.h"
#include "models/products/product.h"
#include "printing/print_fonts.h"
#include "private_cups.h"
#include "services/labels/label_barcode_service.h"
#include "shell/qt_system_printers.h"
#include "utils/ean13_helper.h"
#include "wait_for.h"

#include <QPdfDocument>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using awaittest::finish;

class TstLabelCups final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // Before anything asks CUPS, which keeps the first server it was told of.
        m_cupsStarted = m_cups.start();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        QtSystemPrinters::installForProgram();
        LabelBarcodeService::setCopyPauseMs(1);
    }

    void serialAndWeightLabelsComeOutAsPdfPages()
    {
        QVERIFY2(m_cupsStarted, qPrintable(m_cups.errorString()));
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_cups.printerName()),
            qPrintable(QPrinterInfo::availablePrinterNames().join(u", "_s)));
        LabelPrinterSettings settings;
        settings.printerName = m_cups.printerName();
        settings.labelWidth = u"60"_s;
        settings.labelHeight = u"40"_s;
        Product pork;
        pork.id = 11;
        pork.name = u"หมูสับ (ชั่งน้ำหนัก)"_s;
        pork.barcode = u"56789"_s;
        pork.price = 120;
        pork.isWeight = true;

        const auto serial = finish(LabelBarcodeService::printSerialBarcode(pork, u"SN20260007"_s, settings));
        QVERIFY2(serial.done, qPrintable(serial.failure.value_or(QString())));
        const auto weight = finish(LabelBarcodeService::printWeightBarcode(pork, u"21"_s, settings, 1.25));
        QVERIFY2(weight.done, qPrintable(weight.failure.value_or(QString())));

        // The scheduler runs each job through the printer: one PDF file of one page each.
        const bool printed = testsupport::waitFor([&] {
            const QStringList files = m_cups.outputFiles();
            if (files.size() != 2)
                return false;
            for (const QString &file : files) {
                QPdfDocument document;
                if (document.load(file) != QPdfDocument::Error::None || document.pageCount() != 1)
                    return false;
            }
            return true;
        });
        QVERIFY2(printed, qPrintable(m_cups.outputFiles().join(u", "_s) + u"; "_s + m_cups.log()));

        QStringList scanned;
        for (const QString &file : m_cups.outputFiles()) {
            QPdfDocument document;
            QCOMPARE(document.load(file), QPdfDocument::Error::None);
            // The page is the label's paper: 60 × 40 mm.
            const QSizeF points = document.pagePointSize(0);
            QVERIFY2(std::abs(points.width() - 60 / 25.4 * 72) < 1.5, qPrintable(QString::number(points.width())));
            QVERIFY2(std::abs(points.height() - 40 / 25.4 * 72) < 1.5, qPrintable(QString::number(points.height())));
            const QImage page = document.render(0, (points * 6).toSize());
            QVERIFY(!page.isNull());
            QVERIFY(
                page.save(QStringLiteral(ORDELO_TEST_OUTPUT_DIR "/label-cups-page-%1.png").arg(scanned.size() + 1)));
            scanned << barcodetest::scanAll(page).join(u'|');
        }
        scanned.sort();
        const QString weightCode = EAN13Helper::generateWeightBarcode(u"56789"_s, u"21"_s, 1.25);
        QCOMPARE(weightCode, u"2156789012500"_s);
        // The serial label carries the product's barcode (Code 128 for five digits) and the serial number.
        QCOMPARE(scanned, (QStringList { weightCode, u"56789|SN20260007"_s }));
    }

private:
    QTemporaryDir m_temp;
    PrivateCups m_cups;
    bool m_cupsStarted = false;
};

QTEST_MAIN(TstLabelCups)
#include "tst_label_cups.moc"
