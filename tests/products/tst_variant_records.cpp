// The records of product groups, attributes and variants read from JSON texts as the server and
// the device cache send them (integers strict, the price rule, optional keys, the value items of
// a group's attribute), and what they write: the cache's round trip and the request bodies.
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/product_groups/attribute.h"
#include "models/product_groups/product_group.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Text that is not valid JSON, or whose top level is not an object, comes back as an empty object
// with no error, so a slip in a test's text shows up as a record without keys.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Runs one read and turns its outcome into text: an empty result means the read succeeded. An
// error that carries no message becomes "failed", since otherwise it would look like success. Only
// core::JsonError is caught; another exception leaves this function and is not counted as a
// refused record.
QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const core::JsonError &error) {
        return error.message().isEmpty() ? u"failed"_s : error.message();
    }
    return {};
}

} // namespace

class TstVariantRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each text is read by its record's fromJson; a non-empty `failure` is a part of the error
    // text the read must fail with, "-" any failure.
    void readingRules_data()
    {
        // Each row streams its values in the order of these columns, and readingRules fetches them
        // by the same names and types, so a new column needs changes in both places.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        const auto ok = QString();
        // The first three rows fix the rule for integers: "7" in quotes and 3.5 are refused, 3 is
        // accepted. The accepted row holds nothing but the id, so it also shows that a group reads
        // without its other keys.
        QTest::newRow("group id as digits") << u"group"_s << QByteArray(R"({"id": "7"})") << u"-"_s;
        QTest::newRow("group id with a fraction") << u"group"_s << QByteArray(R"({"id": 3.5})") << u"-"_s;
        QTest::newRow("group id integer") << u"group"_s << QByteArray(R"({"id": 3})") << ok;
        QTest::newRow("group bad date") << u"group"_s << QByteArray(R"({"created_at": "yesterday"})") << u"-"_s;
        QTest::newRow("attribute order as real")
            << u"group"_s
            << QByteArray(R"({"attributes": [{"id": 1, "name": "สี", "display_order": 1.5, "value_count": 1}]})")
            << u"-"_s;
        QTest::newRow("attribute without value count")
            << u"group"_s << QByteArray(R"({"attributes": [{"id": 1, "name": "สี", "display_order": 0}]})") << u"-"_s;
        // A group's value item may be a text or an object, as groupWrittenReadsBackUnchanged
        // shows. The number 5 and the flag true are neither, and the error must name the type it
        // met, "int" here and "bool" in the next row.
        QTest::newRow("value item a number")
            << u"group"_s
            << QByteArray(
                   R"({"attributes": [{"id": 1, "name": "สี", "display_order": 0, "value_count": 1, "values": [5]}]})")
            << u"Unexpected value type: int"_s;
        QTest::newRow("value item a flag")
            << u"group"_s
            << QByteArray(
                   R"({"attributes": [{"id": 1, "name": "สี", "display_order": 0, "value_count": 1, "values": [true]}]})")
            << u"Unexpected value type: bool"_s;
        // Unlike a group, which falls back to defaults, an attribute read on its own must bring
        // its dates. The complete row after it also shows that a null description is accepted.
        QTest::newRow("attribute without dates") << u"attribute"_s << QByteArray(R"({"id": 1, "name": "สี"})") << u"-"_s;
        QTest::newRow("attribute complete")
            << u"attribute"_s
            << QByteArray(R"({"id": 1, "name": "สี", "description": null, "created_at": "2026-01-01T00:00:00Z",
                "updated_at": "2026-01-01T00:00:00Z"})")
            << ok;
        // Both dates are given, so missing dates cannot be what refuses this row.
        QTest::newRow("value without attribute")
            << u"value"_s << QByteArray(R"({"id": 1, "value": "S", "created_at": "2026-01-01T00:00:00Z",
                "updated_at": "2026-01-01T00:00:00Z"})")
            << u"-"_s;
        // The key itself is required, not its contents: the rows of variantPricesAndCosts carry an
        // empty attributes list and are read.
        QTest::newRow("variant without attributes")
            << u"variant"_s << QByteArray(R"({"name": "A", "price": 1})") << u"-"_s;
        QTest::newRow("variant value id as text")
            << u"variant"_s << QByteArray(R"({"name": "A", "attributes": [{"attribute_id": 1, "value_id": "2"}]})")
            << u"-"_s;
        // Every item of the id list is checked, so a good 4 does not make up for "5" in quotes.
        // The next row differs only in the quotes and is accepted.
        QTest::newRow("generation id as text")
            << u"generation"_s
            << QByteArray(R"({"product_group_id": 1, "created_products_count": 2, "created_product_ids": [4, "5"]})")
            << u"-"_s;
        QTest::newRow("generation complete")
            << u"generation"_s
            << QByteArray(R"({"product_group_id": 1, "created_products_count": 2, "created_product_ids": [4, 5]})")
            << ok;
        QTest::newRow("preview without group")
            << u"preview"_s << QByteArray(R"({"total_variants": 0, "variants": []})") << u"-"_s;
    }
    // Picks the reader named by the row, runs it through failureOf and compares the outcome with
    // the row's failure text. The records read are dropped, because only success or refusal
    // matters here.
    void readingRules()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // A mistyped text would parse to an empty object, and a row expecting "-" could then pass
        // because of the typing slip and not because of the rule it tests.
        QVERIFY(!object.isEmpty());
        // The lambdas hold the parsed object by reference, which is sound because they run only
        // inside this slot. A record kind added to the data rows needs an entry here, or at()
        // throws for the unknown name outside failureOf.
        const std::map<QString, std::function<void()>> readers {
            { u"group"_s, [&] { ProductGroup::fromJson(object); } },
            { u"attribute"_s, [&] { Attribute::fromJson(object); } },
            { u"value"_s, [&] { AttributeValue::fromJson(object); } },
            { u"variant"_s, [&] { ProductVariantPreview::fromJson(object); } },
            { u"generation"_s, [&] { ProductGroupGenerateResponse::fromJson(object); } },
            { u"preview"_s, [&] { ProductGroupPreviewResponse::fromJson(object); } },
        };
        const QString got = failureOf(readers.at(record));
        // Three cases: an empty failure demands an empty result, "-" accepts any error text, and
        // anything else must occur within the message, so the words around "Unexpected value type:
        // int" may vary.
        if (failure.isEmpty())
            QCOMPARE(got, QString());
        else if (failure == u"-"_s)
            QVERIFY2(!got.isEmpty(), qPrintable(record));
        else
            QVERIFY2(got.contains(failure), qPrintable(got));
    }

    void emptyGroupTakesDefaults()
    {
        // The clock is set up before the read, so that the missing dates can be compared exactly
        // with its current time, 1 March 2026 at 9:30.
        const core::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        const ProductGroup g = ProductGroup::fromJson(QJsonObject());
        QCOMPARE(g.id, 0);
        QVERIFY(g.name.isEmpty() && g.isActive && !g.isVariantsGenerated);
        QCOMPARE(g.userId, 0);
        QCOMPARE(g.createdAt, clock.current());
        QCOMPARE(g.updatedAt, clock.current());
        QVERIFY(!g.description && !g.categoryName && !g.imageUrl && !g.deletedAt && !g.variantCount && !g.attributes);
    }

    // Prices by the price rule; a missing or null cost stays absent, a cost that is no number is 0.
    void variantPricesAndCosts_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<double>("price");
        QTest::addColumn<std::optional<double>>("cost");
        const QJsonArray none;
        // Adds the name and the empty attributes list, so each row states only its price and cost.
        // The object is taken by value, and the completed copy is returned.
        const auto v = [&](QJsonObject o) {
            o.insert(u"name"_s, u"A"_s);
            o.insert(u"attributes"_s, none);
            return o;
        };
        QTest::newRow("integer price") << v({ { u"price"_s, 120 } }) << 120.0 << std::optional<double>();
        QTest::newRow("price text") << v({ { u"price"_s, u"89.5"_s }, { u"cost"_s, QJsonValue() } }) << 89.5
                                    << std::optional<double>();
        QTest::newRow("price no number") << v({ { u"price"_s, u"ฟรี"_s }, { u"cost"_s, 40 } }) << 0.0
                                         << std::optional<double>(40.0);
        // This row has no price at all, which reads as 0.0 just as a price text without a number
        // does. Its cost is present with the value 0.0, which differs from an absent cost.
        QTest::newRow("cost no number") << v({ { u"cost"_s, u"abc"_s } }) << 0.0 << std::optional<double>(0.0);
    }
    void variantPricesAndCosts()
    {
        QFETCH(QJsonObject, json);
        const ProductVariantPreview variant = ProductVariantPreview::fromJson(json);
        QTEST(variant.price, "price");
        QTEST(variant.cost, "cost");
        QVERIFY(variant.isSelected);
        const QJsonObject sent = variant.toJson();
        // The cost key is written exactly when the variant holds a cost, so a cost of 0.0 is sent
        // and an absent one is not.
        QCOMPARE(sent.contains(u"cost"_s), variant.cost.has_value());
        // QJsonObject returns its keys sorted, so the expected lists are alphabetical. The full
        // comparison also shows that isSelected stays out of the body.
        QCOMPARE(sent.keys(),
            variant.cost ? QStringList({ u"attributes"_s, u"cost"_s, u"name"_s, u"price"_s })
                         : QStringList({ u"attributes"_s, u"name"_s, u"price"_s }));
    }

    // Values as texts become values without ids; the group written for the cache reads back the
    // same, dates included, and leaves out only what it does not hold.
    void groupWrittenReadsBackUnchanged()
    {
        // The text mixes the forms a reader must cope with: a price as text, spaces around the
        // image path, a null and an unknown key, one date with milliseconds and a zone and one
        // without, and values given both as plain texts and as objects.
        const QJsonObject server = parse(R"({"id": 4, "name": "เสื้อโปโล", "description": null, "base_price": "259.50",
            "category_id": 2, "category_name": "เสื้อผ้า", "image_url": " /uploads/g.png ", "is_variants_generated": true,
            "user_id": 1, "created_at": "2026-01-02T03:04:05.123Z", "updated_at": "2026-01-02T10:04:05",
            "deleted_at": null, "variant_count": 4, "extra": "ignored",
            "attributes": [{"id": 1, "name": "สี", "display_order": 0, "value_count": 2, "values": ["ขาว", "ดำ"]},
                {"id": 2, "name": "ไซส์", "display_order": 1, "value_count": 1,
                 "values": [{"id": 7, "value": "M", "product_count": 2, "total_stock": null}]}]})");
        const ProductGroup g = ProductGroup::fromJson(server);
        QCOMPARE(g.basePrice, 259.5);
        QCOMPARE(g.imageUrl, std::optional<QString>(u"/uploads/g.png"_s));
        QVERIFY(g.attributes && g.attributes->size() == 2);
        const QList<AttributeValueInfo> colours = g.attributes->at(0).values.value();
        QCOMPARE(colours.size(), 2);
        // A value that came as a plain text has no id of its own and gets 0, while its text and
        // its place in the list are kept.
        QCOMPARE(colours.at(1).id, 0);
        QCOMPARE(colours.at(1).value, u"ดำ"_s);
        QCOMPARE(g.attributes->at(1).values->at(0).productCount, std::optional<qint64>(2));
        QVERIFY(!g.attributes->at(1).values->at(0).totalStock);

        const QJsonObject written = g.toJson();
        // Nulls are not treated alike: the null deleted_at is left out, whereas the null
        // description is written as an explicit null.
        QVERIFY(!written.contains(u"extra"_s) && !written.contains(u"deleted_at"_s));
        QVERIFY(written.value(u"description"_s).isNull() && written.contains(u"description"_s));
        QCOMPARE(written.value(u"created_at"_s).toString(), u"2026-01-02T03:04:05.123Z"_s);
        // The written object goes through JSON bytes and is parsed again, so the comparison covers
        // the text form too and not just the object in memory.
        const QJsonObject cached = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
        QVERIFY(ProductGroup::fromJson(cached) == g);
        QVERIFY(!g.copyWith().imageUrl->isEmpty());
        // The third argument of copyWith is the variant count; std::nullopt in the first two
        // places leaves those fields as they were.
        QCOMPARE(g.copyWith(std::nullopt, std::nullopt, 9).variantCount, std::optional<qint64>(9));
    }

    void createAndRequestBodies()
    {
        ProductGroup g;
        g.name = u"เสื้อ"_s;
        g.basePrice = 10.0;
        g.categoryId = 3;
        QCOMPARE(g.toCreateJson().keys(), QStringList({ u"base_price"_s, u"category_id"_s, u"name"_s }));
        // An optional holding an empty text counts as given, so description now enters the body,
        // while the unset one above was left out.
        g.description = QString();
        QVERIFY(g.toCreateJson().contains(u"description"_s));

        Attribute a;
        a.name = u"สี"_s;
        QCOMPARE(a.toCreateJson(), QJsonObject({ { u"name"_s, u"สี"_s }, { u"display_order"_s, 0 } }));
        const Attribute renamed = a.copyWith(u"Colour"_s, u"desc"_s).copyWith(u"Color"_s);
        QCOMPARE(renamed.description, std::optional<QString>(u"desc"_s)); // kept when not given
        AttributeValue v;
        v.value = u"S"_s;
        v.displayOrder = 2;
        QCOMPARE(v.toCreateJson(), QJsonObject({ { u"value"_s, u"S"_s }, { u"display_order"_s, 2 } }));

        const ProductGroupAttribute chosen { 2, { 9, 4 } };
        // The value ids go out in the order chosen, 9 before 4, and are not sorted.
        QCOMPARE(chosen.toJson(), QJsonObject({ { u"attribute_id"_s, 2 }, { u"value_ids"_s, QJsonArray { 9, 4 } } }));
        const VariantAttributeInfo info { 1, u"สี"_s, 2, u"ดำ"_s };
        // Only the two ids are sent; the attribute's name and the value's text stay behind.
        QCOMPARE(info.toJson(), QJsonObject({ { u"attribute_id"_s, 1 }, { u"value_id"_s, 2 } }));
    }
};

// The guiless main creates a QCoreApplication, which is enough because nothing here shows a
// window. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TstVariantRecords)
#include "tst_variant_records.moc"
