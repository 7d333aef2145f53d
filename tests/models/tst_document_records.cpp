// Goods documents as the server answers them: what a read accepts, refuses and writes back.
#include "core/json_reader.h"
#include "models/counting/document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks that a goods document and its lines are read from JSON, shown as text and written back
// without loss. The fixtures hand out a fresh, readable document with one line, and the tests drop
// or replace single keys in it, so a failure points at that one change. Qt Test calls the private
// slots one by one, and a slot with a partner ending in _data runs once per row of that partner.
// No state passes between slots.
class TestDocumentRecords final : public QObject
{
    Q_OBJECT

private slots:
    void readsAFullDocument();
    void refuses_data();
    void refuses();
    void differenceDisplay_data();
    void differenceDisplay();
    void labels();
    void roundTrip();
};

namespace {

// The time in created_datetime has no zone while created_at ends in Z, so both spellings pass
// through the reader. No barcode is given, and readsAFullDocument expects productBarcode to hold
// nothing.
QJsonObject lineJson()
{
    return QJsonObject { { u"id"_s, 11 }, { u"document_id"_s, 5 }, { u"product_id"_s, 42 },
        { u"product_name"_s, u"น้ำดื่ม"_s }, { u"prefer_qty"_s, 3 }, { u"count_qty"_s, 2.5 },
        { u"created_datetime"_s, u"2026-12-01T10:00:00"_s }, { u"created_at"_s, u"2026-12-01T03:00:00Z"_s } };
}

// 10:00 at +07:00 is 03:00 UTC, the instant readsAFullDocument compares with. Username, merge time
// and item total are left out and must read as an empty text, no value and 0.
QJsonObject documentJson()
{
    return QJsonObject { { u"id"_s, 5 }, { u"document_number"_s, u"DOC-57"_s }, { u"document_type"_s, 2 },
        { u"reference_id"_s, 9 }, { u"created_datetime"_s, u"2026-12-01T10:00:00+07:00"_s }, { u"created_by"_s, 1 },
        { u"status"_s, 1 }, { u"created_at"_s, u"2026-12-01T03:00:00Z"_s },
        { u"updated_at"_s, u"2026-12-01T03:00:00Z"_s }, { u"items"_s, QJsonArray { lineJson() } } };
}

} // namespace

void TestDocumentRecords::readsAFullDocument()
{
    const Document document = Document::fromJson(documentJson());
    QCOMPARE(document.displayNumber(), u"DOC-57"_s);
    QCOMPARE(document.createdByUsername, QString());
    QVERIFY(!document.mergedAt);
    // The list below holds one line, yet the total stays 0: it is not counted from the list.
    QCOMPARE(document.totalItems, 0);
    QVERIFY(document.items);
    QCOMPARE(document.items->size(), 1);
    const DocumentItem &line = document.items->first();
    QCOMPARE(line.preferQty, 3.0); // an integer is held as a real
    QCOMPARE(line.countQty, std::optional<double>(2.5));
    QVERIFY(!line.productBarcode);
    // A time with a zone is the instant it names; one without is the shop's time, as written.
    QCOMPARE(document.createdDatetime.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(3, 0), Qt::UTC));
    // Checks the kind of time instead of an instant, so the result does not depend on the time
    // zone of the machine running the test.
    QVERIFY(line.createdDatetime.timeSpec() != Qt::UTC);

    QJsonObject bare = documentJson();
    bare.remove(u"items"_s);
    bare.remove(u"document_number"_s);
    const Document withoutLines = Document::fromJson(bare);
    // A missing list is kept apart from an empty one: items holds no value at all.
    QVERIFY(!withoutLines.items);
    // Without a document number the id, 5, is shown as text.
    QCOMPARE(withoutLines.displayNumber(), u"5"_s);
}

void TestDocumentRecords::refuses_data()
{
    QTest::addColumn<QJsonObject>("json");
    auto without = [](const QString &key) {
        QJsonObject json = documentJson();
        json.remove(key);
        return json;
    };
    // insert() replaces the value when the key is already there, so the object keeps its other
    // members unchanged.
    auto with = [](const QString &key, const QJsonValue &value) {
        QJsonObject json = documentJson();
        json.insert(key, value);
        return json;
    };
    // Both broken lines sit inside an otherwise good document: one bad line must refuse the whole
    // read, not be skipped.
    QJsonObject badLine = lineJson();
    badLine.insert(u"prefer_qty"_s, u"3"_s);
    QJsonObject lineWithoutProduct = lineJson();
    lineWithoutProduct.remove(u"product_id"_s);

    QTest::newRow("no id") << without(u"id"_s);
    QTest::newRow("no type") << without(u"document_type"_s);
    QTest::newRow("no reference id") << without(u"reference_id"_s);
    QTest::newRow("no updated_at") << without(u"updated_at"_s);
    QTest::newRow("status as text") << with(u"status"_s, u"1"_s);
    // A number is not turned into text, just as the status "1" above is not turned into a number.
    QTest::newRow("number as number") << with(u"document_number"_s, 57);
    QTest::newRow("unreadable time") << with(u"created_datetime"_s, u"yesterday"_s);
    QTest::newRow("items not a list") << with(u"items"_s, QJsonObject {});
    QTest::newRow("a line's quantity as text") << with(u"items"_s, QJsonArray { badLine });
    QTest::newRow("a line without its product") << with(u"items"_s, QJsonArray { lineWithoutProduct });
}

void TestDocumentRecords::refuses()
{
    QFETCH(QJsonObject, json);
    // Passes only when a core::JsonError is thrown; a normal return or an unrelated exception type
    // fails the row.
    QVERIFY_THROWS_EXCEPTION(core::JsonError, Document::fromJson(json));
}

void TestDocumentRecords::differenceDisplay_data()
{
    QTest::addColumn<double>("expected");
    // Values streamed into a row must have exactly the column's type, hence the spelled-out
    // std::optional<double> and 3.0 instead of 3.
    QTest::addColumn<std::optional<double>>("counted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not counted") << 3.0 << std::optional<double>() << u"-"_s;
    QTest::newRow("more") << 3.0 << std::optional<double>(5.5) << u"+2.50"_s;
    QTest::newRow("fewer") << 3.0 << std::optional<double>(1.0) << u"-2.00"_s;
    QTest::newRow("equal") << 3.0 << std::optional<double>(3.0) << u"0.00"_s;
    // The sign follows the rounded figure: 0.001 rounds to 0.00 and shows no plus, and the loss
    // below shows no minus.
    QTest::newRow("a gain too small to show") << 3.0 << std::optional<double>(3.001) << u"0.00"_s;
    QTest::newRow("a loss too small to show") << 3.0 << std::optional<double>(2.999) << u"0.00"_s;
    // Half a hundredth rounds away from zero on the decimal value, not on the binary one below it.
    QTest::newRow("a half-hundredth gain") << 0.0 << std::optional<double>(1.005) << u"+1.01"_s;
    QTest::newRow("a half-hundredth loss") << 1.005 << std::optional<double>(0.0) << u"-1.01"_s;
    // 4.005 has no exact binary form, and its error survives the subtraction, so the difference is
    // only close to 1.005 and must still show as 1.01.
    QTest::newRow("a half-hundredth gain after subtracting") << 3.0 << std::optional<double>(4.005) << u"+1.01"_s;
    QTest::newRow("a gain just under half a hundredth") << 0.0 << std::optional<double>(0.004) << u"0.00"_s;
    QTest::newRow("a loss just under half a hundredth") << 0.004 << std::optional<double>(0.0) << u"0.00"_s;
}

void TestDocumentRecords::differenceDisplay()
{
    QFETCH(double, expected);
    QFETCH(std::optional<double>, counted);
    QFETCH(QString, shown);
    DocumentItem line;
    line.preferQty = expected;
    line.countQty = counted;
    QCOMPARE(line.differenceDisplay(), shown);
}

void TestDocumentRecords::labels()
{
    QCOMPARE(Document::typeLabel(1), u"ใบส่งสินค้า"_s);
    // The filter has its own wording: type 1 reads differently here than in typeLabel.
    QCOMPARE(Document::typeFilterLabel(1), u"ใบส่งของ/ใบแจ้งหนี้"_s);
    QCOMPARE(Document::typeFilterLabel(6), u"ใบโอนเข้า"_s);
    // Type 7 and status 0 both get the same "not specified" text instead of an error.
    QCOMPARE(Document::typeLabel(7), u"ไม่ระบุ"_s);
    QCOMPARE(Document::statusLabel(3), u"ผูกกับการนับแล้ว"_s);
    QCOMPARE(Document::statusLabel(0), u"ไม่ระบุ"_s);
}

void TestDocumentRecords::roundTrip()
{
    const Document document = Document::fromJson(documentJson());
    const QJsonObject written = document.toJson();
    // value() gives undefined for a missing key, and isNull() is false for that, so this also
    // proves the key is written, with an explicit null.
    QVERIFY(written.value(u"merged_at"_s).isNull());
    QCOMPARE(Document::fromJson(written), document);

    QJsonObject bare = documentJson();
    bare.remove(u"items"_s);
    const QJsonObject writtenBare = Document::fromJson(bare).toJson();
    QVERIFY(writtenBare.value(u"items"_s).isNull());
    // A null list must read back the same as a missing one, or a bare document would change on its
    // way through toJson.
    QCOMPARE(Document::fromJson(writtenBare), Document::fromJson(bare));
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestDocumentRecords)
#include "tst_document_records.moc"
