// The stand-in shop server over real HTTP: paging, search and filters of the generic resources,
// 404s, writes with their validation, delete refusals for referenced rows, the route/guard hooks
// and the seeded demo catalogue.
#include "ean13.h"
#include "json_reply.h"
#include "password_hash.h"
#include "seed/demo_seed.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

using HttpResult = StandinClient::Result;

// The base of the expected totals: with 500 generated products the shared shop holds 512, and a
// server started without extras holds exactly these twelve. Adding a product to the seed means
// changing this number and the literal page counts and search totals below.
constexpr int kSeededProducts = 12;
// The size matters beyond being large. The filter rows expect half of the generated products to
// match an English search and a quarter to fall in category 2, so it must stay divisible by four,
// and the paging rows have 52 and 6 pages written out for 512 records.
constexpr int kExtraProducts = 500;

} // namespace

// Drives real servers through one signed-in client. Tests that only read share the server built in
// initTestCase, while a test that writes or changes routes starts its own, so no test depends on
// what another left behind. QTest pairs each slot with the slot of the same name ending in _data
// and runs it once per row.
class TstStandinResources final : public QObject
{
    Q_OBJECT

private:
    // Takes the server as an argument so that the one client can talk to the shared shop as well
    // as to a test's private one.
    HttpResult call(const StandinServer &server, const QByteArray &verb, const QString &pathAndQuery,
        const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // Reaches the shared shop only. A test with its own server has to use call, or it would read
    // data its writes never touched.
    HttpResult get(const QString &pathAndQuery) { return call(*m_shop, "GET", pathAndQuery); }
    static std::unique_ptr<StandinServer> startServer(int extraProducts, const QString &dbPath = {}, bool fresh = true);
    // Text that does not parse yields an empty object rather than an error, so a mistyped literal
    // shows up as a failed comparison.
    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

    StandinClient m_client; // signs in as the demo admin
    std::unique_ptr<StandinServer> m_shop; // 500 generated products; tests here only read it

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ean13_data();
    void ean13();

    void listPaging_data();
    void listPaging();
    void pagingNumbersAreBounded_data();
    void pagingNumbersAreBounded();
    void searchAndFilters_data();
    void searchAndFilters();
    void recordsHaveTypedValues();
    void plainListsAnswerArrays();
    void unknownRecordsAnswer404_data();
    void unknownRecordsAnswer404();

    void createAndUpdate();
    void invalidWritesAnswerValidationErrors_data();
    void invalidWritesAnswerValidationErrors();
    void deleteRefusedWhileReferenced();
    void deleteRemovesOwnedRows();

    void guardsAndReplacedRoutes();
    void seededBarcodesAreValidAndUnique();
    void demoRunSellsAWeighedProduct();
    void seededUsersHaveSaltedHashes();
    void keptDatabaseSurvivesRestart();
    void refusesNonLoopbackAddress();
};

HttpResult TstStandinResources::call(const StandinServer &server, const QByteArray &verb, const QString &pathAndQuery,
    const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // The extra headers travel with the signed request, which lets a test add one that a guard
    // looks at while the sign-in stays valid.
    return m_client.signedCall(server, verb, pathAndQuery, body, headers);
}

// Returns null when the server does not start, so callers check the pointer before using it. With
// an existing path, fresh decides whether the file's records are kept or replaced by a new seed.
std::unique_ptr<StandinServer> TstStandinResources::startServer(int extraProducts, const QString &dbPath, bool fresh)
{
    StandinOptions options;
    options.extraProducts = extraProducts;
    options.databasePath = dbPath;
    options.freshDatabase = fresh;
    auto server = std::make_unique<StandinServer>(options);
    if (!server->start()) {
        // The error text is read from the server object, which is destroyed on return, so it has
        // to be logged here; the caller sees only the null pointer.
        qWarning() << "stand-in did not start:" << server->errorString();
        return nullptr;
    }
    return server;
}

void TstStandinResources::initTestCase()
{
    // Generating 500 products once and sharing them spares each reading test its own seeding. If a
    // check in this function fails, QTest runs none of the test functions, so they can use m_shop
    // without testing it for null.
    m_shop = startServer(kExtraProducts);
    QVERIFY(m_shop);
    QVERIFY(m_shop->port() != 0);
    QCOMPARE(m_shop->baseUrl().host(), QStringLiteral("127.0.0.1"));
}

void TstStandinResources::cleanupTestCase()
{
    m_shop.reset();
}

void TstStandinResources::ean13_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    // The check digit brings the weighted sum to a multiple of ten, with weights 1 and 3
    // alternating from the left. Here the first twelve digits give 20 + 3 × 23 = 89, so the last
    // digit must be 1.
    QTest::newRow("known valid") << QStringLiteral("4006381333931") << true;
    QTest::newRow("known valid, check 4") << QStringLiteral("9780143007234") << true;
    // The edge of the formula: the first twelve digits sum to 13 + 3 × 9 = 40, already a multiple
    // of ten, so the check digit must come out as 0 and not as 10.
    QTest::newRow("check digit 0") << QStringLiteral("8850000000010") << true;
    QTest::newRow("wrong check digit") << QStringLiteral("4006381333932") << false;
    // The first valid code without its check digit. It is all digits, so only the length rules it
    // out.
    QTest::newRow("twelve digits") << QStringLiteral("400638133393") << false;
    // Thirteen characters long, so a length test alone would accept it; each character has to be
    // checked as a digit.
    QTest::newRow("letter inside") << QStringLiteral("40063813339A1") << false;
    QTest::newRow("empty") << QString() << false;
}

void TstStandinResources::ean13()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(Ean13::isValid(code), valid);
    // Completion is tried only on valid codes because first(12) requires at least twelve
    // characters, which the empty row does not have.
    if (valid)
        QCOMPARE(Ean13::complete(QStringView(code).first(12)), code);
}

void TstStandinResources::listPaging_data()
{
    // 12 + 500 = 512 records, which makes 52 pages of ten, the last holding two, and 6 pages of a
    // hundred, the last holding twelve.
    constexpr int total = kSeededProducts + kExtraProducts;
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstId");
    QTest::addColumn<int>("totalPages");
    QTest::addColumn<bool>("hasNext");
    QTest::addColumn<bool>("hasPrevious");
    QTest::newRow("defaults") << QString() << 1 << 10 << 10 << 1 << 52 << true << false;
    // The first id is (2 - 1) × 10 + 1 = 11. Such sums work because the shared shop lists products
    // by id from 1 without gaps, which is one reason no test may delete from it.
    QTest::newRow("page 2 of 52") << QStringLiteral("page=2&per_page=10") << 2 << 10 << 10 << 11 << 52 << true << true;
    QTest::newRow("middle page of 100") << QStringLiteral("page=3&per_page=100") << 3 << 100 << 100 << 201 << 6 << true
                                        << true;
    // Five full pages cover 500 records, so the sixth starts at id 501 and carries the remaining
    // 12.
    QTest::newRow("short last page") << QStringLiteral("page=6&per_page=100") << 6 << 100 << total - 500 << 501 << 6
                                     << false << true;
    // A page beyond the last is a normal answer with an empty list, not an error. The requested
    // page number is echoed back, and has_previous stays true. The first id of 0 is a filler that
    // is not compared when no records are expected.
    QTest::newRow("past the end") << QStringLiteral("page=9&per_page=100") << 9 << 100 << 0 << 0 << 6 << false << true;
    QTest::newRow("one page holds all") << QStringLiteral("per_page=1000") << 1 << 1000 << total << 1 << 1 << false
                                        << false;
    // Values that cannot be read as a positive number fall back to the defaults, page 1 and ten
    // per page, and the request still succeeds. This differs from the record filters, where an
    // unreadable value answers 400.
    QTest::newRow("unreadable values fall back")
        << QStringLiteral("page=x&per_page=-5") << 1 << 10 << 10 << 1 << 52 << true << false;
    QTest::newRow("zero and negative fall back")
        << QStringLiteral("page=-3&per_page=0") << 1 << 10 << 10 << 1 << 52 << true << false;
    // Twenty digits do not fit a 64-bit integer, so the number cannot be read and falls back to
    // page 1 instead of being cut to the largest page.
    QTest::newRow("wider than 64 bits") << QStringLiteral("page=99999999999999999999") << 1 << 10 << 10 << 1 << 52
                                        << true << false;
    // The largest signed 64-bit value can still be read, so it is limited to page 1000000 rather
    // than replaced by the default. The limits keep the row offset small: at most 999999 × 10000,
    // just under ten billion, where multiplying the raw values would overflow.
    QTest::newRow("largest page number") << QStringLiteral("page=9223372036854775807") << 1000000 << 10 << 0 << 0 << 52
                                         << false << true;
    QTest::newRow("largest page size") << QStringLiteral("per_page=9223372036854775807") << 1 << 10000 << total << 1
                                       << 1 << false << false;
    // With the page size cut to 10000 all 512 records fit on one page, yet the page number stays
    // at 1000000, so the list is empty and has_previous is true although total_pages is 1.
    QTest::newRow("both largest") << QStringLiteral("page=9223372036854775807&per_page=9223372036854775807") << 1000000
                                  << 10000 << 0 << 0 << 1 << false << true;
}

void TstStandinResources::listPaging()
{
    QFETCH(QString, query);
    QFETCH(int, page);
    QFETCH(int, perPage);
    QFETCH(int, count);
    QFETCH(int, firstId);
    QFETCH(int, totalPages);
    QFETCH(bool, hasNext);
    QFETCH(bool, hasPrevious);

    // The defaults row leaves a bare question mark at the end of the path, so an empty query
    // string is covered as well.
    const HttpResult result = get(QStringLiteral("/api/products?") + query);
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body.value(u"success").toBool(), true);
    const QJsonObject data = result.body.value(u"data").toObject();
    const QJsonArray records = data.value(u"data").toArray();
    const QJsonObject pagination = data.value(u"pagination").toObject();
    QCOMPARE(records.size(), count);
    // An empty page has no first record to compare; calling first() on an empty array would be
    // invalid.
    if (count > 0)
        QCOMPARE(records.first().toObject().value(u"id").toInt(), firstId);
    QCOMPARE(pagination.value(u"current_page").toInt(), page);
    QCOMPARE(pagination.value(u"per_page").toInt(), perPage);
    QCOMPARE(pagination.value(u"total_pages").toInt(), totalPages);
    // The total appears under two keys, and both must carry the count of all matching records, not
    // the number on this page.
    QCOMPARE(pagination.value(u"total_records").toInt(), kSeededProducts + kExtraProducts);
    QCOMPARE(pagination.value(u"total").toInt(), kSeededProducts + kExtraProducts);
    QCOMPARE(pagination.value(u"has_next").toBool(), hasNext);
    QCOMPARE(pagination.value(u"has_previous").toBool(), hasPrevious);
}

// The other paged routes bound their numbers the same way (the users' page size at 100).
void TstStandinResources::pagingNumbersAreBounded_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("perPage");
    // Both numbers are the largest signed 64-bit integer, so every row using this string tests the
    // upper limits and not the fallback for unreadable input.
    const QString largest = QStringLiteral("page=9223372036854775807&per_page=9223372036854775807");
    // Only this route stops at 100 per page; sharing one limit between the routes would break
    // either this row or the workers and promotions rows.
    QTest::newRow("users, largest") << QStringLiteral("/api/users?") + largest << 1000000 << 100;
    QTest::newRow("users, negative") << QStringLiteral("/api/users?page=-1&per_page=-1") << 1 << 10;
    QTest::newRow("workers, largest") << QStringLiteral("/api/workers?") + largest << 1000000 << 10000;
    QTest::newRow("workers, unreadable") << QStringLiteral("/api/workers?page=0&per_page=abc") << 1 << 10;
    QTest::newRow("promotions, largest") << QStringLiteral("/api/promotions?") + largest << 1000000 << 10000;
}

void TstStandinResources::pagingNumbersAreBounded()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(int, page);
    QFETCH(int, perPage);
    const HttpResult result = get(pathAndQuery);
    QCOMPARE(result.status, 200);
    const QJsonObject pagination = result.body.value(u"data").toObject().value(u"pagination").toObject();
    QCOMPARE(pagination.value(u"current_page").toInteger(), page);
    QCOMPARE(pagination.value(u"per_page").toInteger(), perPage);
    // The default of true makes a missing has_next fail the test, where a plain toBool() would
    // turn its absence into the expected false.
    QCOMPARE(pagination.value(u"has_next").toBool(true), false);
}

void TstStandinResources::searchAndFilters_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("total");
    QTest::newRow("Thai name part") << QStringLiteral("search=%E0%B8%82%E0%B9%89%E0%B8%B2%E0%B8%A7") << 200 << 2;
    // The query mixes cases on purpose. It has to match the 250 generated products with this
    // English name and none of the twelve seeded ones.
    QTest::newRow("English, any case") << QStringLiteral("search=sample%20ITEM") << 200 << kExtraProducts / 2;
    QTest::newRow("barcode") << QStringLiteral("search=8850000000010") << 200 << 1;
    QTest::newRow("sku prefix") << QStringLiteral("search=SNK-") << 200 << 3;
    // The encoded character is a percent sign, which in an SQL LIKE pattern matches any text.
    // Unescaped it would return all 512 products; taken literally it matches none. The underscore
    // in the next row is the single-character wildcard and follows the same rule.
    QTest::newRow("percent is literal") << QStringLiteral("search=%25") << 200 << 0;
    QTest::newRow("underscore is literal") << QStringLiteral("search=_") << 200 << 0;
    // Decoded, this is a quote followed by a condition that is true for every row and a comment
    // mark. Bound as a value it is ordinary text that no product contains, so the answer is 200
    // with no records, neither an SQL error nor the whole table.
    QTest::newRow("quote is data") << QStringLiteral("search=%27%20OR%201=1%20--") << 200 << 0;
    QTest::newRow("blank search is no search")
        << QStringLiteral("search=%20") << 200 << kSeededProducts + kExtraProducts;
    // Three seeded products and a quarter of the generated ones: 3 + 125 = 128.
    QTest::newRow("category filter") << QStringLiteral("category_id=2") << 200 << 3 + kExtraProducts / 4;
    // The two conditions narrow each other: a product must be in category 1 and also match the
    // text, which leaves one.
    QTest::newRow("filter and search") << QStringLiteral("category_id=1&search=ml") << 200 << 1;
    QTest::newRow("flag filter") << QStringLiteral("is_active=false") << 200 << 0;
    // A query key that is not a filter of this resource leaves the result whole instead of causing
    // an error, unlike a known filter with an unreadable value in the rows below.
    QTest::newRow("unlisted key ignored") << QStringLiteral("price=7") << 200 << kSeededProducts + kExtraProducts;
    // The total of -1 is not compared, because a refused request has no pagination to read.
    QTest::newRow("unreadable flag") << QStringLiteral("is_active=maybe") << 400 << -1;
    QTest::newRow("unreadable id") << QStringLiteral("category_id=two") << 400 << -1;
}

void TstStandinResources::searchAndFilters()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, total);
    // The small page size separates the two counts: total_records must give every match, while the
    // list holds at most five of them.
    const HttpResult result = get(QStringLiteral("/api/products?per_page=5&") + query);
    QCOMPARE(result.status, status);
    if (status != 200) {
        QCOMPARE(result.body.value(u"success").toBool(), false);
        QVERIFY(!result.body.value(u"message").toString().isEmpty());
        return;
    }
    const QJsonObject data = result.body.value(u"data").toObject();
    QCOMPARE(data.value(u"pagination").toObject().value(u"total_records").toInt(), total);
    QCOMPARE(data.value(u"data").toArray().size(), qMin(total, 5));
}

void TstStandinResources::recordsHaveTypedValues()
{
    const HttpResult result = get(QStringLiteral("/api/products/1"));
    QCOMPARE(result.status, 200);
    const QJsonObject product = result.body.value(u"data").toObject();
    QCOMPARE(product.value(u"id").toInteger(), 1);
    QCOMPARE(product.value(u"name").toString(), QStringLiteral("น้ำดื่ม 600 มล."));
    // The is... checks matter because the to... calls of QJsonValue hide a wrong type behind a
    // default. A barcode sent as a number, for instance, would read as an empty string.
    QVERIFY(product.value(u"barcode").isString());
    QCOMPARE(product.value(u"price").toDouble(), 7.0);
    QCOMPARE(product.value(u"cost").toDouble(), 4.5);
    QCOMPARE(product.value(u"category_id").toInteger(), 1);
    QCOMPARE(product.value(u"category_name").toString(), QStringLiteral("เครื่องดื่ม"));
    // SQLite has no boolean column type and keeps flags as integers, so the server has to convert
    // them. A bare 1 in the answer would fail here.
    QVERIFY(product.value(u"is_active").isBool());
    QVERIFY(product.value(u"use_tax").toBool());
    // An unset maximum is sent as null, which a reader can tell apart from a maximum of 0.
    QVERIFY(product.value(u"max_stock").isNull());
    QVERIFY(product.value(u"stock_quantity").isDouble());
    QVERIFY(product.value(u"created_at").isString());
    QVERIFY(QDateTime::fromString(product.value(u"created_at").toString(), Qt::ISODateWithMs).isValid());
    const QJsonArray prices = product.value(u"pricelist_prices").toArray();
    QCOMPARE(prices.size(), 2);
    QCOMPARE(prices[0].toObject().value(u"pricelist_id").toInteger(), 1);
    QCOMPARE(prices[0].toObject().value(u"price").toDouble(), 7.0);
    QVERIFY(!prices[0].toObject().value(u"pricelist_name").toString().isEmpty());

    const QJsonObject category = get(QStringLiteral("/api/categories/2")).body.value(u"data").toObject();
    // The count in the category record must equal what the category filter of the product list
    // finds, 3 + 125 = 128.
    QCOMPARE(category.value(u"product_count").toInteger(), 3 + kExtraProducts / 4);
}

void TstStandinResources::plainListsAnswerArrays()
{
    const HttpResult methods = get(QStringLiteral("/api/payment-methods"));
    QCOMPARE(methods.status, 200);
    // The array sits directly under data, with no pagination around it. If the server wrapped it
    // in an object, toArray() would give an empty list and the size check would fail.
    const QJsonArray list = methods.body.value(u"data").toArray();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].toObject().value(u"code").toString(), QStringLiteral("cash"));
    QCOMPARE(list[0].toObject().value(u"is_system").toBool(), true);
    QCOMPARE(list[2].toObject().value(u"display_order").toInteger(), 3);

    const QJsonArray lists = get(QStringLiteral("/api/pricelists")).body.value(u"data").toArray();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists[0].toObject().value(u"is_default").toBool(), true);
    QCOMPARE(lists[1].toObject().value(u"is_default").toBool(), false);

    const QJsonArray terminals = get(QStringLiteral("/api/pos-terminals/all")).body.value(u"data").toArray();
    QCOMPARE(terminals.size(), 1);
    QCOMPARE(terminals[0].toObject().value(u"stock_location_id").toInteger(), 1);
    QVERIFY(!terminals[0].toObject().value(u"stock_location_name").toString().isEmpty());
}

void TstStandinResources::unknownRecordsAnswer404_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown category") << QByteArray("GET") << QStringLiteral("/api/categories/999") << 404;
    // A path id that is not a number names no record, hence 404. The same mistake in a filter,
    // such as category_id=two, answers 400.
    QTest::newRow("id that is no number") << QByteArray("GET") << QStringLiteral("/api/products/abc") << 404;
    QTest::newRow("update unknown") << QByteArray("PUT") << QStringLiteral("/api/pos-terminals/42") << 404;
    QTest::newRow("delete unknown") << QByteArray("DELETE") << QStringLiteral("/api/pricelists/42") << 404;
    QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/api/nowhere") << 404;
    // The path exists but not with this verb, so the answer is 405; only a path with no route at
    // all gives 404.
    QTest::newRow("known path, other method") << QByteArray("POST") << QStringLiteral("/api/categories/1") << 405;
}

void TstStandinResources::unknownRecordsAnswer404()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    // The update carries a well-formed body so that the unknown id is the only thing wrong with it
    // and the 404 cannot be masked by a 400 for missing JSON.
    const HttpResult result = call(*m_shop, verb, path, verb == "PUT" ? QByteArray(R"({"name":"x"})") : QByteArray());
    QCOMPARE(result.status, status);
    QCOMPARE(result.body.value(u"success").toBool(true), false);
    QVERIFY(!result.body.value(u"message").toString().isEmpty());
}

void TstStandinResources::createAndUpdate()
{
    const auto shop = startServer(0);
    QVERIFY(shop);

    const HttpResult created = call(*shop, "POST", QStringLiteral("/api/categories"), R"({"name":"เบเกอรี่"})");
    QCOMPARE(created.status, 201);
    QCOMPARE(created.body.value(u"success").toBool(), true);
    const QJsonObject category = created.body.value(u"data").toObject();
    const qint64 categoryId = category.value(u"id").toInteger();
    // The seed has four categories, so a new one must get a higher id.
    QVERIFY(categoryId > 4);
    QCOMPARE(category.value(u"name").toString(), QStringLiteral("เบเกอรี่"));
    QCOMPARE(category.value(u"product_count").toInteger(), 0);

    const QString categoryPath = QStringLiteral("/api/categories/") + QString::number(categoryId);
    // The id in the body is ignored: the path alone decides which record changes. Were it
    // honoured, the category would move to 999 and the read through the old path would fail.
    const HttpResult renamed = call(*shop, "PUT", categoryPath, R"({"name":"ขนมปัง","id":999})");
    QCOMPARE(renamed.status, 200);
    QCOMPARE(renamed.body.value(u"data").toObject().value(u"name").toString(), QStringLiteral("ขนมปัง"));
    QCOMPARE(renamed.body.value(u"data").toObject().value(u"id").toInteger(), categoryId);
    QCOMPARE(call(*shop, "GET", categoryPath).body.value(u"data").toObject().value(u"name").toString(),
        QStringLiteral("ขนมปัง"));

    // The barcode is completed rather than written out: 885777000001 sums to 20 + 3 × 23 = 89, so
    // the check digit 1 is appended. The price is given for list 2 only, so the new product must
    // come back with exactly one list price.
    const QByteArray productBody = QStringLiteral(R"({"name":"Croissant","barcode":"%1","price":45.5,
        "category_id":%2,"is_weight":false,"pricelist_prices":[{"pricelist_id":2,"price":40}]})")
                                       .arg(Ean13::complete(u"885777000001"))
                                       .arg(categoryId)
                                       .toUtf8();
    const HttpResult product = call(*shop, "POST", QStringLiteral("/api/products"), productBody);
    QCOMPARE(product.status, 201);
    const QJsonObject record = product.body.value(u"data").toObject();
    QCOMPARE(record.value(u"price").toDouble(), 45.5);
    // The name is the one set by the rename above, so the product has to show the category's
    // current name and not an earlier copy.
    QCOMPARE(record.value(u"category_name").toString(), QStringLiteral("ขนมปัง"));
    QCOMPARE(record.value(u"is_active").toBool(), true); // schema default
    QCOMPARE(record.value(u"product_type").toInteger(), 1);
    const QJsonArray prices = record.value(u"pricelist_prices").toArray();
    QCOMPARE(prices.size(), 1);
    QCOMPARE(prices[0].toObject().value(u"price").toDouble(), 40.0);

    // A partial update keeps what it does not name, and a blank unique barcode becomes none.
    const QString productPath = QStringLiteral("/api/products/") + QString::number(record.value(u"id").toInteger());
    // Blank has to be stored as null because the barcode is unique: a second product with an empty
    // string would clash with the first, while SQLite lets any number of nulls share a unique
    // column.
    const HttpResult patched = call(*shop, "PATCH", productPath, R"({"is_active":false,"barcode":""})");
    QCOMPARE(patched.status, 200);
    const QJsonObject after = patched.body.value(u"data").toObject();
    QCOMPARE(after.value(u"is_active").toBool(true), false);
    QVERIFY(after.value(u"barcode").isNull());
    QCOMPARE(after.value(u"name").toString(), QStringLiteral("Croissant"));
    QCOMPARE(after.value(u"pricelist_prices").toArray().size(), 1);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/products?is_active=false"))
                 .body.value(u"data")
                 .toObject()
                 .value(u"pagination")
                 .toObject()
                 .value(u"total_records")
                 .toInt(),
        1);

    // Marking another price list as default leaves exactly one default.
    QCOMPARE(call(*shop, "PUT", QStringLiteral("/api/pricelists/2"), R"({"is_default":true})").status, 200);
    // The request named only list 2, so the flag on list 1 must have been cleared by the server
    // itself, in the same update.
    const QJsonArray lists = call(*shop, "GET", QStringLiteral("/api/pricelists")).body.value(u"data").toArray();
    QCOMPARE(lists[0].toObject().value(u"is_default").toBool(), false);
    QCOMPARE(lists[1].toObject().value(u"is_default").toBool(), true);
}

void TstStandinResources::invalidWritesAnswerValidationErrors_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field"); // empty: a plain 400 without field errors
    QTest::newRow("missing name") << QByteArray("POST") << QStringLiteral("/api/categories") << QByteArray("{}")
                                  << QStringLiteral("name");
    QTest::newRow("blank name") << QByteArray("POST") << QStringLiteral("/api/categories")
                                << QByteArray(R"({"name":"  "})") << QStringLiteral("name");
    // An update may leave the name out, as the partial update of a product does, but may not set
    // it to null; absent and null are different cases.
    QTest::newRow("null name on update") << QByteArray("PUT") << QStringLiteral("/api/categories/1")
                                         << QByteArray(R"({"name":null})") << QStringLiteral("name");
    QTest::newRow("unknown category") << QByteArray("POST") << QStringLiteral("/api/products")
                                      << QByteArray(R"({"name":"x","category_id":99})")
                                      << QStringLiteral("category_id");
    // This barcode belongs to a seeded product, so the clash must be reported against the field
    // rather than surface as a failed database constraint.
    QTest::newRow("barcode taken") << QByteArray("POST") << QStringLiteral("/api/products")
                                   << QByteArray(R"({"name":"x","category_id":1,"barcode":"8850000000010"})")
                                   << QStringLiteral("barcode");
    QTest::newRow("price not a number") << QByteArray("POST") << QStringLiteral("/api/products")
                                        << QByteArray(R"({"name":"x","category_id":1,"price":"abc"})")
                                        << QStringLiteral("price");
    // A fraction is refused for a whole-number field, not rounded to 2 or 3.
    QTest::newRow("fractional integer") << QByteArray("PUT") << QStringLiteral("/api/products/1")
                                        << QByteArray(R"({"min_stock":2.5})") << QStringLiteral("min_stock");
    QTest::newRow("text as flag") << QByteArray("PUT") << QStringLiteral("/api/products/1")
                                  << QByteArray(R"({"is_active":"yes"})") << QStringLiteral("is_active");
    // The fault lies inside a nested entry, but the error is filed under the name of the outer
    // field, which is the key the test looks up.
    QTest::newRow("unknown price list") << QByteArray("PUT") << QStringLiteral("/api/products/1")
                                        << QByteArray(R"({"pricelist_prices":[{"pricelist_id":9,"price":1}]})")
                                        << QStringLiteral("pricelist_prices");
    // A body that cannot be parsed has no fields to blame, so the errors object must be absent
    // altogether.
    QTest::newRow("body not JSON") << QByteArray("POST") << QStringLiteral("/api/categories") << QByteArray("name=x")
                                   << QString();
}

void TstStandinResources::invalidWritesAnswerValidationErrors()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    // Each row gets a fresh server, so a write that slipped through in one row cannot affect the
    // next.
    const auto shop = startServer(0);
    QVERIFY(shop);
    // The complete answer is kept, not just the field under test, so a partly applied update to
    // any part of the record shows up in the comparison at the end.
    const HttpResult before = call(*shop, "GET", QStringLiteral("/api/products/1"));

    const HttpResult result = call(*shop, verb, path, body);
    QCOMPARE(result.status, 400);
    QCOMPARE(result.body.value(u"success").toBool(true), false);
    if (field.isEmpty()) {
        QVERIFY(!result.body.contains(u"errors"));
    } else {
        QCOMPARE(result.body.value(u"error_code").toString(), QStringLiteral("VALIDATION_ERROR"));
        const QJsonArray messages = result.body.value(u"errors").toObject().value(field).toArray();
        QVERIFY2(!messages.isEmpty(), QJsonDocument(result.body).toJson().constData());
        QVERIFY(messages[0].isString());
    }
    // Nothing was written: the refused update left the record as it was.
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/products/1")).body, before.body);
}

void TstStandinResources::deleteRefusedWhileReferenced()
{
    const auto shop = startServer(0);
    QVERIFY(shop);

    // Category 2 holds three demo products.
    const HttpResult refused = call(*shop, "DELETE", QStringLiteral("/api/categories/2"));
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.body.value(u"success").toBool(true), false);
    QVERIFY(!refused.body.value(u"message").toString().isEmpty());
    const QJsonArray related = refused.body.value(u"related_records").toArray();
    QCOMPARE(related.size(), 1);
    QVERIFY(related[0].isString());
    // The readable line has to contain the number of products in the way, matching the
    // machine-readable count checked below.
    QVERIFY(related[0].toString().contains(u"3"));
    const QJsonArray tables = refused.body.value(u"related_tables").toArray();
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables[0].toObject().value(u"table").toString(), QStringLiteral("products"));
    // The count covers the whole table, so it must equal the three products seeded in the
    // category.
    QCOMPARE(tables[0].toObject().value(u"count").toInteger(), 3);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/2")).status, 200);

    // The terminal is every demo user's default, so it cannot go either.
    QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/pos-terminals/1")).status, 409);
    // Nor a terminal that has shifts: a refusal naming them, not a failed constraint.
    const HttpResult terminal
        = call(*shop, "POST", QStringLiteral("/api/pos-terminals"), R"({"name":"POS-02","stock_location_id":1})");
    QCOMPARE(terminal.status, 201);
    const qint64 terminalId = terminal.body.value(u"data").toObject().value(u"id").toInteger();
    // The shift is written straight into the running server's own database, which links it to the
    // new terminal without going through the shift routes. It is already closed, so the refusal
    // cannot depend on the shift being open.
    QSqlDatabase db = shop->database();
    QSqlQuery shift(db);
    QVERIFY2(shift.exec(QStringLiteral("INSERT INTO shifts (pos_terminal_id, user_id, start_time, status, created_at,"
                                       " updated_at)"
                                       " VALUES (%1, 1, '2026-12-17T09:00:00.000', 'closed', '2026-12-17T09:00:00.000',"
                                       " '2026-12-17T09:00:00.000')")
                            .arg(terminalId)),
        qPrintable(shift.lastError().text() + QString::number(terminalId)));
    const HttpResult withShifts = call(*shop, "DELETE", QStringLiteral("/api/pos-terminals/%1").arg(terminalId));
    QCOMPARE(withShifts.status, 409);
    QVERIFY(!withShifts.body.value(u"message").toString().isEmpty());
    // One entry means that shifts are the only thing holding this terminal; unlike terminal 1, no
    // user has it as default.
    QCOMPARE(withShifts.body.value(u"related_records").toArray().size(), 1);
    QCOMPARE(withShifts.body.value(u"related_records").toArray().first().toString(), u"กะการขาย 1 รายการ"_s);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/pos-terminals/%1").arg(terminalId)).status, 200);

    // Once its products are gone the category can be deleted.
    for (const int productId : { 5, 6, 7 })
        QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/products/") + QString::number(productId)).status, 200);
    // Products 5, 6 and 7 are the three counted in the refusal. The same request that answered 409
    // must now succeed, so the check looks at the current rows each time.
    const HttpResult deleted = call(*shop, "DELETE", QStringLiteral("/api/categories/2"));
    QCOMPARE(deleted.status, 200);
    QCOMPARE(deleted.body.value(u"success").toBool(), true);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/2")).status, 404);
}

void TstStandinResources::deleteRemovesOwnedRows()
{
    const auto shop = startServer(0);
    QVERIFY(shop);
    // Counts the prices listed under price list 1. It asks the server on each call, so it can be
    // used before and after a delete.
    const auto priceCount = [this, &shop] {
        return int(call(*shop, "GET", QStringLiteral("/api/pricelists/1"))
                       .body.value(u"data")
                       .toObject()
                       .value(u"prices")
                       .toArray()
                       .size());
    };
    QCOMPARE(priceCount(), kSeededProducts);
    QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/products/1")).status, 200);
    // Every seeded product has one price in this list, so deleting one product takes the count
    // from 12 to 11. A price row left behind would keep it at 12.
    QCOMPARE(priceCount(), kSeededProducts - 1);
    // A price list goes with its prices; the products stay.
    QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/pricelists/2")).status, 200);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/products/2"))
                 .body.value(u"data")
                 .toObject()
                 .value(u"pricelist_prices")
                 .toArray()
                 .size(),
        1);
}

void TstStandinResources::guardsAndReplacedRoutes()
{
    const auto shop = startServer(0);
    QVERIFY(shop);
    // This is the router of a server that is already running; the guard and routes added below
    // apply to the requests that follow.
    Router &router = shop->router();
    // A guard that returns a response ends the request there, while nullopt lets it continue to
    // the next step. The prefix limits it to paths under /api, which the /outside route below puts
    // to the test.
    router.addGuard(QStringLiteral("/api"), [](const RequestContext &c) -> std::optional<QHttpServerResponse> {
        if (c.header("X-Block") == "yes")
            return JsonReply::failure(HttpStatus::Unauthorized, QStringLiteral("blocked"));
        return std::nullopt;
    });
    // Public access exempts a route from the guards even though its path lies under the guarded
    // prefix, so the blocked header must not stop it.
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/open"),
        [](const RequestContext &) -> QHttpServerResponse { return JsonReply::done(QStringLiteral("open")); },
        RouteAccess::Public);
    router.addRoute(HttpMethod::Get, QStringLiteral("/outside"),
        [](const RequestContext &) -> QHttpServerResponse { return JsonReply::done(QStringLiteral("out")); });

    // A replacement can wrap the default handler it replaces.
    const RouteHandler original = router.handler(HttpMethod::Get, QStringLiteral("/api/categories/:id"));
    // The handler has to be fetched before the route is added again, since afterwards the same
    // lookup would find the replacement. The lambda below captures it by value, so it stays usable
    // after this function's local variable is gone.
    QVERIFY(original);
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/categories/:id"),
        [original](const RequestContext &c) -> QHttpServerResponse {
            // Only id 1 gets the custom answer. Any other id goes on to the original handler with
            // the same request context, as the later read of category 3 shows.
            if (c.intParam(QStringLiteral("id")) == 1)
                return JsonReply::success(QJsonObject { { QStringLiteral("custom"), true } });
            return original(c);
        });

    const QList<QPair<QByteArray, QByteArray>> blocked { { "X-Block", "yes" } };
    // The request carries a valid token, so the refusal is the added guard's.
    const HttpResult refused = call(*shop, "GET", QStringLiteral("/api/categories"), {}, blocked);
    QCOMPARE(refused.status, 401);
    QCOMPARE(refused.body.value(u"error").toString(), QStringLiteral("blocked"));
    // Replacing a route does not take it out from under the guards: the custom handler is blocked
    // just like the default one.
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/1"), {}, blocked).status, 401);
    QCOMPARE(call(*shop, "POST", QStringLiteral("/api/open"), {}, blocked).status, 200);
    QCOMPARE(call(*shop, "GET", QStringLiteral("/outside"), {}, blocked).status, 200);

    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/1")).body.value(u"data").toObject(),
        json(R"({"custom":true})"));
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/3"))
                 .body.value(u"data")
                 .toObject()
                 .value(u"name")
                 .toString(),
        QStringLiteral("ของใช้ในบ้าน"));
    // "/all" is a literal segment and wins over the ":id" placeholder.
    QCOMPARE(call(*shop, "GET", QStringLiteral("/api/categories/all")).body.value(u"data").toArray().size(), 4);
}

void TstStandinResources::seededBarcodesAreValidAndUnique()
{
    const HttpResult result = get(QStringLiteral("/api/products/all"));
    QCOMPARE(result.status, 200);
    const QJsonArray products = result.body.value(u"data").toArray();
    QCOMPARE(products.size(), kSeededProducts + kExtraProducts);
    QSet<QString> barcodes;
    // Validity is checked per product and uniqueness over the whole set: a repeated barcode adds
    // nothing to the set, so its size would fall below the number of products.
    for (const QJsonValue &value : products) {
        const QJsonObject product = value.toObject();
        const QString barcode = product.value(u"barcode").toString();
        QVERIFY2(Ean13::isValid(barcode), qPrintable(barcode));
        barcodes.insert(barcode);
        // Every product has a price in both price lists.
        QCOMPARE(product.value(u"pricelist_prices").toArray().size(), 2);
    }
    QCOMPARE(barcodes.size(), products.size());
}

// Only the program's demo has the weighed product: its barcode is the five digits its scale labels
// carry, which the counter looks up whole.
void TstStandinResources::demoRunSellsAWeighedProduct()
{
    StandinOptions options;
    options.demoProduction = true;
    // Built directly because startServer does not set the demoProduction option. The five-digit
    // barcode also fails the thirteen-digit check made on the shared shop, so the option must stay
    // off there.
    StandinServer demo(options);
    QVERIFY2(demo.start(), qPrintable(demo.errorString()));
    const HttpResult found = call(demo, "GET", QStringLiteral("/api/products/all"));
    QCOMPARE(found.status, 200);
    QJsonArray products;
    for (const QJsonValue &value : found.body.value(u"data").toArray())
        if (value.toObject().value(u"barcode").toString() == u"56789")
            products.append(value);
    // Exactly one match is needed, since the barcode must lead to a single product.
    QCOMPARE(products.size(), 1);
    const QJsonObject weighed = products.first().toObject();
    QVERIFY(weighed.value(u"is_weight").toBool());
    QVERIFY(weighed.value(u"price").toDouble() > 0);
    QCOMPARE(weighed.value(u"pricelist_prices").toArray().size(), 2);
    // Not in a shop without the option.
    QSqlQuery query(m_shop->database());
    // Asks the table directly, so the product would be found even if a list left it out.
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = '56789'")) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void TstStandinResources::seededUsersHaveSaltedHashes()
{
    QSqlQuery query(m_shop->database());
    QVERIFY(query.exec(QStringLiteral("SELECT username, password_hash, password_salt, role, shop_name FROM users")));
    QSet<QString> salts;
    int count = 0;
    while (query.next()) {
        ++count;
        const QString username = query.value(0).toString();
        // The begin and end iterators come from separate calls, so users() has to return the same
        // container each time; returning a copy would make this comparison invalid.
        const auto demo = std::find_if(DemoSeed::users().cbegin(), DemoSeed::users().cend(),
            [&username](const DemoUser &u) { return u.username == username; });
        QVERIFY(demo != DemoSeed::users().cend());
        const QString hash = query.value(1).toString();
        const QString salt = query.value(2).toString();
        // The three checks belong together: the stored text must not contain the password, the
        // right password must verify with the stored salt, and the same password with one letter
        // added must not.
        QVERIFY(!hash.contains(demo->password));
        QVERIFY(PasswordHash::verify(demo->password, salt, hash));
        QVERIFY(!PasswordHash::verify(demo->password + QLatin1Char('x'), salt, hash));
        QCOMPARE(query.value(3).toString(), demo->role);
        QCOMPARE(query.value(4).toString(), QStringLiteral("demo"));
        salts.insert(salt);
    }
    // Each row found above is a known demo user; the equal count adds that none is missing. As
    // many different salts as users means that two users with the same password would still get
    // different hashes.
    QCOMPARE(count, int(DemoSeed::users().size()));
    QCOMPARE(salts.size(), count);
}

void TstStandinResources::keptDatabaseSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shop.sqlite"));
    {
        // The inner block ends the first server before the next one opens the same file, so what
        // is found later must have been read from disk.
        const auto shop = startServer(3, path);
        QVERIFY(shop);
        QCOMPARE(call(*shop, "POST", QStringLiteral("/api/categories"), R"({"name":"kept"})").status, 201);
    }
    const auto countOf = [this](const StandinServer &shop, const QString &path) {
        return call(shop, "GET", path)
            .body.value(u"data")
            .toObject()
            .value(u"pagination")
            .toObject()
            .value(u"total_records")
            .toInt();
    };
    {
        // The three extra products are requested again, but with fresh off the existing file must
        // be used as it is. The total stays 12 + 3 = 15; a second seeding would raise it.
        const auto kept = startServer(3, path, false);
        QVERIFY(kept);
        QCOMPARE(countOf(*kept, QStringLiteral("/api/categories?search=kept")), 1);
        QCOMPARE(countOf(*kept, QStringLiteral("/api/products")), kSeededProducts + 3); // not seeded twice
    }
    // With the same path and fresh on, the earlier contents must go: the added category and the
    // three extra products are gone and only the twelve seeded ones remain.
    const auto fresh = startServer(0, path, true);
    QVERIFY(fresh);
    QCOMPARE(countOf(*fresh, QStringLiteral("/api/categories?search=kept")), 0);
    QCOMPARE(countOf(*fresh, QStringLiteral("/api/products")), kSeededProducts);
}

void TstStandinResources::refusesNonLoopbackAddress()
{
    StandinOptions options;
    // An address from a range reserved for documentation, so it is certainly not loopback and
    // should belong to no real machine.
    options.host = QHostAddress(QStringLiteral("192.0.2.1"));
    StandinServer server(options);
    QVERIFY(!server.start());
    QVERIFY(!server.isRunning());
    // The message tells the intended refusal apart from an ordinary failure to bind, which would
    // also make start() return false on a machine without this address.
    QVERIFY(server.errorString().contains(u"loopback"));
}

// Runs the tests with a QCoreApplication, which gives the HTTP traffic an event loop without
// needing a display. The moc include after it is required because the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstStandinResources)
#include "tst_standin_resources.moc"
