// The text a reader gets back from the A4 and dot-matrix PDFs. Two readers, each with its own
// way of putting a page's text together: `pdftotext` (poppler, what people copy and search with
// on the desktop) and QtPdf (PDFium, as in Chrome). Each must give back the Thai words drawn,
// marks and sara am included ("เลขที่บิล", never "เลขทีบิล"; "น้ำดื่ม", never "นําดืม"), once
// each and in the order drawn, in every face the documents accept.
#include "../api/api_test_support.h"
#include "../common/pdf_pages.h"
#include "../common/sale_lines.h"
#include "models/purchasing/purchase_order.h"
#include "models/sales/sale.h"
#include "services/dotmatrix/dot_matrix_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"
#include "services/purchasing/purchase_order_pdf_service.h"
#include "temp_data_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Empty when the variable is unset, which initTestCase() refuses before any row is run.
QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

// Each run of spaces, line ends and page breaks becomes one space, so a name with a blank in it
// ("ปั๊มลม สีฟ้า") is still found when a reader breaks the line there. A text of blanks alone
// comes back empty, which the callers take as no text at all.
QString blanksMadeOne(const QString &text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    return QString(text).replace(blanks, u" "_s).trimmed();
}

// pdftotext's text of the whole document; empty when it failed.
QString popplerText(const QByteArray &pdf)
{
    // The folder goes with everything in it on each way out, so the output has to be read before
    // the return.
    QTemporaryDir folder;
    const QString file = folder.filePath(u"document.pdf"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return QString();
    // Closing writes out what is still buffered; without it the other process could read a cut-off
    // document.
    out.close();
    QProcess reader;
    // UTF-8 is asked for by name because the output is decoded as such below; the last "-" sends
    // the text to standard output instead of a file.
    reader.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, file, u"-"_s });
    // The wait also fails when the program could not be started or runs past 30 seconds; a crash
    // and a non-zero exit code are told apart from success by the other two checks.
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return QString();
    return blanksMadeOne(QString::fromUtf8(reader.readAllStandardOutput()));
}

// QtPdf's text of every page, one after the other; empty when the document does not load.
QString pdfiumText(const QByteArray &pdf)
{
    // The blank between pages keeps the last word of one from running into the first of the next.
    return blanksMadeOne(pdftext::pagesOfBytes(pdf).join(u' '));
}

// Empty when each word stands in the text exactly once, in the order given; else what is wrong.
QString wordsOnceInOrder(const QString &text, const QStringList &words)
{
    // The end of the word found last; the next may not begin before it.
    qsizetype from = 0;
    for (const QString &word : words) {
        // Occurrences inside longer words count too, so no expected word may be part of another or
        // of other text in the document. A lost mark gives 0, a text drawn twice gives 2.
        const qsizetype count = text.count(word);
        if (count != 1)
            return u"\"%1\" stands %2 times in: %3"_s.arg(word).arg(count).arg(text.left(800));
        const qsizetype at = text.indexOf(word);
        // With a single occurrence this one position settles the order. A word of 3 characters at
        // 10 sets the bound to 13, so a next word at 12 is refused as overlapping.
        if (at < from)
            return u"\"%1\" comes before the word it follows in: %2"_s.arg(word, text.left(800));
        from = at + word.size();
    }
    return QString();
}

// The item names: sara am, tone marks moved over upper vowels and tall letters, two words.
const QStringList kItemNames { u"น้ำดื่ม"_s, u"ปั๊มลม สีฟ้า"_s, u"ปี่ไม้ไผ่"_s, u"ขนมกำไร"_s };

// Four lines of 7 x 12 = 84 make a total of 336. Dates and names are fixed, so each run draws the
// same bill.
Sale sampleSale()
{
    Sale sale;
    sale.billNumber = u"INV-2026-0042"_s;
    double total = 0;
    for (qsizetype i = 0; i < kItemNames.size(); ++i) {
        sale.items << salelines::line(i + 1, kItemNames.at(i), 7, 12);
        total += 7 * 12;
    }
    sale.subtotal = sale.total = total;
    sale.createdAt = QDateTime(QDate(2026, 12, 15), QTime(14, 30));
    sale.cashierName = u"สมชาย ใจดี"_s;
    return sale;
}

A4ReceiptConfig configIn(const QString &face)
{
    A4ReceiptConfig config;
    config.fontFamily = face;
    config.showColumnBarcode = false;
    return config;
}

// A failed generation gives empty bytes, which the test's "%PDF-" check turns into a failure; the
// two builders below do the same.
QByteArray invoicePdf(const QString &face)
{
    const ReceiptPdfService service(assetRoot());
    ReceiptPdfOptions options;
    options.isInvoice = true;
    auto out = tasktest::run(service.generateReceiptPdf(configIn(face), u"99 ถนนพระราม 9"_s, u"บริษัท ลูกค้า จำกัด"_s,
        u"0812345678"_s, u"0105551234567"_s, 7, std::nullopt, sampleSale(), u"12 ถนนสุขุมวิท กรุงเทพฯ"_s, u"ร้านออร์เดโล่"_s,
        u"02-123-4567"_s, u"0105550000001"_s, options));
    return out.value.value_or(QByteArray());
}

// The sums are written by hand and hang on the number of names: 24 x 5 = 120 a line, 480 for four,
// 7 % of it 33.6, together 513.6. A name added to kItemNames needs them changed.
QByteArray purchaseOrderPdf(const QString &face)
{
    PurchaseOrder order;
    order.orderNumber = u"PO-2026-0007"_s;
    order.orderDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    order.status = u"draft"_s;
    for (qsizetype i = 0; i < kItemNames.size(); ++i) {
        PurchaseOrderItem item;
        item.productId = i + 1;
        item.productName = kItemNames.at(i);
        item.quantity = 24;
        item.unitPrice = 5;
        item.total = 120;
        order.items << item;
    }
    order.subtotal = 480;
    order.tax = 33.6;
    order.total = 513.6;
    const PurchaseOrderPdfService service(assetRoot());
    auto out = tasktest::run(
        service.generatePurchaseOrderPdf(configIn(face), std::nullopt, order, u"12 ถนนสุขุมวิท"_s, u"ร้านออร์เดโล่"_s, 7,
            u"02-123-4567"_s, u"0105550000001"_s, u"1 ถนนเพชรบุรี"_s, u"บริษัท ส่งของ จำกัด"_s, u"021110000"_s));
    return out.value.value_or(QByteArray());
}

QByteArray dotMatrixPdf()
{
    const DotMatrixPdfService service(assetRoot());
    auto out = tasktest::run(service.generateDotMatrixPdf(
        std::nullopt, u"บางนา"_s, u"บริษัท ลูกค้า จำกัด"_s, std::nullopt, std::nullopt, 7, sampleSale(), {}));
    return out.value.value_or(QByteArray());
}

} // namespace

// Each row draws one document and has both readers check it against the same word list.
class TstPdfText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!assetRoot().isEmpty(), "ORDELO_DATA_DIR must name the build's data folder");
        // Looked for up front, since a failure here keeps QtTest from running the rows, where a
        // missing program would look like a PDF without text.
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(), "pdftotext (poppler-utils) is needed");
    }

    // Two documents in four faces and the dot-matrix form make nine rows. Each word list must
    // follow the drawing order, headings before items.
    void thaiWordsComeBackAsDrawn_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QStringList>("words");
        const QStringList invoice = QStringList { u"ใบแจ้งหนี้/ใบกำกับภาษี"_s, u"เลขที่บิล"_s } + kItemNames;
        const QStringList order = QStringList { u"ใบสั่งซื้อ / PURCHASE ORDER"_s, u"ข้อมูลผู้จำหน่าย"_s } + kItemNames;
        for (const QString &face : { u"NotoSansThai"_s, u"Sarabun"_s, u"Prompt"_s, u"Kanit"_s }) {
            QTest::addRow("invoice in %s", qPrintable(face)) << u"invoice"_s << face << invoice;
            QTest::addRow("purchase order in %s", qPrintable(face)) << u"purchase order"_s << face << order;
        }
        // This builder takes no face, so the empty one makes the test skip its font check.
        QTest::newRow("dot-matrix form") << u"dot matrix"_s << QString()
                                         << (QStringList { u"บริษัท ลูกค้า จำกัด"_s } + kItemNames);
    }

    void thaiWordsComeBackAsDrawn()
    {
        QFETCH(QString, document);
        QFETCH(QString, face);
        QFETCH(QStringList, words);
        testsupport::TempDataFolder folder;
        const QByteArray pdf = document == u"invoice"_s ? invoicePdf(face)
            : document == u"purchase order"_s           ? purchaseOrderPdf(face)
                                                        : dotMatrixPdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        // Looks for the face's name in the raw bytes of the PDF; without this a row could pass
        // with its text set in some other font.
        if (!face.isEmpty())
            QVERIFY2(pdf.contains(face.toLatin1()), "the document is not set in its face");
        const QString poppler = popplerText(pdf);
        // Checked apart from the words, so that an empty result is reported as the reader's and
        // not as a first word standing 0 times.
        QVERIFY2(!poppler.isEmpty(), "pdftotext gave nothing back");
        const QString popplerProblem = wordsOnceInOrder(poppler, words);
        QVERIFY2(popplerProblem.isEmpty(), qPrintable(u"pdftotext: "_s + popplerProblem));
        const QString pdfium = pdfiumText(pdf);
        QVERIFY2(!pdfium.isEmpty(), "QtPdf gave nothing back");
        const QString pdfiumProblem = wordsOnceInOrder(pdfium, words);
        QVERIFY2(pdfiumProblem.isEmpty(), qPrintable(u"QtPdf: "_s + pdfiumProblem));
    }
};

QTEST_MAIN(TstPdfText)
#include "tst_pdf_text.moc"
