// The counter's data records read and written by their rules, the age rules of the device copies
// from one table with a set clock, and the stock-on-hand cache: unknown versus zero, deductions
// with the warning window, its stored copy and a failed fill.
#include "../auth/auth_test_support.h"

#include "core/app_error.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/notes/product_note.h"
#include "models/pins/product_pin.h"
#include "models/pricelists/pricelist.h"
#include "models/stock/product_group_stock_report.h"
#include "models/stock/stock_location.h"
#include "models/stock/stock_location_report.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/stock/stock_answer_streams.h"
#include "services/stock/stock_location_service.h"
#include "services/storage/cache_age.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using tasktest::run;

namespace {

// Text that doesn't parse, or whose top level isn't an object, comes back as an empty object
// without any complaint, so a typo in a test's literal shows up as missing fields.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// QJsonDocument takes only an object or an array at its top level, so the text is wrapped in
// brackets and the one element taken out again: 7 is parsed as [7] and comes back as the number 7.
QJsonValue parseValue(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

// Milliseconds in an hour. The 64-bit type matters in products such as 365 * 24 * kHour, which is
// 31,536,000,000 and would overflow a 32-bit int.
const qint64 kHour = 3600 * 1000;

// Builds records with the server's key names. The order is kept and an id given twice stays twice,
// which lets a test check what a repeat does.
QList<QJsonObject> stockRecords(std::initializer_list<std::pair<qint64, double>> items)
{
    QList<QJsonObject> records;
    for (const auto &[id, quantity] : items)
        records.append(
            QJsonObject { { QStringLiteral("product_id"), id }, { QStringLiteral("current_quantity"), quantity } });
    return records;
}

// A sale line names its fields productId and quantity, unlike the stock records with product_id
// and current_quantity. The two helpers therefore can't stand in for each other.
QJsonObject saleLine(qint64 id, double quantity)
{
    return QJsonObject { { QStringLiteral("productId"), id }, { QStringLiteral("quantity"), quantity } };
}

// A body handed to an answer stream in chunks of `chunk` bytes, then finished.
void feed(AnswerStream &stream, const QByteArray &body, qsizetype chunk)
{
    // The last piece is cut to what is left: 10 bytes in chunks of 4 go in as 4, 4 and 2. An
    // exception from take or finish passes straight through, so a test can expect a refusal from
    // the whole call without knowing which chunk raised it.
    for (qsizetype at = 0; at < body.size(); at += chunk)
        stream.take(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
    stream.finish();
}

// The data is pasted in as raw text and never parsed here, so a deliberately broken value, such as
// a list with a trailing comma, reaches the stream still broken.
QByteArray answerWith(const QByteArray &data)
{
    return R"({"success": true, "data": )" + data + "}";
}

// The fields a report view shows, to compare two readings of one report.
QStringList reportText(const AllStockLocationReport &report)
{
    // One line for each location, followed at once by the lines of its products. A product under
    // the wrong location or out of order therefore changes the list, as a changed field would.
    QStringList text;
    for (const StockLocationReport &location : report.locations) {
        text.append(location.locationName + u'|' + location.locationDescription + u'|'
            + QString::number(location.summary.totalProducts) + u'|'
            + QString::number(location.summary.totalValueAtCost));
        for (const StockLocationProduct &line : location.products)
            text.append(QString::number(line.productId) + u'|' + line.productName + u'|' + line.barcode + u'|'
                + QString::number(line.currentQuantity) + u'|' + line.stockStatus);
    }
    return text;
}

// Two locations, their members in either order, with texts that hold brackets.
const char *const kTwoLocations = R"({"locations": [
            {"location_id": 1, "location_name": "หน้าร้าน", "summary": {"total_products": 2, "total_value_at_cost": 12.5},
             "products": [{"product_id": 1, "product_name": "น้ำ \u0022ใส\u0022", "product_barcode": "885[1]",
                           "current_quantity": 3, "stock_status": "normal"},
                          {"product_id": 2, "product_name": "Chips {big}", "current_quantity": 0.5}]},
            {"products": [{"product_id": 3, "product_name": "Soap"}], "location_name": "หลังร้าน",
             "location_description": "สำรอง"}],
            "grand_summary": {"total_locations": 2}})";

// Writes under the provider's own key without going through the provider, so a test can plant a
// chosen timestamp, damaged JSON or a figure the provider never held.
void storeStock(const QString &text)
{
    SecureStore::write(StorageService::Keys::stockQuantities, text);
}

} // namespace

// Each slot builds its own providers or streams on top of a fresh device world. Qt Test runs init
// and cleanup around every data row as well as every plain test, so a stored copy or timestamp
// from one row is not meant to be seen by the next. Tests of the stored copy use a second provider
// as the restarted program: the first one flushes, the second loads.
class TstCounterRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The world has to stand before a test touches any store. If its folder can't be made the
        // check fails here, and Qt Test then skips the test body instead of running it without
        // storage.
        m_world = std::make_unique<authtest::DeviceWorld>();
        QVERIFY(m_world->folder.isValid());
    }
    // Destroys the world right after the test, so the old one is gone before the next init builds
    // another.
    void cleanup() { m_world.reset(); }

    void cacheAges_data()
    {
        // The enum travels through the table as an int, and cacheAges casts it back.
        QTest::addColumn<int>("copy");
        QTest::addColumn<qint64>("ageMsecs"); // -1: no save time
        QTest::addColumn<bool>("stale");
        const auto row = [](const char *name, CacheCopy copy, qint64 age, bool stale) {
            QTest::newRow(name) << int(copy) << age << stale;
        };
        // Price lists have no age limit in this table: neither a year nor a missing save time
        // makes them stale.
        row("pricelists, a year old", CacheCopy::Pricelists, 365 * 24 * kHour, false);
        row("pricelists, no time", CacheCopy::Pricelists, -1, false);
        // For notes the limit itself is still fresh: 24 hours exactly passes and one millisecond
        // more is stale. Changing the comparison from "greater" to "greater or equal" would break
        // this row.
        row("notes, 24 h exactly", CacheCopy::ProductNotes, 24 * kHour, false);
        row("notes, 24 h + 1 ms", CacheCopy::ProductNotes, 24 * kHour + 1, true);
        row("notes, 25 h", CacheCopy::ProductNotes, 25 * kHour, true);
        // A negative age puts the save time after the clock, here five hours ahead. Such a copy
        // counts as fresh.
        row("notes, in the future", CacheCopy::ProductNotes, -5 * kHour, false);
        row("notes, no time", CacheCopy::ProductNotes, -1, true);
        row("pins, 23 h 59 min", CacheCopy::ProductPins, 24 * kHour - 60000, false);
        // Pins go stale at 24 hours exactly, one step earlier than notes do. The row a minute
        // short of it holds the other side of the limit.
        row("pins, 24 h", CacheCopy::ProductPins, 24 * kHour, true);
        row("pins, in the future", CacheCopy::ProductPins, -30 * kHour, false);
        row("pins, no time", CacheCopy::ProductPins, -1, true);
        row("locations, 23 h 59 min", CacheCopy::StockLocations, 24 * kHour - 60000, false);
        // Locations follow the same inclusive limit as pins, and a missing time is stale for them
        // too.
        row("locations, 24 h", CacheCopy::StockLocations, 24 * kHour, true);
        row("locations, no time", CacheCopy::StockLocations, -1, true);
        row("stock, 23.9 h", CacheCopy::StockQuantities, qint64(23.9 * kHour), false);
        // Stock is like notes at the limit, still fresh at 24 hours exactly, but unlike them it is
        // also fresh when no save time is known.
        row("stock, 24.0 h", CacheCopy::StockQuantities, 24 * kHour, false);
        row("stock, 24.1 h", CacheCopy::StockQuantities, qint64(24.1 * kHour), true);
        row("stock, in the future", CacheCopy::StockQuantities, -48 * kHour, false);
        row("stock, no time", CacheCopy::StockQuantities, -1, false);
    }
    void cacheAges()
    {
        QFETCH(int, copy);
        QFETCH(qint64, ageMsecs);
        QFETCH(bool, stale);
        // "No time" is encoded as -1 (a future time is another negative number).
        core::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        const qint64 now = clock.current().toMSecsSinceEpoch();
        // Every age but -1 is taken off the clock's time: 24 hours gives a time a day back, and -5
        // hours gives one five hours ahead. A real age of one millisecond in the future can't be
        // expressed, as -1 is taken.
        const std::optional<qint64> saved = ageMsecs == -1 ? std::nullopt : std::optional<qint64>(now - ageMsecs);
        QCOMPARE(CacheAge::isStale(CacheCopy(copy), saved), stale);
        // The stores' own staleness checks follow the same table.
        if (CacheCopy(copy) == CacheCopy::ProductPins && saved) {
            // The check takes no arguments, so the save time has to be put under its key first.
            // Rows without a time are left out, having nothing to write.
            PreferenceStore::setValue(StorageService::Keys::productPinsTimestamp, QJsonValue(*saved));
            QCOMPARE(StorageService::isProductPinsCacheExpired(), stale);
        }
        if (CacheCopy(copy) == CacheCopy::StockLocations && saved) {
            PreferenceStore::setValue(StorageService::Keys::stockLocationsTimestamp, QJsonValue(*saved));
            QCOMPARE(StorageService::isStockLocationsCacheExpired(), stale);
        }
    }

    void pricelistReading()
    {
        // The four prices differ in one thing each: price as text with no list id, a null list id
        // with text that is no number, another list's id with no price, and a price as a plain
        // number.
        const Pricelist list = Pricelist::fromJson(parse(R"({"id": 7, "name": "ส่ง", "prices": [
            {"id": 1, "product_id": 3, "price": "12.50"},
            {"id": 2, "product_id": 4, "pricelist_id": null, "price": "abc"},
            {"id": 3, "product_id": 5, "pricelist_id": 9},
            {"id": 4, "product_id": 6, "price": 8}]})"));
        // Fields absent from the answer take defaults: active, not the default list, and a
        // creation time that is valid although none was sent.
        QVERIFY(list.isActive);
        QVERIFY(!list.isDefault);
        QVERIFY(list.createdAt.isValid());
        QCOMPARE(list.prices->size(), 4);
        // A price without a list id, or with null there, takes the id of the list around it, 7.
        // The third price keeps its own 9.
        QCOMPARE(list.prices->at(0).pricelistId, 7);
        QCOMPARE(list.prices->at(0).price, 12.5);
        QCOMPARE(list.prices->at(1).pricelistId, 7);
        // A price text that is no number reads as 0.0 and does not fail the list, and a missing
        // price does the same at index 2.
        QCOMPARE(list.prices->at(1).price, 0.0);
        QCOMPARE(list.prices->at(2).pricelistId, 9);
        QCOMPARE(list.prices->at(2).price, 0.0);
        QCOMPARE(list.prices->at(3).price, 8.0);
        // The cache's form never carries the prices.
        QVERIFY(!list.toJson().contains(u"prices"));
        // After a round trip the prices are unset, which is different from an empty list: a reader
        // can tell "not loaded" from "has none".
        QVERIFY(!Pricelist::fromJson(list.toJson()).prices);
        QCOMPARE(Pricelist::fromJson(parse(R"({"id": 7, "name": "อื่น"})")), list); // equal by id

        // One wrong kind each, from the id down to a field inside a price. The leniency shown
        // above for the price text does not extend to these fields.
        const char *const refused[] = { R"({"id": "7"})", R"({"name": 5})", R"({"is_active": "yes"})",
            R"({"created_at": "not a date"})", R"({"prices": [1]})", R"({"prices": [{"pricelist_name": 4}]})" };
        for (const char *json : refused)
            QVERIFY_THROWS_EXCEPTION(core::JsonError, Pricelist::fromJson(parse(json)));
    }

    void pricelistBodies()
    {
        const Pricelist bare = Pricelist::create(QStringLiteral("ปลีก"), std::nullopt, true, false);
        // A list that has not been saved yet carries id 0.
        QCOMPARE(bare.id, 0);
        QVERIFY(!bare.toCreateJson().contains(u"description"));
        // Passing a null text as the new description is the same as having none: the create body
        // still leaves the key out.
        QVERIFY(!bare.copyWith({}, {}, std::optional<QString>(QString())).toCreateJson().contains(u"description"));
        QCOMPARE(
            bare.copyWith({}, {}, std::optional<QString>(QStringLiteral("x"))).toCreateJson().value(u"description"),
            QJsonValue(QStringLiteral("x")));
        // An update differs from a create here. The key is sent with an explicit null, so a
        // missing description is stated in the body and not left out.
        const QJsonObject update = bare.toUpdateJson();
        QVERIFY(update.contains(u"description"));
        QVERIFY(update.value(u"description").isNull());
        QCOMPARE(bare.toString(), QStringLiteral("Pricelist{id: 0, name: ปลีก, isActive: true, isDefault: false}"));
    }

    void noteAndPinReading()
    {
        const QJsonObject note = parse(R"({"id": 1, "note_message": "ไม่หวาน", "sequence": 2,
            "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"})");
        QCOMPARE(ProductNote::fromJson(note).sequence, 2);
        QCOMPARE(ProductNote::fromJson(ProductNote::fromJson(note).toJson()).noteMessage, QStringLiteral("ไม่หวาน"));
        // Takes out one key at a time from a note that reads well, which shows that each of the
        // five is required and that no default steps in.
        for (const QString &key : note.keys()) {
            QJsonObject missing = note;
            missing.remove(key);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, ProductNote::fromJson(missing));
        }

        // Without a type the pin is for a product; type 2 makes it a group, whether or not a
        // product id comes with it.
        const ProductPin product = ProductPin::fromJson(parse(R"({"id": 4, "product_id": 9, "user_id": 1})"));
        QVERIFY(!product.isGroup());
        QVERIFY(ProductPin::fromJson(parse(R"({"id": 4, "product_id": 9, "type": 2, "user_id": 1})")).isGroup());
        QVERIFY(!ProductPin::fromJson(parse(R"({"id": 4, "type": 2, "user_id": 1})")).productId);
        // Clearing returns a new pin: the id stays 4 while the product's id, name and price become
        // unset. The pin it was called on is used again below with its product.
        const ProductPin empty = product.clearProduct();
        QCOMPARE(empty.id, 4);
        QVERIFY(!empty.productId && !empty.productName && !empty.productPrice);
        QCOMPARE(ProductPin::fromJson(product.toJson()), product);
        // The source had three keys and the written form has nine, so unset fields are written too
        // and the stored form keeps one shape.
        QCOMPARE(product.toJson().keys().size(), 9);
        // In turn: a missing user id, an id as text, a price as text and a type as text. A pin's
        // price has to be a number, where a price list also takes text.
        for (const char *json : { R"({"id": 4})", R"({"id": "4", "user_id": 1})",
                 R"({"id": 4, "user_id": 1, "product_price": "9"})", R"({"id": 4, "user_id": 1, "type": "2"})" })
            QVERIFY_THROWS_EXCEPTION(core::JsonError, ProductPin::fromJson(parse(json)));
    }

    void locationReading()
    {
        const StockLocation bare = StockLocation::fromJson(parse(R"({"id": 3, "name": "หลังร้าน"})"));
        QVERIFY(bare.isActive);
        QVERIFY(!bare.isDefault);
        // The create body leaves out the id and the texts that are not set. QJsonObject returns
        // its keys sorted, so the expected list has to be in alphabetical order.
        QCOMPARE(bare.toCreateJson().keys(),
            (QStringList { QStringLiteral("is_active"), QStringLiteral("is_default"), QStringLiteral("name") }));
        QCOMPARE(StockLocation::fromJson(bare.toJson()), bare);
        // Two locations with the same id are equal even when their names differ, so a comparison
        // can't be used to notice a rename.
        QCOMPARE(StockLocation::fromJson(parse(R"({"id": 3, "name": "อื่น"})")), bare);
        for (const char *json : { R"({"name": "x"})", R"({"id": 1, "name": "x", "is_active": 1})",
                 R"({"id": 1, "name": "x", "created_at": "yesterday"})" })
            QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocation::fromJson(parse(json)));
        // "All" maps to no value, meaning no filter on the active flag, and must not be confused
        // with false, which asks for the inactive ones.
        QCOMPARE(isActiveOf(StockLocationFilter::all), std::nullopt);
        QCOMPARE(isActiveOf(StockLocationFilter::inactive), std::optional<bool>(false));

        // The weight flag is read leniently: the number 1 counts as true, and the text "1" is
        // false but not an error. A location's is_active refuses a number outright.
        QVERIFY(StockLocationProduct::fromJson(parse(R"({"is_weight": 1})")).isWeight);
        QVERIFY(!StockLocationProduct::fromJson(parse(R"({"is_weight": "1"})")).isWeight);
        // A date that can't be read leaves the time unset and the line still usable, whereas a bad
        // created_at on a location is refused. A missing status reads as "normal".
        const StockLocationProduct line = StockLocationProduct::fromJson(parse(R"({"last_updated": "soon"})"));
        QVERIFY(!line.lastUpdated);
        QCOMPARE(line.stockStatus, QStringLiteral("normal"));

        // Covers every field at once, with three edges: an id written as 7.0 is whole and
        // accepted, a negative quantity is kept, and the unknown key "note" is ignored.
        const StockLocationProduct full = StockLocationProduct::fromJson(parse(
            R"({"product_id": 7.0, "product_name": "น้ำ ใส", "product_barcode": "885", "is_weight": true,
                "price": 12, "cost": 6.5, "current_quantity": -1.25, "min_stock": 2, "max_stock": 9,
                "stock_status": "low_stock", "last_updated": "2026-01-01T08:00:00.000Z", "note": [1]})"));
        QCOMPARE(full.productId, 7);
        QCOMPARE(full.productName, QStringLiteral("น้ำ ใส"));
        QCOMPARE(full.barcode, QStringLiteral("885"));
        QVERIFY(full.isWeight);
        QCOMPARE(full.price, 12.0);
        QCOMPARE(full.cost, 6.5);
        QCOMPARE(full.currentQuantity, -1.25);
        QCOMPARE(full.minStock, 2);
        QCOMPARE(full.maxStock, 9);
        QCOMPARE(full.stockStatus, QStringLiteral("low_stock"));
        QCOMPARE(full.lastUpdated, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        // An explicit null is treated as an absent key: id 0, an empty name and the "normal"
        // status, with no refusal.
        const StockLocationProduct nulls = StockLocationProduct::fromJson(
            parse(R"({"product_id": null, "product_name": null, "price": null, "stock_status": null})"));
        QCOMPARE(nulls.productId, 0);
        QCOMPARE(nulls.productName, QString());
        QCOMPARE(nulls.stockStatus, QStringLiteral("normal"));
        // Wrong kinds with the field that the error must name. The first shows that an id must be
        // a whole number: 1.5 is refused where 7.0 above was read.
        const struct
        {
            const char *json;
            const char *field;
        } wrongKinds[] = { { R"({"product_id": 1.5})", "product_id" }, { R"({"product_id": "1"})", "product_id" },
            { R"({"product_name": 5})", "product_name" }, { R"({"price": "12"})", "price" },
            { R"({"max_stock": [1]})", "max_stock" }, { R"({"stock_status": {"a": 1}})", "stock_status" } };
        for (const auto &wrong : wrongKinds) {
            // Written out as try and catch because the message is checked too, for example that it
            // contains stock_location_product.price. Reaching QFAIL means that the value was
            // wrongly accepted.
            try {
                StockLocationProduct::fromJson(parse(wrong.json));
                QFAIL(wrong.json);
            } catch (const core::JsonError &error) {
                QVERIFY2(error.message().contains(u"stock_location_product." + QString::fromLatin1(wrong.field)),
                    qPrintable(error.message()));
            }
        }
    }

    // Each line read writes its diagnostic block: the whole map, then the raw values as the map
    // holds them (a number as the map's text writes it, a text as it is, an absent key as null).
    void stockLineConsoleBlock_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("quantityLine");
        QTest::addColumn<QString>("weightLine");
        QTest::newRow("whole") << R"({"current_quantity": 12, "is_weight": true})"
                               << "current_quantity: 12 (number)"
                               << "is_weight: true";
        QTest::newRow("fraction") << R"({"current_quantity": 12.5, "is_weight": 0})"
                                  << "current_quantity: 12.5 (number)"
                                  << "is_weight: 0";
        // A large number comes out in exponent form: 1e21 is written as 1e+21.
        QTest::newRow("negative, large") << R"({"current_quantity": -0.25, "is_weight": 1e21})"
                                         << "current_quantity: -0.25 (number)"
                                         << "is_weight: 1e+21";
        // Text is printed without its quotes, so only the kind in brackets tells "7" from the
        // number 7.
        QTest::newRow("text") << R"({"current_quantity": "7", "is_weight": false})"
                              << "current_quantity: 7 (String)"
                              << "is_weight: false";
        QTest::newRow("absent") << R"({"product_name": "a"})"
                                << "current_quantity: null (Null)"
                                << "is_weight: null";
        // The key's text inside another value is not the key.
        QTest::newRow("key in a text") << "{\"a_note\": \"x\\\",\\\"current_quantity\\\":5\", \"current_quantity\": 3}"
                                       << "current_quantity: 3 (number)"
                                       << "is_weight: null";
        // A list or a map is printed as compact JSON and its kind is given as "other".
        QTest::newRow("list") << R"({"current_quantity": [1, 2], "is_weight": {"a": 1}})"
                              << "current_quantity: [1,2] (other)"
                              << "is_weight: {\"a\":1}";
    }
    void stockLineConsoleBlock()
    {
        QFETCH(QString, json);
        QFETCH(QString, quantityLine);
        QFETCH(QString, weightLine);
        const QJsonObject map = parse(json.toUtf8().constData());
        // Drops whatever was captured earlier, since the checks below go by the position of each
        // line.
        apitest::capturedLines().clear();
        // The block is written before the fields are read: a value of the wrong kind is refused
        // after it.
        try {
            StockLocationProduct::fromJson(map);
        } catch (const core::JsonError &) {
        }
        const QStringList lines = apitest::capturedLines();
        // The positions are fixed: heading, whole map, then the values, with the quantity at 3,
        // the plain "quantity" key at 4 and the weight flag at 6. A line added to or taken from
        // the block breaks this test.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(0).endsWith(u"DEBUG StockLocationProduct.fromJson:"));
        // The printed map is parsed again before it is compared, so its spacing and key order
        // don't matter.
        QCOMPARE(QJsonDocument::fromJson(lines.at(1).trimmed().toUtf8()).object(), map);
        QCOMPARE(lines.at(3).trimmed(), quantityLine);
        // None of the rows has a "quantity" key, so this line reads null in all of them.
        QCOMPARE(lines.at(4).trimmed(), QStringLiteral("quantity: null"));
        QCOMPARE(lines.at(6).trimmed(), weightLine);
    }

    void stockAnswerShapes_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<double>>("quantities");
        QTest::newRow("list") << R"([{"product_id": 12, "current_quantity": 5}])" << QList<qint64> { 12 }
                              << QList<double> { 5.0 };
        // The "products" member decides the form: once it is there, the "12": 9 beside it is not
        // taken for an id with a quantity.
        QTest::newRow("map with products") << R"({"products": [{"product_id": 3, "current_quantity": 1.5}], "12": 9})"
                                           << QList<qint64> { 3 } << QList<double> { 1.5 };
        // Here the keys are the ids. They are text in JSON, and the reading has to turn them into
        // numbers, since toInteger below would give 0 for a text.
        QTest::newRow("id to quantity") << R"({"12": 5, "40": 2.5})" << QList<qint64> { 12, 40 }
                                        << QList<double> { 5.0, 2.5 };
    }
    void stockAnswerShapes()
    {
        QFETCH(QString, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<double>, quantities);
        // The reading of the whole value is checked against the table first, then serves as the
        // expected result for each streamed reading.
        const QList<QJsonObject> records = StockLocationService::readStockData(parseValue(data.toUtf8().constData()));
        QCOMPARE(records.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QCOMPARE(records[i].value(u"product_id").toInteger(), ids[i]);
            QCOMPARE(records[i].value(u"current_quantity").toDouble(), quantities[i]);
        }
        // Read as it streams, wherever the chunks are cut: a list's records as they come, the
        // map forms kept whole in the answer for the reading above.
        for (const qsizetype chunk : { qsizetype(1), qsizetype(7), qsizetype(4096) }) {
            // A chunk of 1 byte cuts inside every longer token, 7 cuts at shifting places, and
            // 4096 is more than any of these bodies, so the whole arrives at once.
            QList<QJsonObject> streamed;
            StockOnHandStream stream(
                u"/stock-locations/1/products"_s, [&streamed](const QJsonObject &record) { streamed.append(record); });
            const QByteArray body = answerWith(data.toUtf8());
            for (qsizetype at = 0; at < body.size(); at += chunk)
                stream.take(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
            const QJsonValue kept = stream.finish().toObject().value(u"data");
            // Only data that starts with a bracket is handed out record by record. For the two map
            // forms listRead stays false, which tells the caller to read the data that finish
            // returned.
            QCOMPARE(stream.listRead(), data.startsWith(u'['));
            QCOMPARE(stream.listRead() ? streamed : StockLocationService::readStockData(kept), records);
            QCOMPARE(stream.count(), streamed.size());
        }
    }
    void stockAnswerRefusals()
    {
        // Refused as whole values: a text, null, a bare number, a key that is no id, a quantity as
        // text, and a list element that is no record.
        for (const char *data : { R"("x")", "null", "7", R"({"a": 1})", R"({"12": "5"})", R"([1])" })
            QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocationService::readStockData(parseValue(data)));
        // A list read as it streams refuses the same elements, and bytes that are no list.
        for (const char *data : { R"([1])", R"([{"product_id": 1}, "x"])", R"([{"product_id": 1},])" }) {
            // The callback ignores its records, as only the refusal counts. In two of the inputs a
            // good record comes before the fault, so the stream has to go on checking after its
            // first success.
            StockOnHandStream stream(u"/stock-locations/1/products"_s, [](const QJsonObject &) {});
            QVERIFY_THROWS_EXCEPTION(core::JsonError, feed(stream, answerWith(data), 3));
        }
        // An answer that reports failure raises AppError and not JsonError, although the list
        // after it would read well. The success flag outranks the data.
        StockOnHandStream refused(u"/stock-locations/1/products"_s, [](const QJsonObject &) {});
        QVERIFY_THROWS_EXCEPTION(
            AppError, feed(refused, R"({"success": false, "message": "no", "data": [{"product_id": 1}]})", 5));
    }

    // The report of every location read as it streams is the report read whole, wherever the
    // chunks are cut; what the whole reading refuses, the stream refuses.
    void everyLocationReadAsItStreams_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("two locations") << QByteArray(kTwoLocations);
        QTest::newRow("lines missing, null or empty") << QByteArray(R"({"locations": [{"location_name": "a"},
            {"location_name": "b", "products": null}, {"location_name": "c", "products": []}]})");
        // Without "locations" the report is empty and not an error, unlike "locations" of a wrong
        // kind, which everyLocationRefusedAsWhole covers.
        QTest::newRow("no locations") << QByteArray(R"({"grand_summary": {}})");
        QTest::newRow("escapes in texts") << QByteArray("{\"locations\": [{\"location_name\": \"a \\\"]}\\\\\","
                                                        " \"products\": [{\"product_name\": \"\\\"}{\\\"\"}]}]}");
    }
    void everyLocationReadAsItStreams()
    {
        QFETCH(QByteArray, data);
        const QStringList whole = reportText(AllStockLocationReport::fromJson(QJsonDocument::fromJson(data).object()));
        // The last size, 1 << 20, is larger than any of the rows, so it stands for an answer that
        // arrives in one piece.
        for (const qsizetype chunk : { qsizetype(1), qsizetype(13), qsizetype(1 << 20) }) {
            StockReportStream stream(u"/stock-locations/all/products"_s);
            feed(stream, answerWith(data), chunk);
            // The report is taken only once the stream says it is finished.
            QVERIFY(stream.finished());
            QCOMPARE(reportText(stream.takeReport()), whole);
        }
    }
    // A location long enough to be read on several threads: its lines in their order, each
    // line's console block in that order too, and a line that does not read fails the whole.
    void longLocationsReadInOrder()
    {
        QByteArray lines;
        // Ids run from 1, so the line at index i must carry id i + 1 and the name P followed by
        // that number. The comma goes before every line but the first, which keeps the list valid.
        for (int i = 1; i <= 20000; ++i) {
            lines += (i > 1 ? "," : "") + QByteArray("{\"product_id\": ") + QByteArray::number(i)
                + ", \"product_name\": \"P" + QByteArray::number(i) + "\"}";
        }
        const QByteArray data = "{\"locations\": [{\"location_name\": \"a\", \"products\": [" + lines + "]}]}";
        // Lines captured before this point would shift the names collected below.
        apitest::capturedLines().clear();
        StockReportStream stream(u"/stock-locations/all/products"_s);
        feed(stream, answerWith(data), 65536);
        const QList<StockLocationProduct> read = stream.takeReport().locations.first().products;
        QCOMPARE(read.size(), 20000);
        QStringList names;
        for (const QString &line : apitest::capturedLines()) {
            // The prefix is 17 characters long: three spaces, the 12 of product_name, the colon
            // and a space. Cutting there leaves the bare name.
            if (line.startsWith(u"   product_name: "_s))
                names.append(line.mid(17));
        }
        QCOMPARE(names.size(), 20000);
        // Checks the lines and the console names against the same index, so that both keep the
        // order of the answer and neither is merely complete.
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read.at(i).productId, i + 1);
            QCOMPARE(names.at(i), u"P"_s + QString::number(i + 1));
        }

        StockReportStream broken(u"/stock-locations/all/products"_s);
        // The bad line comes after 20,000 good ones, so a failure found at the very end still has
        // to reject the whole report.
        const QByteArray late = "{\"locations\": [{\"products\": [" + lines + ", {\"product_id\": \"x\"}]}]}";
        QVERIFY_THROWS_EXCEPTION(core::JsonError, feed(broken, answerWith(late), 65536));
    }

    void everyLocationRefusedAsWhole()
    {
        // The faults sit at every depth: the data itself, the list, a location, its products, one
        // product's field, the grand summary, and a trailing comma. None of them may be passed
        // over to give a partial report.
        for (const char *data : { R"([])", R"({"locations": {}})", R"({"locations": [1]})",
                 R"({"locations": [{"products": [1]}]})", R"({"locations": [{"products": [{"product_id": "1"}]}]})",
                 R"({"locations": [{"location_id": "1", "products": []}]})", R"({"locations": [{"products": {}}]})",
                 R"({"grand_summary": {"total_locations": "2"}})",
                 R"({"locations": [{"products": [{"product_id": 1},]}]})" }) {
            StockReportStream stream(u"/stock-locations/all/products"_s);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, feed(stream, answerWith(data), 4));
            // After a refusal the stream must not claim to be finished, as that is the sign the
            // other tests wait for before they take the report.
            QVERIFY(!stream.finished());
        }
    }

    void reportReading()
    {
        const StockLocationReport bare = StockLocationReport::fromJson(parse(R"({"location_name": "หน้าร้าน"})"));
        // Missing pagination is unset, while a missing summary reads as zeros.
        QVERIFY(!bare.pagination);
        QCOMPARE(bare.summary.totalProducts, 0);
        QCOMPARE(StockLocationSummary::fromJson(parse(R"({"total_value_at_cost": 1200})")).totalValueAtCost, 1200.0);
        for (const char *json : { R"({"summary": {"total_value_at_cost": "1200"}})", R"({"location_id": "1"})",
                 R"({"products": {}})", R"({"pagination": []})" })
            QVERIFY_THROWS_EXCEPTION(core::JsonError, StockLocationReport::fromJson(parse(json)));
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, AllStockLocationReport::fromJson(parse(R"({"grand_summary": {"total_locations": "2"}})")));

        // A null report counts as an empty one. This input also has "report" at the top, while the
        // next has it inside "data"; both are read.
        QCOMPARE(ProductGroupStockReport::fromJson(parse(R"({"report": null})")).report.size(), 0);
        const ProductGroupStockReport groups = ProductGroupStockReport::fromJson(parse(R"({"data": {"report": [
            {"group_id": 1, "total_stock": 7, "products": [
                {"stock_quantity": 2, "price": 10, "cost": 4}, {"stock_quantity": 3, "price": 1, "cost": 1}]},
            {"group_id": 2, "total_stock": 5}]}})"));
        QCOMPARE(groups.report.size(), 2);
        // Price value: 2 * 10 + 3 * 1 = 23. Cost value: 2 * 4 + 3 * 1 = 11. Both are summed from
        // the products and not read from the answer.
        QCOMPARE(groups.report[0].totalValueAtPrice(), 23.0);
        QCOMPARE(groups.report[0].totalValueAtCost(), 11.0);
        // A group without products has a value of 0, yet its total stock of 5 stands, because that
        // figure comes from the answer and not from a sum.
        QCOMPARE(groups.report[1].totalValueAtPrice(), 0.0);
        QCOMPARE(groups.report[1].totalStock, 5.0);
        QCOMPARE(SimpleStockLocation::fromStockLocation(StockLocation::fromJson(parse(R"({"id": 1, "name": "a"})")))
                     .description,
            QString());
    }

    // ---- The stock-on-hand cache ----

    void unknownIsNotZero()
    {
        StockQuantityProvider stock;
        // Of the last two records one has no quantity and the other no id. Both are skipped
        // without setting an error, so two products are left of four records.
        stock.loadStockQuantities(stockRecords({ { 1, 0.0 }, { 2, 4.0 } })
            + QList<QJsonObject> { QJsonObject { { QStringLiteral("product_id"), 3 } },
                QJsonObject { { QStringLiteral("current_quantity"), 1 } } });
        // Zero is a known figure and comes back as a value. A product that was never filled gives
        // no value at all, and callers have to tell the two apart.
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(0.0));
        QCOMPARE(stock.getStockQuantity(2), std::optional<double>(4.0));
        QCOMPARE(stock.getStockQuantity(3), std::nullopt); // skipped: no quantity
        QCOMPARE(stock.getStockQuantity(99), std::nullopt);
        QCOMPARE(stock.size(), 2);
        QVERIFY(!stock.error());
    }

    void deductions_data()
    {
        QTest::addColumn<double>("cached");
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("warned");
        // A sale warns when what is left lies from 0 down to -3, both ends included: 4 is enough
        // stock, 0 and -3 warn, and -3.5 is below the window and silent. The stock is lowered in
        // every case.
        QTest::newRow("5 - 1") << 5.0 << 1.0 << 4.0 << false;
        QTest::newRow("1 - 1") << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("1 - 2") << 1.0 << 2.0 << -1.0 << true;
        QTest::newRow("1 - 4: -3 still warns") << 1.0 << 4.0 << -3.0 << true;
        QTest::newRow("1 - 4.5: below -3") << 1.0 << 4.5 << -3.5 << false;
        QTest::newRow("1 - 10") << 1.0 << 10.0 << -9.0 << false;
        QTest::newRow("0.25 kg - 0.25") << 0.25 << 0.25 << 0.0 << true;
    }
    void deductions()
    {
        QFETCH(double, cached);
        QFETCH(double, sold);
        QFETCH(double, left);
        QFETCH(bool, warned);
        StockQuantityProvider stock;
        stock.loadStockQuantities(stockRecords({ { 7, cached } }));
        const QList<QJsonObject> warnings = stock.deductMultipleStocks({ saleLine(7, sold) });
        QCOMPARE(stock.getStockQuantity(7), std::optional<double>(left));
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(warnings[0].value(u"productId").toInteger(), 7);
            // The sale line carries no name, so the warning falls back to this text.
            QCOMPARE(warnings[0].value(u"productName").toString(), QStringLiteral("Unknown Product"));
            QCOMPARE(warnings[0].value(u"remainingStock").toDouble(), left);
        }
        // The stored copy holds the lowered figure.
        QVERIFY(run(stock.flushStore()).done);
        // A second provider on the same storage plays the restarted program. The flush before it
        // has to be finished, or it could read a copy from before the sale.
        StockQuantityProvider restarted;
        QVERIFY(run(restarted.loadFromStorage()).done);
        QCOMPARE(restarted.getStockQuantity(7), std::optional<double>(left));
    }

    void saleDeductsEachLineAndSavesOnce()
    {
        StockQuantityProvider stock;
        stock.loadStockQuantities(stockRecords({ { 1, 3.0 }, { 2, 10.0 } }));
        // Gets the fill's own write out of the way before the hook starts to count, so that only
        // writes caused by the sale are seen.
        QVERIFY(run(stock.flushStore()).done);
        int writes = 0;
        SecureStore::setFailureHook([&writes](SecureStore::Operation op, const QString &) {
            writes += op == SecureStore::Operation::Write ? 1 : 0;
        });
        QSignalSpy changed(&stock, &core::ChangeNotifier::changed);
        QJsonObject named = saleLine(1, 3);
        named.insert(QStringLiteral("productName"), QStringLiteral("น้ำดื่ม"));
        // The third line repeats product 1, the fourth sells an uncached product and the last is
        // empty. The last two are passed over without stopping the lines before them.
        const QList<QJsonObject> warnings
            = stock.deductMultipleStocks({ named, saleLine(2, 1), saleLine(1, 1), saleLine(55, 1), QJsonObject {} });
        QVERIFY(run(stock.flushStore()).done);
        // The hook holds a reference to a local variable, so it has to be taken off before the
        // test returns.
        SecureStore::setFailureHook({});
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(-1.0));
        QCOMPARE(stock.getStockQuantity(2), std::optional<double>(9.0));
        QCOMPARE(warnings.size(), 2); // 3 - 3 = 0, then 0 - 1 = -1; 10 - 1 gives none
        // Warnings follow the order of the sale lines, and each takes the name from its own line:
        // the second sale of product 1 gave none, although the first did.
        QCOMPARE(warnings[0].value(u"productName").toString(), QStringLiteral("น้ำดื่ม"));
        QCOMPARE(warnings[1].value(u"productName").toString(), QStringLiteral("Unknown Product"));
        QCOMPARE(warnings[1].value(u"remainingStock").toDouble(), -1.0);
        // Five lines lead to one write and one change signal. Saving or notifying for each line
        // would fail here.
        QCOMPARE(writes, 1);
        QCOMPARE(changed.count(), 1);

        // A sale of uncached products changes and saves nothing.
        writes = 0;
        SecureStore::setFailureHook([&writes](SecureStore::Operation op, const QString &) {
            writes += op == SecureStore::Operation::Write ? 1 : 0;
        });
        QVERIFY(stock.deductMultipleStocks({ saleLine(55, 1) }).isEmpty());
        // For an uncached product there is no figure to lower, so the single deduction returns no
        // value and does not start one at -1.
        QCOMPARE(stock.deductStock(55, 1), std::nullopt);
        QVERIFY(run(stock.flushStore()).done);
        SecureStore::setFailureHook({});
        QCOMPARE(writes, 0);
    }

    // The stored copy writes whole counts as integers and others in their shortest form: each figure
    // must read back as the same number.
    void storedCopyKeepsEveryFigure()
    {
        // Mixes whole counts, fractions, both zeros and very large and small numbers.
        // 9007199254740992 is 2 to the power 53, up to which a double holds every whole number
        // exactly.
        const QList<double> figures { 0.0, -0.0, 7.0, -12.0, 0.5, -3.25, 0.1, 1e6, 123456789.125, 1e15,
            9007199254740992.0, 1e17, 2.5e-7 };
        QList<QJsonObject> records;
        for (qsizetype i = 0; i < figures.size(); ++i)
            records.append(stockRecords({ { i + 1, figures.at(i) } }));
        StockQuantityProvider stock;
        stock.loadStockQuantities(records);
        QVERIFY(run(stock.flushStore()).done);
        StockQuantityProvider restarted;
        QVERIFY(run(restarted.loadFromStorage()).done);
        for (qsizetype i = 0; i < figures.size(); ++i)
            QCOMPARE(restarted.getStockQuantity(i + 1), std::optional<double>(figures.at(i)));
    }

    // A large location's copy is saved in pieces, only the lowered ones written again: after two
    // sales over several pieces (and a fill that repeats an id) every figure reads back.
    void largeLocationCopyAfterSales()
    {
        QList<QJsonObject> records;
        QHash<qint64, double> expected;
        for (qint64 id = 1; id <= 1500; ++id) {
            // Ids go in steps of 7, so an id is never the same as its place in the list, and
            // quantities run from 0 to 39.
            records.append(stockRecords({ { id * 7, double(id % 40) } }));
            expected.insert(id * 7, double(id % 40));
        }
        records.append(stockRecords({ { 7, 99.0 } })); // the repeat keeps the last figure
        expected[7] = 99.0;
        StockQuantityProvider stock;
        stock.loadStockQuantities(records);
        // 1501 records went in but the repeated id fills an existing place, so 1500 are held.
        QCOMPARE(stock.size(), 1500);
        // The first sale touches the first, the 600th and the last product, the second the 1499th
        // and the first again. Product 7 thus goes from 99 to 97.5 and then to 96, and the flush
        // comes only after both.
        for (const QList<qint64> &sale : { QList<qint64> { 7, 7 * 600, 7 * 1500 }, QList<qint64> { 7 * 1499, 7 } }) {
            QList<QJsonObject> lines;
            for (const qint64 id : sale) {
                lines.append(saleLine(id, 1.5));
                expected[id] -= 1.5;
            }
            stock.deductMultipleStocks(lines);
        }
        QVERIFY(run(stock.flushStore()).done);
        StockQuantityProvider restarted;
        QVERIFY(run(restarted.loadFromStorage()).done);
        QCOMPARE(restarted.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(restarted.getStockQuantity(it.key()), std::optional<double>(it.value()));
    }

    void failedFillKeepsTheGoodMap()
    {
        StockQuantityProvider stock;
        stock.loadStockQuantities(stockRecords({ { 1, 5.0 }, { 2, 6.0 } }));
        // The first record is good and the second has an id that is no number. The fill must be
        // all or nothing: product 1 stays at 5 and does not take the 1 that was read before the
        // fault.
        stock.loadStockQuantities(stockRecords({ { 1, 1.0 } })
            + QList<QJsonObject> { QJsonObject {
                { QStringLiteral("product_id"), QStringLiteral("x") }, { QStringLiteral("current_quantity"), 3 } } });
        QVERIFY(stock.error()->startsWith(QStringLiteral("Failed to load stock quantities: ")));
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(5.0));
        QCOMPARE(stock.getStockQuantity(2), std::optional<double>(6.0));
        QVERIFY(run(stock.flushStore()).done);
        StockQuantityProvider restarted;
        QVERIFY(run(restarted.loadFromStorage()).done);
        QCOMPARE(restarted.getStockQuantity(1), std::optional<double>(5.0)); // nothing half-filled was saved
        QCOMPARE(restarted.size(), 2);
    }

    // The stored copy is read once, on a worker: a sale made while it is read is lowered in it
    // when it lands (and saved), and a fill that lands first is newer than the copy.
    void storedCopyReadBesideSalesAndFills()
    {
        {
            // No flush is called here. The checks below count on the copy being in the store once
            // this provider is gone.
            StockQuantityProvider before;
            before.loadStockQuantities(stockRecords({ { 1, 10.0 }, { 2, 5.0 } }));
        }
        StockQuantityProvider stock;
        const auto reading = tasktest::start(stock.loadFromStorage());
        // The sale comes before the reading has been waited for, so product 1 may not be in the
        // map yet. The deduction must still count: 10 from the copy less 3 gives 7.
        stock.deductMultipleStocks({ saleLine(1, 3) });
        QVERIFY(tasktest::finish(reading));
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(7.0));
        QCOMPARE(stock.getStockQuantity(2), std::optional<double>(5.0));
        QVERIFY(run(stock.flushStore()).done);
        {
            StockQuantityProvider restarted;
            QVERIFY(run(restarted.loadFromStorage()).done);
            QCOMPARE(restarted.getStockQuantity(1), std::optional<double>(7.0));
        }
        // Plants a figure the provider never held, so that a second reading would show up as 99.
        storeStock(u"{\"data\": {\"1\": 99}}"_s);
        QVERIFY(run(stock.loadFromStorage()).done); // read once: the map stands
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(7.0));

        StockQuantityProvider filled;
        const auto late = tasktest::start(filled.loadFromStorage());
        filled.loadStockQuantities(stockRecords({ { 3, 1.0 } }));
        QVERIFY(tasktest::finish(late));
        // The stored copy still has 99 for product 1. No value here means that the fill replaces
        // the late copy outright and the two are not merged.
        QCOMPARE(filled.getStockQuantity(1), std::nullopt);
        QCOMPARE(filled.getStockQuantity(3), std::optional<double>(1.0));
    }

    void storedCopyByAge_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        // Must be the same moment as the test clock in storedCopyByAge, since the ages in the rows
        // are counted back from it.
        const qint64 now = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch();
        const auto at = [now](double hours) {
            return QStringLiteral(R"({"timestamp": %1, "data": {"5": 2.5}})").arg(now - qint64(hours * kHour));
        };
        QTest::newRow("23.9 h") << at(23.9) << true;
        QTest::newRow("24.1 h") << at(24.1) << false;
        QTest::newRow("no timestamp") << QStringLiteral(R"({"data": {"5": 2.5}})") << true;
        // A copy that can't be read, or that holds one bad id or value, is dropped whole, just
        // like one that is too old.
        QTest::newRow("not JSON") << QStringLiteral("{oops") << false;
        QTest::newRow("bad id") << QStringLiteral(R"({"data": {"five": 2.5}})") << false;
        QTest::newRow("bad value") << QStringLiteral(R"({"data": {"5": "2.5"}})") << false;
    }
    void storedCopyByAge()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        core::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        storeStock(stored);
        StockQuantityProvider stock;
        stock.loadStockQuantities(stockRecords({ { 9, 1.0 } })); // replaced or cleared below
        QVERIFY(run(stock.flushStore()).done);
        // The flush above wrote product 9 over the planted text, so it is planted again just
        // before the reading.
        storeStock(stored);
        QVERIFY(run(stock.loadFromStorage()).done);
        QCOMPARE(stock.getStockQuantity(5), kept ? std::optional<double>(2.5) : std::nullopt);
        // Product 9 is gone in every row: a good copy replaces the map, and a rejected one empties
        // it.
        QCOMPARE(stock.getStockQuantity(9), std::nullopt);
        QVERIFY(run(stock.flushStore()).done);
        // A rejected copy is also removed from the store, so it won't be met again at the next
        // start. The flush before this lets the removal finish.
        QCOMPARE(SecureStore::read(StorageService::Keys::stockQuantities).has_value(), kept);
    }

    void storedCopyShape()
    {
        // With the clock set, the saved timestamp can be compared exactly.
        core::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        StockQuantityProvider stock;
        stock.loadStockQuantities(stockRecords({ { 12, 5.0 }, { 40, 2.5 } }));
        QVERIFY(run(stock.flushStore()).done);
        const QJsonObject stored
            = QJsonDocument::fromJson(SecureStore::read(StorageService::Keys::stockQuantities)->toUtf8()).object();
        QCOMPARE(stored.value(u"timestamp").toInteger(), clock.current().toMSecsSinceEpoch());
        // Ids become text keys. Both sides are compared as parsed objects, so key order and number
        // format are not part of this check.
        QCOMPARE(stored.value(u"data").toObject(), parse(R"({"12": 5, "40": 2.5})"));
        // Nothing stored leaves the map alone; clearing empties both.
        SecureStore::remove(StorageService::Keys::stockQuantities);
        // A missing copy is not the same as a rejected one: here the map keeps its figures, while
        // a stale or damaged copy clears them.
        QVERIFY(run(stock.loadFromStorage()).done);
        QCOMPARE(stock.getStockQuantity(12), std::optional<double>(5.0));
        stock.clearCache();
        QCOMPARE(stock.size(), 0);
        QVERIFY(run(stock.flushStore()).done);
        QVERIFY(!SecureStore::read(StorageService::Keys::stockQuantities));
    }

private:
    // Held by pointer so that init can build a new world and cleanup can destroy it while the test
    // object itself lives on through all the tests.
    std::unique_ptr<authtest::DeviceWorld> m_world;
};

// The class with Q_OBJECT sits in a source file, so the moc output has to be included after it, or
// the program would not link.
QTEST_MAIN(TstCounterRecords)
#include "tst_counter_records.moc"
