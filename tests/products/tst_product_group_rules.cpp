// The product group record as the server and the device cache hold it, the holder's search rule,
// and what the product list's group tab decides: its filter, what stands in for an empty list,
// the row lines and the questions before a change.
#include "core/json_reader.h"
#include "models/product_groups/product_group.h"
#include "providers/product_groups/product_group_list_state.h"
#include "providers/product_groups/product_group_provider.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets only the id, name and active flag and leaves the other fields at the record's own defaults,
// so a test that needs a price or a variant count assigns it afterwards.
ProductGroup group(qint64 id, const QString &name, bool active = true)
{
    ProductGroup g;
    g.id = id;
    g.name = name;
    g.isActive = active;
    return g;
}

// Reduces a result to its names in list order, so one comparison checks both which groups were
// kept and their order.
QStringList names(const QList<ProductGroup> &groups)
{
    QStringList out;
    for (const ProductGroup &g : groups)
        out << g.name;
    return out;
}

} // namespace

// Each slot builds its own records in memory and the class has no fields, so the slots can run in
// any order or alone. A slot whose name ends in _data supplies rows to the slot of the same name,
// which Qt Test then runs once per row.
class TstProductGroupRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordDefaultsAndPrices_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<double>("basePrice");
        QTest::addColumn<bool>("active");
        // The row values must have exactly the column's type and follow the column order, which is
        // why the rows wrap even a present picture path in std::optional<QString> instead of
        // passing a bare string.
        QTest::addColumn<std::optional<QString>>("image");
        QTest::newRow("empty object") << QJsonObject() << 0.0 << true << std::optional<QString>();
        QTest::newRow("whole number price")
            << QJsonObject { { u"base_price"_s, 120 } } << 120.0 << true << std::optional<QString>();
        // A price may arrive as text: "89.50" is read as 89.5. The explicit false shows that a
        // sent flag wins over the default of true seen in the first row.
        QTest::newRow("price as text") << QJsonObject { { u"base_price"_s, u"89.50"_s }, { u"is_active"_s, false } }
                                       << 89.5 << false << std::optional<QString>();
        // Text that is not a number gives a price of 0 and does not throw, unlike the wrong kinds
        // in recordRefusesWrongKinds.
        QTest::newRow("price text no number")
            << QJsonObject { { u"base_price"_s, u"ฟรี"_s } } << 0.0 << true << std::optional<QString>();
        // The blanks around the path are trimmed, and a null is_active counts as absent, so the
        // group stays active.
        QTest::newRow("picture with blanks")
            << QJsonObject { { u"image_url"_s, u"  /uploads/g.png "_s }, { u"is_active"_s, QJsonValue() } } << 0.0
            << true << std::optional<QString>(u"/uploads/g.png"_s);
    }
    void recordDefaultsAndPrices()
    {
        QFETCH(QJsonObject, json);
        const ProductGroup g = ProductGroup::fromJson(json);
        QTEST(g.basePrice, "basePrice");
        QTEST(g.isActive, "active");
        QTEST(g.imageUrl, "image");
        // No row sends an id, so this holds for the whole table, as do the two checks below it.
        QCOMPARE(g.id, qint64(0));
        QVERIFY(!g.isVariantsGenerated);
        QVERIFY(!g.description && !g.categoryName && !g.variantCount);
    }

    void recordRefusesWrongKinds_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // The leniency for text is the price's alone: an id sent as the text "7" is refused, not
        // converted.
        QTest::newRow("id as digits") << QJsonObject { { u"id"_s, u"7"_s } };
        QTest::newRow("name as number") << QJsonObject { { u"name"_s, 5 } };
        QTest::newRow("count as real") << QJsonObject { { u"variant_count"_s, 2.5 } };
        QTest::newRow("flag as text") << QJsonObject { { u"is_variants_generated"_s, u"true"_s } };
    }
    void recordRefusesWrongKinds()
    {
        QFETCH(QJsonObject, json);
        // Passes only if a core::JsonError is thrown; a normal return or an exception of an
        // unrelated type fails the row.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, ProductGroup::fromJson(json));
    }

    // What the cache writes reads back the same; a missing picture is left out, a missing
    // description written as null, and the attributes go through untouched.
    void recordWritesWhatItReads()
    {
        // The sample leaves out image_url but sends description as null, so the two ways of
        // writing a missing value can be told apart below.
        const QJsonObject server { { u"id"_s, 4 }, { u"name"_s, u"เสื้อโปโล"_s }, { u"description"_s, QJsonValue() },
            { u"base_price"_s, 259.0 }, { u"category_id"_s, 2 }, { u"category_name"_s, u"เสื้อผ้า"_s },
            { u"is_variants_generated"_s, true }, { u"is_active"_s, true }, { u"variant_count"_s, 6 },
            { u"user_id"_s, 1 }, { u"created_at"_s, u"2026-01-02T03:04:05.000Z"_s },
            { u"updated_at"_s, u"2026-01-03T10:00:00.250Z"_s },
            { u"attributes"_s,
                QJsonArray { QJsonObject { { u"id"_s, 1 }, { u"name"_s, u"สี"_s }, { u"display_order"_s, 0 },
                    { u"value_count"_s, 1 },
                    { u"values"_s, QJsonArray { QJsonObject { { u"id"_s, 3 }, { u"value"_s, u"ขาว"_s } } } } } } } };
        const ProductGroup g = ProductGroup::fromJson(server);
        QCOMPARE(g.variantCount, std::optional<qint64>(6));
        QCOMPARE(g.categoryName, std::optional<QString>(u"เสื้อผ้า"_s));
        const QJsonObject written = g.toJson();
        QVERIFY(!written.contains(u"image_url"_s));
        QVERIFY(written.value(u"description"_s).isNull() && written.contains(u"description"_s));
        QCOMPARE(written.value(u"attributes"_s), server.value(u"attributes"_s));
        QVERIFY(ProductGroup::fromJson(written) == g);
        // Stricter than comparing the records: a key that reading ignored would be missing from
        // both records and go unnoticed there, but here it shows as a difference. It also holds
        // the time texts to their milliseconds, such as ".250Z".
        QVERIFY(written == server);
    }

    void searchIgnoresLetterCase()
    {
        // The searched text stands at the start of one name and after "T-" in another, so a match
        // may begin anywhere in the name.
        const QList<ProductGroup> all { group(1, u"Shirt Polo"_s), group(2, u"Mug"_s), group(3, u"T-SHIRT"_s) };
        QCOMPARE(
            names(ProductGroupProvider::matching(all, u"shirt"_s)), (QStringList { u"Shirt Polo"_s, u"T-SHIRT"_s }));
        // A null string and a missing search both mean no restriction, so all three groups come
        // back.
        QCOMPARE(ProductGroupProvider::matching(all, QString()).size(), 3);
        QCOMPARE(ProductGroupProvider::matching(all, std::nullopt).size(), 3);
        QVERIFY(ProductGroupProvider::matching(all, u"cup"_s).isEmpty());
    }

    // The status filter on the device, and what the content area shows for it.
    void filterAndContent()
    {
        using Content = ProductGroupListState::Content;
        const QList<ProductGroup> inactiveOnly { group(1, u"A"_s, false), group(2, u"B"_s, false) };
        QVERIFY(ProductGroupListState::filtered(inactiveOnly, u"active"_s).isEmpty());
        QCOMPARE(ProductGroupListState::filtered(inactiveOnly, u"inactive"_s).size(), 2);
        // "all" turns the status filter off; it is not compared with the groups' own state.
        QCOMPARE(ProductGroupListState::filtered(inactiveOnly, u"all"_s).size(), 2);
        // Only inactive groups under "active": the no-match text, not the empty view.
        QCOMPARE(ProductGroupListState::contentFor(false, inactiveOnly, {}), Content::NoMatch);
        // The arguments are the loading flag, the loaded groups and those left after the filter.
        // With nothing loaded, the flag decides between the empty view and the spinner.
        QCOMPARE(ProductGroupListState::contentFor(false, {}, {}), Content::Empty);
        QCOMPARE(ProductGroupListState::contentFor(true, {}, {}), Content::Spinner);
        // A load over a shown list keeps the list.
        QCOMPARE(ProductGroupListState::contentFor(true, inactiveOnly, inactiveOnly), Content::List);
        // The title depends on whether a search is applied: with one it says nothing was found,
        // without one that there are no groups yet.
        QCOMPARE(ProductGroupListState::emptyTitle(u"abc"_s), u"ไม่พบกลุ่มสินค้าที่ค้นหา"_s);
        QCOMPARE(ProductGroupListState::emptyTitle(QString()), u"ยังไม่มีกลุ่มสินค้า"_s);
    }

    void rowLinesAndMenu()
    {
        ProductGroup g = group(5, u"กางเกง"_s);
        g.basePrice = 1234.5;
        // The amount gets a thousands separator and is padded to two decimals, so 1234.5 is shown
        // as 1,234.50.
        QCOMPARE(ProductGroupListState::basePriceLine(g), u"ราคาฐาน: ฿1,234.50"_s);
        QVERIFY(!ProductGroupListState::variantLine(g));
        // A count of 0 is treated like an unknown count: there is no line at all, not one saying
        // 0.
        g.variantCount = 0;
        QVERIFY(!ProductGroupListState::variantLine(g));
        g.variantCount = 3;
        QCOMPARE(ProductGroupListState::variantLine(g), std::optional<QString>(u"สินค้าย่อย: 3 ชิ้น"_s));
        // The comparison includes the order of the entries. Only the middle one follows isActive,
        // "disable" for an active group and "activate" for an inactive one.
        QCOMPARE(ProductGroupListState::menuActions(g), (QStringList { u"edit"_s, u"disable"_s, u"delete"_s }));
        g.isActive = false;
        QCOMPARE(ProductGroupListState::menuActions(g), (QStringList { u"edit"_s, u"activate"_s, u"delete"_s }));
    }

    // The warning about variants only for a generated group that has some.
    void deleteQuestionWarnsOfVariants_data()
    {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("notice");
        QTest::newRow("generated with 4")
            << true << std::optional<qint64>(4) << u"กลุ่มนี้มีสินค้าย่อย 4 ชิ้น การลบจะลบสินค้าย่อยทั้งหมดด้วย"_s;
        QTest::newRow("generated, no count") << true << std::optional<qint64>() << QString();
        QTest::newRow("generated, 0") << true << std::optional<qint64>(0) << QString();
        // The count alone is not enough: with the generated flag off, even 4 variants bring no
        // warning.
        QTest::newRow("draft with 4") << false << std::optional<qint64>(4) << QString();
    }
    void deleteQuestionWarnsOfVariants()
    {
        QFETCH(bool, generated);
        QFETCH(std::optional<qint64>, count);
        ProductGroup g = group(1, u"เสื้อ"_s);
        g.isVariantsGenerated = generated;
        g.variantCount = count;
        const ProductGroupListState::QuestionText q = ProductGroupListState::deleteQuestion(g);
        // Qt compares a null and an empty QString as equal, so the rows without a warning accept
        // either.
        QTEST(q.notice, "notice");
        // The question itself and the one for disabling do not depend on the row's flag or count,
        // so the same texts are expected for all four rows.
        QCOMPARE(q.text, u"คุณต้องการลบกลุ่มสินค้า \"เสื้อ\" ใช่หรือไม่?"_s);
        QCOMPARE(ProductGroupListState::disableQuestion(g).text,
            u"คุณต้องการปิดการใช้งานกลุ่มสินค้า \"เสื้อ\" ใช่หรือไม่?\n\nกลุ่มสินค้านี้จะไม่แสดงในระบบจนกว่าจะเปิดใช้งานอีกครั้ง"_s);
    }
};

// Runs with a QCoreApplication only, so a test added here must not create widgets; Qt aborts when
// a QWidget is made without a QApplication.
QTEST_GUILESS_MAIN(TstProductGroupRules)
#include "tst_product_group_rules.moc"
