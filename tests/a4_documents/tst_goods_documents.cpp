// The A4 goods documents made from their records and read back as text with QtPdf: the purchase
// order (its record's reading, supplier box, lines, VAT line, total in words, signatures, the
// refusal of a negative total) and the frame they share (the page counter, the header and footer
// on every page). The first page of each is saved as a PNG beside the screenshots for review.
#include "../api/api_test_support.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "core/json_reader.h"
#include "models/purchasing/purchase_order.h"
#include "printing/a4_style.h"
#include "services/counting/delivery_note_pdf_service.h"
#include "services/purchasing/purchase_order_pdf_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Forwards to two static functions of the purchase order service, so the status test can compare a
// colour or a phrase directly without making a PDF and reading it back.
template <> struct testseam::Access<PurchaseOrderPdfService>
{
    static QColor _getStatusColor(const QString &status) { return PurchaseOrderPdfService::_getStatusColor(status); }
    static QString _numberToThaiText(double amount) { return PurchaseOrderPdfService::_numberToThaiText(amount); }
};
using Seam = testseam::Access<PurchaseOrderPdfService>;

namespace {

// Gives an empty string when the variable is unset. `initTestCase` stops the run in that case, so
// the helpers below pass the result on unchecked.
QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

// The folder is made first, with its missing parents, because saving an image does not create one.
// `ORDELO_SCREENSHOT_DIR` has to be a string literal set by the build, as `QStringLiteral` takes
// nothing else.
void saveFirstPage(const QByteArray &pdf, const QString &name)
{
    const QString folder = QStringLiteral(ORDELO_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    pdftext::firstPageOf(pdf).save(folder + u"/pdf_"_s + name + u".png"_s);
}

// The whole text of a document, compared without Thai marks.
QString allText(const QStringList &pages)
{
    return pages.join(u'\n');
}

// The default figures agree with each other: 7% of 1500 is 105, and 1500 + 105 = 1605. A caller
// that passes another total changes that key alone; subtotal and tax stay as they are.
QJsonObject orderJson(QJsonArray items, double total = 1605)
{
    return QJsonObject { { u"order_number"_s, u"PO-2026-0007"_s }, { u"order_date"_s, u"2026-12-01T09:30:00"_s },
        { u"status"_s, u"confirmed"_s }, { u"subtotal"_s, 1500 }, { u"tax"_s, 105 }, { u"total"_s, total },
        { u"items"_s, items },
        { u"supplier"_s,
            QJsonObject { { u"name"_s, u"บริษัท ส่งของ จำกัด"_s }, { u"address"_s, u"1 ถนนเพชรบุรี"_s },
                { u"phone"_s, u"021110000"_s } } } };
}

// The supplier as handed to the service, apart from the order's own record. The defaults repeat
// the supplier in `orderJson`. Each text is optional because a missing one and an empty one print
// differently, which the read-back rows check.
struct PoArgs
{
    std::optional<QString> supplierName = u"บริษัท ส่งของ จำกัด"_s;
    std::optional<QString> supplierAddress = u"1 ถนนเพชรบุรี"_s;
    std::optional<QString> supplierPhone = u"021110000"_s;
    double vatRate = 7;
};

// Runs the generation to its end and gives either the PDF bytes or the failure. The service is a
// local, so the task must finish before this returns. The supplier's address goes before the name
// and both have the same type, so swapping them would still compile.
tasktest::Outcome<QByteArray> purchaseOrder(const PurchaseOrder &order, const PoArgs &args = {})
{
    const PurchaseOrderPdfService service(assetRoot());
    return tasktest::run(service.generatePurchaseOrderPdf(std::nullopt, std::nullopt, order, u"12 ถนนสุขุมวิท"_s,
        u"ร้านออร์เดโล่"_s, args.vatRate, u"02-123-4567"_s, u"0105550000001"_s, args.supplierAddress, args.supplierName,
        args.supplierPhone));
}

// A failed generation is logged with its reason and read as empty bytes. The caller's check of the
// page count is what turns that into a test failure, so keep that check before using
// `pages.first()`.
QStringList purchaseOrderPages(const PurchaseOrder &order, const PoArgs &args = {})
{
    const auto out = purchaseOrder(order, args);
    if (!out.value)
        qWarning("generation failed: %s", qPrintable(out.failureText()));
    return pdftext::pagesOfBytes(out.value.value_or(QByteArray()));
}

// The line total is worked out here, so 1.25 at a cost of 400 gives 500. A name of `nullopt` means
// no name at all, which is not the same as an empty string.
PurchaseOrderItem poLine(
    qint64 productId, std::optional<QString> name, double quantity, double cost, bool weighed = false)
{
    PurchaseOrderItem item;
    item.productId = productId;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.unitPrice = cost;
    item.total = quantity * cost;
    item.isWeight = weighed;
    return item;
}

// A count of `nullopt` means the line was not counted; a count of 0 would be a real count with a
// shortage.
DocumentItem docLine(const QString &name, double expected, std::optional<double> counted)
{
    DocumentItem item;
    item.productName = name;
    item.preferQty = expected;
    item.countQty = counted;
    return item;
}

// A document with its fields filled in, which the rows below then clear or change one by one. The
// id 57 shows up in print only when the document number is missing. The items may be `nullopt` as
// well as an empty list.
Document goodsDocument(std::optional<QList<DocumentItem>> items)
{
    Document document;
    document.id = 57;
    document.documentNumber = u"DN-2026-0012"_s;
    document.documentType = Document::DeliveryNote;
    document.status = Document::Pending;
    document.referenceNumber = u"INV-0099"_s;
    document.createdDatetime = QDateTime(QDate(2026, 12, 3), QTime(8, 5));
    document.createdByUsername = u"สมหญิง"_s;
    document.items = std::move(items);
    return document;
}

// Uses the default configuration and no logo: the first and third arguments are `nullopt`. The
// last four are the shop's address, name, phone and tax number, in that order.
tasktest::Outcome<QByteArray> deliveryNote(const Document &document)
{
    const DeliveryNotePdfService service(assetRoot());
    return tasktest::run(service.generateDeliveryNotePdf(
        std::nullopt, document, std::nullopt, u"12 ถนนสุขุมวิท"_s, u"ร้านออร์เดโล่"_s, u"02-123-4567"_s, u"0105550000001"_s));
}

// Works like `purchaseOrderPages`: a failure is logged and then shows as a wrong page count in the
// caller.
QStringList deliveryNotePages(const Document &document)
{
    const auto out = deliveryNote(document);
    if (!out.value)
        qWarning("generation failed: %s", qPrintable(out.failureText()));
    return pdftext::pagesOfBytes(out.value.value_or(QByteArray()));
}

} // namespace

// `QTest::addColumn` and `QFETCH` carry values through Qt's meta-type system, which needs these
// declarations. They specialise a Qt template, so they must stand outside the unnamed namespace,
// even for `PoArgs`, which is defined inside it.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(DocumentItem)
Q_DECLARE_METATYPE(PoArgs)
Q_DECLARE_METATYPE(PurchaseOrderItem)

class TestGoodsDocuments final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot first and skips the test functions if it fails, so a missing data
    // folder gives one clear message.
    void initTestCase() { QVERIFY2(!assetRoot().isEmpty(), "ORDELO_DATA_DIR must name the build's data folder"); }

    void purchaseOrderReading()
    {
        // The first line holds rival values to show which key wins: the nested product's name and
        // weight flag over the line's own, and `unit_cost` 50 over `unit_price` 99. The second
        // line lacks the preferred keys, so its price falls back to `unit_price`, 12.5.
        const QJsonArray items {
            QJsonObject { { u"product_id"_s, 3 }, { u"product_name"_s, u"ชื่อบนบรรทัด"_s }, { u"is_weight"_s, false },
                { u"quantity"_s, 2 }, { u"unit_cost"_s, 50 }, { u"unit_price"_s, 99 }, { u"total_price"_s, 100 },
                { u"product"_s, QJsonObject { { u"name"_s, u"น้ำตาล"_s }, { u"is_weight"_s, true } } } },
            QJsonObject { { u"product_id"_s, 4 }, { u"unit_price"_s, 12.5 }, { u"total"_s, 25 } }
        };
        QJsonObject json = orderJson(items);
        // A decoy: while `supplier` is an object, its name wins over this top-level key.
        json.insert(u"supplier_name"_s, u"ไม่ใช่ชื่อนี้"_s);
        const PurchaseOrder order = PurchaseOrder::fromJson(json);
        QCOMPARE(order.orderNumber, u"PO-2026-0007"_s);
        QCOMPARE(order.supplierName, std::optional<QString>(u"บริษัท ส่งของ จำกัด"_s));
        QCOMPARE(order.items.size(), 2);
        QCOMPARE(order.items.at(0).productName, std::optional<QString>(u"น้ำตาล"_s));
        QVERIFY(order.items.at(0).isWeight);
        QCOMPARE(order.items.at(0).unitPrice, 50.0);
        QCOMPARE(order.items.at(0).total, 100.0);
        QCOMPARE(order.items.at(1).productName, std::nullopt);
        QCOMPARE(order.items.at(1).unitPrice, 12.5);
        // A missing quantity reads as 0. It is not worked out from the total of 25 and the price
        // of 12.5.
        QCOMPARE(order.items.at(1).quantity, 0.0);
        // Writing an order and reading it again must lose nothing, including the second line's
        // missing name.
        QCOMPARE(PurchaseOrder::fromJson(order.toJson()), order);

        // A supplier that is not an object: the top-level keys; no items: an empty list.
        QJsonObject flat = orderJson({});
        flat.insert(u"supplier"_s, u"text"_s);
        flat.insert(u"supplier_name"_s, u"ร้านส่ง"_s);
        flat.remove(u"items"_s);
        const PurchaseOrder plain = PurchaseOrder::fromJson(flat);
        QCOMPARE(plain.supplierName, std::optional<QString>(u"ร้านส่ง"_s));
        QCOMPARE(plain.supplierPhone, std::nullopt);
        QVERIFY(plain.items.isEmpty());
        // The object is built afresh in each round, so one key alone is missing and each of the
        // three is shown to be required by itself.
        for (const QString &required : { u"order_number"_s, u"order_date"_s, u"status"_s }) {
            QJsonObject lacking = orderJson({});
            lacking.remove(required);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, PurchaseOrder::fromJson(lacking));
        }
    }

    void purchaseOrderCells_data()
    {
        QTest::addColumn<PurchaseOrderItem>("item");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("no name") << poLine(42, std::nullopt, 2, 10) << u"สินค้า ID:42"_s << u"2"_s;
        // `QString()` fills the optional with an empty text, so the product cell stays empty. The
        // fallback to the product ID is for a missing name, as in the row above.
        QTest::newRow("empty name") << poLine(42, QString(), 2, 10) << QString() << u"2"_s;
        // Weighed goods print three decimals and the unit; other goods print a whole number.
        QTest::newRow("weighed") << poLine(1, u"กาแฟ"_s, 1.25, 10, true) << u"กาแฟ"_s << u"1.250 kg"_s;
        QTest::newRow("no grouping") << poLine(1, u"แก้ว"_s, 1500, 1) << u"แก้ว"_s << u"1500"_s;
        // 2.5 tells the rounding rules apart: half up gives 3, while rounding half to even would
        // give 2.
        QTest::newRow("half up") << poLine(1, u"แก้ว"_s, 2.5, 1) << u"แก้ว"_s << u"3"_s;
    }
    void purchaseOrderCells()
    {
        QFETCH(PurchaseOrderItem, item);
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QCOMPARE(PurchaseOrderPdfService::productText(item), product);
        QCOMPARE(PurchaseOrderPdfService::quantityText(item), quantity);
    }

    void purchaseOrderStatusesAndWords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("draft") << u"draft"_s << u"ร่าง"_s << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("upper case") << u"CONFIRMED"_s << u"ยืนยันแล้ว"_s << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("received") << u"received"_s << u"รับสินค้าแล้ว"_s << QColor(0x4C, 0xAF, 0x50);
        QTest::newRow("cancelled") << u"Cancelled"_s << u"ยกเลิก"_s << QColor(0xF4, 0x43, 0x36);
        // An unknown status is printed as it came, in grey. The rows above also show that known
        // ones match in any letter case.
        QTest::newRow("other") << u"partial"_s << u"partial"_s << QColor(0x9E, 0x9E, 0x9E);
    }
    void purchaseOrderStatusesAndWords()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(PurchaseOrderPdfService::statusText(status), text);
        QCOMPARE(Seam::_getStatusColor(status), colour);
        // The number is split at the million: 12 is read first and followed by the word for
        // million, then 345,678 is read digit by digit, then 90 satang. These last three checks do
        // not depend on the row and simply repeat with each one.
        QCOMPARE(Seam::_numberToThaiText(12345678.90), u"สิบสองล้านสามแสนสี่หมื่นห้าพันหกร้อยเจ็ดสิบแปดบาทเก้าสิบสตางค์"_s);
        // The satang round up to 100 and must carry into the baht: 12.996 becomes 13.00, so the
        // words say thirteen baht exactly.
        QCOMPARE(Seam::_numberToThaiText(12.996), u"สิบสามบาทถ้วน"_s);
        // The label shows the rate as a whole number, so 7.5 prints as 8%.
        QCOMPARE(PurchaseOrderPdfService::vatLabel(7.5), u"ภาษีมูลค่าเพิ่ม 8%:"_s);
    }

    void purchaseOrderReadsBack_data()
    {
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<PoArgs>("args");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const PoArgs full;
        PoArgs noPhone;
        noPhone.supplierPhone.reset();
        noPhone.vatRate = 7.5;
        PoArgs emptyName;
        // Sets an empty name, while `reset()` on the next object takes the name away. The two rows
        // that use them expect different signature lines.
        emptyName.supplierName = QString();
        PoArgs noName;
        noName.supplierName.reset();
        // The order has no received date here, so that label must be absent. The names in brackets
        // belong to the signatures, and 1500 is the third line's quantity, printed without
        // grouping.
        QTest::newRow("supplier and VAT")
            << 105.0 << u"ส่งก่อนเที่ยง"_s << full
            << QStringList { u"ใบสั่งซื้อ / PURCHASE ORDER"_s, u"เลขที่: PO-2026-0007"_s, u"วันที่: 01/12/2026"_s,
                   u"สถานะ: ยืนยันแล้ว"_s, u"ผู้จำหน่าย: บริษัท ส่งของ จำกัด"_s, u"โทร: 021110000"_s, u"ที่อยู่: 1 ถนนเพชรบุรี"_s,
                   u"ภาษีมูลค่าเพิ่ม 7%:"_s, u"105.00"_s, u"1,605.00 บาท"_s, u"หมายเหตุ: ส่งก่อนเที่ยง"_s,
                   u"(หนึ่งพันหกร้อยห้าบาทถ้วน)"_s, u"(ร้านออร์เดโล่)"_s, u"(บริษัท ส่งของ จำกัด)"_s, u"สินค้า ID:42"_s, u"1.250 kg"_s,
                   u"1500"_s, u"หน้า 1/1"_s }
            << QStringList { u"วันที่รับสินค้า"_s };
        // Without a phone the supplier box still prints its address. Empty notes leave out their
        // heading too.
        QTest::newRow("no phone, rate 7.5")
            << 105.0 << QString() << noPhone << QStringList { u"ที่อยู่: 1 ถนนเพชรบุรี"_s, u"ภาษีมูลค่าเพิ่ม 8%:"_s }
            << QStringList { u"โทร: 021110000"_s, u"หมายเหตุ"_s };
        // A tax of 0 drops the VAT line although the rate passed is still 7.
        QTest::newRow("no tax") << 0.0 << QString() << full << QStringList { u"ยอดรวม:"_s }
                                << QStringList { u"ภาษีมูลค่าเพิ่ม"_s };
        // An empty name removes the whole supplier box, phone included, and the signature has
        // empty brackets. In the next row a missing name also removes the box, but the signature
        // gets dots to write on.
        QTest::newRow("empty supplier name") << 105.0 << QString() << emptyName << QStringList { u"()"_s }
                                             << QStringList { u"ผู้จำหน่าย: "_s, u"โทร: 021110000"_s, u".........."_s };
        QTest::newRow("no supplier name") << 105.0 << QString() << noName << QStringList { u"(..................)"_s }
                                          << QStringList { u"ผู้จำหน่าย: "_s, u"ที่อยู่: 1 ถนนเพชรบุรี"_s };
    }
    void purchaseOrderReadsBack()
    {
        QFETCH(double, tax);
        QFETCH(QString, notes);
        QFETCH(PoArgs, args);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The order read here still names its supplier in each row. The rows without a supplier
        // box therefore show that the box follows the arguments and not the record.
        PurchaseOrder order = PurchaseOrder::fromJson(orderJson({}));
        order.tax = tax;
        order.notes = notes;
        // These lines add up to 20 + 500 + 1500 = 2020, while the page is expected to show
        // 1,605.00. The printed total is thus the order's own figure and not a sum of the lines.
        order.items = { poLine(42, std::nullopt, 2, 10), poLine(7, u"กาแฟคั่ว"_s, 1.25, 400, true),
            poLine(8, u"แก้วกระดาษ"_s, 1500, 1) };
        const QStringList pages = purchaseOrderPages(order, args);
        QCOMPARE(pages.size(), 1);
        // The text keeps its Thai marks (the reader moves some of them, so they are compared apart).
        QVERIFY(pages.first().contains(QChar(0x0E49)) && pages.first().contains(QChar(0x0E31)));
        // `QVERIFY2` leaves the function at the first text not found, so the message carries the
        // page's text in its compared form to help find the cause.
        for (const QString &text : present)
            QVERIFY2(pdftext::has(pages.first(), text),
                qPrintable(text + u" missing from:\n"_s + pdftext::comparable(pages.first())));
        for (const QString &text : absent)
            QVERIFY2(!pdftext::has(pages.first(), text), qPrintable(text + u" should not be printed"_s));
        // One row alone makes the picture, so the others cannot overwrite it. The PDF is generated
        // again because `purchaseOrderPages` returns just the text.
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("supplier and VAT")) {
            const auto out = purchaseOrder(order, args);
            QVERIFY(out.value);
            saveFirstPage(*out.value, u"purchase_order"_s);
        }
    }

    void purchaseOrderOverPages()
    {
        PurchaseOrder order = PurchaseOrder::fromJson(orderJson({}));
        // With a date set, the received line must appear, the opposite of what the one-page test
        // expects.
        order.receivedDate = QDateTime(QDate(2026, 12, 5), QTime(10, 0));
        // The count is searched for, from 40 in steps of 10, because how many lines fit depends on
        // the layout.
        int lines = 40;
        QStringList pages;
        // As many lines as make three pages.
        while (lines < 400) {
            order.items.clear();
            for (int i = 0; i < lines; ++i)
                order.items << poLine(i + 1, u"สินค้าทดสอบ %1"_s.arg(i + 1), 1, 10);
            pages = purchaseOrderPages(order);
            // Leaving before the count grows keeps `lines` equal to what was printed, which the
            // last check relies on. If a step jumps past three pages, or the limit is reached
            // first, the page count check fails.
            if (pages.size() >= 3)
                break;
            lines += 10;
        }
        QCOMPARE(pages.size(), 3);
        for (int page = 0; page < 3; ++page) {
            const QString &text = pages.at(page);
            // Total and signatures are expected on each page, not just on the last one.
            for (const QString &expected :
                { u"หน้า %1/3"_s.arg(page + 1), u"ใบสั่งซื้อ / PURCHASE ORDER"_s, u"วันที่รับสินค้า: 05/12/2026"_s, u"ยอดรวม:"_s,
                    u"1,605.00 บาท"_s, u"(ร้านออร์เดโล่)"_s, u"(บริษัท ส่งของ จำกัด)"_s, u"Thank you for your business"_s })
                QVERIFY2(pdftext::has(text, expected),
                    qPrintable(expected + u" missing on page "_s + QString::number(page + 1)));
        }
        // Every line once, none cut in two.
        QCOMPARE(pdftext::countIn(allText(pages), u"สินค้าทดสอบ"_s), qsizetype(lines));
    }

    // The negative total comes in through the record, and reading it succeeds. Generation then
    // fails because the amount cannot be put into words, and no PDF is returned.
    void purchaseOrderRefusesANegativeTotal()
    {
        PurchaseOrder order = PurchaseOrder::fromJson(orderJson({}, -5));
        const auto out = purchaseOrder(order);
        QVERIFY(!out.value);
        QVERIFY(out.failureText().contains(u"Thai words"_s));
    }

    void deliveryNoteDifferences_data()
    {
        QTest::addColumn<DocumentItem>("item");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QColor>("colour");
        // The difference is counted minus expected: 8 - 10 = -2.00, in red. A surplus of 2 prints
        // without a plus sign, in orange.
        QTest::newRow("short") << docLine(u"a"_s, 10, 8) << u"-2.00"_s << QColor(0xF4, 0x43, 0x36);
        QTest::newRow("over") << docLine(u"a"_s, 10, 12) << u"2.00"_s << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("equal") << docLine(u"a"_s, 10, 10) << u"0.00"_s << QColor(0x9E, 0x9E, 0x9E);
        // With no count there is no difference at all, so a dash stands where an equal line shows
        // 0.00. Both are grey.
        QTest::newRow("not counted") << docLine(u"a"_s, 10, std::nullopt) << u"-"_s << QColor(0x9E, 0x9E, 0x9E);
    }
    void deliveryNoteDifferences()
    {
        QFETCH(DocumentItem, item);
        QFETCH(QString, difference);
        QFETCH(QColor, colour);
        const std::optional<double> diff = DeliveryNotePdfService::difference(item);
        QCOMPARE(diff ? A4Style::amount(*diff) : u"-"_s, difference);
        QCOMPARE(DeliveryNotePdfService::differenceColor(item), colour);
        QCOMPARE(DeliveryNotePdfService::statusColor(Document::Confirmed), QColor(0x9C, 0x27, 0xB0));
        // A status code of 0 is not a known one and falls back to grey.
        QCOMPARE(DeliveryNotePdfService::statusColor(0), QColor(0x9E, 0x9E, 0x9E));
    }

    void deliveryNoteReadsBack_data()
    {
        QTest::addColumn<Document>("document");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QList<DocumentItem> lines { docLine(u"น้ำดื่ม 600ml"_s, 10, 8),
            docLine(u"ขนมปังกระเทียม"_s, 5, std::nullopt) };
        // The compared text runs a row's cells together, so 10.00, 8.00 and -2.00 follow the name
        // directly, and 5.00 is followed by two dashes for the missing count and difference. The
        // 13.00 pieces are 8 counted plus 5 expected: a line not yet counted enters the sum with
        // its expected quantity.
        QTest::newRow("counted and not") << goodsDocument(lines)
                                         << QStringList { u"ใบส่งสินค้า / DELIVERY NOTE"_s, u"เลขที่: DN-2026-0012"_s,
                                                u"วันที่: 03/12/2026 08:05"_s, u"ประเภท: ใบส่งสินค้า"_s,
                                                u"สถานะ: รอดำเนินการ"_s, u"อ้างอิง: INV-0099"_s, u"สร้างโดย: สมหญิง"_s,
                                                u"ข้อมูลผู้รับ"_s, u"น้ำดื่ม 600ml10.008.00-2.00"_s, u"กระเทียม5.00--"_s,
                                                u"2 รายการ"_s, u"13.00 ชิ้น"_s, u"(สมหญิง)"_s, u"(..................)"_s,
                                                u"วันที่: _______________"_s, u"หน้า 1/1"_s }
                                         << QStringList {};
        // Each fallback at once: the missing number becomes DOC- and the id, unknown type and
        // status codes print as unspecified, a missing reference drops its line, and an empty user
        // name leaves empty brackets.
        Document unnumbered = goodsDocument(QList<DocumentItem> {});
        unnumbered.documentNumber.reset();
        unnumbered.referenceNumber.reset();
        unnumbered.documentType = 7;
        unnumbered.status = 0;
        unnumbered.createdByUsername.clear();
        QTest::newRow("no number, unknown codes, no lines")
            << unnumbered
            << QStringList { u"เลขที่: DOC-57"_s, u"ประเภท: ไม่ระบุ"_s, u"สถานะ: ไม่ระบุ"_s, u"0 รายการ"_s, u"0.00 ชิ้น"_s,
                   u"()"_s }
            << QStringList { u"อ้างอิง"_s };
        // A missing item list must print like an empty one. The empty reference keeps its label,
        // unlike the missing reference in the row above.
        Document emptyReference = goodsDocument(std::nullopt);
        emptyReference.referenceNumber = QString();
        QTest::newRow("empty reference, no items")
            << emptyReference << QStringList { u"อ้างอิง:"_s, u"0 รายการ"_s } << QStringList { u"INV-0099"_s };
    }
    void deliveryNoteReadsBack()
    {
        QFETCH(Document, document);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QStringList pages = deliveryNotePages(document);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QChar(0x0E49)));
        for (const QString &text : present)
            QVERIFY2(pdftext::has(pages.first(), text),
                qPrintable(text + u" missing from:\n"_s + pdftext::comparable(pages.first())));
        for (const QString &text : absent)
            QVERIFY2(!pdftext::has(pages.first(), text), qPrintable(text + u" should not be printed"_s));
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("counted and not")) {
            const auto out = deliveryNote(document);
            QVERIFY(out.value);
            saveFirstPage(*out.value, u"delivery_note"_s);
        }
    }

    // A document of many lines: the header with the table heading and the footer with the
    // summary of the whole document and the signatures on every page; every line once.
    void deliveryNoteOverPages()
    {
        // The list keeps growing by ten from round to round and is never cleared. Each name takes
        // the size before its own line is added, so the numbers run from 1 without gaps.
        QList<DocumentItem> lines;
        QStringList pages;
        while (lines.size() < 400) {
            for (int i = 0; i < 10; ++i)
                lines << docLine(u"สินค้านับ %1"_s.arg(lines.size() + 1), 2, 2);
            pages = deliveryNotePages(goodsDocument(lines));
            if (pages.size() >= 3)
                break;
        }
        QCOMPARE(pages.size(), 3);
        const QString count = QString::number(lines.size()) + u" รายการ"_s;
        // Each line counts 2 pieces, so 60 lines would give 120.00. The summary must show the
        // whole document's figures on each page, not that page's share.
        const QString pieces = A4Style::amount(2.0 * lines.size()) + u" ชิ้น"_s;
        for (int page = 0; page < 3; ++page)
            for (const QString &expected : { u"หน้า %1/3"_s.arg(page + 1), u"รายละเอียดเอกสาร"_s, u"คาดหวัง"_s, count,
                     pieces, u"(สมหญิง)"_s, u"(..................)"_s, u"Thank you for your business"_s })
                QVERIFY2(pdftext::has(pages.at(page), expected),
                    qPrintable(expected + u" missing on page "_s + QString::number(page + 1)));
        QCOMPARE(pdftext::countIn(allText(pages), u"สินค้านับ"_s), lines.size());
    }

    // What the frame refuses: a theme colour that is not hexadecimal, a row taller than a page's
    // room. Shop details left out with their separators.
    void frameFailuresAndShopLine()
    {
        const DeliveryNotePdfService service(assetRoot());
        A4ReceiptConfig badColour;
        // A colour name that Qt itself would accept still has to fail, since the theme colour must
        // be written in hexadecimal.
        badColour.themeColor = u"blue"_s;
        auto out = tasktest::run(service.generateDeliveryNotePdf(
            badColour, goodsDocument(std::nullopt), std::nullopt, std::nullopt, u"ร้าน"_s, std::nullopt, std::nullopt));
        QVERIFY(!out.value);
        QVERIFY(out.failureText().contains(u"hexadecimal"_s));

        // One product name of 4000 short words. The spaces let it wrap, so the row grows in height
        // until no page can hold it.
        QStringList words;
        for (int i = 0; i < 4000; ++i)
            words << u"ยาว"_s;
        out = deliveryNote(goodsDocument(QList<DocumentItem> { docLine(words.join(u' '), 1, 1) }));
        QVERIFY(!out.value);
        QVERIFY(out.failureText().contains(u"taller"_s));

        // A logo path that does not exist must not stop the document. The address is empty and the
        // phone is missing, so both ways of leaving a detail out are covered.
        out = tasktest::run(service.generateDeliveryNotePdf(std::nullopt, goodsDocument(std::nullopt),
            u"/no/such/logo.png"_s, QString(), u"ร้านออร์เดโล่"_s, std::nullopt, u"0105550000001"_s));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        // `value(0)` gives an empty string if no page was read, so the test fails at the next
        // check instead of reading past the end of the list.
        const QString page = pdftext::pagesOfBytes(*out.value).value(0);
        QVERIFY(pdftext::has(page, u"ร้านออร์เดโล่|เลขที่ผู้เสียภาษี: 0105550000001"_s));
        // One separator stands between the name and the tax number, and there is none for the
        // address or phone left out.
        QCOMPARE(pdftext::countIn(page, u"|"_s), qsizetype(1));
    }
};

// Provides `main` with the application object and runs the slots. The `.moc` include after it is
// needed because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_MAIN(TestGoodsDocuments)
#include "tst_goods_documents.moc"
