// The A4 documents: how the shop's A4 configuration reads and writes, the receipt's variants
// (titles, lines, totals, the barcode column, many pages with the header and footer on each),
// the debt-payment receipt's shares and rows, and the failures that stop a document. PDFs are
// read back with QtPdf, never compared as pixels.
#include "../api/api_test_support.h"
#include "../common/pdf_marks.h"
#include "../common/pdf_text.h"
#include "../common/sale_lines.h"
#include "models/settings/a4_receipt_config.h"
#include "printing/a4_receipt_layout.h"
#include "printing/payment_receipt_layout.h"
#include "printing/receipt_widget.h"
#include "providers/sales/sale_receipt.h"
#include "providers/settings/settings_provider.h"
#include "services/printing/receipt_pdf_service.h"
#include "services/storage/storage_service.h"
#include "temp_data_folder.h"
#include "utils/number_format.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Log lines caught by keepLine(). It is a global because the sink is a plain function that has no
// test object to write to.
QStringList g_lines;
void keepLine(const QString &line)
{
    g_lines << line;
}

// Gives an empty text when the variable is not set; initTestCase() then fails, and Qt Test runs
// none of the test functions.
QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

using pdftext::comparable;
using pdftext::countIn;
using pdftext::has;

// The text of every page of a PDF, or nothing when it does not load.
struct ReadBack
{
    QStringList pages;
    // Stays a null image when the document has no pages.
    QImage firstPage;
};

// Reports no error of its own: bytes that do not load give a page count of 0 and so an empty list,
// which the callers' checks on pages then catch. The buffer is declared before the document so
// that it is destroyed after it, as the document reads from it.
ReadBack readBack(const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ReadBack out;
    for (int page = 0; page < document.pageCount(); ++page)
        out.pages << document.getAllText(page).text();
    if (document.pageCount() > 0) {
        const QSizeF points = document.pagePointSize(0);
        // A PDF point is 1/72 inch, so the factor 1.5 draws at 108 dpi: an A4 page of about 595 x
        // 842 points becomes roughly 893 x 1263 pixels.
        out.firstPage = document.render(0, (points * 1.5).toSize());
    }
    return out;
}

// A PDF document read from bytes, which it keeps.
class LoadedPdf final : public QPdfDocument
{
public:
    // Used where a check needs the open document itself and not just its text, as the mark counts
    // do; readBack() closes its document before it returns.
    explicit LoadedPdf(const QByteArray &pdf)
    {
        m_bytes.setData(pdf);
        m_bytes.open(QIODevice::ReadOnly);
        load(&m_bytes);
    }
    // Members are destroyed before the base class, so without this close() the QPdfDocument part
    // would still hold a pointer to a buffer that is gone.
    ~LoadedPdf() override { close(); } // before the bytes go

private:
    QBuffer m_bytes;
};

// Leaves a picture for a person to look at, such as pdf_empty_sale.png. The result of saving is
// not checked, so a picture does not decide a test.
void saveFirstPage(const ReadBack &document, const QString &name)
{
    const QString folder = QStringLiteral(ORDELO_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    document.firstPage.save(folder + u"/pdf_"_s + name + u".png"_s);
}

// Builds a sale whose subtotal and total are both the sum of price x quantity, with no tax,
// discount or payment; tests that need those set them afterwards and must then keep the totals
// consistent themselves. Number, date and cashier are fixed so that the printed text is the same
// on every run.
Sale saleOf(QList<CartItem> items)
{
    Sale sale;
    sale.billNumber = u"INV-2026-0042"_s;
    sale.items = std::move(items);
    double subtotal = 0;
    for (const CartItem &item : std::as_const(sale.items))
        subtotal += item.price * item.quantity;
    sale.subtotal = subtotal;
    sale.total = subtotal;
    sale.createdAt = QDateTime(QDate(2026, 12, 15), QTime(14, 30));
    sale.cashierName = u"สมชาย ใจดี"_s;
    return sale;
}

// Runs the generation to its end with a fixed shop and customer. A failure is logged and comes
// back as empty bytes, which readBack() turns into no pages; tests that expect a failure therefore
// call the service directly and look at the outcome. Passing std::nullopt as the customer prints a
// receipt without a customer name.
QByteArray receipt(const Sale &sale, ReceiptPdfService::ReceiptOptions options = {},
    std::optional<A4ReceiptConfig> config = A4ReceiptConfig(), std::optional<QString> customer = u"บริษัท ลูกค้า จำกัด"_s)
{
    ReceiptPdfService service(assetRoot());
    auto out = tasktest::run(service.generateReceiptPdf(config, u"99 ถนนพระราม 9"_s, customer, u"0812345678"_s,
        u"0105551234567"_s, 7, std::nullopt, sale, u"12 ถนนสุขุมวิท กรุงเทพฯ"_s, u"ร้านออร์เดโล่"_s, u"02-123-4567"_s,
        u"0105550000001"_s, options));
    if (!out.done || out.failure)
        qWarning("generation failed: %s", qPrintable(out.failureText()));
    return out.value.value_or(QByteArray());
}

// Makes one entry of a payment's "sales_details". Amounts are JSON values so that a row can pass a
// number or a text. Without the third argument the "remaining_amount" key is left out altogether,
// which is how a test asks for a computed balance instead of the server's.
QJsonObject bill(qint64 saleId, const QJsonValue &amount, const QJsonValue &remaining = QJsonValue::Undefined)
{
    QJsonObject entry { { u"sale_id"_s, saleId }, { u"bill_number"_s, u"B-%1"_s.arg(saleId) },
        { u"total_after_discount"_s, amount } };
    if (!remaining.isUndefined())
        entry.insert(u"remaining_amount"_s, remaining);
    return entry;
}

} // namespace

// Receipt tests send a sale from saleOf() through receipt() and readBack() and then search the
// page texts; payment tests hand a JSON record to the service. Tests that expect a log line
// install keepLine() as the sink, and must take it off again because the sink is shared by the
// whole process.
class TestA4Documents final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!assetRoot().isEmpty(), "ORDELO_DATA_DIR must name the build's data folder"); }
    // Qt Test calls this before each test function and before each of its data rows, so a message
    // logged by one row cannot satisfy the next.
    void init() { g_lines.clear(); }

    // "defaults" says whether the result equals a default configuration, "barcode" is the expected
    // flag and "logged" whether a parse error must be written.
    void configurationReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<bool>("logged");
        QTest::newRow("empty object") << u"{}"_s << true << true << false;
        // A null counts as a missing key: the colour falls back to its default without a log line,
        // and the flag beside it is still read.
        QTest::newRow("null colour, barcode off")
            << u"{\"themeColor\": null, \"showColumnBarcode\": false}"_s << false << false << false;
        QTest::newRow("not JSON") << u"{oops"_s << true << true << true;
        QTest::newRow("not an object") << u"[1, 2]"_s << true << true << true;
        // One value of the wrong type discards the whole object. The text switches the barcode
        // column off, yet the flag is expected to be true, because all fields go back to their
        // defaults.
        QTest::newRow("number for a text")
            << u"{\"headerText\": 5, \"showColumnBarcode\": false}"_s << true << true << true;
        QTest::newRow("text for the flag") << u"{\"showColumnBarcode\": \"no\"}"_s << true << true << true;
    }
    void configurationReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, defaults);
        QFETCH(bool, barcode);
        QFETCH(bool, logged);
        core::ConsoleLog::setSink(&keepLine);
        const A4ReceiptConfig config = A4ReceiptConfig::fromJson(text);
        core::ConsoleLog::setSink(nullptr);
        // Starts from the defaults and changes just the flag, so the comparison also proves that
        // the other five fields kept their default values.
        A4ReceiptConfig expected;
        expected.showColumnBarcode = barcode;
        QCOMPARE(config, expected);
        QCOMPARE(config == A4ReceiptConfig(), defaults);
        const bool wrote = std::any_of(g_lines.cbegin(), g_lines.cend(),
            [](const QString &l) { return l.contains(u"Error parsing A4ReceiptConfig JSON: "_s); });
        QCOMPARE(wrote, logged);
    }

    void configurationValues()
    {
        A4ReceiptConfig config;
        config.fontFamily = u"Mitr"_s;
        config.headerText = u"  ใบเสร็จ  "_s;
        config.themeColor = u"#43a047"_s;
        config.showColumnBarcode = false;
        // Written with exactly six keys and read back unchanged (texts not trimmed).
        const QJsonObject map = config.toMap();
        QCOMPARE(map.size(), 6);
        QCOMPARE(A4ReceiptConfig::fromJson(config.toJson()), config);
        QCOMPARE(A4ReceiptConfig().toMap().value(u"themeColor"_s).toString(), u"#1E88E5"_s);

        // The colour as the documents and the screen read it.
        QCOMPARE(config.themeRgb(), std::optional<QRgb>(qRgb(0x43, 0xA0, 0x47)));
        // Text that is not a full hexadecimal colour gives no value rather than black or the
        // default; receiptFailures() shows that the generation then fails.
        A4ReceiptConfig bad;
        bad.themeColor = u"#GGHHII"_s;
        QCOMPARE(bad.themeRgb(), std::nullopt);
        bad.themeColor = u"#"_s;
        QCOMPARE(bad.themeRgb(), std::nullopt);
        QCOMPARE(A4ReceiptConfig::colorText(QColor(0x42, 0x42, 0x42)), u"#424242"_s);
        // The fourth number is the alpha, 0x10 here. It is dropped, and the digits come out in
        // upper case.
        QCOMPARE(A4ReceiptConfig::colorText(QColor(0xab, 0xcd, 0xef, 0x10)), u"#ABCDEF"_s);

        // Equality takes all six fields; the hash leaves the flag out.
        A4ReceiptConfig other = config;
        // The two now differ in the flag alone. Unequal values may share a hash, so the equal
        // hashes below are allowed; the reverse, equal values with different hashes, would break
        // QHash lookups.
        other.showColumnBarcode = true;
        QVERIFY(!(other == config));
        QCOMPARE(qHash(other), qHash(config));
        QCOMPARE(A4ReceiptConfig().toString(),
            u"A4ReceiptConfig(fontFamily: NotoSansThai, headerText: ใบเสร็จรับเงิน/ใบกำกับภาษี, termsAndConditions: "
            u"ซื้อสินค้าแล้วไม่สามารถคืนเงินได้, footerText: ขอบคุณที่ใช้บริการ, themeColor: #1E88E5, "
            u"showColumnBarcode: true)"_s);
    }

    // The rows fix the order of precedence: a title given in the options wins over the refund
    // title, that over the invoice title, and the configuration's header text is used when none of
    // them applies. Two rows set refund and invoice together to show which one wins.
    void receiptTitles_data()
    {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("title");
        QTest::newRow("receipt") << false << false << QString() << u"ใบเสร็จรับเงิน/ใบกำกับภาษี"_s;
        QTest::newRow("invoice") << false << true << QString() << u"ใบแจ้งหนี้/ใบกำกับภาษี"_s;
        QTest::newRow("refund over invoice") << true << true << QString() << u"ใบคืนเงิน / REFUND RECEIPT"_s;
        QTest::newRow("quotation over refund") << true << true << u"ใบเสนอราคา"_s << u"ใบเสนอราคา"_s;
    }
    void receiptTitles()
    {
        QFETCH(bool, refund);
        QFETCH(bool, invoice);
        QFETCH(QString, given);
        QFETCH(QString, title);
        Sale sale = saleOf({ salelines::line(1, u"กาแฟเย็น"_s, 45, 2) });
        sale.isRefund = refund;
        // 90 is the whole total, 45 x 2, so the payment matches the sale.
        sale.payments = { Payment { 1, u"เงินสด"_s, 90 } };
        ReceiptPdfService::ReceiptOptions options;
        options.isInvoice = invoice;
        // The option stays unset for rows without a title; setting it to an empty text would be a
        // different case from not giving one.
        if (!given.isEmpty())
            options.documentTitle = given;
        QCOMPARE(ReceiptPdfService::documentTitleFor(A4ReceiptConfig(), sale, options), title);
        const ReadBack document = readBack(receipt(sale, options));
        QCOMPARE(document.pages.size(), 1);
        const QString text = document.pages.constFirst();
        QVERIFY2(has(text, title), qPrintable(text));
        // An invoice lists no payments.
        QCOMPARE(has(text, u"ชำระ: เงินสด"_s), !invoice);
        // The row's name becomes the file name, with underscores for spaces: "refund over invoice"
        // is saved as pdf_refund_over_invoice.png.
        saveFirstPage(document, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // A refund of a credit sale says what it took off the debt and what it paid out, on the A4
    // and on both rolls, the two parts making its total; a refund that took nothing off a debt
    // says neither.
    void refundOfADebtSaysBothParts()
    {
        // The amounts of a refund are negative and agree with each other: -56.07 - 3.93 = -60. The
        // two parts are positive, 10 off the debt and 50 paid out, and together make the 60 given
        // back.
        Sale sale = Sale::fromJson(QJsonDocument::fromJson(R"({"id": 9, "bill_number": "RF20261218-0009",
            "is_refund": true, "total": -60, "subtotal": -56.07, "tax": -3.93, "debt_reduced": 10, "paid_out": 50,
            "items": [{"product_id": 1, "product_name": "กาแฟเย็น", "price": 30, "quantity": 2}],
            "payments": [{"method_id": 4, "method_name": "ติดหนี้", "amount": 60}]})")
                                       .object());
        const QString parts = u"ลดยอดหนี้ 10.00 บาท คืนเงิน 50.00 บาท"_s;
        const QString text = readBack(receipt(sale, {})).pages.value(0);
        QVERIFY2(has(text, parts), qPrintable(text));
        SettingsProvider shop;
        const ReceiptContent roll = SaleReceipt::build(sale, shop, QDateTime::currentDateTime());
        // Compared in whole satang so that binary rounding of the doubles cannot matter. The total
        // is negative, hence the minus: 10 + 50 baht against -(-60) baht, 6000 satang on both
        // sides.
        QCOMPARE(numfmt::toSatang(*roll.refundDebtReduced + *roll.refundPaidOut), -numfmt::toSatang(sale.total));
        for (const int paperMm : { 80, 58 }) {
            const PrintSettings paper = PrintSettings().copyWith({ .paperWidthMm = paperMm });
            // The roll's texts are joined with a space so that the sentence is found even if the
            // layout splits it between its words, which matters more on the narrow 58 mm paper.
            const QString printed = ReceiptWidget(roll, paper).build().texts().join(u' ');
            QVERIFY2(printed.contains(parts), qPrintable(printed));
        }
        // The paid-out part stays at 50, so a debt part of zero must be enough to keep the wording
        // off the A4 receipt and the roll.
        sale.debtReduced = 0;
        QVERIFY(!has(readBack(receipt(sale, {})).pages.value(0), u"ลดยอดหนี้"_s));
        const ReceiptContent noDebt = SaleReceipt::build(sale, shop, QDateTime::currentDateTime());
        QVERIFY(!ReceiptWidget(noDebt, PrintSettings()).build().texts().join(u' ').contains(u"ลดยอดหนี้"_s));
    }

    void receiptLinesAndTotals()
    {
        // Three kinds of line: sold by weight (80 x 1.25 = 100.00), by the piece (1,250.50 x 3 =
        // 3,751.50) and in a pack (60 x 2 = 120.00). Together they make 3,971.50, the sum that
        // must not appear in the printed text.
        CartItem weighed = salelines::line(1, u"หมูสามชั้น"_s, 80, 1.25);
        weighed.isWeight = true;
        CartItem pieces = salelines::line(2, u"น้ำปลาตราปลาหมึก"_s, 1250.5, 3);
        CartItem pack = salelines::line(3, u"น้ำดื่ม"_s, 60, 2);
        pack.packagingId = 7;
        pack.packagingName = u"แพ็ค 6 ขวด"_s;
        Sale sale = saleOf({ weighed, pieces, pack });
        sale.tax = 14.02;
        sale.receivedAmount = 5000;
        sale.changeAmount = 0;
        sale.discounts = { Discount { std::nullopt, 10, u"ลดพิเศษ"_s, 0, std::nullopt } };
        // Must come before the next line, as it still reads the sum of the lines that saleOf() put
        // in subtotal: 3,971.50 - 10 = 3,961.50. The subtotal is then overwritten with 3,961.50 -
        // 14.02 = 3,947.48.
        sale.total = sale.subtotal - 10;
        sale.subtotal = sale.total - sale.tax; // as the shop records it: after the discount, without VAT
        // The device's product list gives the barcode column its codes.
        testsupport::TempDataFolder folder;
        // Product 2 alone gets a code, so the barcode looked for below belongs to the line sold by
        // the piece.
        StorageService::saveProducts(
            QJsonArray { QJsonObject { { u"id"_s, 2 }, { u"barcode"_s, u"8850999111222"_s } } });
        // value(0) gives an empty text when there is no page, so a failed generation shows up as
        // missing text and not as an index out of range.
        const QString text = readBack(receipt(sale)).pages.value(0);
        for (const QString &expected : { u"1.250 kg"_s, u"80.00"_s, u"100.00"_s, u"1,250.50"_s, u"3,751.50"_s,
                 u"(แพ็ค 6 ขวด)"_s, u"8850999111222"_s, u"บาร์โค้ด"_s, u"ภาษีมูลค่าเพิ่ม 7%:"_s, u"14.02"_s, u"- 10.00"_s,
                 u"เงินทอน:"_s, u"5,000.00"_s, u"หน้า 1/1"_s, u"(สมชาย ใจดี)"_s, u"ร้านออร์เดโล่"_s, u"ขอบคุณที่ใช้บริการ"_s,
                 u"Thank you for your business"_s, u"ยอดรวม:"_s, u"3,947.48"_s, u"3,961.50"_s })
            QVERIFY2(has(text, expected), qPrintable(comparable(expected) + u" missing from:\n"_s + comparable(text)));
        // The subtotal is what was charged less its VAT (the discount is already inside it), so
        // subtotal + VAT = total; the lines before the discount are not a row of their own.
        QVERIFY(!has(text, u"3,971.50"_s));

        // The barcode column switched off: five columns.
        A4ReceiptConfig noBarcode;
        // The sale and the stored product list are unchanged, so the code can disappear only
        // because of this flag.
        noBarcode.showColumnBarcode = false;
        const QString plain = readBack(receipt(sale, {}, noBarcode)).pages.value(0);
        QVERIFY(!has(plain, u"บาร์โค้ด"_s));
        QVERIFY(!has(plain, u"8850999111222"_s));
    }

    void receiptEdgeValues()
    {
        // A quantity that is not sold by weight prints as a whole number, rounded to the nearest
        // with halves going up: 2.5 gives 3 and 2.4 gives 2. Weighed lines keep three decimals, as
        // "1.250 kg" in receiptLinesAndTotals() shows. The VAT rate in the label is rounded too,
        // 7.5 to 8.
        QCOMPARE(a4receipt::quantityText(salelines::line(1, u"a"_s, 1, 2.5)), u"3"_s);
        QCOMPARE(a4receipt::quantityText(salelines::line(1, u"a"_s, 1, 2.4)), u"2"_s);
        QCOMPARE(a4receipt::vatLabel(7.5), u"ภาษีมูลค่าเพิ่ม 8%:"_s);
        QCOMPARE(a4receipt::vatLabel(7), u"ภาษีมูลค่าเพิ่ม 7%:"_s);

        // No items, no customer, no tax, nothing received: one page with the frame and the words.
        Sale empty = saleOf({});
        empty.total = 0;
        const ReadBack document = readBack(receipt(empty, {}, A4ReceiptConfig(), std::nullopt));
        QCOMPARE(document.pages.size(), 1);
        const QString text = document.pages.constFirst();
        // A total of zero has words of its own ("zero baht exactly"), so it prints normally;
        // receiptFailures() covers totals that have no words.
        QVERIFY2(has(text, u"ศูนย์บาทถ้วน"_s), qPrintable(text));
        QVERIFY(has(text, u"(..................)"_s));
        // Rows for tax and for money received are left out when their amount is zero, instead of
        // printing 0.00.
        QVERIFY(!has(text, u"ภาษีมูลค่าเพิ่ม"_s));
        QVERIFY(!has(text, u"รับเงิน:"_s));
        saveFirstPage(document, u"empty_sale"_s);
    }

    void receiptOverManyPages()
    {
        QList<CartItem> items;
        // The X closes the number: without it a search for SKU1 would also count SKU10 to SKU19
        // and the row count below would be wrong. Prices differ from row to row, from 11 to 70.
        for (int i = 1; i <= 60; ++i)
            items << salelines::line(i, u"สินค้าทดสอบ SKU%1X"_s.arg(i), 10 + i, 1);
        const Sale sale = saleOf(items);
        const ReadBack document = readBack(receipt(sale));
        // With a single page there would be no page break to test, so this guards the sense of the
        // checks that follow.
        QVERIFY2(document.pages.size() >= 2, qPrintable(QString::number(document.pages.size())));
        const int pages = int(document.pages.size());
        int rowsSeen = 0;
        for (int page = 0; page < pages; ++page) {
            const QString text = document.pages.at(page);
            // The header and footer stand on every page.
            for (const QString &expected :
                { u"หน้า %1/%2"_s.arg(page + 1).arg(pages), u"ร้านออร์เดโล่"_s, u"ใบเสร็จรับเงิน/ใบกำกับภาษี"_s,
                    u"รายละเอียดบิล"_s, u"ข้อมูลลูกค้า"_s, u"ราคา/หน่วย"_s, u"ยอดรวมทั้งสิ้น:"_s, u"ลายเซ็นลูกค้า"_s })
                QVERIFY2(has(text, expected), qPrintable(expected + u" missing on page "_s + QString::number(page)));
            // Searches each page for all 60 items, since the test does not assume where the breaks
            // fall; the sum over the pages is what is compared.
            for (int i = 1; i <= 60; ++i)
                rowsSeen += int(countIn(text, u"SKU%1X"_s.arg(i)));
        }
        // Every line is printed once: none is lost or repeated at a page break.
        QCOMPARE(rowsSeen, 60);
        saveFirstPage(document, u"receipt_many_lines"_s);
    }

    // Each accepted face prints with its own shipped file, and the Thai marks reach the page:
    // the text is found there by its letters and its ink parts counted against the same text
    // drawn in the same face (extraction loses the marks, so the text checks cannot).
    void receiptFacesAndMarks_data()
    {
        // "embedded" is looked for in the raw PDF bytes, where the name of an embedded font stands
        // as plain text, so it tells which face was really used and not just which was asked for.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QByteArray>("embedded");
        QTest::newRow("NotoSansThai") << u"NotoSansThai"_s << QByteArray("NotoSansThai");
        QTest::newRow("Sarabun") << u"Sarabun"_s << QByteArray("Sarabun");
        QTest::newRow("Prompt") << u"Prompt"_s << QByteArray("Prompt");
        QTest::newRow("Kanit") << u"Kanit"_s << QByteArray("Kanit");
    }
    void receiptFacesAndMarks()
    {
        QFETCH(QString, font);
        QFETCH(QByteArray, embedded);
        A4ReceiptConfig config;
        config.fontFamily = font;
        config.showColumnBarcode = false;
        // Chosen for its marks: one letter carries a vowel and a tone mark stacked above it,
        // another a vowel below and a tone mark above. These are the places where a mark is most
        // easily lost or merged with its neighbour.
        const QString name = u"น้ำดื่มที่ปู่ชอบ"_s;
        const QByteArray pdf = receipt(saleOf({ salelines::line(1, name, 12, 1) }), {}, config);
        QVERIFY(pdf.contains(embedded));
        LoadedPdf document(pdf);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QFont face;
        // The comparison text has to be drawn with the same font file as the document, because
        // shapes, and with them the number of separate ink parts, differ between faces. "Noto
        // Sans" stands behind it for characters the Thai face lacks.
        face.setFamilies({ A4Style::loadFace(assetRoot(), font), u"Noto Sans"_s });
        face.setStyleStrategy(QFont::PreferOutline);
        const pdfmarks::Count parts = pdfmarks::count(document, 0, name, face, 9);
        // A non-empty problem means that the count itself could not be made; it is checked first
        // so that the numbers below are not compared for nothing.
        QVERIFY2(parts.problem.isEmpty(), qPrintable(parts.problem));
        // The check can tell: the text without its marks has fewer parts.
        QVERIFY2(parts.drawnWithoutMarks < parts.drawn,
            qPrintable(u"%1 / %2"_s.arg(parts.drawnWithoutMarks).arg(parts.drawn)));
        QCOMPARE(parts.onPage, parts.drawn);
        saveFirstPage(readBack(pdf), u"receipt_face_"_s + font);

        // A page that lost one tone mark ("ที่" printed as "ที") fails the check.
        LoadedPdf lostDocument(receipt(saleOf({ salelines::line(1, u"น้ำดื่มทีปู่ชอบ"_s, 12, 1) }), {}, config));
        // The search is still for the complete name, while the page was printed without the mark,
        // so exactly one ink part is missing from what was drawn.
        const pdfmarks::Count lostParts = pdfmarks::count(lostDocument, 0, name, face, 9);
        QVERIFY2(lostParts.problem.isEmpty(), qPrintable(lostParts.problem));
        QCOMPARE(lostParts.onPage, parts.drawn - 1);
    }

    void receiptFailures()
    {
        // Stays on for both fallback cases below. Their messages have different wording, so the
        // lines of the first cannot pass for those of the second.
        core::ConsoleLog::setSink(&keepLine);
        const Sale sale = saleOf({ salelines::line(1, u"กาแฟ"_s, 45, 1) });
        // A face outside the four Thai ones prints in NotoSansThai with a warning.
        A4ReceiptConfig mitr;
        mitr.fontFamily = u"Mitr"_s;
        QVERIFY(!receipt(sale, {}, mitr).isEmpty());
        QVERIFY(std::any_of(g_lines.cbegin(), g_lines.cend(),
            [](const QString &l) { return l.contains(u"Mitr may not support Thai, using NotoSansThai instead"_s); }));
        // An accepted face whose file is missing falls back too.
        QTemporaryDir onlyNoto;
        // Rebuilds the folder layout in which the service looks for its fonts, holding nothing but
        // NotoSansThai. Kanit is thus an accepted name without a file.
        QVERIFY(QDir(onlyNoto.path()).mkpath(u"assets/fonts"_s));
        QVERIFY(QFile::copy(assetRoot() + u"/assets/fonts/NotoSansThai-Regular.ttf"_s,
            onlyNoto.filePath(u"assets/fonts/NotoSansThai-Regular.ttf"_s)));
        A4ReceiptConfig kanit;
        kanit.fontFamily = u"Kanit"_s;
        // The service is a temporary, which lives until the end of this statement, so it is still
        // there while run() works on its task.
        const auto fellBack = tasktest::run(
            ReceiptPdfService(onlyNoto.path()).generateReceiptPdf(kanit, {}, {}, {}, {}, 7, {}, sale, {}, {}, {}, {}));
        QVERIFY(fellBack.value && fellBack.value->contains("NotoSansThai"));
        // The fallback has to replace the face entirely: the missing font's name may not remain in
        // the PDF.
        QVERIFY(!fellBack.value->contains("Kanit"));
        QVERIFY(std::any_of(g_lines.cbegin(), g_lines.cend(),
            [](const QString &l) { return l.contains(u"Could not load font Kanit, using NotoSansThai"_s); }));
        core::ConsoleLog::setSink(nullptr);

        // A colour that is not hexadecimal, or no NotoSansThai asset, fails the generation.
        A4ReceiptConfig bad;
        // Six characters after the "#" but not hexadecimal ones. The colour is not quietly
        // replaced by the default, unlike a null colour in the stored JSON.
        bad.themeColor = u"#NOTHEX"_s;
        ReceiptPdfService service(assetRoot());
        auto failed = tasktest::run(service.generateReceiptPdf(bad, {}, {}, {}, {}, 7, {}, sale, {}, {}, {}, {}));
        QVERIFY(failed.done && failed.failure);
        // NotoSansThai is what the other faces fall back to, so nothing is left to print with once
        // it is missing too.
        ReceiptPdfService noFonts(QDir::tempPath() + u"/no-such-asset-root"_s);
        auto noFace
            = tasktest::run(noFonts.generateReceiptPdf(std::nullopt, {}, {}, {}, {}, 7, {}, sale, {}, {}, {}, {}));
        QVERIFY(noFace.done && noFace.failure);
        // A total without Thai words fails the document rather than print "ศูนย์บาทถ้วน" for it.
        for (const double wordless : { qQNaN(), qInf(), 1e17 }) {
            // A copy, because the logo check after the loop needs the sale with its proper total.
            Sale odd = sale;
            odd.total = wordless;
            auto refused
                = tasktest::run(service.generateReceiptPdf(std::nullopt, {}, {}, {}, {}, 7, {}, odd, {}, {}, {}, {}));
            // The failure's text is checked as well, so that a generation that fails for another
            // reason does not pass.
            QVERIFY2(refused.done && refused.failure && refused.failureText().contains(u"Thai words"_s),
                qPrintable(QString::number(wordless)));
        }
        // A logo file that is not there leaves the logo out.
        auto noLogo = tasktest::run(service.generateReceiptPdf(
            std::nullopt, {}, {}, {}, {}, 7, u"/no/such/logo.png"_s, sale, {}, u"ร้าน"_s, {}, {}));
        QVERIFY(noLogo.value && !noLogo.value->isEmpty());
    }

    // A bill's share is paid x bill / sum of all bills, and its balance is the bill less the share
    // unless the server sent one. For 500 paid on bills of 600 and 400 the shares are 300 and 200,
    // leaving 300 and 200.
    void paymentShares_data()
    {
        QTest::addColumn<QJsonArray>("bills");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QList<double>>("balances");
        QTest::newRow("paid in full") << QJsonArray { bill(1, 600), bill(2, 400) } << 1000.0
                                      << QList<double> { 600, 400 } << QList<double> { 0, 0 };
        QTest::newRow("in proportion") << QJsonArray { bill(1, 600), bill(2, 400) } << 500.0
                                       << QList<double> { 300, 200 } << QList<double> { 300, 200 };
        // The server's balances replace the computed 300 and 200, while the shares still come from
        // the bills' totals. Plain numbers written as text, "400" and "75.5", are read as numbers.
        QTest::newRow("server balances") << QJsonArray { bill(1, 600, 250), bill(2, u"400"_s, u"75.5"_s) } << 500.0
                                         << QList<double> { 300, 200 } << QList<double> { 250, 75.5 };
        // The larger bill comes second and still gets its own proportion: 200 x 100 / 400 = 50 and
        // 200 x 300 / 400 = 150. Rows keep the order of the input.
        QTest::newRow("order does not matter") << QJsonArray { bill(2, 100), bill(1, 300) } << 200.0
                                               << QList<double> { 50, 150 } << QList<double> { 50, 150 };
        // The sum of the bills is zero, so there is nothing to divide by and the shares are 0
        // instead of NaN. A balance sent by the server, here 30, is kept all the same.
        QTest::newRow("all zero") << QJsonArray { bill(1, 0), bill(2, 0, 30) } << 100.0 << QList<double> { 0, 0 }
                                  << QList<double> { 0, 30 };
        // "1,000" counts as 0, so the sum is 500 and the second bill takes the whole payment: 250
        // x 500 / 500 = 250, leaving 250.
        QTest::newRow("grouped text is no number") << QJsonArray { bill(1, u"1,000"_s), bill(2, 500) } << 250.0
                                                   << QList<double> { 0, 250 } << QList<double> { 0, 250 };
        QTest::newRow("no bills") << QJsonArray {} << 500.0 << QList<double> {} << QList<double> {};
    }
    void paymentShares()
    {
        QFETCH(QJsonArray, bills);
        QFETCH(double, paid);
        QFETCH(QList<double>, shares);
        QFETCH(QList<double>, balances);
        const QList<PaymentReceiptRow> rows = paymentreceipt::rows(bills, paid);
        // QCOMPARE leaves the function when it fails, so the loop below cannot index past the end
        // of the expected lists.
        QCOMPARE(rows.size(), shares.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).position, int(i + 1));
            QCOMPARE(rows.at(i).paid, shares.at(i));
            QCOMPARE(rows.at(i).balance, balances.at(i));
        }
    }

    void paymentReceipt()
    {
        // The record's number, date and amount as the receipt reads them.
        PaymentReceiptData data;
        paymentreceipt::readRecord(
            QJsonObject { { u"id"_s, 15 }, { u"sale_paid_amount"_s, u"700"_s }, { u"amount"_s, 999 } }, data);
        // Without a payment number the id is used with a "#" before it, and a missing date becomes
        // "-". "sale_paid_amount" wins over "amount", which is why the result is 700 and not 999.
        QCOMPARE(data.number, u"#15"_s);
        QCOMPARE(data.date, u"-"_s);
        QCOMPARE(data.amountPaid, 700.0);
        // Reads into the same data on purpose: this record has no amount, and the 0 expected below
        // shows that the 700 of the first record does not linger.
        paymentreceipt::readRecord(QJsonObject { { u"debt_payment_number"_s, u"DP-0001"_s },
                                       { u"created_datetime"_s, u"2026-12-15T09:05:00Z"_s } },
            data);
        QCOMPARE(data.number, u"DP-0001"_s);
        QCOMPARE(data.date, u"15/12/2026 09:05"_s); // no change of time zone
        QCOMPARE(data.amountPaid, 0.0);

        // A payment over many bills continues on further pages; the total and signatures once.
        QJsonArray bills;
        for (int i = 1; i <= 45; ++i)
            bills.append(bill(i, 100));
        // The 45 bills of 100 make 4,500 and the payment is 2,250, exactly half, so every row must
        // read 100.00 for the bill, 50.00 paid and 50.00 left.
        const QJsonObject record { { u"debt_payment_number"_s, u"DP-2026-0007"_s },
            { u"created_datetime"_s, u"2026-12-15 10:30:00"_s }, { u"amount"_s, 2250 }, { u"sales_details"_s, bills },
            { u"creator_name"_s, u"ผู้จัดการ"_s } };
        ReceiptPdfService service(assetRoot());
        auto out = tasktest::run(service.generatePaymentReceiptPdf(
            A4ReceiptConfig(), {}, u"คุณลูกค้า"_s, u"0899999999"_s, {}, {}, record, {}, u"ร้านออร์เดโล่"_s, {}, {}));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        const ReadBack document = readBack(*out.value);
        QVERIFY2(document.pages.size() >= 2, qPrintable(QString::number(document.pages.size())));
        const QString all = document.pages.join(u'\n');
        QCOMPARE(countIn(all, u"ยอดชำระทั้งหมด"_s), 1);
        QCOMPARE(countIn(all, u"ผู้ชำระเงิน"_s), 1);
        // Together with the count of one above, this places the total on the last page and on no
        // other.
        QVERIFY(has(document.pages.last(), u"ยอดชำระทั้งหมด"_s));
        QVERIFY(has(document.pages.constFirst(), u"DP-2026-0007"_s));
        QVERIFY(has(document.pages.constFirst(), u"15/12/2026 10:30"_s));
        QVERIFY(has(all, u"฿2,250.00"_s));
        QVERIFY(has(all, u"(ผู้จัดการ)"_s));
        QVERIFY(has(all, u"(คุณลูกค้า)"_s));
        // The payment receipt carries no page label, unlike the sales receipt with its "1/1" even
        // on a single page.
        QVERIFY(!has(all, u"หน้า"_s));
        // Every bill once, each with its share of the payment.
        for (int i = 1; i <= 45; ++i)
            QVERIFY2(countIn(all, u"B-%1 100.00 50.00 50.00"_s.arg(i)) == 1, qPrintable(QString::number(i)));
        saveFirstPage(document, u"debt_payment"_s);

        // No customer and no receiver: dots in both signatures.
        auto anonymous = tasktest::run(service.generatePaymentReceiptPdf(
            A4ReceiptConfig(), {}, {}, {}, {}, {}, QJsonObject { { u"id"_s, 3 } }, {}, {}, {}, {}));
        // A record with nothing but an id still makes a document: missing bills, date and amount
        // are not failures.
        QVERIFY(anonymous.value);
        QCOMPARE(countIn(readBack(*anonymous.value).pages.join(u'\n'), u"(..................)"_s), 2);
    }

    // Each row spoils one thing: a date in day/month/year order instead of the ISO form, a sale id
    // sent as text although amounts may be text, and a colour that is not hexadecimal. The first
    // two rows use a valid colour so that the record alone can cause the failure.
    void paymentReceiptFailures_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("colour");
        QTest::newRow("date") << QJsonObject { { u"created_datetime"_s, u"15/12/2026"_s } } << u"#1E88E5"_s;
        QTest::newRow("sale id") << QJsonObject { { u"sales_details"_s,
            QJsonArray { QJsonObject { { u"sale_id"_s, u"7"_s }, { u"total_after_discount"_s, 10 } } } } }
                                 << u"#1E88E5"_s;
        QTest::newRow("colour") << QJsonObject {} << u"#XYZXYZ"_s;
    }
    void paymentReceiptFailures()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, colour);
        A4ReceiptConfig config;
        config.themeColor = colour;
        ReceiptPdfService service(assetRoot());
        auto out = tasktest::run(service.generatePaymentReceiptPdf(config, {}, {}, {}, {}, {}, record, {}, {}, {}, {}));
        // Checked apart from the failure, so that a task that never finished is told from one that
        // finished without failing.
        QVERIFY(out.done);
        QVERIFY(out.failure);
    }

    void documentFileNames()
    {
        QCOMPARE(ReceiptPdfService::documentFileName(u"receipt_"_s, u"INV-2026-001"_s), u"receipt_INV-2026-001.pdf"_s);
        // Dots, slashes and spaces each become one underscore, so the number cannot lead to
        // another folder: the six characters "../../" give six, after the one that belongs to
        // "receipt_". Hyphens stay, as the check above shows.
        QCOMPARE(
            ReceiptPdfService::documentFileName(u"receipt_"_s, u"../../etc/x y"_s), u"receipt_______etc_x_y.pdf"_s);
        // An empty number is replaced by the word "document", so the name does not end in a bare
        // prefix.
        QCOMPARE(ReceiptPdfService::documentFileName(u"quotation_"_s, QString()), u"quotation_document.pdf"_s);
    }
};

// Creates the application object before any test runs, which fonts and page rendering need. The
// moc file is included after it because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestA4Documents)
#include "tst_a4_documents.moc"
