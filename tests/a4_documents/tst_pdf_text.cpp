// The text a reader gets back from the A4 and dot-matrix PDFs: `pdftotext` (poppler, the program
// people copy and search with) must give back the Thai words drawn exactly, marks and sara am
// included ("เลขที่บิล", never "เลขทีบิล"; "น้ำดื่ม", never "นําดืม").
#include "../api/api_test_support.h"
#include "models/purchase_order.h"
#include "models/sale.h"
#include "services/dot_matrix_pdf_service.h"
#include "services/purchase_order_pdf_service.h"
#include "services/receipt_pdf_service.h"
#include "temp_data_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

// pdftotext's text of the whole document, runs of blanks made one; empty when it failed.
QString extractedText(const QByteArray &pdf)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"document.pdf"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return QString();
    out.close();
    QProcess reader;
    reader.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, file, u"-"_s });
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QString();
    static const QRegularExpression blanks(u"\\s+"_s);
    return QString::fromUtf8(reader.readAllStandardOutput()).replace(blanks, u" "_s);
}

CartItem saleLine(qint64 productId, const QString &name, double price, double quantity)
{
    CartItem item;
    item.productId = productId;
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    return item;
}

Sale sampleSale()
{
    Sale sale;
    sale.billNumber = u"INV-2026-0042"_s;
    sale.items = { saleLine(1, u"น้ำดื่ม"_s, 7, 12), saleLine(2, u"กาแฟเย็นสูตรเข้มข้น"_s, 45, 2) };
    sale.subtotal = sale.total = 7 * 12 + 45 * 2;
    sale.createdAt = QDateTime(QDate(2026, 12, 15), QTime(14, 30));
    sale.cashierName = u"สมชาย ใจดี"_s;
    return sale;
}

QByteArray receiptPdf()
{
    const ReceiptPdfService service(assetRoot());
    auto out = tasktest::run(service.generateReceiptPdf(A4ReceiptConfig(), u"99 ถนนพระราม 9"_s, u"บริษัท ลูกค้า จำกัด"_s,
        u"0812345678"_s, u"0105551234567"_s, 7, std::nullopt, sampleSale(), u"12 ถนนสุขุมวิท กรุงเทพฯ"_s, u"ร้านออร์เดโล่"_s,
        u"02-123-4567"_s, u"0105550000001"_s, {}));
    return out.value.value_or(QByteArray());
}

QByteArray purchaseOrderPdf()
{
    PurchaseOrder order;
    order.orderNumber = u"PO-2026-0007"_s;
    order.orderDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    order.status = u"draft"_s;
    PurchaseOrderItem water;
    water.productId = 1;
    water.productName = u"น้ำดื่ม"_s;
    water.quantity = 24;
    water.unitPrice = 5;
    water.total = 120;
    order.items = { water };
    order.subtotal = 120;
    order.tax = 8.4;
    order.total = 128.4;
    const PurchaseOrderPdfService service(assetRoot());
    auto out = tasktest::run(
        service.generatePurchaseOrderPdf(std::nullopt, std::nullopt, order, u"12 ถนนสุขุมวิท"_s, u"ร้านออร์เดโล่"_s, 7,
            u"02-123-4567"_s, u"0105550000001"_s, u"1 ถนนเพชรบุรี"_s, u"บริษัท ส่งน้ำดื่ม จำกัด"_s, u"021110000"_s));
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

class TstPdfText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!assetRoot().isEmpty(), "ORDELO_DATA_DIR must name the build's data folder");
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(), "pdftotext (poppler-utils) is needed");
    }

    void thaiWordsComeBackAsDrawn_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("A4 receipt") << u"receipt"_s
                                    << QStringList { u"เลขที่บิล"_s, u"น้ำดื่ม"_s, u"กาแฟเย็นสูตรเข้มข้น"_s, u"บริษัท ลูกค้า จำกัด"_s,
                                           u"ร้านออร์เดโล่"_s };
        QTest::newRow("purchase order") << u"purchase order"_s
                                        << QStringList { u"เลขที่"_s, u"น้ำดื่ม"_s, u"บริษัท ส่งน้ำดื่ม จำกัด"_s, u"ร้านออร์เดโล่"_s,
                                               u"ใบสั่งซื้อ"_s };
        QTest::newRow("dot-matrix form") << u"dot matrix"_s
                                         << QStringList { u"น้ำดื่ม"_s, u"กาแฟเย็นสูตรเข้มข้น"_s, u"บริษัท ลูกค้า จำกัด"_s };
    }

    void thaiWordsComeBackAsDrawn()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, words);
        testsupport::TempDataFolder folder;
        const QByteArray pdf = document == u"receipt"_s ? receiptPdf()
            : document == u"purchase order"_s           ? purchaseOrderPdf()
                                                        : dotMatrixPdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = extractedText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing back");
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word + u" not in: "_s + text.left(600)));
        // The forms a writer that drops the marks would give back.
        QVERIFY(!text.contains(u"นําดืม"_s));
        QVERIFY(!text.contains(u"เลขทีบิล"_s));
    }
};

QTEST_MAIN(TstPdfText)
#include "tst_pdf_text.moc"
