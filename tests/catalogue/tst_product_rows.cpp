// The product cache's quick row reader: every row reads to the same product (or fails) as through
// QJsonDocument and Product::fromJson, the writer's own rows by the quick path, anything unusual
// by the full one; repeated names share one copy.
#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// A product as the cache writes it, with every optional set.
QByteArray writtenRow()
{
    // The values are picked so that edits hit one place: the product costs 12.5 and its price
    // entries 11.25, so replacing "price":12.5 leaves the entries alone.
    Product product;
    product.id = 42;
    product.name = QStringLiteral("โค้ก \"ซีโร่\"");
    product.barcode = QStringLiteral("885ABC");
    product.price = 12.5;
    product.cost = 7;
    product.minStock = 3;
    product.maxStock = 90;
    product.useTax = false;
    product.categoryId = 2;
    product.categoryName = QStringLiteral("เครื่องดื่ม");
    product.userId = 1;
    product.description = QStringLiteral("กระป๋อง 325 มล.");
    product.imageUrl = QStringLiteral("/uploads/coke.png");
    product.isActive = false;
    product.productType = Product::kBom;
    product.hasBom = product.hasPackage = product.isWeight = product.isSerial = true;
    product.productGroupId = 8;
    // A leap day with 7 milliseconds, so a reader that drops the fraction of a second or miscounts
    // February gives a different createdAt.
    product.createdAt = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7), Qt::UTC);
    product.updatedAt = QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    ProductPricelistPrice entry;
    entry.id = 5;
    entry.pricelistId = 2;
    entry.pricelistName = QStringLiteral("ส่ง");
    entry.price = 11.25;
    entry.createdAt = entry.updatedAt = product.createdAt;
    product.pricelistPrices = { entry, entry };
    // The two entries differ only in pricelistId and carry the same list name, which the sharing
    // test needs.
    product.pricelistPrices[1].pricelistId = 3;
    return QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact);
}

// The writer's row with one piece of its text replaced.
QByteArray edited(const QByteArray &from, const QByteArray &to)
{
    // Works on the compact text, so a piece to replace must be spelt as JSON, without blanks and
    // with quotes in the name as \". Every occurrence is replaced, not just the first.
    QByteArray row = writtenRow();
    // QByteArray::replace does nothing when the text is absent, and the case would then test the
    // unedited row. The replace calls chained after edited() or made on kLeast have no such check.
    if (!row.contains(from))
        qFatal("bad fixture: %s", from.constData());
    return row.replace(from, to);
}

// Here id comes first, while QJsonObject writes its keys sorted, so this row also tries another
// key order. updated_at must stay last: the bad date case finds it by the closing brace.
const QByteArray kLeast = R"({"id":1,"name":"น้ำ","category_id":2,"user_id":3,)"
                          R"("created_at":"2024-01-01T00:00:00.000Z","updated_at":"2024-01-01T00:00:00.000Z"})";

// The product through the full reader, or the error it gives.
struct Reading
{
    // Empty when reading failed; error then holds the message, and is empty after a success.
    std::optional<Product> product;
    QString error;
};

// Turns a thrown JsonError into a value, so that both readers' failures can be compared like
// results. Other exceptions pass through and fail the test.
template <class F> Reading readingOf(F &&read)
{
    try {
        return { read(), {} };
    } catch (const core::JsonError &e) {
        return { std::nullopt, e.message() };
    }
}

// Gives the expected result for each row, so the table needs no expected products or messages of
// its own.
Reading fullReading(const QByteArray &row)
{
    return readingOf([&] {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(row, &error);
        // QJsonDocument also parses a top-level list without error, hence the isObject check. The
        // message is compared word for word with the one from ProductRowReader.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw core::JsonError(QStringLiteral("a cached product is not a JSON object"));
        return Product::fromJson(document.object());
    });
}

} // namespace

class TstProductRows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheFullReader_data()
    {
        QTest::addColumn<QByteArray>("row");
        // Whether readQuick is expected to return a product. False does not mean the row is bad:
        // 7e0 is valid JSON for 7, yet it is left to the full reader.
        QTest::addColumn<bool>("quick");
        QTest::newRow("the writer's row") << writtenRow() << false; // the escaped quote in the name
        // The pattern takes the blank before the quoted word too, leaving a name without escapes;
        // the other edits of the written row that expect the quick path remove it as well.
        QTest::newRow("the writer's row, plain name") << edited(R"( \"ซีโร่\")", "") << true;
        QTest::newRow("least, defaults") << kLeast << true;
        QTest::newRow("nulls for optionals") << edited(R"("barcode":"885ABC")", R"("barcode":null)")
                                                    .replace(R"("max_stock":90)", R"("max_stock":null)")
                                                    .replace(R"( \"ซีโร่\")", "")
                                             << true;
        QTest::newRow("blanks around everything") << QByteArray(
            " {\n \"id\" : 1 ,\t\"name\":\"x\",\"category_id\":2,\"user_id\":3,\r\n"
            "\"created_at\":\"2024-01-01T00:00:00.000Z\",\"updated_at\":\"2024-01-01T00:00:00.000Z\","
            "\"pricelist_prices\" : [ ] } ") << true;
        QTest::newRow("whole reals as integers")
            << edited(R"("id":42)", R"("id":42.0)").replace(R"( \"ซีโร่\")", "") << true;
        // 15:00 at +07:00 is 08:00 UTC, the same instant as the text it replaces. Only the
        // product's own updated_at matches, as the entries carry the created date.
        QTest::newRow("other date forms")
            << edited(R"("updated_at":"2024-03-01T08:00:00.000Z")", R"("updated_at":"2024-03-01 15:00:00+07:00")")
                   .replace(R"( \"ซีโร่\")", "")
            << true;
        // replace edits in place and kLeast is const, so each case works on a copy.
        QTest::newRow("null price list") << QByteArray(kLeast).replace(R"("id":1)", R"("id":1,"pricelist_prices":null)")
                                         << true;
        QTest::newRow("a key of its own")
            << QByteArray(kLeast).replace(R"("id":1)", R"("id":1,"colour":"red")") << false;
        QTest::newRow("price as text") << edited(R"("price":12.5)", R"("price":" 12.5 ")") << false;
        QTest::newRow("price of a flag") << QByteArray(kLeast).replace(R"("id":1)", R"("id":1,"price":true)") << true;
        QTest::newRow("exponent") << edited(R"("cost":7)", R"("cost":7e0)") << false;
        QTest::newRow("packaging units") << edited(R"("id":42)", R"("id":42,"packagings":[])") << false;
        QTest::newRow("key given twice") << edited(R"("id":42)", R"("id":42,"id":43)") << false;
        QTest::newRow("leading zero") << edited(R"("id":42)", R"("id":042)") << false;
        // This is 2^53 + 1, the first whole number a double cannot hold.
        QTest::newRow("id past exact doubles")
            << QByteArray(kLeast).replace(R"("id":1)", R"("id":9007199254740993)") << false;
        // Failures: both readers refuse, with the same error.
        QTest::newRow("fractional id") << QByteArray(kLeast).replace(R"("id":1)", R"("id":1.5)") << false;
        QTest::newRow("name missing") << QByteArray(kLeast).replace(R"("name":"น้ำ",)", "") << false;
        QTest::newRow("flag of a number")
            << QByteArray(kLeast).replace(R"("id":1)", R"("id":1,"is_active":1)") << false;
        QTest::newRow("price list of a number")
            << QByteArray(kLeast).replace(R"("id":1)", R"("id":1,"pricelist_prices":5)") << false;
        QTest::newRow("price entry of null")
            << edited(R"("pricelist_prices":[{)", R"("pricelist_prices":[null,{)") << false;
        // The closing brace in the pattern limits the edit to updated_at; created_at has the same
        // date and stays valid.
        QTest::newRow("date not a date") << QByteArray(kLeast).replace("2024-01-01T00:00:00.000Z\"}", "2024-13-01\"}")
                                         << false;
        QTest::newRow("cut short") << kLeast.left(kLeast.size() - 1) << false;
        QTest::newRow("text after the object") << kLeast + "{}" << false;
        // Thai letters take three bytes in UTF-8; these two begin one and leave it unfinished.
        QTest::newRow("broken UTF-8") << QByteArray(kLeast).replace("น้ำ", "\xe0\xb8") << false;
        QTest::newRow("a list, not an object") << QByteArray("[") + kLeast + "]" << false;
    }

    // Runs once for each row of the table above.
    void readsAsTheFullReader()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, quick);
        ProductRowReader reader;
        // Checked apart from read(), whose result alone would not show which path was taken.
        QCOMPARE(reader.readQuick(row).has_value(), quick);
        const Reading expected = fullReading(row);
        const Reading actual = readingOf([&] { return reader.read(row); });
        QCOMPARE(actual.error, expected.error);
        QCOMPARE(actual.product.has_value(), expected.product.has_value());
        // Both readers failed with the same message by now, so there is no product to compare.
        if (!expected.product)
            return;
        QCOMPARE(QJsonDocument(actual.product->toJson()).toJson(), QJsonDocument(expected.product->toJson()).toJson());
        // QDateTime equality compares instants, so 15:00+07:00 equals 08:00Z; the time spec
        // therefore gets a check of its own below.
        QCOMPARE(actual.product->createdAt, expected.product->createdAt);
        QCOMPARE(actual.product->updatedAt, expected.product->updatedAt);
        QCOMPARE(actual.product->updatedAt.timeSpec(), expected.product->updatedAt.timeSpec());
        // Keeps a missing barcode apart from an empty one.
        QCOMPARE(actual.product->barcode.has_value(), expected.product->barcode.has_value());
    }

    void repeatedNamesShareOneCopy()
    {
        const QByteArray row = edited(R"( \"ซีโร่\")", "");
        // Both reads must go through the same reader for the copies to be shared between rows.
        ProductRowReader reader;
        const Product first = reader.read(row);
        const Product second = reader.read(row);
        // The text is checked as well, since sharing alone would not show that it is the right
        // name.
        QCOMPARE(second.categoryName, QStringLiteral("เครื่องดื่ม"));
        QVERIFY(first.categoryName.isSharedWith(second.categoryName));
        // Compares entry 0 of one row with entry 1 of the other, so sharing has to hold across
        // entries as well as rows.
        QVERIFY(first.pricelistPrices.at(0).pricelistName.isSharedWith(second.pricelistPrices.at(1).pricelistName));
        // Product names are not pooled: equal text read twice gives two separate strings.
        QVERIFY(!first.name.isSharedWith(second.name));
    }
};

QTEST_GUILESS_MAIN(TstProductRows)
#include "tst_product_rows.moc"
