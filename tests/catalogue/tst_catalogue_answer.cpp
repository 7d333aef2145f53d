// The whole catalogue's answer read straight from its bytes: the same products, the same lines for
// the ones left out and the same rest of the answer as a JSON document of the whole body gives;
// cache rows that read back to the same products and keep none of the answer's other keys; and
// every answer in another shape left to the usual parse.
#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_answer_reader.h"
#include "models/products/product_row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// One product as the shop server lists it: keys the cache does not keep at both levels.
const QByteArray kServerProduct
    = "{\"id\":7,\"name\":\"น้ำดื่ม 600 มล.\",\"barcode\":\"8850000000007\",\"sku\":\"W-600\",\"price\":7.50,\"cost\":4,"
      "\"min_stock\":0,\"max_stock\":null,\"use_tax\":true,\"category_id\":2,\"category_name\":\"เครื่องดื่ม\",\"user_id\":1,"
      "\"description\":null,\"image_url\":null,\"is_active\":true,\"product_type\":1,\"has_bom\":false,"
      "\"has_package\":false,\"is_weight\":false,\"is_serial\":false,\"product_group_id\":null,\"stock_quantity\":12.0,"
      "\"unit\":\"ขวด\",\"tags\":[\"a\",{\"b\":[1,2.5,null]}],\"created_at\":\"2024-01-01T08:00:00.000000Z\","
      "\"updated_at\":\"2024-01-02 09:30:00\",\"pricelist_prices\":[{\"id\":1,\"product_id\":7,\"pricelist_id\":2,"
      "\"pricelist_name\":\"ส่ง\",\"price\":7,\"created_at\":\"2024-01-01T08:00:00.000Z\","
      "\"updated_at\":\"2024-01-01T08:00:00+07:00\"}]}";

QByteArray serverProduct(const QByteArray &from = {}, const QByteArray &to = {})
{
    QByteArray product = kServerProduct;
    if (!from.isEmpty() && !product.contains(from))
        qFatal("bad fixture: %s", from.constData());
    return from.isEmpty() ? product : product.replace(from, to);
}

QByteArray answerOf(const QList<QByteArray> &elements)
{
    return "{\"success\":true,\"message\":\"ok\",\"data\":[" + elements.join(',') + "]}";
}

// What a JSON document of the whole body gives: the rest of the answer, the readable products and
// a line for each element left out.
struct WholeReading
{
    QJsonObject envelope;
    QList<Product> products;
    QStringList skipped;
};

WholeReading wholeReading(const QByteArray &body)
{
    WholeReading reading;
    reading.envelope = QJsonDocument::fromJson(body).object();
    const QJsonArray items = reading.envelope.value(u"data").toArray();
    reading.envelope.insert(QStringLiteral("data"), QJsonArray());
    for (qsizetype i = 0; i < items.size(); ++i) {
        try {
            if (!items.at(i).isObject())
                throw core::JsonError(QStringLiteral("not an object"));
            reading.products.append(Product::fromJson(items.at(i).toObject()));
        } catch (const core::JsonError &e) {
            reading.skipped.append(ProductAnswerReader::skippedLine(i, items.at(i), e.message()));
        }
    }
    return reading;
}

QByteArray cacheText(Product product)
{
    product.packagings.clear(); // the cache form has none
    return QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

class TstCatalogueAnswer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("quickRows"); // rows that are the answer's own text
        QTest::newRow("the server's products")
            << answerOf({ serverProduct(), serverProduct("\"id\":7", "\"id\":8") }) << 2;
        QTest::newRow("an empty list") << answerOf({}) << 0;
        QTest::newRow("blanks everywhere") << QByteArray(
            " \n{ \"data\" : [ " + serverProduct() + " ,\n" + serverProduct() + " ] ,\"success\":true }\r\n")
                                           << 2;
        QTest::newRow("escapes and exponents go the full way") << answerOf(
            { serverProduct("น้ำดื่ม", "\\\"น้ำ\\\""), serverProduct("\"sku\":\"W-600\"", "\"sku\":1e3"), serverProduct() })
                                                               << 1;
        QTest::newRow("packaging units go the full way") << answerOf({ serverProduct("\"id\":7,",
            "\"id\":7,\"packagings\":[{\"id\":1,\"product_id\":7,\"name\":\"แพ็ค\","
            "\"quantity_per_package\":6,\"price_per_package\":40,"
            "\"created_at\":\"2024-01-01\",\"updated_at\":\"2024-01-01\"}],") })
                                                         << 0;
        QTest::newRow("unreadable elements are left out with a line") << answerOf(
            { "null", "5", serverProduct("\"id\":7", "\"id\":7.5"), serverProduct("2024-01-02 09:30:00", "soon"), "[]",
                serverProduct() }) << 1;
        QTest::newRow("other members around the list")
            << QByteArray("{\"meta\":{\"total\":1,\"list\":[1,{\"x\":\"]}\"}]},\"data\":[" + serverProduct()
                   + "],\"message\":\"a \\\"quoted\\\" ]} text\"}")
            << 1;
    }

    void readsAsTheWholeDocument()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, quickRows);
        const WholeReading expected = wholeReading(body);
        const std::optional<ProductAnswerReader::Result> read = ProductAnswerReader().read(body);
        QVERIFY(read);
        QCOMPARE(read->envelope, expected.envelope);
        QCOMPARE(read->skipped, expected.skipped);
        QCOMPARE(read->products.size(), expected.products.size());
        QCOMPARE(read->rows.size(), read->products.size());
        int quick = 0;
        ProductRowReader rows;
        for (qsizetype i = 0; i < read->products.size(); ++i) {
            const Product &product = read->products.at(i);
            QCOMPARE(
                QJsonDocument(product.toJson()).toJson(), QJsonDocument(expected.products.at(i).toJson()).toJson());
            QCOMPARE(product.packagings.size(), expected.products.at(i).packagings.size());
            QCOMPARE(product.updatedAt.timeSpec(), expected.products.at(i).updatedAt.timeSpec());
            // The row reads back to the same product, by the quick path when it is the answer's text.
            const QByteArray &row = read->rows.at(i);
            QVERIFY2(!row.contains("sku") && !row.contains("product_id") && !row.contains("packagings"), row);
            QCOMPARE(cacheText(rows.read(row)), cacheText(product));
            if (row != cacheText(product)) {
                QVERIFY(rows.readQuick(row));
                ++quick;
            }
        }
        QCOMPARE(quick, quickRows);
    }

    // A long list is read in shares on several threads: the same products, in order, and the
    // lines of the ones left out in order, wherever they fall.
    void longListsReadOnSeveralThreads()
    {
        QList<QByteArray> elements;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            if (i % 6667 == 0)
                elements.append(serverProduct("\"id\":7", "\"id\":" + id + ".5")); // left out
            else if (i % 5000 == 1)
                elements.append(
                    serverProduct("น้ำดื่ม", "\\\"" + id + "\\\"").replace("\"id\":7", QByteArray("\"id\":" + id)));
            else
                elements.append(serverProduct("\"id\":7", "\"id\":" + id));
        }
        const QByteArray body = answerOf(elements);
        const WholeReading expected = wholeReading(body);
        const std::optional<ProductAnswerReader::Result> read = ProductAnswerReader().read(body);
        QVERIFY(read);
        QCOMPARE(read->skipped, expected.skipped);
        QCOMPARE(read->skipped.size(), 3);
        QCOMPARE(read->products.size(), expected.products.size());
        QCOMPARE(read->rows.size(), expected.products.size());
        ProductRowReader rows;
        for (qsizetype i = 0; i < read->products.size(); ++i) {
            QCOMPARE(read->products.at(i).id, expected.products.at(i).id);
            QCOMPARE(read->products.at(i).name, expected.products.at(i).name);
            QCOMPARE(rows.read(read->rows.at(i)).id, expected.products.at(i).id);
        }
    }

    // Answers read as usual instead: their errors (or their reading) are the usual ones.
    void leavesOtherShapesToTheUsualParse_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray product = serverProduct();
        QTest::newRow("a list") << QByteArray("[" + product + "]");
        QTest::newRow("no data") << QByteArray("{\"success\":true}");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("data not a list") << QByteArray("{\"data\":{\"id\":1}}");
        QTest::newRow("data twice") << QByteArray("{\"data\":[],\"data\":[" + product + "]}");
        QTest::newRow("an escaped key") << QByteArray("{\"d\\u0061ta\":[],\"data\":[" + product + "]}");
        QTest::newRow("cut short") << answerOf({ product }).chopped(2);
        QTest::newRow("text after the answer") << answerOf({ product }) + "x";
        QTest::newRow("a comma too many") << QByteArray("{\"data\":[" + product + ",]}");
        QTest::newRow("a malformed element") << answerOf({ "{\"id\":1,}", product });
        QTest::newRow("elements without a comma") << QByteArray("{\"data\":[" + product + " " + product + "]}");
        QTest::newRow("a malformed member beside the list") << QByteArray("{\"message\":tru,\"data\":[]}");
        QTest::newRow("broken UTF-8 beside the list") << QByteArray("{\"message\":\"\xe0\xb8\",\"data\":[]}");
        QTest::newRow("a bracket of the wrong kind") << QByteArray("{\"data\":[{\"id\":1,\"name\":[}],\"x\":{]}]"
                                                                   "}");
    }

    void leavesOtherShapesToTheUsualParse()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!ProductAnswerReader().read(body));
    }
};

QTEST_GUILESS_MAIN(TstCatalogueAnswer)
#include "tst_catalogue_answer.moc"
