// The dot-matrix sale form: the layout setting's defaults, reading and writing, the pages a sale
// is laid out on (where each field lands, which lines are left out, how the items are cut into
// pages) and the PDF read back with QtPdf. Positions are checked on the laid-out items, not on
// PDF bytes.
#include "../api/api_test_support.h"
#include "../common/pdf_text.h"
#include "../common/sale_lines.h"
#include "core/json_reader.h"
#include "models/dotmatrix/dot_matrix_config.h"
#include "printing/a4_style.h"
#include "printing/dot_matrix_layout.h"
#include "services/dotmatrix/dot_matrix_pdf_service.h"
#include "services/storage/storage_service.h"
#include "temp_data_folder.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Empty when the variable is not set. initTestCase() checks for that first, and Qt Test runs no
// test function after it fails, so the others can rely on a value.
QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

// The seven values a new record and a record read from an empty map differ in.
const QStringList kFreshDiffers { u"footerY"_s, u"subtotalX"_s, u"discountX"_s, u"taxX"_s, u"vatRateX"_s,
    u"grandTotalX"_s, u"grandTotalThaiX"_s };

// Builds a sale of `count` lines at 10.00 each, numbered from 1, so the expected totals are easy
// to work out: 45 lines give 450.00. With 0 it has no items but still a number, date, cashier and
// payments, for tests that fill in their own lines.
Sale saleOf(int count)
{
    Sale sale;
    sale.billNumber = u"S-0042"_s;
    for (int i = 1; i <= count; ++i)
        sale.items << salelines::line(i, u"สินค้า %1"_s.arg(i), 10, 1);
    sale.subtotal = 10.0 * count;
    sale.total = sale.subtotal;
    sale.createdAt = QDateTime(QDate(2026, 12, 15), QTime(14, 30));
    sale.cashierName = u"สมชาย"_s;
    // There are two payments so that the payment line has names to join. Their amounts do not
    // follow the total.
    sale.payments = { Payment { 1, u"เงินสด"_s, 5 }, Payment { 2, u"โอน"_s, 5 } };
    return sale;
}

// Wraps a sale in what the layout needs beside it: customer, VAT rate, fonts and the current time.
// Phone, address, tax number and barcodes stay unset, and a test that wants them sets them on the
// result.
DotMatrixData dataOf(const Sale &sale, DotMatrixConfig config = {})
{
    DotMatrixData data;
    data.config = config;
    data.sale = sale;
    data.vatRate = 7;
    data.customerName = u"บางกอก"_s;
    // A day later than the sale's own date, so a form printing the current time in place of
    // createdAt would show 16/12/2026 and fail.
    data.now = QDateTime(QDate(2026, 12, 16), QTime(9, 5));
    // The face is loaded from the data folder and the family name it returns is used, because
    // measured text heights, and with them the positions, depend on the font.
    data.families = QStringList { A4Style::loadFace(assetRoot(), u"NotoSansThai"_s), u"Noto Sans"_s };
    return data;
}

// Keeps the order of the page's items. The tests on rows rely on that when they take the first or
// last cell or compare neighbours.
QList<DotMatrixItem> itemsOf(const DotMatrixPage &page, const QString &field)
{
    QList<DotMatrixItem> found;
    for (const DotMatrixItem &item : page.items)
        if (item.field == field)
            found << item;
    return found;
}

// The one item of `field` on the page; a default item (empty field) when there is none or more.
DotMatrixItem one(const DotMatrixPage &page, const QString &field)
{
    // The default item has no text and an empty rectangle, so a missing or doubled field shows up
    // as a failed comparison in the caller and not as a crash.
    const QList<DotMatrixItem> found = itemsOf(page, field);
    return found.size() == 1 ? found.constFirst() : DotMatrixItem {};
}

bool present(const DotMatrixPage &page, const QString &field)
{
    return !itemsOf(page, field).isEmpty();
}

// Many positions are sums of measured text heights, so they are compared within a hundredth of a
// point and not for equality.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

// The document reads from the buffer and does not own it, so the buffer cannot be a local here.
// Both become children of `parent` and live until the caller's object is destroyed.
QPdfDocument *load(const QByteArray &pdf, QObject *parent)
{
    auto *buffer = new QBuffer(parent);
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto *document = new QPdfDocument(parent);
    document->load(buffer);
    return document;
}

} // namespace

class TestDotMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!assetRoot().isEmpty(), "ORDELO_DATA_DIR must name the build's data folder"); }

    // There are two sets of defaults. A new record comes from defaultConfig(); a key missing from
    // a stored map gets its value from fromMap(). They agree on all but seven of the 74 values,
    // and this test pins both, so a change to one set alone is noticed.
    void layoutDefaults()
    {
        const QJsonObject fresh = DotMatrixConfig::defaultConfig().toMap();
        const QJsonObject missing = DotMatrixConfig::fromMap({}).toMap();
        QCOMPARE(fresh.size(), 74);
        QCOMPARE(missing.size(), 74);
        QStringList differ;
        // A key that only the first map has would count as different too, since value() gives
        // undefined for it.
        for (auto it = fresh.begin(); it != fresh.end(); ++it)
            if (missing.value(it.key()) != it.value())
                differ << it.key();
        // Both lists are sorted because the constant is written in the order of the form, while a
        // QJsonObject is walked in the order of its keys.
        differ.sort();
        QStringList expected = kFreshDiffers;
        expected.sort();
        QCOMPARE(differ, expected);

        const DotMatrixConfig read = DotMatrixConfig::fromMap({});
        QCOMPARE(read.footerX, 20.0);
        QCOMPARE(read.footerY, 700.0);
        // The amounts of a stored layout without these keys stand at x 400 and their words at x
        // 20, under a footer at y 700, where a new layout has its footer at y 350.
        for (const double x : { read.subtotalX, read.discountX, read.taxX, read.vatRateX, read.grandTotalX })
            QCOMPARE(x, 400.0);
        QCOMPARE(read.grandTotalThaiX, 20.0);
        // Each flag missing from the map is read as on, except showLabels.
        for (auto it = missing.begin(); it != missing.end(); ++it)
            if (it.value().isBool())
                QCOMPARE(it.value().toBool(), it.key() != u"showLabels");
        QCOMPARE(DotMatrixConfig::defaultConfig().toString(),
            u"DotMatrixConfig(header: 20.0,20.0, body: 20.0,120.0, footer: 20.0,350.0)"_s);
    }

    // The rows with `fails` set leave key and value empty, because the test returns before it
    // looks at them.
    void layoutReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("integer") << u"{\"bodyY\": 120}"_s << false << u"bodyY"_s << QJsonValue(120.0);
        QTest::newRow("fraction") << u"{\"colQtyWidth\": 80.5}"_s << false << u"colQtyWidth"_s << QJsonValue(80.5);
        // A null is treated like a missing key, so footerY becomes 700, the value for an empty
        // map, and not the 350 of a new layout.
        QTest::newRow("null number") << u"{\"footerY\": null}"_s << false << u"footerY"_s << QJsonValue(700.0);
        QTest::newRow("null flag") << u"{\"showTax\": null}"_s << false << u"showTax"_s << QJsonValue(true);
        QTest::newRow("flag") << u"{\"showLabels\": true}"_s << false << u"showLabels"_s << QJsonValue(true);
        QTest::newRow("negative kept") << u"{\"maxTableHeight\": -5}"_s << false << u"maxTableHeight"_s
                                       << QJsonValue(-5.0);
        // An unknown key is passed over without an error; bodyX is read only to show that the rest
        // still has its defaults.
        QTest::newRow("unknown key") << u"{\"paperColour\": \"red\"}"_s << false << u"bodyX"_s << QJsonValue(20.0);
        // Types are not converted: a number written as text, or a 1 in place of true, makes the
        // whole layout unreadable and not just that one value.
        QTest::newRow("number as text") << u"{\"bodyY\": \"120\"}"_s << true << QString() << QJsonValue();
        QTest::newRow("flag as number") << u"{\"showLabels\": 1}"_s << true << QString() << QJsonValue();
        QTest::newRow("not JSON") << u"{bodyY: 1"_s << true << QString() << QJsonValue();
        QTest::newRow("a list") << u"[1, 2]"_s << true << QString() << QJsonValue();
    }

    void layoutReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, fails);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        if (fails) {
            // fromJson() throws, while fromSetting() turns the same error into a layout. That
            // layout is defaultConfig() and not the one for an empty map, so its footer is at y
            // 350.
            QVERIFY_THROWS_EXCEPTION(core::JsonError, DotMatrixConfig::fromJson(text));
            // The documents' callers print with the default layout instead.
            QCOMPARE(DotMatrixConfig::fromSetting(text, u"Test"_s).toMap(), DotMatrixConfig::defaultConfig().toMap());
            return;
        }
        const DotMatrixConfig config = DotMatrixConfig::fromJson(text);
        QCOMPARE(config.toMap().value(key), value);
        QCOMPARE(DotMatrixConfig::fromSetting(text, u"Test"_s).toMap(), config.toMap());
        // Written back as a real and read again unchanged.
        QVERIFY(QJsonDocument::fromJson(config.toJson().toUtf8()).object().value(key).isDouble() == value.isDouble());
        QCOMPARE(DotMatrixConfig::fromJson(config.toJson()).toMap(), config.toMap());
    }

    void layoutRoundTripAndCopy()
    {
        // Every value moved off its default survives the text form.
        QJsonObject changed = DotMatrixConfig::defaultConfig().toMap();
        // Counting up by 1 from 1.25 gives each number its own value, so two keys mixed up in
        // reading or writing would show. The quarter would be lost if a value went through an
        // integer, and it is exact in binary, so the comparison after the text form can be exact.
        double n = 1.25;
        for (auto it = changed.begin(); it != changed.end(); ++it, n += 1)
            *it = it.value().isBool() ? QJsonValue(!it.value().toBool()) : QJsonValue(n);
        const DotMatrixConfig config = DotMatrixConfig::fromMap(changed);
        QCOMPARE(config.toMap(), changed);
        QCOMPARE(DotMatrixConfig::fromJson(config.toJson()).toMap(), changed);
        QCOMPARE(DotMatrixConfig::fromSetting(QString(), u"Test"_s).toMap(), DotMatrixConfig::defaultConfig().toMap());

        // Only the fields named in the braces are replaced. Comparing the whole map, not just the
        // two values, shows that the other 72 are carried over from the changed layout and not
        // from the defaults.
        const DotMatrixConfig copy = config.copyWith({ .bodyX = 30, .bodyY = 150 });
        QJsonObject expected = changed;
        expected[u"bodyX"_s] = 30.0;
        expected[u"bodyY"_s] = 150.0;
        QCOMPARE(copy.toMap(), expected);
    }

    void pagesOfManyItems()
    {
        QCOMPARE(dotmatrix::rowsPerPage(DotMatrixConfig { .maxTableHeight = 500 }), 26);
        QCOMPARE(dotmatrix::rowsPerPage(DotMatrixConfig { .maxTableHeight = 38 }), 1);
        // Too small a table still holds one row a page.
        QCOMPARE(dotmatrix::rowsPerPage(DotMatrixConfig { .maxTableHeight = 10 }), 1);

        // Uses the default layout, which takes 26 rows a page: 45 items become 26 and 19, so the
        // second page starts at number 27. The numbering runs on and does not begin again at 1.
        const QList<DotMatrixPage> pages = dotmatrix::layOut(dataOf(saleOf(45)));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(one(pages[0], u"pageNumber"_s).text, u"1/2"_s);
        QCOMPARE(one(pages[1], u"pageNumber"_s).text, u"2/2"_s);
        QStringList numbers;
        for (const DotMatrixItem &cell : itemsOf(pages[1], u"cell.no"_s))
            numbers << cell.text;
        QCOMPARE(numbers.size(), 19);
        QCOMPARE(numbers.constFirst(), u"27"_s);
        QCOMPARE(numbers.constLast(), u"45"_s);
        QCOMPARE(itemsOf(pages[0], u"cell.product"_s).size(), 26);
        QCOMPARE(itemsOf(pages[1], u"cell.product"_s).constFirst().text, u"สินค้า 27"_s);
        // Both pages carry the whole sale's totals.
        for (const DotMatrixPage &page : pages) {
            QCOMPARE(one(page, u"grandTotal"_s).text, u"450.00"_s);
            QCOMPARE(one(page, u"grandTotalThai"_s).text, u"สี่ร้อยห้าสิบบาทถ้วน"_s);
        }

        // Rows stand under each other, 3 points apart, in the order of the items.
        const QList<DotMatrixItem> rows = itemsOf(pages[0], u"cell.no"_s);
        // The first row starts right at the body's y of 120, since without labels there are no
        // titles or rule above it.
        QCOMPARE(rows.constFirst().rect.top(), 120.0);
        // These are QRectF values, whose bottom() is top plus height, so the gap is exactly 3. The
        // loop starts at 1 because each row is checked against the one before it.
        for (qsizetype i = 1; i < rows.size(); ++i)
            QVERIFY(near(rows[i].rect.top(), rows[i - 1].rect.bottom() + 3));

        // No items means no pages at all, not one empty page. constFirst() on a layout is
        // therefore only allowed for a sale with at least one item, as in the tests below.
        QVERIFY(dotmatrix::layOut(dataOf(saleOf(0))).isEmpty());
    }

    void headerPlacement()
    {
        Sale sale = saleOf(1);
        sale.saleNote1 = u"PO-77"_s;
        sale.saleNote2 = u"ส่งของหลังบ้าน"_s;
        // Both dateTimeY and saleNote1Y are set to 300 so that the difference shows: the note goes
        // there and the date does not.
        DotMatrixConfig config { .billBoxX = 10, .billBoxY = 30, .dateTimeY = 300, .saleNote1Y = 300 };
        DotMatrixPage page = dotmatrix::layOut(dataOf(sale, config)).constFirst();
        const DotMatrixItem bill = one(page, u"billNumber"_s);
        // The number stands 5 points in from the corner of its box on both axes: 10 + 5 and 30 +
        // 5.
        QCOMPARE(bill.rect.topLeft(), QPointF(15, 35));
        // The date's own y is not read: it stands 2 points under the bill number.
        const DotMatrixItem date = one(page, u"dateTime"_s);
        QVERIFY(near(date.rect.top(), bill.rect.bottom() + 2));
        QCOMPARE(date.text, u"15/12/2026 14:30"_s);
        QVERIFY(near(one(page, u"cashier"_s).rect.top(), date.rect.bottom() + 2));
        // The note's y counts from the top of the bill box, 30 + 300 = 330.
        QCOMPARE(one(page, u"saleNote1"_s).rect.topLeft(), QPointF(15, 330));
        QCOMPARE(one(page, u"saleNote2"_s).rect.topLeft(), QPointF(15, 140));
        QCOMPARE(one(page, u"saleNote2"_s).rect.width(), 250.0);
        QCOMPARE(one(page, u"customerName"_s).rect.topLeft(), QPointF(305, 5));

        // Without the bill number the date is 2 points under the bill box's top.
        page = dotmatrix::layOut(dataOf(sale, config.copyWith({ .showBillNumber = false }))).constFirst();
        // The date moves up to 30 + 2 = 32. No space is kept for the hidden number, and the x of
        // 15 stays the same.
        QCOMPARE(one(page, u"dateTime"_s).rect.topLeft(), QPointF(15, 32));

        // The header's origin moves nothing.
        const QList<DotMatrixItem> before = dotmatrix::layOut(dataOf(sale, config)).constFirst().items;
        const QList<DotMatrixItem> after
            = dotmatrix::layOut(dataOf(sale, config.copyWith({ .headerX = 200, .headerY = 90 }))).constFirst().items;
        // Compared first so that the loop below cannot index past the end of the shorter list.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(after[i].rect, before[i].rect);
    }

    // Each row names fields that must be on the page, fields that must not, and whole texts that
    // must appear somewhere on it. The invoice swaps the payment line for the due date; the labels
    // row adds the column titles, the rule and a prefix to the texts.
    void linesShownAndLeftOut_data()
    {
        QTest::addColumn<bool>("isInvoice");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("texts");
        // The sale has no tax, so the tax line is left out and the VAT rate with it. The discount
        // is zero as well but still prints, as 0.00. The "-" stands for the missing cashier.
        QTest::newRow("sale") << false << false << QStringList { u"paymentMethods"_s, u"customerPhone"_s }
                              << QStringList { u"dueDate"_s, u"tax"_s, u"vatRate"_s, u"title.product"_s, u"rule"_s }
                              << QStringList { u"เงินสด, โอน"_s, u"-"_s, u"0.00"_s };
        QTest::newRow("invoice") << true << false << QStringList { u"dueDate"_s } << QStringList { u"paymentMethods"_s }
                                 << QStringList { u"20/01/2027"_s };
        QTest::newRow("labels") << false << true << QStringList { u"title.product"_s, u"rule"_s }
                                << QStringList { u"dueDate"_s }
                                << QStringList { u"เลขที่: S-0042"_s, u"วันที่: 15/12/2026 14:30"_s, u"พนักงาน: -"_s,
                                       u"ชำระ: เงินสด, โอน"_s, u"หน้า: 1/1"_s, u"ลูกค้า: บางกอก"_s, u"โทร: 0812345678"_s,
                                       u"ส่วนลด: 0.00"_s, u"ยอดรวมทั้งสิ้น: 10.00"_s, u"(สิบบาทถ้วน)"_s };
    }

    void linesShownAndLeftOut()
    {
        QFETCH(bool, isInvoice);
        QFETCH(bool, labels);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, texts);
        Sale sale = saleOf(1);
        sale.cashierName.reset();
        // Set for each row, so where the due date is absent that comes from isInvoice being false
        // and not from a missing date.
        sale.dueDate = QDateTime(QDate(2027, 1, 20), QTime(0, 0));
        DotMatrixData data = dataOf(sale, DotMatrixConfig { .showLabels = labels });
        data.isInvoice = isInvoice;
        data.customerPhone = u"0812345678"_s;
        data.customerAddress = u""_s; // empty: left out
        const DotMatrixPage page = dotmatrix::layOut(data).constFirst();
        for (const QString &field : shown)
            QVERIFY2(present(page, field), qPrintable(field));
        // These two are absent in each row: the address is an empty text and the tax number was
        // not set at all, and both are treated alike.
        for (const QString &field : absent + QStringList { u"customerAddress"_s, u"customerTaxId"_s })
            QVERIFY2(!present(page, field), qPrintable(field));
        QStringList all;
        for (const DotMatrixItem &item : page.items)
            all << item.text;
        // contains() on a list compares whole entries, so "-" has to be an item's complete text
        // and is not found inside a longer one.
        for (const QString &text : texts)
            QVERIFY2(all.contains(text), qPrintable(text + u" not in "_s + all.join(u" | "_s)));
    }

    void itemTable()
    {
        Sale sale = saleOf(0);
        // Three lines, each for one rule: a weighed item with a fraction, a plain item in whole
        // pieces, and a plain item whose quantity has a fraction.
        CartItem weighed = salelines::line(7, u"หมูสับ"_s, 120, 1.5);
        weighed.isWeight = true;
        sale.items = { weighed, salelines::line(8, u"น้ำปลา"_s, 25.5, 2), salelines::line(9, u"ไม่มีในเครื่อง"_s, 1, 2.5) };
        DotMatrixData data = dataOf(sale, DotMatrixConfig { .showLabels = true });
        // Barcodes are looked up by product id. Only product 7 has one here; the others get a cell
        // with empty text, which keeps the column in step with the rows.
        data.barcodes = { { 7, u"2100007000000"_s } };
        DotMatrixPage page = dotmatrix::layOut(data).constFirst();
        const auto column = [&](const QString &field) {
            QStringList texts;
            for (const DotMatrixItem &item : itemsOf(page, field))
                texts << item.text;
            return texts;
        };
        // A weighed quantity prints with three decimals and the unit, any other as a whole number,
        // so 2.5 shows as 3. The amount does not use that rounded figure: 1.00 x 2.5 stays 2.50 in
        // the total column.
        QCOMPARE(column(u"cell.quantity"_s), (QStringList { u"1.500 kg"_s, u"2"_s, u"3"_s }));
        QCOMPARE(column(u"cell.barcode"_s), (QStringList { u"2100007000000"_s, QString(), QString() }));
        QCOMPARE(column(u"cell.price"_s), (QStringList { u"120.00"_s, u"25.50"_s, u"1.00"_s }));
        QCOMPARE(column(u"cell.total"_s), (QStringList { u"180.00"_s, u"51.00"_s, u"2.50"_s }));
        // Columns side by side from the table's left edge; the rule as wide as all of them.
        QCOMPARE(one(page, u"title.no"_s).rect.left(), 20.0);
        // Each column begins where the one before it ends: the number column is 40 wide (20 to 60)
        // and the barcode column 100 (60 to 160).
        QCOMPARE(one(page, u"title.barcode"_s).rect.left(), 60.0);
        QCOMPARE(one(page, u"title.product"_s).rect.left(), 160.0);
        QCOMPARE(one(page, u"rule"_s).rect.width(), 620.0);
        QCOMPARE(one(page, u"rule"_s).rect.height(), 1.0);
        QVERIFY(one(page, u"title.total"_s).alignment == Qt::AlignRight);
        QVERIFY(near(itemsOf(page, u"cell.no"_s).constFirst().rect.top(), one(page, u"rule"_s).rect.bottom() + 4));

        // Without the number and barcode columns the product column starts at the table's edge.
        data.config = data.config.copyWith({ .showColumnNo = false, .showColumnBarcode = false });
        page = dotmatrix::layOut(data).constFirst();
        QCOMPARE(one(page, u"title.product"_s).rect.left(), 20.0);
        // The rule loses just the two hidden columns: 620 - 40 - 100 = 480.
        QCOMPARE(one(page, u"rule"_s).rect.width(), 480.0);
        QVERIFY(!present(page, u"cell.no"_s));

        // A product name wider than its cell wraps, and the row grows to it.
        sale.items = { salelines::line(1, QString(u"ข้าวหอม "_s).repeated(12), 1, 1), salelines::line(2, u"b"_s, 1, 1) };
        // Starts again from the default layout, so the labels are off and the columns hidden above
        // are back.
        data = dataOf(sale);
        page = dotmatrix::layOut(data).constFirst();
        const QList<DotMatrixItem> names = itemsOf(page, u"cell.product"_s);
        const QList<DotMatrixItem> numbers = itemsOf(page, u"cell.no"_s);
        // The number cell is one line high and serves as the measure, so the test does not depend
        // on the font's exact line height.
        QVERIFY(names[0].rect.height() > numbers[0].rect.height() * 1.5);
        // The second row is placed from the bottom of the tallest cell of the first, the wrapped
        // name, and not from the number beside it, which would make the rows overlap.
        QVERIFY(near(numbers[1].rect.top(), names[0].rect.bottom() + 3));
    }

    void footerLines()
    {
        Sale sale = saleOf(2);
        sale.tax = 1.31;
        sale.discounts = { Discount { std::nullopt, 5, u"ลด"_s, 0, std::nullopt } };
        // Set by hand and not the sum of the lines above (20 - 5 + 1.31 = 16.31), so finding 21.50
        // in words shows that the form prints the sale's stored total and does not work one out.
        sale.total = 21.5;
        DotMatrixData data = dataOf(sale);
        // The rate prints without decimals, so 7.4 comes out as 7%.
        data.vatRate = 7.4;
        DotMatrixPage page = dotmatrix::layOut(data).constFirst();
        const DotMatrixItem subtotal = one(page, u"subtotal"_s);
        QCOMPARE(subtotal.rect.topLeft(), QPointF(20, 350));
        QCOMPARE(one(page, u"discount"_s).text, u"5.00"_s);
        QCOMPARE(one(page, u"tax"_s).text, u"1.31"_s);
        const DotMatrixItem rate = one(page, u"vatRate"_s);
        QCOMPARE(rate.text, u"7%"_s);
        const DotMatrixItem total = one(page, u"grandTotal"_s);
        // Directly under the 8-point gap, whatever grandTotalY says.
        QVERIFY(near(total.rect.top(), rate.rect.bottom() + 8));
        QCOMPARE(total.size, 11.0);
        QVERIFY(total.bold);
        // The amount stays on one line, while other texts may wrap inside their boxes.
        QVERIFY(!total.wraps);
        QCOMPARE(one(page, u"grandTotalThai"_s).text, u"ยี่สิบเอ็ดบาทห้าสิบสตางค์"_s);
        QVERIFY(near(one(page, u"grandTotalThai"_s).rect.top(), total.rect.bottom() + 2));

        // Nothing above the gap: the grand total 8 points under the footer's top.
        data.config = DotMatrixConfig { .showSubtotal = false, .showDiscount = false, .showTax = false };
        data.sale.tax = 0;
        page = dotmatrix::layOut(data).constFirst();
        QVERIFY(!present(page, u"vatRate"_s));
        // The footer's top is at 350 and the gap is still added when no line stands above it: 350
        // + 8.
        QCOMPARE(one(page, u"grandTotal"_s).rect.top(), 358.0);
    }

    void longTextsAreCut()
    {
        // Thirty repeats are far more than two lines of a 250-point box can hold, so the limit is
        // certain to apply.
        const QString longText = QString(u"ที่อยู่ยาวมาก "_s).repeated(30);
        Sale sale = saleOf(1);
        sale.saleNote2 = longText;
        DotMatrixData data = dataOf(sale);
        data.customerAddress = longText;
        data.customerTaxId = u"0105551234567"_s;
        const DotMatrixPage page = dotmatrix::layOut(data).constFirst();
        const DotMatrixItem address = one(page, u"customerAddress"_s);
        QCOMPARE(address.maxLines, 2);
        QCOMPARE(address.rect.width(), 250.0);
        // Serves as the height of a single line in the same font size. Two lines are then at most
        // about twice that; the 2.2 leaves some room for spacing.
        const DotMatrixItem phoneLike = one(page, u"customerName"_s);
        // Two lines of 9-point text at most, and the next line follows the cut box.
        QVERIFY(address.rect.height() < phoneLike.rect.height() * 2.2);
        QVERIFY(near(one(page, u"customerTaxId"_s).rect.top(), address.rect.bottom() + 2));
        QVERIFY(one(page, u"saleNote2"_s).rect.height() < phoneLike.rect.height() * 2.2);
    }

    void totalsWithoutWords()
    {
        Sale sale = saleOf(1);
        // None of these can be written in words on an ordinary sale, so laying out throws and no
        // form with a wrong amount in words is made. The error comes only from the words, as
        // hiding them lets the same total through.
        for (const double bad : { -1.0, qQNaN(), qInf() }) {
            sale.total = bad;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, dotmatrix::layOut(dataOf(sale)));
            // Without the words the same total prints.
            QCOMPARE(dotmatrix::layOut(dataOf(sale, DotMatrixConfig { .showGrandTotalThai = false })).size(), 1);
        }
        // A refund bill's total is money paid back: it prints, in words as well.
        sale.isRefund = true;
        sale.total = -12.5;
        const DotMatrixPage page = dotmatrix::layOut(dataOf(sale)).constFirst();
        QCOMPARE(one(page, u"grandTotal"_s).text, u"-12.50"_s);
        QCOMPARE(one(page, u"grandTotalThai"_s).text, u"ลบสิบสองบาทห้าสิบสตางค์"_s);
        // Renders too, so the negative total is followed through to the finished document and not
        // just the laid-out items.
        QVERIFY(!dotmatrix::render(dataOf(sale)).isEmpty());
        // Being a refund allows a negative total only; one that is not a number is still refused.
        sale.total = qQNaN();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dotmatrix::layOut(dataOf(sale)));
    }

    void documentThroughTheService()
    {
        // Has to come before the products are saved, as it gives the storage its own folder for
        // this test. The service reads the product list from there to find barcodes.
        testsupport::TempDataFolder folder;
        StorageService::saveProducts(
            QJsonArray { QJsonObject { { u"id"_s, 3 }, { u"barcode"_s, u"8850999111222"_s } } });
        const DotMatrixPdfService service(assetRoot());
        Sale sale = saleOf(30);
        auto out = tasktest::run(service.generateDotMatrixPdf(
            std::nullopt, u"บางนา"_s, u"บางกอก"_s, std::nullopt, std::nullopt, 7, sale, { .isInvoice = false }));
        QVERIFY2(out.done && !out.failure, qPrintable(out.failureText()));
        const QByteArray pdf = *out.value;
        // The Thai face travels inside the document.
        QVERIFY(pdf.contains("NotoSansThai"));
        // Owns the buffers and documents that load() creates, and deletes them at the end of the
        // test.
        QObject owner;
        QPdfDocument *document = load(pdf, &owner);
        QCOMPARE(document->status(), QPdfDocument::Status::Ready);
        QCOMPARE(document->pageCount(), 2);
        // A4 in points. The page size comes back with fractions, so it is rounded to whole points
        // before comparing.
        QCOMPARE(document->pagePointSize(0).toSize(), QSize(595, 842));
        const QString first = document->getAllText(0).text();
        for (const QString &expected : { u"S-0042"_s, u"1/2"_s, u"8850999111222"_s, u"300.00"_s, u"บางกอก"_s })
            QVERIFY2(pdftext::has(first, expected), qPrintable(expected + u" missing from:\n"_s + first));
        QVERIFY(pdftext::has(document->getAllText(1).text(), u"2/2"_s));

        const QDir shots(QStringLiteral(ORDELO_SCREENSHOT_DIR));
        QDir().mkpath(shots.path());
        // The picture is for looking at by eye and nothing is compared with it. Its size is one
        // and a half times the page: 595 x 1.5 and 842 x 1.5.
        document->render(0, QSize(893, 1263)).save(shots.filePath(u"pdf_dot_matrix.png"_s));

        // A sale without items: a document without pages.
        auto empty = tasktest::run(service.generateDotMatrixPdf(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7, saleOf(0)));
        QVERIFY(empty.done && !empty.failure);
        QPdfDocument *none = load(*empty.value, &owner);
        // The task succeeds and gives a PDF without pages, in line with layOut() returning an
        // empty list for such a sale.
        QCOMPARE(none->pageCount(), 0);

        // A face that cannot be loaded fails the document.
        const DotMatrixPdfService broken(QDir::temp().filePath(u"no-such-assets"_s));
        // The same face was loaded from the right folder a moment ago in this process, and the
        // call must still fail: the service goes by its own asset folder. The error names the
        // face, so the cause can be read from it.
        auto failed = tasktest::run(broken.generateDotMatrixPdf(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7, saleOf(1)));
        QVERIFY(failed.done && failed.failure);
        QVERIFY(failed.failureText().contains(u"NotoSansThai"_s));
    }
};

// Runs with a GUI application object, unlike a guiless test main, because loading fonts, measuring
// text and rendering pages need one.
QTEST_MAIN(TestDotMatrix)
#include "tst_dot_matrix.moc"
