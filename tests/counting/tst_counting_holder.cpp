// The counting holder against the stand-in shop: a first save of a new count, a saved count
// opened and changed, a save that fails on its third line and is repeated (every product reaches
// the server once), a count whose lines repeat a product, a fractional count kept as it was, a
// deletion the server refuses (the save stands, the line is named), and the drop of the count
// with its counting. Then the goods documents: the filtered lists and a failed load that keeps
// the list, a purchase order without a document, the confirmation body, and a confirmation that
// adds a goods receipt to the default location once (a second one is refused).
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "forwarding_proxy.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "services/api/api_exceptions.h"
#include "services/counting/document_service.h"
#include "services/login/auth_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Some tests look up rows that no test inserts, such as a count with status 2, the two goods
// documents and a default location, so these must be there once the shop has started. A change to
// that starting data changes the figures the tests expect.
standin::StandinOptions countingShop()
{
    standin::StandinOptions options;
    options.demoCounting = true;
    return options;
}

// Builds a quantity map with one entry. The key is a packaging id, and no id stands for the base
// unit, so base(3) is three single pieces.
CountingCacheItem::Quantities base(double count)
{
    return { { std::nullopt, count } };
}

} // namespace

// Each test builds its own holder over a fresh device store and a fresh shop, drives it through
// its public calls, then reads the shop's tables directly to see what was really saved. No test
// depends on rows or cached counts left by another.
class TstCountingHolder final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Five product ids in ascending order, refilled before each test. The tests pick products by
    // index 0 to 4, so fewer than five would put those indexes out of range.
    QList<qint64> m_products;

    // Reads one value straight from the shop's database, past the API, so a check does not rely on
    // the code under test to report its own result.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // The server's lines of a counting: product id -> its counts, in line order.
    QMultiMap<qint64, double> serverLines(qint64 countingId)
    {
        QSqlQuery query(m_shop->database());
        query.prepare(u"SELECT product_id, qty FROM stock_count_items WHERE counting_id = ? ORDER BY id"_s);
        query.addBindValue(countingId);
        query.exec();
        // A multimap keeps two lines of one product as two entries. A product saved twice
        // therefore fails the comparison, where a plain map would hide the repeat.
        QMultiMap<qint64, double> lines;
        while (query.next())
            lines.insert(query.value(0).toLongLong(), query.value(1).toDouble());
        return lines;
    }
    // Writes a count with status 1, a draft, directly into the shop, as if it had been saved
    // earlier from elsewhere. It returns the new id, or 0 when the header row could not be
    // inserted. The lines go in with the order of the list, which is what gives them ascending
    // ids.
    qint64 addCounting(const QString &name, const QList<std::pair<qint64, double>> &items)
    {
        QSqlQuery query(m_shop->database());
        query.prepare(u"INSERT INTO stock_counts (counting_name, status, created_by, created_datetime, created_at,"
                      " updated_at) VALUES (?, 1, 1, '2026-03-01T08:00:00', '2026-03-01T08:00:00',"
                      " '2026-03-01T08:00:00')"_s);
        query.addBindValue(name);
        if (!query.exec())
            return 0;
        // The id has to be read here, because the same query object is prepared again for the
        // lines below.
        const qint64 id = query.lastInsertId().toLongLong();
        for (const auto &[product, qty] : items) {
            query.prepare(u"INSERT INTO stock_count_items (counting_id, product_id, qty, created_datetime, created_at,"
                          " updated_at) VALUES (?, ?, ?, '2026-03-01T08:00:00', '2026-03-01T08:00:00',"
                          " '2026-03-01T08:00:00')"_s);
            query.addBindValue(id);
            query.addBindValue(product);
            query.addBindValue(qty);
            query.exec();
        }
        return id;
    }
    // Opens a saved counting into the holder's cache as the form does.
    void open(CountingProvider &holder, qint64 id)
    {
        // The old count is dropped first, so nothing from it can mix with the one being opened.
        // Loading only sets the current counting; the editable copy comes from cacheFromCounting
        // and has to be set separately.
        holder.clearCache();
        QVERIFY(authtest::runVoid(holder.loadCounting(id)).value);
        QCOMPARE(holder.currentCounting()->id, id);
        holder.setCache(holder.cacheFromCounting(*holder.currentCounting()));
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the device's storage has to stand before anything is stored in it,
        // and the shop has to be running and pointed to before the login, which is a request to
        // it.
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>(countingShop());
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, u"manager"_s, u"manager1234"_s)).failure);
        m_products.clear();
        QSqlQuery query(m_shop->database());
        // Ordering by id keeps the same product at the same index in every run.
        query.exec(u"SELECT id FROM products WHERE product_type = 1 ORDER BY id LIMIT 5"_s);
        while (query.next())
            m_products << query.value(0).toLongLong();
        QCOMPARE(m_products.size(), 5);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: the shop first, then the device world it was
        // set up in.
        m_shop.reset();
        m_device.reset();
    }

    void firstSaveOfANewCount()
    {
        // A box of 12 placed in the device's packaging cache. It is looked up again through the
        // holder below, and its id 900 is the key under which boxes are counted.
        ProductPackaging box;
        box.id = 900;
        box.productId = m_products[1];
        box.name = u"ลัง"_s;
        box.quantityPerPackage = 12;
        box.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        box.updatedAt = box.createdAt;
        PackagingCacheService().addPackagingToCache(m_products[1], box);
        CountingProvider holder;
        // With no count at all and with a started but empty one, the save is refused with the same
        // message. The refusal comes back to the caller only: the holder is left neither loading
        // nor holding an error.
        QCOMPARE(authtest::run(holder.syncCacheToApi()).failureText(), u"ไม่มีรายการสินค้าในการนับ"_s);
        holder.startNewCounting(u"นับใหม่"_s);
        QCOMPARE(authtest::run(holder.syncCacheToApi()).failureText(), u"ไม่มีรายการสินค้าในการนับ"_s);
        QVERIFY(!holder.isLoading());
        QVERIFY(!holder.error());

        holder.addProductToCache({}, base(3), std::nullopt, m_products[0], u"A"_s);
        const QList<ProductPackaging> units = holder.getPackagingsForProduct(m_products[1]);
        QCOMPARE(units.size(), 1);
        // Five loose pieces and two boxes of 12 are 5 + 2 x 12 = 29 base units. The server gets
        // that one total as a single line, which the check after the save expects.
        holder.addProductToCache(units, { { std::nullopt, 5.0 }, { 900, 2.0 } }, std::nullopt, m_products[1], u"B"_s);
        // The cache is written in the background, so the flush has to finish before the store can
        // be asked whether the key is there.
        QVERIFY(authtest::runVoid(holder.flushStore()).value);
        QVERIFY(PreferenceStore::contains(StorageService::Keys::countingCache));
        const auto saved = authtest::run(holder.syncCacheToApi());
        QVERIFY2(saved.value, qPrintable(saved.failureText()));
        const qint64 id = saved.value->counting.id;
        QCOMPARE(serverLines(id), (QMultiMap<qint64, double> { { m_products[0], 3.0 }, { m_products[1], 29.0 } }));
        QCOMPARE(cell(u"SELECT counting_name FROM stock_counts WHERE id = ?"_s, { id }).toString(), u"นับใหม่"_s);
        // A successful save ends the editing: the cached count is gone and the saved counting
        // becomes the current one.
        QVERIFY(!holder.cache());
        QCOMPARE(holder.currentCounting()->id, id);
        // Removing the stored copy is background work too, hence the second flush before checking
        // that the key has gone.
        QVERIFY(authtest::runVoid(holder.flushStore()).value);
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::countingCache));
    }

    // The save asks the server only once the count on the device holds every scan: a write still
    // under way (a slow disk) holds the save back, and it goes on once the write is done.
    void saveWaitsForTheStoredCount()
    {
        CountingProvider holder;
        holder.startNewCounting(u"นับช้า"_s);
        // Flushing here puts the count without any lines in the store. That is the state the test
        // must still find while the next write is held up.
        QVERIFY(authtest::runVoid(holder.flushStore()).value);
        // The semaphore starts at zero, so the first write that tries to acquire it blocks until
        // someone releases it.
        QSemaphore disk;
        std::atomic<bool> slow { true };
        // Only writes of the counting cache are held, and only while the flag is set; other keys
        // and other operations pass straight through.
        PreferenceStore::setFailureHook([&disk, &slow](PreferenceStore::Operation op, const QString &key) {
            if (op == PreferenceStore::Operation::Write && key == StorageService::Keys::countingCache && slow)
                disk.acquire();
        });
        // A failed check must not leave the holder's worker waiting for ever.
        const auto unblock = qScopeGuard([&disk, &slow] {
            // The flag is cleared before the release, so a write that comes later does not block
            // again. Being declared after the holder, the semaphore and the flag, the guard runs
            // before any of them is destroyed. The second release on the normal path only leaves a
            // spare permit.
            slow = false;
            disk.release();
            PreferenceStore::setFailureHook({});
        });
        holder.addProductToCache({}, base(4), std::nullopt, m_products[0], u"A"_s);
        const qint64 before = cell(u"SELECT COUNT(*) FROM stock_counts"_s).toLongLong();
        // Started without waiting for the end, since the save cannot finish until the test lets
        // the disk go.
        auto saving = tasktest::start(holder.syncCacheToApi());
        QTest::qWait(300); // long enough for a request to reach the stand-in if it were sent
        QVERIFY(!saving->done);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM stock_counts"_s).toLongLong(), before);
        // The store still holds the count with an empty list of lines, which shows that the write
        // with the scan is the one being held and that the save was waiting for it.
        const auto stored = PreferenceStore::value(StorageService::Keys::countingCache);
        QVERIFY(stored && stored->toObject().value(u"items"_s).toArray().isEmpty());
        // Cleared first for the same reason as in the guard: writes that follow the held one must
        // not stop at the semaphore.
        slow = false;
        disk.release();
        QVERIFY(tasktest::finish(saving));
        QVERIFY2(saving->value, qPrintable(saving->failureText()));
        QCOMPARE(serverLines(saving->value->counting.id), (QMultiMap<qint64, double> { { m_products[0], 4.0 } }));
    }

    void savedCountOpenedAndChanged()
    {
        // The 2.5 is there to show that a fractional quantity survives opening and saving without
        // being rounded, even though the test never touches that line.
        const qint64 id
            = addCounting(u"นับเดิม"_s, { { m_products[0], 4.0 }, { m_products[1], 2.5 }, { m_products[2], 1.0 } });
        CountingProvider holder;
        open(holder, id);
        QCOMPARE(holder.cache()->items.size(), 3);
        QCOMPARE(holder.cache()->items.at(1).baseQuantity(), 2.5);
        // An update replaces the quantity rather than adding to it: 4 becomes 6, not 10, and the
        // line is still the first one.
        holder.updateProductQuantityInCache(base(6), m_products[0]);
        QCOMPARE(holder.cache()->items.first().productId, m_products[0]);
        holder.removeProductFromCache(m_products[2]);
        holder.addProductToCache({}, base(1), std::nullopt, m_products[3], u"D"_s);
        // Only a product already in the count can be updated. For any other the holder throws and
        // adds no line, so the fifth product is absent from the server's lines below.
        QVERIFY_THROWS_EXCEPTION(AppError, holder.updateProductQuantityInCache(base(1), m_products[4]));
        holder.setCountingName(u"นับเดิม (แก้)"_s);
        const auto saved = authtest::run(holder.syncCacheToApi());
        QVERIFY2(saved.value, qPrintable(saved.failureText()));
        QVERIFY(saved.value->undeletedLines.isEmpty());
        // The fractional line went back unchanged; the removed one is gone.
        QCOMPARE(serverLines(id),
            (QMultiMap<qint64, double> { { m_products[0], 6.0 }, { m_products[1], 2.5 }, { m_products[3], 1.0 } }));
        QCOMPARE(cell(u"SELECT counting_name FROM stock_counts WHERE id = ?"_s, { id }).toString(), u"นับเดิม (แก้)"_s);
    }

    void failureOnTheThirdLineThenRetry()
    {
        // The proxy stands between the app and the shop and lets the test choose the answer to
        // single requests. The app has to be pointed at it before the holder sends anything.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // The lines' path contains the count's id, but the count does not exist yet. SQLite keeps
        // the last id given out in sqlite_sequence, so the next one is that value plus one.
        const qint64 next = cell(u"SELECT seq FROM sqlite_sequence WHERE name = 'stock_counts'"_s).toLongLong() + 1;
        const QByteArray items = "/api/countings/" + QByteArray::number(next) + "/items";
        // Answers are used up in order: two lines reach the shop, and the third gets a 500 without
        // being forwarded. Nothing is queued after that, so the retry goes through normally.
        proxy.enqueue("POST", items, testsupport::ForwardingProxy::Action::pass());
        proxy.enqueue("POST", items, testsupport::ForwardingProxy::Action::pass());
        proxy.enqueue("POST", items,
            testsupport::ForwardingProxy::Action::answerUnsent(500, R"({"success":false,"message":"ล่ม"})"));
        CountingProvider holder;
        holder.startNewCounting(u"นับห้าอย่าง"_s);
        // Each product's quantity is its own id, so a line saved with another product's quantity
        // would show up in the final check.
        for (qint64 product : m_products)
            holder.addProductToCache(
                {}, base(double(product)), std::nullopt, product, u"P"_s + QString::number(product));
        const auto failed = authtest::run(holder.syncCacheToApi());
        QVERIFY(failed.failure);
        QVERIFY(holder.error()->startsWith(u"บันทึกข้อมูลล้มเหลว: "_s));
        QVERIFY(!holder.isLoading() && !holder.isSaving());
        // The count was created before its lines failed, and the cache remembers its id. The retry
        // therefore continues that count instead of creating a second one.
        QCOMPARE(holder.cache()->countingId, std::optional<qint64>(next));
        QCOMPARE(serverLines(next).size(), 2);
        // The two lines the server took carry their ids, kept in the store as well.
        int withIds = 0;
        for (const CountingCacheItem &item : holder.cache()->items)
            withIds += item.itemId ? 1 : 0;
        // These ids are what tells the retry which lines the server already has. Without them the
        // first two products would be posted again.
        QCOMPARE(withIds, 2);

        const auto retried = authtest::run(holder.syncCacheToApi());
        QVERIFY2(retried.value, qPrintable(retried.failureText()));
        const QMultiMap<qint64, double> lines = serverLines(next);
        QCOMPARE(lines.size(), 5);
        // Comparing the whole list of values checks two things at once: the quantity is right and
        // the product has exactly one line.
        for (qint64 product : m_products)
            QCOMPARE(lines.values(product), QList<double> { double(product) });
        // Two posts from the first save and three from the retry make five. The refused one never
        // reached the shop and is not in the figure; a retry that sent every line again would make
        // it seven.
        QCOMPARE(proxy.answeredCount("POST", items), 5);
    }

    void repeatedProductOpensAsOneLine()
    {
        // The first product has two lines, 2 and 3, with another product between them, so merging
        // cannot rely on the repeats being neighbours.
        const qint64 id
            = addCounting(u"นับซ้ำ"_s, { { m_products[0], 2.0 }, { m_products[1], 1.0 }, { m_products[0], 3.0 } });
        CountingProvider holder;
        open(holder, id);
        QCOMPARE(holder.cache()->items.size(), 2);
        QCOMPARE(holder.cache()->itemFor(m_products[0])->totalBaseQuantity(), 5.0);
        // The merged line holds 2 + 3 = 5. One of the two server lines is left over, and its id is
        // marked for deletion; if it were not, the server would keep that line beside the merged 5
        // after the save.
        QCOMPARE(holder.cache()->deletedItemIds.size(), 1);
        QVERIFY(authtest::run(holder.syncCacheToApi()).value);
        QCOMPARE(serverLines(id), (QMultiMap<qint64, double> { { m_products[0], 5.0 }, { m_products[1], 1.0 } }));
    }

    void refusedDeletionLeavesTheSaveDone()
    {
        const qint64 id = addCounting(u"นับลบ"_s, { { m_products[0], 2.0 }, { m_products[1], 1.0 } });
        // The proxy matches on the exact path, so the line's own id is needed to refuse this one
        // deletion and let the others through.
        const qint64 removed = cell(
            u"SELECT id FROM stock_count_items WHERE counting_id = ? AND product_id = ?"_s, { id, m_products[1] })
                                   .toLongLong();
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        proxy.enqueue("DELETE", "/api/countings/" + QByteArray::number(id) + "/items/" + QByteArray::number(removed),
            testsupport::ForwardingProxy::Action::answerUnsent(500, R"({"success":false,"message":"ล่ม"})"));
        CountingProvider holder;
        open(holder, id);
        // The name has to be read now, since the item leaves the cache on the next line and the
        // result is checked against it.
        const QString name = holder.cache()->itemFor(m_products[1])->productName;
        holder.removeProductFromCache(m_products[1]);
        const auto saved = authtest::run(holder.syncCacheToApi());
        QVERIFY2(saved.value, qPrintable(saved.failureText()));
        // A failed deletion does not fail the save. The result names the product whose line stayed
        // on the server, while the cache is cleared and no error is set, as after any finished
        // save.
        QCOMPARE(saved.value->undeletedLines, QStringList { name });
        QVERIFY(!holder.cache());
        QVERIFY(!holder.error());
    }

    void deletingTheCountingDropsItsCount()
    {
        const qint64 id = addCounting(u"นับทิ้ง"_s, { { m_products[0], 2.0 } });
        const qint64 other = addCounting(u"นับอื่น"_s, { { m_products[0], 1.0 } });
        CountingProvider holder;
        QVERIFY(authtest::runVoid(holder.loadCountings()).value);
        // The two counts added above plus at least two that the shop started with.
        QVERIFY(holder.countings().size() >= 4);
        open(holder, id);
        // Deleting some other counting leaves the open count alone; only deleting the one being
        // edited drops the cache.
        QVERIFY(authtest::runVoid(holder.deleteCounting(other)).value);
        QVERIFY(holder.cache());
        QVERIFY(authtest::runVoid(holder.deleteCounting(id)).value);
        QVERIFY(!holder.cache());
        // The row stays in the shop's table with status 4, while the list in the holder no longer
        // shows it.
        QCOMPARE(cell(u"SELECT status FROM stock_counts WHERE id = ?"_s, { id }).toInt(), 4);
        for (const Counting &counting : holder.countings())
            QVERIFY(counting.id != id && counting.id != other);
        // A counting that is no draft refuses the write; the list and the error say so.
        const qint64 confirmed = cell(u"SELECT id FROM stock_counts WHERE status = 2"_s).toLongLong();
        QVERIFY(authtest::runVoid(holder.deleteCounting(confirmed)).failure);
        QVERIFY(holder.error()->startsWith(u"ลบเอกสารนับสินค้าล้มเหลว: "_s));
        QVERIFY(authtest::runVoid(holder.loadCountings(2)).value);
        // The refused counting is still there: filtering by status 2 finds exactly one.
        QCOMPARE(holder.countings().size(), 1);
    }

    void documentListsAndLoads()
    {
        DocumentProvider holder;
        QSignalSpy changes(&holder, &core::ChangeNotifier::changed);
        QVERIFY(authtest::runVoid(holder.loadDocuments()).value);
        QCOMPARE(holder.documents().size(), 2);
        // One load gives one change signal, not one for the start and another for the end.
        QCOMPARE(changes.size(), 1);
        // The first argument filters by status and the second by document type.
        QVERIFY(authtest::runVoid(holder.loadDocuments(1, 2)).value);
        QCOMPARE(holder.documents().size(), 1);
        QCOMPARE(holder.documents().first().documentType, int(Document::GoodsReceipt));
        // A filter that matches nothing is a success with an empty list, not an error.
        QVERIFY(authtest::runVoid(holder.loadDocuments(4)).value);
        QVERIFY(holder.documents().isEmpty() && !holder.error() && !holder.isLoading());
        // The full list is loaded again so that the failure further down has two documents to
        // keep.
        QVERIFY(authtest::runVoid(holder.loadDocuments()).value);
        const qint64 id = holder.documents().first().id;
        QVERIFY(authtest::runVoid(holder.loadDocument(id)).value);
        QCOMPARE(holder.currentDocument()->items->size(), 3);

        // Failures keep what was loaded.
        m_shop->stop();
        QVERIFY(authtest::runVoid(holder.loadDocuments(1)).failure);
        QCOMPARE(holder.documents().size(), 2);
        QVERIFY(holder.error()->startsWith(u"โหลดรายการเอกสารล้มเหลว: "_s));
        QVERIFY(!holder.isLoading());
        // A different id is asked for on purpose: had the failed load replaced the current
        // document, the id checked next would not match.
        QVERIFY(authtest::runVoid(holder.loadDocument(id + 1)).failure);
        QCOMPARE(holder.currentDocument()->id, id);
        QVERIFY(holder.error()->startsWith(u"โหลดเอกสารล้มเหลว: "_s));
    }

    void purchaseWithoutADocument()
    {
        // There are two levels here. The outer value says the request succeeded, and the inner one
        // is empty because purchase 999 has no document, so a missing document is not reported as
        // a failure.
        const auto none = authtest::run(DocumentService().getDocumentByPurchase(999));
        QVERIFY2(none.value, qPrintable(none.failureText()));
        QVERIFY(!*none.value);
        const auto found = authtest::run(DocumentService().getDocumentByPurchase(1));
        QCOMPARE(found.value->value().documentNumber, std::optional<QString>(u"GR-0001"_s));
    }

    void confirmationBody()
    {
        // The body is built by a static function, so it can be checked without a request. Without
        // a counting the key is left out altogether rather than sent as null.
        const QJsonObject unsaved = DocumentService::updateCountBody(std::nullopt, 5, 2, { { 10, 5.0 }, { 11, 0.0 } });
        QVERIFY(!unsaved.contains(u"counting_id"_s));
        QCOMPARE(unsaved.value(u"document_type"_s).toInt(), 2);
        QCOMPARE(unsaved.value(u"document_id"_s).toInt(), 5);
        const QJsonArray lines = unsaved.value(u"item_qty"_s).toArray();
        QCOMPARE(lines.size(), 2);
        // A product counted as zero is still sent, since zero is a result of the count and differs
        // from a product that was not counted.
        QCOMPARE(lines.at(1).toObject().value(u"qty"_s).toDouble(), 0.0);
        QCOMPARE(DocumentService::updateCountBody(7, 5, 2, {}).value(u"counting_id"_s).toInt(), 7);
    }

    void goodsReceiptConfirmedOnce()
    {
        const qint64 receipt = cell(u"SELECT id FROM goods_documents WHERE document_type = 2"_s).toLongLong();
        const qint64 draft = cell(u"SELECT id FROM stock_counts WHERE status = 1"_s).toLongLong();
        const qint64 location = cell(u"SELECT id FROM stock_locations WHERE is_default = 1"_s).toLongLong();
        // Sums the product's stock at the default location straight from the table; COALESCE turns
        // the missing sum of a product with no row there into 0.
        const auto stockOf = [&](qint64 product) {
            return cell(
                u"SELECT COALESCE(SUM(quantity), 0) FROM location_stock WHERE stock_location_id = ? AND product_id = ?"_s,
                { location, product })
                .toDouble();
        };
        const double before = stockOf(m_products[0]);
        // Two lines of one product: the product is counted once.
        const QList<CountedQuantity> counts { { m_products[0], 24.0 }, { m_products[0], 24.0 },
            { m_products[1], 0.0 } };
        // The last argument is the key that identifies this confirmation. Repeating it marks a
        // retry, while a new key marks a new attempt.
        const auto confirmed = authtest::run(DocumentService().updateCount(draft, receipt, 2, counts, u"key-1"_s));
        QVERIFY2(confirmed.value, qPrintable(confirmed.failureText()));
        QCOMPARE(confirmed.value->status, int(Document::LinkedToCounting));
        QCOMPARE(confirmed.value->countingId, std::optional<qint64>(draft));
        // Stock rises by 24 and not by 48, although the product is listed twice with 24.
        QCOMPARE(stockOf(m_products[0]), before + 24.0);
        // Confirming moves the linked count on from status 1 to status 3, in the same call that
        // adds the stock.
        QCOMPARE(cell(u"SELECT status FROM stock_counts WHERE id = ?"_s, { draft }).toInt(), 3);
        // The same confirmation again (a retry with its key) answers as before, and moves nothing.
        QVERIFY(authtest::run(DocumentService().updateCount(draft, receipt, 2, counts, u"key-1"_s)).value);
        QCOMPARE(stockOf(m_products[0]), before + 24.0);
        // A new confirmation of the same document is refused.
        const auto again = authtest::run(DocumentService().updateCount(std::nullopt, receipt, 2, counts, u"key-2"_s));
        // The new key makes this a second confirmation of a receipt already linked to a count. It
        // fails, and the unchanged stock shows that it was refused before any goods were added.
        QVERIFY(again.failure);
        QCOMPARE(stockOf(m_products[0]), before + 24.0);
    }
};

// Runs the tests under a QCoreApplication: the holders need an event loop for their requests and
// signals, but no window system.
QTEST_GUILESS_MAIN(TstCountingHolder)
#include "tst_counting_holder.moc"
