// The stand-in keeps every resource in its database file: a restart on the same file (the
// program's "--keep") answers the same promotions, attributes, product groups and pins, and a
// new record never takes the id of one deleted before. Updates change only the keys they send,
// and a variant added to a group later takes the cost of the group's variants. A file made by an
// older stand-in, whose purchase tables lack the orders' columns, gains them when it is kept.
#include "standin_client.h"
#include "standin_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

using HttpResult = StandinClient::Result;

QByteArray body(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A promotion without sell_product_id or second_filter_json_text. The update test depends on their
// absence to see that stored values survive, so adding them here would empty that check of
// meaning.
QJsonObject promotionBody(const QString &name)
{
    return { { QStringLiteral("promotion_name"), name }, { QStringLiteral("promotion_type"), 2 },
        { QStringLiteral("start_date"), QStringLiteral("2024-01-01T00:00:00") },
        { QStringLiteral("end_date"), QStringLiteral("2099-12-31T23:59:59") },
        { QStringLiteral("json_promo_text"), QJsonObject { { QStringLiteral("conditions"), QJsonArray() } } } };
}

// The columns of a table, in their order.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA table_info(") + table + u')')) {
        while (query.next())
            names.append(query.value(1).toString());
    }
    return names;
}

// The purchase tables as the first purchase reports made them, with one order in them.
bool writeOlderPurchaseTables(const QString &path)
{
    // The inner block ends the lives of the database handle and the query before removeDatabase()
    // is called; Qt warns that the connection is still in use if either is alive at that point.
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // The chain stops at the first statement that fails and leaves written false. The order
        // lines refer to a products table that is not created here, which SQLite accepts, as it
        // does not look for the referenced table when creating one.
        written = db.open()
            && query.exec(QStringLiteral(
                "CREATE TABLE purchase_orders (id INTEGER PRIMARY KEY AUTOINCREMENT, po_number TEXT NOT NULL UNIQUE,"
                " supplier_name TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'draft',"
                " total_amount REAL NOT NULL DEFAULT 0, received_at TEXT, created_at TEXT NOT NULL,"
                " updated_at TEXT NOT NULL)"))
            && query.exec(
                QStringLiteral("CREATE TABLE purchase_order_items (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id),"
                               " product_id INTEGER NOT NULL REFERENCES products(id), quantity INTEGER NOT NULL,"
                               " unit_cost REAL NOT NULL)"))
            && query.exec(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_name, status, total_amount,"
                                         " created_at, updated_at) VALUES ('PO-OLD', 'ร้านเก่า', 'received', 120,"
                                         " '2024-01-01T09:00:00', '2024-01-01T09:00:00')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    return written;
}

} // namespace

// The test functions share one directory and one database file, and a server is started on it as
// often as needed. What a test finds in the file depends on the flag it passes to start(), so a
// test that relies on seeded values has to ask for a fresh one.
class TstStandinKeptData final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinServer> start(bool fresh);
    HttpResult call(
        const StandinServer &server, const QByteArray &verb, const QString &path, const QByteArray &data = {})
    {
        return m_client.signedCall(server, verb, path, data);
    }
    QJsonObject promotion(const StandinServer &server, qint64 id);
    QJsonArray productsOfGroup(const StandinServer &server, qint64 groupId);

    // Lives as long as the test object, so the database file outlasts each server started on it
    // and is deleted with the directory at the end.
    QTemporaryDir m_dir;
    StandinClient m_client;

private slots:
    void restartKeepsEveryResourceAndId();
    void updatesChangeOnlyTheKeysSent();
    void purchaseTablesHaveEveryColumn_data();
    void purchaseTablesHaveEveryColumn();
};

// Returns null after logging the reason, because QVERIFY cannot be used in a function that returns
// a value; callers have to check the pointer before using it. The caller owns the server, and the
// end of its scope is what shuts it down.
std::unique_ptr<StandinServer> TstStandinKeptData::start(bool fresh)
{
    StandinOptions options;
    options.databasePath = m_dir.filePath(QStringLiteral("shop.sqlite"));
    options.freshDatabase = fresh;
    auto server = std::make_unique<StandinServer>(options);
    if (!server->start()) {
        qWarning() << "stand-in did not start:" << server->errorString();
        return nullptr;
    }
    return server;
}

// Searches the list and gives an empty object when the id is not there, which the restart test
// takes as proof of deletion. Only the first page of 100 is read, so the promotion looked for has
// to be on it.
QJsonObject TstStandinKeptData::promotion(const StandinServer &server, qint64 id)
{
    const HttpResult list = call(server, "GET", QStringLiteral("/api/promotions?per_page=100"));
    for (const QJsonValue &record : list.body.value(u"data").toObject().value(u"data").toArray())
        if (record.toObject().value(u"id").toInteger() == id)
            return record.toObject();
    return {};
}

// The group is filtered here, not by the server. A product without a group reads as 0, so groupId
// must be a real id or every ungrouped product would match.
QJsonArray TstStandinKeptData::productsOfGroup(const StandinServer &server, qint64 groupId)
{
    const HttpResult list = call(server, "GET", QStringLiteral("/api/products?per_page=100"));
    QJsonArray out;
    for (const QJsonValue &record : list.body.value(u"data").toObject().value(u"data").toArray())
        if (record.toObject().value(u"product_group_id").toInteger() == groupId)
            out.append(record);
    return out;
}

// Runs in two halves: the first server makes, changes and deletes records, the second opens the
// same file and must answer the same. The ids are declared outside the block because they are all
// that is carried over in memory.
void TstStandinKeptData::restartKeepsEveryResourceAndId()
{
    QVERIFY(m_dir.isValid());
    qint64 deletedPromotion = 0;
    qint64 keptGroup = 0;
    qint64 deletedGroup = 0;
    qint64 attributeId = 0;
    {
        // The block destroys this server before the second one opens the file, so what is read
        // later comes from disk.
        const auto shop = start(true);
        QVERIFY(shop);
        // Changes a record the fresh file already had, so the check after the restart also shows
        // that starting on a kept file does not put the seeded value back.
        QCOMPARE(call(*shop, "PATCH", QStringLiteral("/api/promotions/1/toggle-status")).status, 200);
        const HttpResult made
            = call(*shop, "POST", QStringLiteral("/api/promotions"), body(promotionBody(u"ชั่วคราว"_qs)));
        // Creating a promotion answers 200, while attributes and product groups answer 201.
        QCOMPARE(made.status, 200);
        deletedPromotion = made.body.value(u"data").toObject().value(u"id").toInteger();
        QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/promotions/%1").arg(deletedPromotion)).status, 200);

        const HttpResult attribute
            = call(*shop, "POST", QStringLiteral("/api/attributes"), R"({"name":"วัสดุ","description":"เนื้อผ้า"})");
        QCOMPARE(attribute.status, 201);
        attributeId = attribute.body.value(u"data").toObject().value(u"id").toInteger();
        QCOMPARE(call(*shop, "POST", QStringLiteral("/api/attributes/%1/values").arg(attributeId), R"({"value":"ฝ้าย"})")
                     .status,
            201);

        const HttpResult group = call(*shop, "POST", QStringLiteral("/api/product-groups"),
            R"({"name":"กางเกง","base_price":300,"category_id":1})");
        QCOMPARE(group.status, 201);
        keptGroup = group.body.value(u"data").toObject().value(u"id").toInteger();
        // One attribute with one value makes a single variant, whose cost of 140 is the only cost
        // the group has when the next value is added.
        const QByteArray generation = R"({"attributes":[{"attribute_id":1,"value_ids":[1]}],
            "variants":[{"name":"กางเกง ขาว","price":300,"cost":140,"attributes":[{"attribute_id":1,"value_id":1}]}]})";
        QCOMPARE(
            call(*shop, "POST", QStringLiteral("/api/product-groups/%1/generate-variants").arg(keptGroup), generation)
                .status,
            201);
        // Added later: priced from the group, costed as its variants are.
        QCOMPARE(call(*shop, "POST", QStringLiteral("/api/product-groups/%1/add-variant-value").arg(keptGroup),
                     R"({"attribute_id":1,"value_id":2})")
                     .status,
            201);
        const QJsonArray variants = productsOfGroup(*shop, keptGroup);
        QCOMPARE(variants.size(), 2);
        // The request that added the second variant sent no cost, so its 140 can only have been
        // taken from the first.
        for (const QJsonValue &variant : variants)
            QCOMPARE(variant.toObject().value(u"cost").toDouble(), 140.0);

        // Made after the kept group and then deleted, so the highest id given out belongs to a
        // record that is gone, the case in which an id could be handed out again.
        const HttpResult doomed = call(*shop, "POST", QStringLiteral("/api/product-groups"),
            R"({"name":"ชั่วคราว","base_price":1,"category_id":1})");
        deletedGroup = doomed.body.value(u"data").toObject().value(u"id").toInteger();
        QCOMPARE(call(*shop, "DELETE", QStringLiteral("/api/product-groups/%1").arg(deletedGroup)).status, 200);
        QCOMPARE(call(*shop, "POST", QStringLiteral("/api/product-pins"), R"({"id":7,"product_id":3,"type":1})").status,
            200);
    }

    const auto kept = start(false);
    QVERIFY(kept);
    QCOMPARE(promotion(*kept, 1).value(u"is_enable").toBool(), false);
    QVERIFY(promotion(*kept, deletedPromotion).isEmpty());
    const HttpResult again = call(*kept, "POST", QStringLiteral("/api/promotions"), body(promotionBody(u"ใหม่"_qs)));
    // The deleted promotion had the newest id. Numbering from the highest id still present would
    // give that id again after a restart; if it was 20, the new record must be 21.
    QCOMPARE(again.body.value(u"data").toObject().value(u"id").toInteger(), deletedPromotion + 1);

    const HttpResult values = call(*kept, "GET", QStringLiteral("/api/attributes/%1/values").arg(attributeId));
    QCOMPARE(values.status, 200);
    QCOMPARE(values.body.value(u"data").toArray().size(), 1);

    const HttpResult group = call(*kept, "GET", QStringLiteral("/api/product-groups/%1").arg(keptGroup));
    QCOMPARE(group.status, 200);
    // One generated and one added variant. The group's count and its generated flag must both
    // outlast the restart.
    QCOMPARE(group.body.value(u"data").toObject().value(u"variant_count").toInt(), 2);
    QVERIFY(group.body.value(u"data").toObject().value(u"is_variants_generated").toBool());
    QCOMPARE(call(*kept, "GET", QStringLiteral("/api/product-groups/%1").arg(deletedGroup)).status, 404);
    // A new group never takes a deleted group's id, nor its variants.
    const HttpResult fresh = call(
        *kept, "POST", QStringLiteral("/api/product-groups"), R"({"name":"หมวก","base_price":90,"category_id":1})");
    QCOMPARE(fresh.body.value(u"data").toObject().value(u"id").toInteger(), deletedGroup + 1);
    QCOMPARE(fresh.body.value(u"data").toObject().value(u"variant_count").toInt(), 0);

    const HttpResult pins = call(*kept, "GET", QStringLiteral("/api/product-pins"));
    bool pinned = false;
    // Looks for the pin among whatever others the shop has, matching both the id the client chose
    // and its product.
    for (const QJsonValue &pin : pins.body.value(u"data").toArray())
        pinned
            = pinned || (pin.toObject().value(u"id").toInt() == 7 && pin.toObject().value(u"product_id").toInt() == 3);
    QVERIFY2(pinned, pins.body.value(u"message").toString().toUtf8());
}

// Each update is a PUT with part of the record, followed by a read of the keys it left out. The
// expected values are those of the seeded records, hence the fresh file.
void TstStandinKeptData::updatesChangeOnlyTheKeysSent()
{
    const auto shop = start(true);
    QVERIFY(shop);
    // The package keeps the product it sells and its time filter when an update leaves them out.
    QJsonObject update = promotionBody(u"แพคเกจครัวไทย 2"_qs);
    // Replaces the type 2 that promotionBody() put in, so the update does not turn the package
    // into another type of promotion.
    update.insert(QStringLiteral("promotion_type"), 8);
    QCOMPARE(call(*shop, "PUT", QStringLiteral("/api/promotions/9"), body(update)).status, 200);
    const QJsonObject package = promotion(*shop, 9);
    QCOMPARE(package.value(u"promotion_name").toString(), u"แพคเกจครัวไทย 2"_qs);
    // Neither this key nor the time filter is in the body sent, so both values must come from the
    // record as it stood.
    QCOMPARE(package.value(u"sell_product_id").toInt(), 11);
    QCOMPARE(package.value(u"second_filter_json_text").toObject().value(u"time").toString(), u"anytime"_qs);

    QCOMPARE(call(*shop, "PUT", QStringLiteral("/api/attributes/1"), R"({"name":"สีเสื้อ"})").status, 200);
    const QJsonArray attributes = call(*shop, "GET", QStringLiteral("/api/attributes")).body.value(u"data").toArray();
    // Reads the first record of the list, so it relies on attribute 1 being listed first.
    QCOMPARE(attributes.first().toObject().value(u"description").toString(), u"สีของสินค้า"_qs);

    // The other way round from the attribute: the description is sent, and the name and price must
    // stay.
    QCOMPARE(call(*shop, "PUT", QStringLiteral("/api/product-groups/1"), R"({"description":"ผ้าฝ้าย"})").status, 200);
    const QJsonObject group
        = call(*shop, "GET", QStringLiteral("/api/product-groups/1")).body.value(u"data").toObject();
    QCOMPARE(group.value(u"name").toString(), u"เสื้อยืด"_qs);
    QCOMPARE(group.value(u"base_price").toDouble(), 199.0);
}

// The lists are in table order. The first eight order columns and the first five line columns are
// those writeOlderPurchaseTables() creates; the rest follow because SQLite appends an added column
// at the end. A new column therefore belongs at the end here, and in the table of a new file too,
// or the two kinds of file would differ.
void TstStandinKeptData::purchaseTablesHaveEveryColumn_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const QStringList orders { u"id"_qs, u"po_number"_qs, u"supplier_name"_qs, u"status"_qs, u"total_amount"_qs,
        u"received_at"_qs, u"created_at"_qs, u"updated_at"_qs, u"supplier_id"_qs, u"order_date"_qs, u"subtotal"_qs,
        u"tax"_qs, u"is_tax_exclusive"_qs, u"notes"_qs, u"user_id"_qs };
    const QStringList lines { u"id"_qs, u"purchase_order_id"_qs, u"product_id"_qs, u"quantity"_qs, u"unit_cost"_qs,
        u"total"_qs, u"received_quantity"_qs, u"notes"_qs, u"packaging_name"_qs, u"price_per_package"_qs,
        u"quantity_per_package"_qs };
    QTest::newRow("new file, orders") << false << u"purchase_orders"_qs << orders;
    QTest::newRow("new file, order lines") << false << u"purchase_order_items"_qs << lines;
    QTest::newRow("older file, orders") << true << u"purchase_orders"_qs << orders;
    QTest::newRow("older file, order lines") << true << u"purchase_order_items"_qs << lines;
}

void TstStandinKeptData::purchaseTablesHaveEveryColumn()
{
    QFETCH(bool, older);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    const QString path = m_dir.filePath(QStringLiteral("shop.sqlite"));
    if (older) {
        // The write-ahead log and shared-memory files belong to the database they were made with
        // and must not be left beside a newly written one. Removing a file that does not exist
        // merely returns false, so the result is ignored. Each older row writes its file anew,
        // since a server has already upgraded the one before.
        for (const QString &suffix : { QString(), u"-wal"_qs, u"-shm"_qs })
            QFile::remove(path + suffix);
        QVERIFY(writeOlderPurchaseTables(path));
    }
    // An older file has to be opened as kept, since a fresh start would not exercise the upgrade
    // of its tables.
    const auto shop = start(!older);
    QVERIFY(shop);
    // Comparing the lists checks the order of the columns as well as their names.
    QCOMPARE(columnsOf(shop->database(), table), columns);
    if (older) {
        // The order the older file held is still there, with the added columns' defaults.
        QSqlQuery kept(shop->database());
        QVERIFY(kept.exec(u"SELECT supplier_name, is_tax_exclusive, subtotal FROM purchase_orders"
                          " WHERE po_number = 'PO-OLD'"_qs));
        QVERIFY(kept.next());
        QCOMPARE(kept.value(0).toString(), u"ร้านเก่า"_qs);
        // The old row was inserted without either column. It reads as tax exclusive by default,
        // while subtotal stays NULL and is not filled from the total of 120.
        QCOMPARE(kept.value(1).toInt(), 1);
        QVERIFY(kept.value(2).isNull());
    }
}

QTEST_GUILESS_MAIN(TstStandinKeptData)
#include "tst_standin_kept_data.moc"
