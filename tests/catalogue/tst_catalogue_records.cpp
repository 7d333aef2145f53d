// The catalogue records: the product's strict and lenient fields with their defaults, its nested
// price-list prices and packaging units, the cache form read back, the create and update bodies,
// the packaging unit's own bodies, categories and a product's stock answer.
#include "core/json_reader.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "models/products/product_stock_level.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixture that isn't valid JSON ends the whole test program through qFatal instead of failing
// one case. That matters where parse() runs inside an exception check: a typo in a fixture can't
// pass for a rejected record. JSON that is valid but not an object gives an empty object.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json.constData());
    return document.object();
}

// The least a product must carry.
QJsonObject minimalProduct()
{
    // The flags, amounts and lists are left out altogether, so the tests see the defaults of
    // fromJson, while the optional fields are present as null. The two timestamps differ on
    // purpose: created_at ends in Z, updated_at has a blank in the middle and no zone.
    return parse(R"({"id": 1, "name": "น้ำดื่ม", "barcode": null, "max_stock": null, "category_id": 2,
        "user_id": 3, "description": null, "image_url": null, "product_group_id": null,
        "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-02 08:00:00"})");
}

// Values here differ from the defaults wherever a default could hide a field that isn't read:
// use_tax and is_active are false, product_type is 4. Price list 4 occurs twice, list 5 has a
// price of 0 sent as text, and the unit's barcode has blanks around it. Later tests count on each
// of these.
QJsonObject fullProduct()
{
    return parse(R"({"id": 9, "name": "โค้ก", "barcode": "885001", "price": "12.50", "cost": 8,
        "min_stock": 5, "max_stock": 100, "use_tax": false, "category_id": 2, "category_name": "เครื่องดื่ม",
        "user_id": 1, "description": "กระป๋อง", "image_url": "/uploads/coke.png", "is_active": false,
        "product_type": 4, "has_bom": true, "has_package": true, "is_weight": true, "is_serial": true,
        "product_group_id": 7, "created_at": "2024-01-01T00:00:00.123Z", "updated_at": "2024-01-02T08:00:00",
        "pricelist_prices": [
            {"id": 1, "pricelist_id": 4, "pricelist_name": "ส่ง", "price": 10,
             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"},
            {"id": 2, "pricelist_id": 4, "pricelist_name": "ส่ง ซ้ำ", "price": 9,
             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"},
            {"id": 3, "pricelist_id": 5, "pricelist_name": "สมาชิก", "price": "0",
             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"}],
        "packagings": [
            {"id": 11, "product_id": 9, "name": "แพ็ค 6", "quantity_per_package": 6, "price_per_package": "70",
             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z",
             "product_name": null, "product_barcode": null, "barcode": " 885006 "}]})");
}

// Only the list id and the price are set, because these are the two values that the request bodies
// carry for an entry.
ProductPricelistPrice listPrice(qint64 listId, double price)
{
    ProductPricelistPrice entry;
    entry.pricelistId = listId;
    entry.price = price;
    return entry;
}

} // namespace

// The slots share no state: each builds its records anew from the fixtures, so they can run alone
// or in any order. A slot whose name ends in _data fills the table for the slot of the same name,
// which then runs once per row.
class TstCatalogueRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void productDefaults()
    {
        const Product product = Product::fromJson(minimalProduct());
        QCOMPARE(product.productType, 1);
        QVERIFY(product.useTax);
        QVERIFY(product.isActive);
        QCOMPARE(product.minStock, 0);
        QVERIFY(!product.hasBom && !product.hasPackage && !product.isWeight && !product.isSerial);
        QCOMPARE(product.categoryName, QString());
        QCOMPARE(product.price, 0.0);
        QVERIFY(product.pricelistPrices.isEmpty() && product.packagings.isEmpty());
        // These are optionals, and a JSON null leaves them empty rather than turning them into an
        // empty text or a 0.
        QVERIFY(!product.barcode && !product.maxStock && !product.productGroupId);
        // The zone follows the text: a trailing Z gives UTC, and a time without a zone is not
        // taken for UTC.
        QCOMPARE(product.createdAt.timeSpec(), Qt::UTC);
        QVERIFY(product.updatedAt.timeSpec() != Qt::UTC); // the shop's wall-clock time
    }

    void productRejectsBadBodies_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined: the key is removed
        QTest::newRow("no created_at") << u"created_at"_s << QJsonValue(QJsonValue::Undefined);
        // Null is refused here although barcode and max_stock accept it, since a product must have
        // a category.
        QTest::newRow("category_id null") << u"category_id"_s << QJsonValue(QJsonValue::Null);
        QTest::newRow("id as text") << u"id"_s << QJsonValue(u"1"_s);
        // A JSON number isn't enough for an id: 1.5 must be rejected, not cut down to 1.
        QTest::newRow("id with a fraction") << u"id"_s << QJsonValue(1.5);
        QTest::newRow("no name") << u"name"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no user_id") << u"user_id"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("barcode a number") << u"barcode"_s << QJsonValue(885);
        // Stock limits are strict, unlike price, where the text "12.50" is read as a number.
        QTest::newRow("min_stock a text") << u"min_stock"_s << QJsonValue(u"5"_s);
        QTest::newRow("use_tax a number") << u"use_tax"_s << QJsonValue(1);
        QTest::newRow("updated_at no date") << u"updated_at"_s << QJsonValue(u"yesterday"_s);
        QTest::newRow("pricelist_prices an object") << u"pricelist_prices"_s << QJsonValue(QJsonObject());
        // One bad entry rejects the whole product; it isn't skipped. This one has an id but none
        // of its other fields.
        QTest::newRow("a bad price entry")
            << u"pricelist_prices"_s << QJsonValue(QJsonArray { QJsonObject { { u"id"_s, 1 } } });
        QTest::newRow("a bad packaging") << u"packagings"_s << QJsonValue(QJsonArray { 1 });
    }
    void productRejectsBadBodies()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Each row changes a single key of a body that productDefaults() reads without error, so
        // the exception can be traced to that key.
        QJsonObject json = minimalProduct();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Product::fromJson(json));
    }

    // Amounts never make a product unreadable in these rows: numbers and numeric texts are
    // converted, and whatever can't be read counts as 0.
    void lenientAmounts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("text") << QJsonValue(u"12.50"_s) << 12.5;
        QTest::newRow("text with blanks") << QJsonValue(u" 7 "_s) << 7.0;
        QTest::newRow("integer") << QJsonValue(12) << 12.0;
        QTest::newRow("decimal") << QJsonValue(2.25) << 2.25;
        QTest::newRow("not a number") << QJsonValue(u"abc"_s) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
        // A flag isn't converted to 1, and the list in the next row isn't unwrapped to its single
        // element.
        QTest::newRow("flag") << QJsonValue(true) << 0.0;
        QTest::newRow("list") << QJsonValue(QJsonArray { 1 }) << 0.0;
    }
    void lenientAmounts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QCOMPARE(Product::parsePrice(value), expected);
        // The same value goes through the price field as well, to show that fromJson uses the same
        // rule. The minimal product has no price key, so the undefined row tests a key that is
        // really missing.
        QJsonObject json = minimalProduct();
        if (!value.isUndefined())
            json.insert(u"price"_s, value);
        QCOMPARE(Product::fromJson(json).price, expected);
    }

    void fullProductAndItsCacheForm()
    {
        const Product product = Product::fromJson(fullProduct());
        QCOMPARE(product.price, 12.5);
        QCOMPARE(product.pricelistPrices.size(), 3);
        QCOMPARE(product.packagings.size(), 1);
        QCOMPARE(product.packagings.first().barcode, u"885006"_s);
        QCOMPARE(product.packagings.first().pricePerPackage, 70.0);
        // The first entry of a list wins; a list without an entry gives none; a stored 0 stays.
        QCOMPARE(product.getPriceFromPricelist(4), 10.0);
        QCOMPARE(product.getPriceFromPricelist(5), 0.0);
        // The result is an optional, which lets a caller tell a price of 0 on list 5 from list 6,
        // where the product has no price at all.
        QVERIFY(!product.getPriceFromPricelist(6));

        const QJsonObject cached = product.toJson();
        // The fixture has 24 keys and the cache form drops packagings, which leaves 23. A key
        // added to toJson() has to be counted here too.
        QCOMPARE(cached.size(), 23);
        QVERIFY(!cached.contains(u"packagings"_s));
        QCOMPARE(cached.value(u"created_at"_s).toString(), u"2024-01-01T00:00:00.123Z"_s);
        // Times are written with three digits of milliseconds, so 08:00:00 becomes 08:00:00.000.
        // No Z is added to a time that came without one; with it, reading the cache back would
        // turn shop time into UTC.
        QCOMPARE(cached.value(u"updated_at"_s).toString(), u"2024-01-02T08:00:00.000"_s);
        const Product back = Product::fromJson(cached);
        // The JSON forms are compared, not the products, because the units are lost on the way
        // through the cache: product still holds one and back has none.
        QCOMPARE(back.toJson(), cached);
        QVERIFY(back.packagings.isEmpty());
        QCOMPARE(Product::fromJson(minimalProduct()).toJson().value(u"barcode"_s), QJsonValue(QJsonValue::Null));
    }

    void copyWithDropsPackagings()
    {
        const Product product = Product::fromJson(fullProduct());
        const QDateTime later = QDateTime::fromString(u"2025-05-05T10:00:00Z"_s, Qt::ISODate);
        // The fixture is inactive and dated 2024, so both arguments make a visible change.
        // Price-list entries are copied along, but the units are not.
        const Product copy = product.copyWith(true, later);
        QVERIFY(copy.isActive);
        QCOMPARE(copy.updatedAt, later);
        QVERIFY(copy.packagings.isEmpty());
        QCOMPARE(copy.pricelistPrices.size(), 3);
        QCOMPARE(copy.name, product.name);
        QVERIFY(!copy.toUpdateJson().contains(u"packagings"_s));
    }

    void imageAddress()
    {
        Product product = Product::fromJson(minimalProduct());
        QVERIFY(!product.fullImageUrl());
        // An optional that is set but holds an empty text counts as no picture, just like an unset
        // one.
        product.imageUrl = QString();
        QVERIFY(!product.fullImageUrl());
        product.imageUrl = u"https://cdn.example.com/a.png"_s;
        QCOMPARE(product.fullImageUrl(), u"https://cdn.example.com/a.png"_s);
    }

    void createBody()
    {
        Product product = Product::fromJson(minimalProduct());
        // A barcode that is set but empty must go out as null, the same as a missing one.
        product.barcode = QString();
        QJsonObject body = product.toCreateJson();
        QCOMPARE(body.value(u"barcode"_s), QJsonValue(QJsonValue::Null));
        // The create body leaves out unset optionals, a cost and minimum stock of 0, and use_tax
        // while it has its default of true. The key is passed as the message too, so a failure
        // names the one that slipped in.
        for (const char *absent : { "cost", "min_stock", "max_stock", "use_tax", "description", "image_url",
                 "packagings", "pricelist_prices", "id", "user_id", "is_active", "category_name", "created_at" })
            QVERIFY2(!body.contains(QLatin1String(absent)), absent);
        // The count catches an extra key that the list above doesn't name.
        QCOMPARE(body.size(), 7);

        const Product full = Product::fromJson(fullProduct());
        body = full.toCreateJson();
        QCOMPARE(body.value(u"cost"_s).toDouble(), 8.0);
        QCOMPARE(body.value(u"min_stock"_s).toInteger(), 5);
        QCOMPARE(body.value(u"max_stock"_s).toInteger(), 100);
        QCOMPARE(body.value(u"use_tax"_s), QJsonValue(false));
        // A unit travels without its id, product_id and dates, and with is_active, which the
        // fixture doesn't give. The parentheses around the expected array keep the commas inside
        // its braces from splitting the macro's arguments.
        QCOMPARE(body.value(u"packagings"_s).toArray(),
            (QJsonArray { QJsonObject { { u"name"_s, u"แพ็ค 6"_s }, { u"quantity_per_package"_s, 6.0 },
                { u"price_per_package"_s, 70.0 }, { u"barcode"_s, u"885006"_s }, { u"is_active"_s, true } } }));
        // Only positive prices travel.
        QCOMPARE(body.value(u"pricelist_prices"_s).toArray(),
            (QJsonArray { QJsonObject { { u"pricelist_id"_s, 4 }, { u"price"_s, 10.0 } },
                QJsonObject { { u"pricelist_id"_s, 4 }, { u"price"_s, 9.0 } } }));
    }

    void priceListsOfTheBodies()
    {
        Product product = Product::fromJson(minimalProduct());
        // No entries and no usable entries are different cases: without entries the key is absent,
        // while the prices 0 and -3 below are filtered out and leave an empty array under the key.
        QVERIFY(!product.toCreateJson().contains(u"pricelist_prices"_s));
        QVERIFY(!product.toUpdateJson().contains(u"pricelist_prices"_s));
        product.pricelistPrices = { listPrice(1, 0), listPrice(2, -3) };
        QCOMPARE(product.toCreateJson().value(u"pricelist_prices"_s), QJsonValue(QJsonArray()));
        QCOMPARE(product.toUpdateJson().value(u"pricelist_prices"_s), QJsonValue(QJsonArray()));
    }

    void updateBody()
    {
        Product product = Product::fromJson(minimalProduct());
        QJsonObject body = product.toUpdateJson();
        QCOMPARE(body.value(u"barcode"_s), QJsonValue(QJsonValue::Null));
        // Unlike the create body, the update body sends an unset max_stock as null, whereas an
        // unset description or image_url is left out.
        QCOMPARE(body.value(u"max_stock"_s), QJsonValue(QJsonValue::Null));
        QVERIFY(!body.contains(u"description"_s) && !body.contains(u"image_url"_s));
        QCOMPARE(body.size(), 12);
        // A description set to an empty text is sent as that text, not as null, so a cleared
        // description differs from an untouched one. Barcodes don't make this distinction.
        product.description = QString();
        body = product.toUpdateJson();
        QCOMPARE(body.value(u"description"_s), QJsonValue(QString()));
        for (const char *absent : { "id", "user_id", "category_name", "has_bom", "has_package", "product_group_id",
                 "created_at", "updated_at", "packagings" })
            QVERIFY2(!body.contains(QLatin1String(absent)), absent);
    }

    void packagingBarcodeCleaning_data()
    {
        QTest::addColumn<QJsonValue>("barcode");
        QTest::addColumn<QString>("expected"); // null: none
        QTest::newRow("blanks only") << QJsonValue(u"   "_s) << QString();
        // The literal word null, sent as text, also counts as no barcode.
        QTest::newRow("text null") << QJsonValue(u"null"_s) << QString();
        QTest::newRow("json null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("trimmed") << QJsonValue(u" 885 "_s) << u"885"_s;
    }
    void packagingBarcodeCleaning()
    {
        QFETCH(QJsonValue, barcode);
        QFETCH(QString, expected);
        // The unit from the full product has a barcode of its own, which is removed first so that
        // the missing row really tests an absent key.
        QJsonObject json = fullProduct().value(u"packagings"_s).toArray().first().toObject();
        json.remove(u"barcode"_s);
        if (!barcode.isUndefined())
            json.insert(u"barcode"_s, barcode);
        const ProductPackaging unit = ProductPackaging::fromJson(json);
        QCOMPARE(unit.barcode.value_or(QString()), expected);
        // QCOMPARE treats a null and an empty QString as equal, so the line above would accept an
        // optional holding an empty text. This check makes sure that nothing is held.
        QCOMPARE(unit.barcode.has_value(), !expected.isNull());
        QCOMPARE(unit.toJson().contains(u"barcode"_s), !expected.isNull());
        QCOMPARE(unit.toCreateJson().contains(u"barcode"_s), !expected.isNull());
        // The cache form and the create body omit a missing barcode, but the update body states it
        // as null.
        QCOMPARE(unit.toUpdateJson().value(u"barcode"_s),
            expected.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(expected));
    }

    void packagingBodies()
    {
        const ProductPackaging unit
            = ProductPackaging::fromJson(fullProduct().value(u"packagings"_s).toArray().first().toObject());
        // An empty product_barcode is written as null, while the unit's own barcode would be left
        // out.
        QCOMPARE(unit.toJson().value(u"product_barcode"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(ProductPackaging::fromJson(unit.toJson()), unit);
        // The argument of copyWith replaces the product id, here 9 by 42; called without one, it
        // keeps the 9.
        const QJsonObject create = unit.copyWith(42).toCreateJson();
        QCOMPARE(create.value(u"product_id"_s).toInteger(), 42);
        QVERIFY(!create.contains(u"id"_s));
        QCOMPARE(unit.copyWith().productId, 9);
        const QJsonObject update = unit.toUpdateJson();
        QVERIFY(!update.contains(u"id"_s) && !update.contains(u"product_id"_s));
        QCOMPARE(update.size(), 5);
        // Starting from the written form, which was just read back without error, leaves the text
        // in product_id as the only reason to refuse it.
        QJsonObject bad = unit.toJson();
        bad.insert(u"product_id"_s, u"9"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, ProductPackaging::fromJson(bad));
    }

    void category()
    {
        // A null product_count is read as 0, but the id and the name are strict: an id sent as
        // text or a missing name is refused.
        const Category category = Category::fromJson(parse(R"({"id": 2, "name": "ขนม", "product_count": null})"));
        QCOMPARE(category.productCount, 0);
        QCOMPARE(Category::fromJson(category.toJson()), category);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Category::fromJson(parse(R"({"id": "2", "name": "ขนม"})")));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Category::fromJson(parse(R"({"id": 2})")));
    }

    void stockLevels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // The row has no last_updated, and its quantity of 4.5 deliberately differs from the total
        // of 4 in the body around it.
        const QByteArray row = R"({"location_id": 1, "location_name": "หน้าร้าน", "location_description": null,
            "quantity": 4.5})";
        QTest::newRow("good") << (R"({"product_id": 1, "product_name": "a", "product_barcode": null,
            "total_stock": 4, "stock_levels": [)"
            + row + "]}") << true;
        QTest::newRow("total as text") << QByteArray(R"({"product_id": 1, "product_name": "a",
            "total_stock": "4", "stock_levels": []})")
                                       << false;
        QTest::newRow("no rows") << QByteArray(R"({"product_id": 1, "product_name": "a", "total_stock": 4})") << false;
        QTest::newRow("quantity as text")
            << QByteArray(R"({"product_id": 1, "product_name": "a", "total_stock": 4, "stock_levels": [
            {"location_id": 1, "location_name": "x", "quantity": "1"}]})")
            << false;
        // last_updated may be missing, as in the good row, but a text that isn't a date is refused
        // rather than read as none.
        QTest::newRow("bad last_updated")
            << QByteArray(R"({"product_id": 1, "product_name": "a", "total_stock": 4, "stock_levels": [
            {"location_id": 1, "location_name": "x", "quantity": 1, "last_updated": "x"}]})")
            << false;
    }
    void stockLevels()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(core::JsonError, ProductStockLevels::fromJson(parse(json)));
            return;
        }
        const ProductStockLevels levels = ProductStockLevels::fromJson(parse(json));
        // The total is the one stated in the body; adding up the rows would give 4.5.
        QCOMPARE(levels.totalStock, 4.0);
        QCOMPARE(levels.stockLevels.size(), 1);
        QVERIFY(!levels.stockLevels.first().lastUpdated);
        const QJsonObject written = levels.toJson();
        // The missing time is written as an explicit null, and the last check shows that this null
        // can be read back and written again unchanged.
        QCOMPARE(written.value(u"stock_levels"_s).toArray().first().toObject().value(u"last_updated"_s),
            QJsonValue(QJsonValue::Null));
        QCOMPARE(ProductStockLevels::fromJson(written).toJson(), written);
    }
};

// The guiless main runs the tests on a QCoreApplication, so no display is needed. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCatalogueRecords)
#include "tst_catalogue_records.moc"
