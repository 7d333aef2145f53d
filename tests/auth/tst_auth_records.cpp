// The session's records and their JSON forms: the user with its optional fields and dates, the
// directory's shop answer, the worker's two key spellings, the packaging barcode cleaning, the
// three answer forms of a location's stock, and the role rule.
#include "core/json_reader.h"
#include "models/login/shop_info.h"
#include "models/products/product_packaging.h"
#include "models/users/user.h"
#include "models/workers/worker.h"
#include "providers/login/auth_provider.h"
#include "services/stock/stock_location_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Text that is not a JSON object gives an empty object here, not an error. A literal in a refusal
// test must therefore stay well-formed, or the reader would throw over missing keys and no longer
// over the field under test.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Holds all ten keys a user record is written with. The two dates differ on purpose in form:
// created_at carries a T and a Z, updated_at a blank and no zone, so one record covers both ways
// of reading a date.
QJsonObject fullUser()
{
    return parse(R"({"id": 7, "username": "manager", "role": "manager", "shop_name": "demo",
        "default_pos_terminal_id": 1, "terminal_name": "POS-01", "is_active": true,
        "deleted_at": null, "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-02-01 08:30:00"})");
}

} // namespace

// Checks the records by feeding them JSON literals and comparing fields, the written JSON and the
// record read back from it. A slot ending in _data supplies the rows, and Qt Test runs the slot of
// the same name once for each of them. No server, store or event loop takes part, so the tests
// need no DeviceWorld and may run in any order.
class TstAuthRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userReadsEveryField()
    {
        const User user = User::fromJson(fullUser());
        QCOMPARE(user.id(), 7);
        QCOMPARE(user.username(), QStringLiteral("manager"));
        QCOMPARE(user.role(), QStringLiteral("manager"));
        QCOMPARE(user.shopName(), QStringLiteral("demo"));
        QCOMPARE(user.defaultPosTerminalId(), 1);
        QCOMPARE(user.terminalName(), QStringLiteral("POS-01"));
        QVERIFY(user.isActive());
        QVERIFY(!user.deletedAt());
        // QDateTime compares instants, so the next line alone would also accept a local time for
        // the same moment. The time spec is checked separately to pin that a trailing Z stays UTC.
        QCOMPARE(user.createdAt()->timeSpec(), Qt::UTC);
        QCOMPARE(*user.createdAt(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
        // A date text without a zone is read as local time: this QDateTime constructor also takes
        // local time, so 08:30 must match on a machine in any zone.
        QCOMPARE(*user.updatedAt(), QDateTime(QDate(2024, 2, 1), QTime(8, 30)));
    }

    void userRoundTripsThroughItsJson()
    {
        const User user = User::fromJson(fullUser());
        const QJsonObject json = user.toJson();
        // Absent fields are written as null and not left out, so the key count is ten whatever the
        // user holds.
        QCOMPARE(json.size(), 10);
        // Writing normalises the date text: milliseconds are added, a UTC time keeps its Z, and
        // the local time below gets a T and no suffix. Reading both back must give an equal user.
        QCOMPARE(json.value(u"created_at").toString(), QStringLiteral("2024-01-01T00:00:00.000Z"));
        QCOMPARE(json.value(u"updated_at").toString(), QStringLiteral("2024-02-01T08:30:00.000"));
        QVERIFY(json.value(u"deleted_at").isNull());
        QCOMPARE(User::fromJson(json), user);

        // A user built from only id, name and role still writes the full set of keys, with null
        // for what was not given.
        const QJsonObject bare = User(1, QStringLiteral("a"), QStringLiteral("cashier")).toJson();
        QCOMPARE(bare.size(), 10);
        for (const char *key : { "shop_name", "default_pos_terminal_id", "terminal_name", "deleted_at", "created_at" })
            QVERIFY2(bare.value(QLatin1String(key)).isNull(), key);
    }

    // A missing or null is_active counts as active; only an explicit false turns it off. The flag
    // is independent of deleted_at: the deleted row stays active.
    void userOptionalRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("is_active missing") << QByteArray(R"({"id":1,"username":"u","role":"admin"})") << true << false;
        QTest::newRow("is_active null") << QByteArray(R"({"id":1,"username":"u","role":"admin","is_active":null})")
                                        << true << false;
        QTest::newRow("is_active false") << QByteArray(R"({"id":1,"username":"u","role":"admin","is_active":false})")
                                         << false << false;
        QTest::newRow("deleted_at text") << QByteArray(
            R"({"id":1,"username":"u","role":"admin","deleted_at":"2024-03-01T10:00:00+07:00"})")
                                         << true << true;
        // A number with a zero fraction is accepted as an id; 1.5 is refused in
        // userRefusesBadMaps.
        QTest::newRow("id as whole real") << QByteArray(R"({"id":1.0,"username":"u","role":"admin"})") << true << false;
    }
    void userOptionalRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(bool, deleted);
        const User user = User::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(user.isActive(), active);
        QCOMPARE(user.deletedAt().has_value(), deleted);
        // Rows marked deleted share this one expected instant: 10:00 at +07:00 is 03:00 UTC. A new
        // deleted row needs the same moment or a column of its own.
        if (deleted)
            QCOMPARE(*user.deletedAt(), QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC));
    }

    // Optional does not mean lenient: a field that may be missing is still refused when present
    // with the wrong type, as with is_active "yes" or a terminal id given as text. Numbers are not
    // read out of strings, and a required field may not be null.
    void userRefusesBadMaps_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"username":"u","role":"admin"})");
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","username":"u","role":"admin"})");
        QTest::newRow("fractional id") << QByteArray(R"({"id":1.5,"username":"u","role":"admin"})");
        QTest::newRow("no role") << QByteArray(R"({"id":1,"username":"u"})");
        QTest::newRow("username null") << QByteArray(R"({"id":1,"username":null,"role":"admin"})");
        QTest::newRow("is_active as text") << QByteArray(R"({"id":1,"username":"u","role":"admin","is_active":"yes"})");
        QTest::newRow("bad date") << QByteArray(R"({"id":1,"username":"u","role":"admin","created_at":"yesterday"})");
        QTest::newRow("terminal id as text")
            << QByteArray(R"({"id":1,"username":"u","role":"admin","default_pos_terminal_id":"1"})");
    }
    void userRefusesBadMaps()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, User::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void userCopyWithReplacesOnlyWhatIsGiven()
    {
        const User user = User::fromJson(fullUser());
        // The last argument is an optional inside an optional. The outer level says whether to
        // replace, the inner one holds the new value, so a filled outer with an empty inner clears
        // the shop name. A plain std::nullopt, as in the first two places, keeps the old value.
        const User changed
            = user.copyWith(std::nullopt, std::nullopt, QStringLiteral("admin"), std::optional<QString>(std::nullopt));
        QCOMPARE(changed.role(), QStringLiteral("admin"));
        QVERIFY(!changed.shopName());
        QCOMPARE(changed.username(), user.username());
        QCOMPARE(changed.createdAt(), user.createdAt());
    }

    // Unlike a user, a shop leaves an absent date out of its JSON altogether. The date is kept as
    // plain text, which is why "x" passes through unparsed, and a shop without server_ip is
    // refused.
    void shopInfoWritesCreatedDateOnlyWhenPresent()
    {
        const ShopInfo info
            = ShopInfo::fromJson(parse(R"({"shop_name":"demo","server_ip":"10.0.0.5","created_date":null})"));
        QCOMPARE(info.serverIp(), QStringLiteral("10.0.0.5"));
        QVERIFY(!info.createdDate());
        QVERIFY(!info.toJson().contains(u"created_date"));
        const ShopInfo dated = info.copyWith(std::nullopt, std::nullopt, std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(dated.toJson().value(u"created_date").toString(), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, ShopInfo::fromJson(parse(R"({"shop_name":"demo"})")));
    }

    // Reading takes snake_case or camelCase keys, while writing gives camelCase only and drops an
    // absent deletedAt. Reading the written form back must give an equal worker, so both spellings
    // have to fill the same fields.
    void workerReadsEitherSpellingAndWritesCamelCase()
    {
        const Worker snake = Worker::fromJson(parse(R"({"id":3,"name":"A","phone":"08","is_active":false,
            "created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-02T00:00:00Z","deleted_at":null})"));
        QVERIFY(!snake.isActive);
        QVERIFY(!snake.deletedAt);
        const QJsonObject json = snake.toJson();
        QVERIFY(json.contains(u"isActive"));
        QVERIFY(!json.contains(u"is_active"));
        QVERIFY(!json.contains(u"deletedAt"));
        QCOMPARE(Worker::fromJson(json), snake);
        // The camelCase key wins over the other spelling.
        QVERIFY(Worker::fromJson(parse(R"({"id":1,"isActive":true,"is_active":false})")).isActive);
        // An id given as text and a date that cannot be parsed are refused, even though most other
        // fields may be missing.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Worker::fromJson(parse(R"({"id":"1"})")));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Worker::fromJson(parse(R"({"id":1,"createdAt":"soon"})")));
    }

    // Blanks around a barcode are trimmed. What is then empty, the word null as text and a JSON
    // null all mean that the unit has no barcode.
    void packagingBarcodeIsCleaned_data()
    {
        QTest::addColumn<QJsonValue>("barcode");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("plain") << QJsonValue(QStringLiteral("885")) << QStringLiteral("885");
        QTest::newRow("padded") << QJsonValue(QStringLiteral("  885 ")) << QStringLiteral("885");
        QTest::newRow("blank") << QJsonValue(QStringLiteral("   ")) << QString();
        QTest::newRow("text null") << QJsonValue(QStringLiteral("null")) << QString();
        QTest::newRow("json null") << QJsonValue(QJsonValue::Null) << QString();
    }
    void packagingBarcodeIsCleaned()
    {
        QFETCH(QJsonValue, barcode);
        QFETCH(QString, expected);
        // The quantity comes as text here and must still be read as the number 12. The missing
        // is_active must be read as true.
        QJsonObject json = parse(R"({"id":1,"product_id":2,"name":"box","quantity_per_package":"12",
            "created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z"})");
        json.insert(QStringLiteral("barcode"), barcode);
        const ProductPackaging unit = ProductPackaging::fromJson(json);
        QCOMPARE(unit.quantityPerPackage, 12.0);
        QVERIFY(unit.isActive);
        // An absent barcode is mapped to an empty string so that it can be compared with the rows
        // whose expectation is empty.
        QCOMPARE(unit.barcode.value_or(QString()), expected);
        QCOMPARE(ProductPackaging::fromJson(unit.toJson()), unit);
    }

    void stockAnswerForms_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("firstQuantity");
        QTest::newRow("list") << QByteArray(
            R"([{"product_id":1,"current_quantity":4.5},{"product_id":2,"current_quantity":0}])")
                              << 2 << 4.5;
        QTest::newRow("products key") << QByteArray(R"({"products":[{"product_id":9,"current_quantity":3}]})") << 1
                                      << 3.0;
        // In this form the key is the product id and the value its quantity, so {"5":2.5,"6":1}
        // becomes two records. QJsonObject keeps its keys sorted, which makes product 5 the first
        // one.
        QTest::newRow("id to quantity") << QByteArray(R"({"5":2.5,"6":1})") << 2 << 2.5;
    }
    void stockAnswerForms()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(double, firstQuantity);
        const QJsonDocument document = QJsonDocument::fromJson(data);
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const QList<QJsonObject> records = StockLocationService::readStockData(value);
        QCOMPARE(records.size(), count);
        QCOMPARE(records.first().value(u"current_quantity").toDouble(), firstQuantity);
        // The id must be a number in every form, also where it was an object key and therefore
        // text.
        QVERIFY(records.first().value(u"product_id").isDouble());
    }

    // Text, null and an object whose key is no product id must throw and not count as an empty
    // stock.
    void stockAnswerRefusesOtherForms()
    {
        QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocationService::readStockData(QJsonValue(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocationService::readStockData(QJsonValue(QJsonValue::Null)));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocationService::readStockData(parse(R"({"a":1})")));
    }

    // A role must match an entry of the list exactly, including its case. No role includes
    // another, so admin fails against a list of manager alone, and an empty list admits nobody.
    void roleRule_data()
    {
        QTest::addColumn<QString>("role"); // empty: no user
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("allowed");
        const QStringList management { QStringLiteral("admin"), QStringLiteral("manager") };
        QTest::newRow("listed") << QStringLiteral("manager") << management << true;
        QTest::newRow("not listed") << QStringLiteral("cashier") << management << false;
        QTest::newRow("case differs") << QStringLiteral("Admin") << management << false;
        QTest::newRow("admin implies nothing")
            << QStringLiteral("admin") << QStringList { QStringLiteral("manager") } << false;
        QTest::newRow("empty list") << QStringLiteral("admin") << QStringList() << false;
        QTest::newRow("no user") << QString() << management << false;
    }
    void roleRule()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, roles);
        QFETCH(bool, allowed);
        // An empty role in a row stands for nobody being logged in, which must be refused like an
        // unlisted role.
        const std::optional<User> user
            = role.isEmpty() ? std::nullopt : std::optional<User>(User(1, QStringLiteral("u"), role));
        QCOMPARE(AuthProvider::hasAnyRole(user, roles), allowed);
    }
};

// Runs the slots under a QCoreApplication without a GUI. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstAuthRecords)
#include "tst_auth_records.moc"
