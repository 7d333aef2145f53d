// The whole catalogue's answer read as its bytes arrive, in chunks of any size: the same products,
// the same lines for the ones left out and the same rest of the answer as a JSON document of the
// whole body gives; cache rows that read back to the same products and keep none of the answer's
// other keys; batches that bound what is held; answers in another shape failing; and the limits
// on one record and on the count.
#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_answer_reader.h"
#include "models/products/product_row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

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

// The stream's reading of a body handed over in chunks of `chunk` bytes.
struct StreamReading
{
    QJsonObject envelope;
    QList<Product> products;
    QList<QByteArray> rows;
    QStringList skipped;
    qsizetype largestBatch = 0;
};

StreamReading streamed(const QByteArray &body, qsizetype chunk, qsizetype recordLimit = 1024 * 1024,
    qint64 countLimit = core::JsonListStream::kDefaultCountLimit)
{
    StreamReading reading;
    ProductAnswerReader reader(
        [&reading](ProductAnswerReader::Batch &batch) {
            reading.largestBatch = std::max(reading.largestBatch, batch.products.size());
            reading.products.append(batch.products);
            reading.rows.append(batch.rows);
        },
        recordLimit, countLimit);
    for (qsizetype at = 0; at < body.size(); at += chunk)
        reader.take(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
    reading.envelope = reader.finish();
    reading.skipped = reader.skipped();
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
        const std::optional<StreamReading> read = streamed(body, body.size() + 1);
        // Whole, and cut at every kind of place: inside texts, escapes, keys, numbers and blanks.
        for (const qsizetype chunk : { body.size() + 1, qsizetype(1), qsizetype(7), qsizetype(64) }) {
            const StreamReading cut = streamed(body, chunk);
            QCOMPARE(cut.envelope, expected.envelope);
            QCOMPARE(cut.skipped, expected.skipped);
            QCOMPARE(cut.rows, read->rows);
        }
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

    // A long list is handed on in batches, in order, with the lines of the ones left out in
    // order, wherever they fall.
    void longListsComeInBatches()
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
        const StreamReading read = streamed(body, 4096);
        QCOMPARE(read.skipped, expected.skipped);
        QCOMPARE(read.skipped.size(), 3);
        QCOMPARE(read.largestBatch, ProductAnswerReader::kBatchSize);
        QCOMPARE(read.products.size(), expected.products.size());
        QCOMPARE(read.rows.size(), expected.products.size());
        ProductRowReader rows;
        for (qsizetype i = 0; i < read.products.size(); ++i) {
            QCOMPARE(read.products.at(i).id, expected.products.at(i).id);
            QCOMPARE(read.products.at(i).name, expected.products.at(i).name);
            QCOMPARE(rows.read(read.rows.at(i)).id, expected.products.at(i).id);
        }
    }

    // One record past its limit, or one record too many, refuses the answer; at the limits it reads.
    void limitsOnOneRecordAndTheCount()
    {
        const QByteArray product = serverProduct();
        const QByteArray body = answerOf({ product, product, product });
        QCOMPARE(streamed(body, 100, product.size(), 3).products.size(), 3);
        QVERIFY_THROWS_EXCEPTION(core::JsonListStream::TooLarge, streamed(body, 100, product.size() - 1, 3));
        QVERIFY_THROWS_EXCEPTION(core::JsonListStream::TooLarge, streamed(body, 100, product.size(), 2));
        // The members beside the list are bounded as well.
        const QByteArray padded = "{\"message\":\"" + QByteArray(product.size(), 'x') + "\",\"data\":[]}";
        QVERIFY_THROWS_EXCEPTION(core::JsonListStream::TooLarge, streamed(padded, 100, product.size(), 3));
    }

    // Bytes that cannot be such an answer fail it, wherever the chunks are cut; an answer whose
    // "data" is missing or no list reads, and its reader says so.
    void failsOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray product = serverProduct();
        QTest::newRow("a list") << QByteArray("[" + product + "]");
        QTest::newRow("data twice") << QByteArray("{\"data\":[],\"data\":[" + product + "]}");
        QTest::newRow("an escaped key spelling the list twice")
            << QByteArray("{\"d\\u0061ta\":[],\"data\":[" + product + "]}");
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

    void failsOtherShapes()
    {
        QFETCH(QByteArray, body);
        for (const qsizetype chunk : { body.size() + 1, qsizetype(1), qsizetype(5) })
            QVERIFY_THROWS_EXCEPTION(core::JsonError, streamed(body, chunk));
    }

    void readsWhatItsReaderRefuses_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonObject>("envelope");
        QTest::newRow("no data") << QByteArray("{\"success\":true}") << QJsonObject { { u"success"_s, true } };
        QTest::newRow("empty object") << QByteArray(" {} ") << QJsonObject();
        QTest::newRow("data not a list") << QByteArray("{\"data\":{\"id\":1}}")
                                         << QJsonObject { { u"data"_s, QJsonObject { { u"id"_s, 1 } } } };
        QTest::newRow("refused") << QByteArray("{\"success\":false,\"message\":\"no\",\"data\":[]}")
                                 << QJsonObject { { u"success"_s, false }, { u"message"_s, u"no"_s },
                                        { u"data"_s, QJsonArray() } };
    }

    void readsWhatItsReaderRefuses()
    {
        QFETCH(QByteArray, body);
        QFETCH(QJsonObject, envelope);
        const StreamReading read = streamed(body, 3);
        QCOMPARE(read.envelope, envelope);
        QVERIFY(read.products.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCatalogueAnswer)
#include "tst_catalogue_answer.moc"
