// The counting records as the server sends them and the count being taken on the device: the
// merges of a line into the count, its base-unit totals, and the form it is stored in.
#include "../support/temp_data_folder.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/counting/counting.h"
#include "providers/counting/counting_cache.h"
#include "providers/counting/counting_comparison.h"
#include "providers/counting/counting_list_state.h"
#include "providers/counting/counting_quantity_rules.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The smallest counting the reader accepts. It leaves out status, created_datetime and items on
// purpose, because countingsRead() checks what the reader puts in their place; adding one of them
// here would empty those checks of meaning.
QJsonObject countingJson()
{
    return QJsonObject { { u"id"_s, 7 }, { u"counting_name"_s, u"นับหน้าร้าน"_s },
        { u"created_at"_s, u"2026-03-05T08:00:00"_s }, { u"updated_at"_s, u"2026-03-05T09:00:00"_s },
        { u"created_by"_s, 2 }, { u"created_by_username"_s, u"manager"_s }, { u"total_items"_s, 2 } };
}

// qty is a QJsonValue, not a double, so that a caller can pass an integer, a fraction, or
// Undefined for an item without the key.
QJsonObject itemJson(qint64 id, qint64 product, const QJsonValue &qty)
{
    QJsonObject item { { u"id"_s, id }, { u"counting_id"_s, 7 }, { u"product_id"_s, product },
        { u"product_name"_s, u"น้ำดื่ม"_s }, { u"created_at"_s, u"2026-03-05T08:00:00"_s } };
    // Undefined stands for an absent key, which is a different case from a key holding null.
    if (!qty.isUndefined())
        item.insert(u"qty"_s, qty);
    return item;
}

// perPackage is how many base units one pack holds. The id is what ties a packaging to a count,
// since the keys of a line's quantities are packaging ids.
ProductPackaging packaging(qint64 id, double perPackage)
{
    ProductPackaging unit;
    unit.id = id;
    unit.productId = 1;
    unit.name = u"แพ็ค"_s;
    unit.quantityPerPackage = perPackage;
    unit.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    unit.updatedAt = unit.createdAt;
    return unit;
}

// Builds one line of the count. In counts, the key nullopt holds loose base units and a number
// holds packs of that packaging: { { nullopt, 5 }, { 7, 2 } } is 5 pieces and 2 packs of packaging
// 7. Without itemId the line is one that has no item id yet.
CountingCacheItem line(qint64 product, CountingCacheItem::Quantities counts, std::optional<qint64> itemId = {},
    QList<ProductPackaging> packagings = {})
{
    CountingCacheItem item;
    item.itemId = itemId;
    item.productId = product;
    item.productName = u"สินค้า "_s + QString::number(product);
    item.quantities = std::move(counts);
    item.availablePackagings = std::move(packagings);
    return item;
}

// Reduces the cache to its product ids in list order, so that a merge's effect on the order can be
// compared in one step.
QList<qint64> productsOf(const CountingCache &cache)
{
    QList<qint64> ids;
    for (const CountingCacheItem &item : cache.items)
        ids << item.productId;
    return ids;
}

} // namespace

// QTest passes the columns of a data table through the meta-type system, so each custom type used
// in addColumn() and QFETCH needs this. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CountingCacheItem)
Q_DECLARE_METATYPE(CountingCacheItem::Quantities)
Q_DECLARE_METATYPE(CountingListState::Opening)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TstCountingRecords final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempDataFolder> m_folder;
    std::unique_ptr<core::TestClock> m_clock;

private Q_SLOTS:
    // QTest runs this before each test function and again before each data row, so no row sees the
    // clock or stored values of the one before.
    void init()
    {
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        // The 250 ms are needed: removalsAndStoredForm() expects them in the saved last_modified
        // text.
        m_clock = std::make_unique<core::TestClock>(QDateTime(QDate(2026, 3, 5), QTime(10, 30, 15, 250)));
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init(), with the database reset while the
        // folder still exists.
        m_clock.reset();
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    void countingsRead()
    {
        // With the optional keys missing, the status reads as Draft, the created date comes from
        // created_at, and items stays an empty optional instead of becoming an empty list.
        Counting counting = Counting::fromJson(countingJson());
        QCOMPARE(counting.status, int(Counting::Draft));
        QCOMPARE(counting.createdDatetime.date(), QDate(2026, 3, 5));
        QVERIFY(!counting.items);
        QJsonObject withList = countingJson();
        // A day earlier than created_at, so the date read shows which of the two keys wins:
        // created_datetime, when it is there.
        withList.insert(u"created_datetime"_s, u"2026-03-04T07:00:00"_s);
        withList.insert(u"items"_s,
            QJsonArray { itemJson(1, 10, 3), itemJson(2, 11, 2.5), itemJson(3, 12, QJsonValue::Undefined) });
        counting = Counting::fromJson(withList);
        QCOMPARE(counting.createdDatetime.date(), QDate(2026, 3, 4));
        QCOMPARE(counting.items->size(), 3);
        QCOMPARE(counting.items->at(0).qty, 3.0);
        QCOMPARE(counting.items->at(1).qty, 2.5);
        QCOMPARE(counting.items->at(2).qty, 0.0);
        // An empty array gives a list with nothing in it, so callers can tell "no items" from
        // "items not sent".
        withList.insert(u"items"_s, QJsonArray());
        QVERIFY(Counting::fromJson(withList).items->isEmpty());

        // Each pass starts from a fresh object and removes one key, so the error can come from
        // that key alone.
        for (const QString &required : { u"id"_s, u"created_at"_s, u"updated_at"_s }) {
            QJsonObject broken = countingJson();
            broken.remove(required);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, Counting::fromJson(broken));
        }
        QJsonObject item = itemJson(1, 10, 3);
        item.remove(u"counting_id"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, CountingItem::fromJson(item));
    }

    void labelsAndDeletion()
    {
        // Codes without a label, below or above the known ones, get the "unknown" text instead of
        // an empty string or an error.
        QCOMPARE(Counting::statusLabel(1), u"แบบร่าง"_s);
        QCOMPARE(Counting::statusLabel(3), u"แนบแล้ว"_s);
        QCOMPARE(Counting::statusLabel(0), u"ไม่ทราบสถานะ"_s);
        QCOMPARE(Counting::statusLabel(9), u"ไม่ทราบสถานะ"_s);
        QCOMPARE(Counting::attachDocumentTypeLabel(1), u"เอกสารรับสินค้า"_s);
        QCOMPARE(Counting::attachDocumentTypeLabel(5), u"ไม่ทราบประเภท"_s);
        // Deletion is refused by the Attached status, not granted by a list of known ones: 4 and 7
        // pass as well.
        for (int status : { 1, 2, 4, 7 }) {
            Counting counting;
            counting.status = status;
            QVERIFY(counting.canDelete());
        }
        Counting attached;
        attached.status = Counting::Attached;
        QVERIFY(!attached.canDelete());
    }

    // Each row adds one line to the cache that merges() builds: product 1 with 5 pieces, then
    // product 2 with 3 pieces and 2 packs of packaging 7. The columns hold the product order
    // afterwards and the counts of the line that ends up on top.
    void merges_data()
    {
        QTest::addColumn<CountingCacheItem>("added");
        QTest::addColumn<QList<qint64>>("order");
        QTest::addColumn<CountingCacheItem::Quantities>("counts");
        const CountingCacheItem::Quantities none;
        QTest::newRow("new product on top") << line(3, { { std::nullopt, 4.0 } }) << QList<qint64> { 3, 1, 2 }
                                            << CountingCacheItem::Quantities { { std::nullopt, 4.0 } };
        // Counts add up unit by unit and don't replace the old ones: 3 + 0.5 = 3.5 pieces and 2 +
        // 1 = 3 packs of 7. The line moves from second place to first.
        QTest::newRow("same product added per unit, moved up")
            << line(2, { { 7, 1.0 }, { std::nullopt, 0.5 } }) << QList<qint64> { 2, 1 }
            << CountingCacheItem::Quantities { { std::nullopt, 3.5 }, { 7, 3.0 } };
        // Packaging 8 begins at 0 and becomes 1, while the 5 pieces the added line doesn't mention
        // stay.
        QTest::newRow("a unit the line lacks starts from 0")
            << line(1, { { 8, 1.0 } }) << QList<qint64> { 1, 2 }
            << CountingCacheItem::Quantities { { std::nullopt, 5.0 }, { 8, 1.0 } };
    }
    void merges()
    {
        QFETCH(CountingCacheItem, added);
        QFETCH(QList<qint64>, order);
        QFETCH(CountingCacheItem::Quantities, counts);
        CountingCache cache(std::nullopt, u"นับ"_s,
            { line(1, { { std::nullopt, 5.0 } }),
                line(2, { { std::nullopt, 3.0 }, { 7, 2.0 } }, 44, { packaging(7, 12) }) },
            QDateTime());
        // Moves the clock on after the cache is built, so lastModified can match only if the merge
        // reads the time itself.
        m_clock->advanceSecs(60);
        cache.addOrUpdateItem(added);
        QCOMPARE(productsOf(cache), order);
        QCOMPARE(cache.items.first().quantities, counts);
        QCOMPARE(cache.lastModified, m_clock->current());
        // The added line carries neither an item id nor packagings, so 44 and the one packaging
        // can only come from the line already in the cache.
        if (added.productId == 2) {
            // The old line's item id, name and packagings stay.
            QCOMPARE(cache.items.first().itemId, std::optional<qint64>(44));
            QCOMPARE(cache.items.first().productName, u"สินค้า 2"_s);
            QCOMPARE(cache.items.first().availablePackagings.size(), 1);
        }
    }

    // The totals are worked out with packaging 7 holding 12 pieces and packaging 8 holding 24.
    void baseTotals_data()
    {
        QTest::addColumn<CountingCacheItem::Quantities>("counts");
        QTest::addColumn<double>("total");
        // 5 + 2 × 12 = 29.
        QTest::newRow("base and packs") << CountingCacheItem::Quantities { { std::nullopt, 5.0 }, { 7, 2.0 } } << 29.0;
        // Packaging 9 isn't among the line's packagings, so its size is unknown; its 2 packs are
        // skipped and not counted as 2 pieces.
        QTest::newRow("unknown packaging adds nothing")
            << CountingCacheItem::Quantities { { std::nullopt, 5.0 }, { 9, 2.0 } } << 5.0;
        // 2 × 12 + 1 × 24 + 3 = 51. The order in which the units are listed doesn't matter.
        QTest::newRow("two packagings") << CountingCacheItem::Quantities { { 7, 2.0 }, { 8, 1.0 },
            { std::nullopt, 3.0 } } << 51.0;
        QTest::newRow("nothing counted") << CountingCacheItem::Quantities {} << 0.0;
    }
    void baseTotals()
    {
        QFETCH(CountingCacheItem::Quantities, counts);
        QFETCH(double, total);
        QCOMPARE(line(1, counts, {}, { packaging(7, 12), packaging(8, 24) }).totalBaseQuantity(), total);
    }

    // "kept" is what remains of the typed text; "plus" and "minus" are the results of one step
    // from the kept text, not from the typed one.
    void quantityFieldRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("minus");
        QTest::newRow("whole") << u"3"_s << u"3"_s << u"4"_s << u"2"_s;
        // Typing keeps the fraction, but a step first rounds to a whole number, with the half
        // going up: 2.5 becomes 3, then 4 or 2.
        QTest::newRow("fraction kept, plus rounds") << u"2.5"_s << u"2.5"_s << u"4"_s << u"2"_s;
        // The text ends at the first character that doesn't fit. The letter isn't just dropped,
        // which would give 123.
        QTest::newRow("letter cuts") << u"12a3"_s << u"12"_s << u"13"_s << u"11"_s;
        QTest::newRow("second point cuts") << u"1.2.3"_s << u"1.2"_s << u"2"_s << u"0"_s;
        QTest::newRow("minus stops at 0") << u"0"_s << u"0"_s << u"1"_s << u"0"_s;
        // Plus treats an empty field as 0 and gives 1, while minus leaves it empty and doesn't
        // write a 0.
        QTest::newRow("empty reads 0") << QString() << QString() << u"1"_s << QString();
    }
    void quantityFieldRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, plus);
        QFETCH(QString, minus);
        QCOMPARE(countingqty::keptText(typed), kept);
        QCOMPARE(countingqty::plus(kept), plus);
        QCOMPARE(countingqty::minus(kept), minus);
        // The starting text has at most three decimals, rounded, and no trailing zeros: 1.23456
        // gives 1.235 and 3.0 gives 3.
        QCOMPARE(countingqty::startText(2.5), u"2.5"_s);
        QCOMPARE(countingqty::startText(3.0), u"3"_s);
        QCOMPARE(countingqty::startText(1.23456), u"1.235"_s);
        QCOMPARE(countingqty::piecesText(28.5), u"29 ชิ้น"_s);
    }

    // Where a tapped counting of the list opens.
    void listOpening_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<qint64>>("document");
        QTest::addColumn<CountingListState::Opening>("opening");
        using Opening = CountingListState::Opening;
        // The status decides first. A document id matters only once the counting is attached, so a
        // draft opens its form with or without one.
        QTest::newRow("draft: its form") << int(Counting::Draft) << std::optional<qint64>() << Opening::form;
        QTest::newRow("draft with a document: its form")
            << int(Counting::Draft) << std::optional<qint64>(5) << Opening::form;
        QTest::newRow("attached: its document")
            << int(Counting::Attached) << std::optional<qint64>(5) << Opening::document;
        // With no document to open, an attached counting falls back to its details.
        QTest::newRow("attached without a document: details")
            << int(Counting::Attached) << std::optional<qint64>() << Opening::detail;
        QTest::newRow("confirmed: details") << int(Counting::Confirmed) << std::optional<qint64>(5) << Opening::detail;
    }
    void listOpening()
    {
        QFETCH(int, status);
        QFETCH(std::optional<qint64>, document);
        QFETCH(CountingListState::Opening, opening);
        Counting counting;
        counting.status = status;
        counting.attachDocumentId = document;
        QCOMPARE(CountingListState::openingOf(counting), opening);
    }

    void removalsAndStoredForm()
    {
        CountingCache cache(std::nullopt, u"นับ"_s,
            { line(1, { { std::nullopt, 5.0 } }), line(2, { { 7, 2.0 } }, 44, { packaging(7, 12) }) }, QDateTime());
        // Product 1 has no item id, so removing it leaves no trace. Product 2 has id 44, which is
        // kept in deletedItemIds after the line itself is gone.
        cache.removeItem(1);
        QVERIFY(cache.deletedItemIds.isEmpty());
        cache.removeItem(2);
        QCOMPARE(cache.deletedItemIds, QList<qint64> { 44 });
        QVERIFY(cache.items.isEmpty());

        CountingCache stored(std::nullopt, u"นับหน้าร้าน"_s,
            { line(1, { { std::nullopt, 2.5 } }), line(2, { { 7, 2.0 } }, 44, { packaging(7, 12) }) },
            m_clock->current());
        stored.deletedItemIds = { 45 };
        stored.save();
        // Reads the raw stored value and not a reloaded cache, so the key names and the form of
        // each value are pinned down too.
        const QJsonObject json = PreferenceStore::value(StorageService::Keys::countingCache)->toObject();
        QVERIFY(json.value(u"counting_id"_s).isNull());
        QCOMPARE(json.value(u"counting_name"_s).toString(), u"นับหน้าร้าน"_s);
        QCOMPARE(json.value(u"deleted_item_ids"_s).toArray(), QJsonArray { 45 });
        QCOMPARE(json.value(u"last_modified"_s).toString(), u"2026-03-05T10:30:15.250"_s);
        const QJsonArray items = json.value(u"items"_s).toArray();
        const QJsonObject unsaved = items.at(0).toObject();
        // Two kinds of missing value: an absent item id leaves its key out, while an absent
        // barcode is written as null.
        QVERIFY(!unsaved.contains(u"item_id"_s));
        QVERIFY(unsaved.value(u"product_barcode"_s).isNull());
        // JSON keys must be strings, so the base-unit key is stored as the text "null" and
        // packaging ids as their digits.
        QCOMPARE(unsaved.value(u"packaging_quantities"_s).toObject(), (QJsonObject { { u"null"_s, 2.5 } }));
        const QJsonObject saved = items.at(1).toObject();
        QCOMPARE(saved.value(u"item_id"_s).toInteger(), 44);
        QCOMPARE(saved.value(u"packaging_quantities"_s).toObject(), (QJsonObject { { u"7"_s, 2.0 } }));
        QCOMPARE(saved.value(u"available_packagings"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"quantity_per_package"_s)
                     .toDouble(),
            12.0);

        // A line changed after a save is written anew: no kept text of the old line survives.
        stored.addOrUpdateItem(line(2, { { 7, 1.0 } }));
        stored.setItemId(1, 46);
        stored.save();
        const QJsonArray changed
            = PreferenceStore::value(StorageService::Keys::countingCache)->toObject().value(u"items"_s).toArray();
        // The merge put product 2 on top, so it is now at index 0 with 2 + 1 = 3 packs, and
        // product 1 is at index 1.
        QCOMPARE(
            changed.at(0).toObject().value(u"packaging_quantities"_s).toObject(), (QJsonObject { { u"7"_s, 3.0 } }));
        QCOMPARE(changed.at(1).toObject().value(u"item_id"_s).toInteger(), 46);

        CountingCache::remove();
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::countingCache));
    }

    void comparisonRows()
    {
        auto documentLine = [](qint64 id, qint64 product, double expected) {
            DocumentItem item;
            item.id = id;
            item.productId = product;
            item.productName = u"สินค้า "_s + QString::number(product);
            item.preferQty = expected;
            return item;
        };
        Document document;
        document.id = 5;
        document.documentType = Document::GoodsReceipt;
        // Product 1 stands on two lines and product 2 is never counted; the cache below adds
        // product 9, which no line here has.
        document.items = QList<DocumentItem> { documentLine(1, 1, 30), documentLine(2, 2, 4), documentLine(3, 1, 10) };
        // Product 1 comes to 2 × 12 + 3 = 27 pieces.
        CountingCache cache(std::nullopt, u"นับ"_s,
            { line(1, { { 7, 2.0 }, { std::nullopt, 3.0 } }, {}, { packaging(7, 12) }),
                line(9, { { std::nullopt, 5.0 } }) },
            QDateTime());
        const QList<ComparisonItem> rows = CountingComparison::buildRows(document, cache);
        QCOMPARE(rows.size(), 3);
        // Two lines of one product each show the product's whole count; a product not counted is 0;
        // the count's product that the document lacks is left out.
        QCOMPARE(rows.at(0).counted, 27.0);
        // The difference is counted minus expected, 27 − 30, so a shortage is negative.
        QCOMPARE(rows.at(0).difference, -3.0);
        QCOMPARE(rows.at(1).counted, 0.0);
        QCOMPARE(rows.at(2).counted, 27.0);
        const QList<CountedQuantity> counts = CountingComparison::countsOf(rows);
        QCOMPARE(counts.size(), 3);
        QCOMPARE(counts.at(1).productId, 2);
        // An uncounted document line is still passed on, with 0, and isn't dropped.
        QCOMPARE(counts.at(1).qty, 0.0);
        // The counted product the document lacks is not sent but listed apart, with its count.
        const QList<ComparisonItem> apart = CountingComparison::countedNotInDocument(document, cache);
        QCOMPARE(apart.size(), 1);
        QCOMPARE(apart.at(0).productId, 9);
        QCOMPARE(apart.at(0).counted, 5.0);
        QCOMPARE(apart.at(0).expected, 0.0);
        QCOMPARE(CountingComparison::confirmedText(apart),
            u"ยืนยันการนับและอัปเดตสต็อกสำเร็จ\nสินค้าที่นับแต่ไม่มีในเอกสาร จะไม่ถูกปรับสต็อก: "_s + apart.at(0).productName);
        QCOMPARE(CountingComparison::confirmedText({}), u"ยืนยันการนับและอัปเดตสต็อกสำเร็จ"_s);
        QVERIFY(CountingComparison::countedNotInDocument(document, std::nullopt).isEmpty());
        QVERIFY(CountingComparison::buildRows(document, std::nullopt).isEmpty());
        // Without an item list there is nothing to compare, so no rows come out, and both counted
        // products are listed as not in the document.
        document.items.reset();
        QCOMPARE(CountingComparison::countedNotInDocument(document, cache).size(), 2);
        QVERIFY(CountingComparison::buildRows(document, cache).isEmpty());

        QCOMPARE(CountingComparison::differenceText(0.0), u"พอดี"_s);
        // Only an exact 0 reads as a match. The test is made before rounding, so 0.001 keeps its
        // plus sign although it shows as 0.00.
        QCOMPARE(CountingComparison::differenceText(0.001), u"+0.00"_s);
        QCOMPARE(CountingComparison::differenceText(-48.0), u"-48.00"_s);
        // The leading "Exception: " is cut off, leaving the message itself.
        QCOMPARE(CountingComparison::shownFailure(u"Exception: ปฏิเสธ"_s), u"ปฏิเสธ"_s);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCountingRecords)
#include "tst_counting_records.moc"
