// The counter's data services and holders against the in-process stand-in shop: price lists and
// the upkeep of their cache, preset notes, pinned positions, stock locations (paging, the default,
// the smart delete, the holder's device copy), the three answer shapes of a location's stock and
// the stock report holder's modes, search delay and paging.
#include "../users/users_test_support.h"

#include "core/clock.h"
#include "json_reply.h"
#include "providers/notes/product_note_provider.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/pricelists/pricelist_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "request_context.h"
#include "router.h"
#include "routes/stock_routes.h"
#include "services/api/api_exceptions.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"
#include "wait_for.h"

#include <QJsonArray>
#include <QTest>

using userstest::ShopWorld;
using Family = StorageService::Family;

namespace {

// Milliseconds, held as qint64 so a product with it is 64-bit: 25 * kHour is 90,000,000, ready for
// addMSecs.
const qint64 kHour = 3600 * 1000;

// Reads the saved copy straight from storage, not through a holder, so a test can tell what is on
// the device from what a holder has in memory. The " (off)" mark puts the active flag into the
// comparison: a list that is only switched off changes from "VIP" to "VIP (off)". Order is kept,
// so comparing two results checks positions too.
QStringList cachedNames()
{
    QStringList names;
    for (const Pricelist &list : StorageService::loadList<Pricelist>(Family::Pricelists))
        names.append(list.name + (list.isActive ? QString() : QStringLiteral(" (off)")));
    return names;
}

// Names alone, in list order and without the "(off)" mark, so the result can equal cachedNames()
// only when every cached list is active.
QStringList namesOf(const QList<Pricelist> &lists)
{
    QStringList names;
    for (const Pricelist &list : lists)
        names.append(list.name);
    return names;
}

// Gives the first match. A missing key and a key with an empty value both come back as an empty
// string, so tests that need a parameter to be absent look at ShopWorld::queryKeys instead.
QString queryValue(const userstest::SeenRequest &request, const QString &key)
{
    for (const auto &[k, v] : request.query) {
        if (k == key)
            return v;
    }
    return QString();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so every test gets its own
// ShopWorld, signed in as admin. Most tests count the requests the shop has seen, act, and count
// again: an unchanged count means that the cache or memory answered. A second holder, often named
// restarted or later, starts with empty memory and so shows what the saved copy alone can give.
class TstCounterServices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: signing in needs a started shop. A failed QVERIFY here makes Qt Test skip
    // the test function, so no test runs on a half-built world.
    void init()
    {
        m_world = std::make_unique<ShopWorld>();
        QVERIFY(m_world->started);
        QVERIFY(m_world->signIn(QStringLiteral("admin")));
    }
    // Captured log lines are printed only for a failed test. The hook is cleared here as well as
    // in the tests, because a failing QVERIFY returns at once and skips the test's own reset; the
    // hook is static and would otherwise still be set for the next test.
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (const QString &line : apitest::capturedLines())
                qInfo().noquote() << line;
        }
        PreferenceStore::setFailureHook({});
        m_world.reset();
    }

    // ---- Price lists ----

    void pricelistsAskTheServerWithoutACache()
    {
        PricelistProvider lists;
        // The third argument makes the list inactive from the start, so it exists on the server
        // but must not show up in an active-only answer.
        const Pricelist off = *tasktest::run(
            lists.createPricelistStateless(Pricelist::create(QStringLiteral("เลิกใช้"), std::nullopt, false, false)))
                                   .value;
        auto active = tasktest::run(PricelistService().getPricelists(false));
        QVERIFY(!active.value->contains(off));
        // An active-only request carries no parameter at all, rather than include_inactive=false.
        QVERIFY(m_world->queryKeys(m_world->requestsTo(QStringLiteral("/api/pricelists"), QStringLiteral("GET")).last())
                    .isEmpty());
        // With "include inactive" the server is asked even while a cache exists, so a list
        // switched off before the cache was saved can still be shown, re-enabled or deleted.
        tasktest::run(lists.loadPricelists());
        QVERIFY(StorageService::hasPricelistsCache());
        // Baseline for the counts below: asking for inactive lists must add exactly one GET, and
        // the cached answer after it none.
        const int asked = int(m_world->requestsTo(QStringLiteral("/api/pricelists"), QStringLiteral("GET")).size());
        auto all = tasktest::run(lists.getPricelistsStateless(true));
        QVERIFY(all.value->contains(off));
        const auto requests = m_world->requestsTo(QStringLiteral("/api/pricelists"), QStringLiteral("GET"));
        QCOMPARE(requests.size(), asked + 1);
        QCOMPARE(queryValue(requests.last(), QStringLiteral("include_inactive")), QStringLiteral("true"));
        // Without it, the cache answers and the server is not asked.
        QCOMPARE(namesOf(*tasktest::run(lists.getPricelistsStateless(false)).value), namesOf(*active.value));
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/pricelists"), QStringLiteral("GET")).size(), asked + 1);
    }

    // One list goes through create, switch-off, rename and delete. After each step the cache is
    // compared with the loaded snapshot plus at most one entry, which also checks that the entry
    // keeps its place at the end.
    void pricelistCacheFollowsTheChanges()
    {
        PricelistProvider lists;
        // Creating while no cache exists does not make one.
        auto first = tasktest::run(
            lists.createPricelistStateless(Pricelist::create(QStringLiteral("สมาชิก"), std::nullopt, true, false)));
        QVERIFY(first.value);
        QVERIFY(!StorageService::hasPricelistsCache());

        tasktest::run(lists.loadPricelists());
        const QStringList loaded = cachedNames();
        QVERIFY(loaded.contains(QStringLiteral("สมาชิก")));
        // The holder's names carry no "(off)" mark, so this also requires that the first load
        // cached active lists only.
        QCOMPARE(namesOf(lists.pricelists()), loaded);

        const Pricelist vip = *tasktest::run(lists.createPricelistStateless(Pricelist::create(
                                                 QStringLiteral("VIP"), QStringLiteral("ลูกค้าพิเศษ"), true, false)))
                                   .value;
        QCOMPARE(cachedNames(), loaded + QStringList { QStringLiteral("VIP") });

        // Switching off marks the cached entry instead of removing it; the active-only reads below
        // have to filter it out themselves.
        tasktest::run(lists.togglePricelistStatusStateless(vip.id, false));
        QCOMPARE(cachedNames(), loaded + QStringList { QStringLiteral("VIP (off)") });
        QVERIFY(!namesOf(*tasktest::run(lists.getPricelistsStateless(false)).value).contains(QStringLiteral("VIP")));
        // The reload hides VIP from the holder but must leave its inactive entry in the cache,
        // since the rename that follows expects to find it there.
        tasktest::run(lists.loadPricelists());
        QVERIFY(!namesOf(lists.pricelists()).contains(QStringLiteral("VIP")));

        // vip was copied before the switch-off and still says active, so false is passed again;
        // without it the update would turn the list back on.
        tasktest::run(lists.updatePricelistStateless(vip.id, vip.copyWith({}, QStringLiteral("VIP ทอง"), {}, false)));
        QCOMPARE(cachedNames(), loaded + QStringList { QStringLiteral("VIP ทอง (off)") });

        // A list the cache lacks: an update leaves the cache and its time alone; a delete saves
        // the unchanged list again with a new time.
        core::TestClock clock(core::Clock::now().addSecs(60));
        // Created through the service, past the holder, so the server knows the list while the
        // cache does not.
        const Pricelist outside = *tasktest::run(
            PricelistService().createPricelist(Pricelist::create(QStringLiteral("นอกแคช"), std::nullopt, true, false)))
                                       .value;
        const auto stamp = StorageService::getTimestamp(Family::Pricelists);
        // Moves time on so that a rewritten cache gets a later stamp than an untouched one;
        // otherwise the two checks below could not tell them apart.
        clock.advanceSecs(60);
        tasktest::run(lists.updatePricelistStateless(outside.id, outside.copyWith({}, QStringLiteral("นอกแคช 2"))));
        QCOMPARE(StorageService::getTimestamp(Family::Pricelists), stamp);
        QVERIFY(!cachedNames().contains(QStringLiteral("นอกแคช 2")));
        tasktest::run(lists.deletePricelistStateless(outside.id));
        QVERIFY(StorageService::getTimestamp(Family::Pricelists) > stamp);

        tasktest::run(lists.deletePricelistStateless(vip.id));
        QCOMPARE(cachedNames(), loaded);
        QVERIFY(tasktest::run(lists.getPricelistStateless(vip.id)).failure);
    }

    void pricelistChangeStandsWhenOnlyTheCacheFails()
    {
        PricelistProvider lists;
        tasktest::run(lists.loadPricelists());
        // Fails only writes of the price list key. Reads and removals still work, which lets the
        // stale cache be dropped after the failed save.
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            if (op == PreferenceStore::Operation::Write && key == StorageService::Keys::pricelists)
                throw StoreError(QStringLiteral("disk full"));
        });
        auto created = tasktest::run(
            lists.createPricelistStateless(Pricelist::create(QStringLiteral("ใหม่"), std::nullopt, true, false)));
        // Storage works again before the checks, because the last step reads the lists back
        // through the holder.
        PreferenceStore::setFailureHook({});
        QVERIFY2(!created.failure, qPrintable(created.failureText()));
        // The caller gets the server's record with its id, even though saving the cache failed.
        QVERIFY(created.value->id > 0);
        QVERIFY(
            !ShopWorld::linesContaining(QStringLiteral("Failed to update pricelists cache after create")).isEmpty());
        // The cache that missed the change is gone, so the next reader asks the server.
        QVERIFY(!StorageService::hasPricelistsCache());
        // Had the old cache stayed, it would have answered here without the new list.
        QVERIFY(namesOf(*tasktest::run(lists.getPricelistsStateless(false)).value).contains(QStringLiteral("ใหม่")));
    }

    void pricelistDetailAndOptions()
    {
        PricelistService service;
        const Pricelist detail = *tasktest::run(service.getPricelist(1)).value;
        QVERIFY(detail.prices && !detail.prices->isEmpty());
        QCOMPARE(detail.prices->first().pricelistId, 1);
        QVERIFY(detail.prices->first().productName);

        const QList<QJsonObject> options = *tasktest::run(service.getPricelistOptions()).value;
        QCOMPARE(options.first().value(u"name").toString(), QStringLiteral("ราคาปกติ"));
        // The normal price is an option with an explicit null id. QJsonValue::isNull() is false
        // for a missing key, so leaving the id out would fail here.
        QVERIFY(options.first().value(u"id").isNull());
        QVERIFY(options.size() > 1);
        // No active list: only the normal price.
        StorageService::saveList(Family::Pricelists, QJsonArray {});
        // The shop still has its lists, so a single option shows that the service took the saved
        // empty list as a valid answer instead of asking again.
        QCOMPARE(tasktest::run(service.getPricelistOptions()).value->size(), 1);
    }

    // ---- Preset notes ----

    void notesComeFromTheServerThenTheCache()
    {
        ProductNoteProvider notes;
        tasktest::run(notes.loadNotes());
        QCOMPARE(notes.notes().size(), 3);
        QVERIFY(!notes.error());
        // Baseline for the whole test: neither the second load, nor the changes, nor the restarted
        // holder may add another GET.
        const int asked = int(m_world->requestsTo(QStringLiteral("/api/product-notes"), QStringLiteral("GET")).size());
        tasktest::run(notes.loadNotes());
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/product-notes"), QStringLiteral("GET")).size(), asked);

        // Create, update and delete keep the list ordered by sequence then id, and the cache in step.
        QVERIFY(*tasktest::run(notes.createNote(QStringLiteral("เพิ่มช็อต"), 0)).value);
        // Sequence 0 sorts the new note to the front although it was added last; the update to 9
        // then moves it to the end.
        QCOMPARE(notes.notes().first().noteMessage, QStringLiteral("เพิ่มช็อต"));
        const qint64 id = notes.notes().first().id;
        QVERIFY(*tasktest::run(notes.updateNote(id, QStringLiteral("เพิ่มช็อต"), 9)).value);
        QCOMPARE(notes.notes().last().id, id);
        // A refusal comes back as the value false with the text in error(), not as a failed call,
        // so the result can be dereferenced.
        QVERIFY(*tasktest::run(notes.deleteNote(999)).value == false); // the server refuses an unknown id
        QVERIFY(notes.error()->startsWith(QStringLiteral("Error deleting note: ")));
        QVERIFY(*tasktest::run(notes.deleteNote(id)).value);
        QCOMPARE(notes.notes().size(), 3);
        // With empty memory and no new GET, the three notes can only come from the saved copy,
        // which must therefore have followed the create, the update and the delete.
        ProductNoteProvider restarted;
        tasktest::run(restarted.loadNotes());
        QCOMPARE(restarted.notes().size(), 3);
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/product-notes"), QStringLiteral("GET")).size(), asked);
    }

    void notesFallBackOnAFreshCacheOnly()
    {
        ProductNoteProvider notes;
        tasktest::run(notes.loadNotes());
        m_world->shop->stop();
        // A forced refresh with the server gone: the fresh cache serves and the error is kept.
        tasktest::run(notes.loadNotes(true));
        QCOMPARE(notes.notes().size(), 3);
        // Notes and error are set together here: an error does not mean that the list is empty.
        QVERIFY(notes.error());
        // 25 hours later the cache is too old to serve, even as a fallback.
        core::TestClock clock(core::Clock::now().addMSecs(25 * kHour));
        // A new holder is needed, since the first one still has its three notes in memory and
        // would hide that the saved copy was turned down.
        ProductNoteProvider later;
        tasktest::run(later.loadNotes());
        QVERIFY(later.notes().isEmpty());
        QVERIFY(later.error());
        // The loading flag has to be lowered on the failure path too, or a screen bound to it
        // would wait forever.
        QVERIFY(!later.isLoading());
    }

    void notesAreEmptiedAtLogout()
    {
        ProductNoteProvider notes;
        tasktest::run(notes.loadNotes());
        // Clearing covers both places, the list in memory and the saved key. With the key left
        // behind, the next holder would load the notes again.
        notes.clear();
        QVERIFY(notes.notes().isEmpty());
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::productNotesCache));
    }

    // ---- Pinned positions ----

    void pinsArePinnedAndCleared()
    {
        ProductPinProvider pins;
        tasktest::run(pins.loadPins());
        QVERIFY(!pins.error());
        QCOMPARE(pins.pins().size(), 3);
        QCOMPARE(pins.filledPinsCount(), 3);
        // A group is pinned only where its variants are made, which this shop has none of.
        QVERIFY(!pins.pins()[2].isGroup());

        // The first argument is the position. Position 10 is pinned before 5, so the order checked
        // below comes from sorting and not from insertion.
        QVERIFY(*tasktest::run(pins.createOrUpdatePin(10, 3, 1)).value);
        QVERIFY(*tasktest::run(pins.createOrUpdatePin(5, 4, 1)).value);
        QList<qint64> positions;
        for (const ProductPin &pin : pins.pins())
            positions.append(pin.id);
        QCOMPARE(positions, (QList<qint64> { 1, 2, 3, 5, 10 }));
        // Index 3 is position 5. The call passed numbers only, so the product name must have been
        // filled in from elsewhere.
        QVERIFY(pins.pins()[3].productName);

        // Deleting a pin empties its position but keeps the record: of 5 pins, 5 remain and 4 are
        // filled, and index 1, position 2, has no product.
        QVERIFY(*tasktest::run(pins.deletePin(2)).value);
        QCOMPARE(pins.pins().size(), 5);
        QVERIFY(!pins.pins()[1].productId);
        QCOMPARE(pins.filledPinsCount(), 4);
        QCOMPARE(pins.filledPins().size(), 4);
        // The device copy followed each change: a new holder reads it without asking the server.
        const int asked = int(m_world->requestsTo(QStringLiteral("/api/product-pins"), QStringLiteral("GET")).size());
        ProductPinProvider restarted;
        tasktest::run(restarted.loadPins());
        QCOMPARE(restarted.filledPinsCount(), 4);
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/product-pins"), QStringLiteral("GET")).size(), asked);

        // A refused pin gives false and the server's words.
        QVERIFY(!*tasktest::run(pins.createOrUpdatePin(6, 999999, 1)).value);
        QVERIFY(pins.error());
    }

    // Once the server took a pin or a location, a device copy that cannot follow is only logged.
    void changesStandWhenOnlyTheDeviceCopyFails()
    {
        ProductPinProvider pins;
        tasktest::run(pins.loadPins());
        // Every operation except reading fails, so removals are blocked as well as writes. The
        // locations part needs this, because what it expects in the log is a failed clear.
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            if (op != PreferenceStore::Operation::Read
                && (key == StorageService::Keys::productPins || key == StorageService::Keys::stockLocations))
                throw StoreError(QStringLiteral("disk full"));
        });
        QVERIFY(*tasktest::run(pins.createOrUpdatePin(8, 2, 1)).value);
        QVERIFY(!pins.error());
        // The holder's own list still follows the server: 3 filled pins and the new one make 4.
        QCOMPARE(pins.filledPinsCount(), 4);
        QVERIFY(!ShopWorld::linesContaining(QStringLiteral("Failed to update product pins cache")).isEmpty());

        StockLocationProvider locations;
        StockLocation back;
        back.name = QStringLiteral("โกดัง");
        auto created = tasktest::run(locations.createStockLocation(back));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        // The shop starts with one location, so 2 means that the new one reached the holder
        // although the device copy could not be cleared.
        QCOMPARE(locations.stockLocations().size(), 2);
        QVERIFY(!ShopWorld::linesContaining(QStringLiteral("Failed to clear stock locations cache")).isEmpty());
        PreferenceStore::setFailureHook({});
    }

    void aBrokenPinRecordFailsTheWholeLoad()
    {
        // This route answers in place of the shop's own. The first record is whole and the second
        // lacks user_id; the good one must not be kept alone, as a partly filled set of pins would
        // look complete.
        m_world->shop->router().addRoute(standin::HttpMethod::Get, QStringLiteral("/api/product-pins"),
            [](const standin::RequestContext &) -> QHttpServerResponse {
                return standin::JsonReply::success(
                    QJsonArray { QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("user_id"), 1 } },
                        QJsonObject { { QStringLiteral("id"), 2 } } });
            });
        ProductPinProvider pins;
        tasktest::run(pins.loadPins());
        QVERIFY(pins.pins().isEmpty());
        QVERIFY(pins.error());
    }

    void emptyPinsAreAskedAgain()
    {
        m_world->shop->router().addRoute(standin::HttpMethod::Get, QStringLiteral("/api/product-pins"),
            [](const standin::RequestContext &) -> QHttpServerResponse {
                return standin::JsonReply::success(QJsonArray {});
            });
        ProductPinProvider pins;
        tasktest::run(pins.loadPins());
        tasktest::run(pins.loadPins());
        // Two loads, two GETs: an empty saved list is not taken as an answer, although the next
        // check shows that it was saved.
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/product-pins"), QStringLiteral("GET")).size(), 2);
        QVERIFY(StorageService::hasCache(Family::ProductPins));
    }

    // ---- Stock locations ----

    void locationPagesAndTheDefault()
    {
        StockLocationService service;
        // The first argument has three states: true, false and not given. False must be sent as
        // is_active=false, while std::nullopt leaves the parameter out; an empty search text is
        // left out too.
        auto page = tasktest::run(service.getStockLocations(false, 10, 1, QString()));
        QVERIFY2(page.value, qPrintable(page.failureText()));
        auto request = m_world->requestsTo(QStringLiteral("/api/stock-locations"), QStringLiteral("GET")).last();
        QVERIFY(!ShopWorld::queryKeys(request).contains(QStringLiteral("search")));
        QCOMPARE(queryValue(request, QStringLiteral("is_active")), QStringLiteral("false"));
        // The shop starts without inactive locations, so asking for them gives an empty page,
        // which is a success and not a failure.
        QVERIFY(page.value->data().isEmpty());
        page = tasktest::run(service.getStockLocations(std::nullopt, 10, 1, QStringLiteral("หน้า")));
        request = m_world->requestsTo(QStringLiteral("/api/stock-locations"), QStringLiteral("GET")).last();
        QVERIFY(!ShopWorld::queryKeys(request).contains(QStringLiteral("is_active")));
        QCOMPARE(page.value->data().size(), 1);

        StockLocationProvider locations;
        // Two layers: the outer value says that the call worked, the inner optional whether a
        // default exists. Having no default is therefore not an error.
        const std::optional<StockLocation> found = *tasktest::run(locations.getDefaultStockLocation()).value;
        QVERIFY(found && found->isDefault);
        StockLocation off = *found;
        off.isActive = false;
        // Goes through the service, so the holder is not told about the change and must still not
        // repeat the default it found before.
        tasktest::run(service.updateStockLocation(found->id, off));
        // The default switched off counts as none, reported as nothing.
        QCOMPARE(*tasktest::run(locations.getDefaultStockLocation()).value, std::nullopt);
    }

    void locationChangesRefreshTheCopy()
    {
        core::TestClock clock(core::Clock::now());
        StockLocationProvider locations;
        tasktest::run(locations.loadStockLocations());
        QCOMPARE(locations.stockLocations().size(), 1);
        // One hour on, so the copy saved after the create carries a different time from the one
        // saved by the first load.
        clock.advanceSecs(3600);

        StockLocation back;
        back.name = QStringLiteral("หลังร้าน");
        auto created = tasktest::run(locations.createStockLocation(back));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        // The new location has only a name; an address that is not set must be left out of the
        // body, not sent empty.
        QVERIFY(!m_world->requestsTo(QStringLiteral("/api/stock-locations"), QStringLiteral("POST"))
                     .last()
                     .body.contains(u"address"));
        QCOMPARE(locations.stockLocations().size(), 2);
        QCOMPARE(StorageService::loadList<StockLocation>(Family::StockLocations).size(), 2);
        // Exact equality works because the test clock stands still between advances.
        QCOMPARE(StorageService::getTimestamp(Family::StockLocations), std::optional<QDateTime>(clock.current()));

        // The holder's list keeps inactive locations; the transfer form's call asks for active ones.
        StockLocation off = *created.value;
        off.isActive = false;
        tasktest::run(locations.updateStockLocation(off.id, off));
        QCOMPARE(locations.stockLocations().size(), 2);
        // The same two locations give 2 in the holder's list and 1 here, as this call leaves out
        // the one just switched off.
        QCOMPARE(tasktest::run(locations.getAllStockLocations()).value->size(), 1);
        QCOMPARE(
            queryValue(m_world->requestsTo(QStringLiteral("/api/stock-locations/all"), QStringLiteral("GET")).last(),
                QStringLiteral("is_active")),
            QStringLiteral("true"));

        // A location a terminal and stock refer to is refused with the related records.
        auto refused = tasktest::run(locations.deleteStockLocation(1));
        QVERIFY(refused.failedWith<SmartDeleteException>());
        // The failure is held as an exception pointer, so it is rethrown to reach the typed
        // details. The check above has already made sure that the type matches this catch.
        try {
            std::rethrow_exception(refused.failure);
        } catch (const SmartDeleteException &e) {
            QCOMPARE(e.relatedRecords().size(), 2);
        }
        // A refused delete must leave the holder's list as it was; only the accepted one below
        // takes it from 2 to 1.
        QCOMPARE(locations.stockLocations().size(), 2);
        QVERIFY(!tasktest::run(locations.deleteStockLocation(off.id)).failure);
        QCOMPARE(locations.stockLocations().size(), 1);

        // A week later with the server gone, the old copy still serves.
        clock.advanceSecs(7 * 24 * 3600);
        m_world->shop->stop();
        // Starts with empty memory, so its one location comes from the device copy. Unlike the
        // notes, which are refused after 25 hours, locations have no such age limit within this
        // week.
        StockLocationProvider later;
        tasktest::run(later.loadStockLocations());
        QCOMPARE(later.stockLocations().size(), 1);
        QVERIFY(!later.isLoading());
    }

    // The first shape's records become the expected set and the other two must give the same pairs
    // of product and quantity, so callers need not know which shape the server used.
    void aLocationsStockInEachShape()
    {
        QList<std::pair<qint64, double>> expected;
        for (const auto shape :
            { standin::StockAnswerShape::List, standin::StockAnswerShape::Products, standin::StockAnswerShape::Map }) {
            standin::StockRoutes::setAnswerShape(*m_world->shop, shape);
            QList<std::pair<qint64, double>> got;
            // Records are handed to the callback one at a time and the result is only their
            // number, which must match what the callback collected.
            auto count = tasktest::run(
                StockLocationService().getAllProductsInStockLocation(1, [&got](const QJsonObject &record) {
                    got.append(
                        { record.value(u"product_id").toInteger(), record.value(u"current_quantity").toDouble() });
                }));
            QVERIFY2(count.value, qPrintable(count.failureText()));
            QCOMPARE(*count.value, got.size());
            // The shapes need not deliver records in the same order; a QJsonObject, for one, sorts
            // its keys as text, with "10" before "2". Sorting the pairs leaves only their content
            // to compare.
            std::sort(got.begin(), got.end());
            // Without this, three empty answers would agree with each other and pass.
            QVERIFY(!got.isEmpty());
            if (expected.isEmpty())
                expected = got;
            QCOMPARE(got, expected);
        }
        auto unknown
            = tasktest::run(StockLocationService().getAllProductsInStockLocation(99, [](const QJsonObject &) {}));
        QVERIFY(unknown.failure);
    }

    void reportDownloadIsAWorkbook()
    {
        auto answer = tasktest::run(
            StockLocationService().downloadStockLocationReport(std::nullopt, 1, std::nullopt, std::nullopt));
        QVERIFY2(answer.value, qPrintable(answer.failureText()));
        // A workbook of this kind is a ZIP archive, and those begin with the bytes "PK"; an error
        // answer in JSON would not.
        QVERIFY(answer.value->rawBody.startsWith("PK"));
    }

    // ---- The stock report holder ----

    void locationReportSearchWaitsForTheTyping()
    {
        StockReportProvider report;
        tasktest::run(report.loadStockLocationReport(1));
        QVERIFY2(!report.error(), qPrintable(report.error().value_or(QString())));
        QVERIFY(!report.filteredProducts().isEmpty());
        const QString path = QStringLiteral("/api/stock-locations/1/products");
        // Counts afresh at each call, so the waiting checks below see requests that arrive while
        // the event loop runs.
        const auto asked = [&] { return m_world->requestsTo(path, QStringLiteral("GET")).size(); };
        const qsizetype before = asked();

        // A consonant and its tone mark: one letter to the eye, but two characters in a QString.
        report.setSearchKeyword(QStringLiteral("น้"));
        // Two characters send nothing, not even after the search pause.
        QVERIFY(testsupport::holdsFor([&] { return asked() == before; }, 700));
        // Long enough to search, but replaced at once by the next call before its pause ends, so
        // only the last text may reach the server.
        report.setSearchKeyword(QStringLiteral("น้ำ"));
        report.setSearchKeyword(QStringLiteral("น้ำด"));
        QTRY_COMPARE_WITH_TIMEOUT(asked(), before + 1, 5000);
        // The request is counted when the shop receives it, which is before the holder has its
        // answer, so the test waits for the load to end before going on.
        QTRY_VERIFY(!report.isLoading());
        QCOMPARE(queryValue(m_world->requestsTo(path, QStringLiteral("GET")).last(), QStringLiteral("search")),
            QStringLiteral("น้ำด"));
        QCOMPARE(queryValue(m_world->requestsTo(path, QStringLiteral("GET")).last(), QStringLiteral("page")),
            QStringLiteral("1"));
        // The replaced timer fired once.
        QVERIFY(testsupport::holdsFor([&] { return asked() == before + 1; }, 700));

        report.setSearchKeyword(QString()); // cleared: at once, without a search
        QTRY_COMPARE(asked(), before + 2);
        // The keys are checked because queryValue() could not tell a missing search from an empty
        // one.
        QVERIFY(!ShopWorld::queryKeys(m_world->requestsTo(path, QStringLiteral("GET")).last())
                     .contains(QStringLiteral("search")));
        QTRY_VERIFY(!report.isLoading());

        // One page only: no next page; page 1: no previous page.
        tasktest::run(report.nextPage());
        tasktest::run(report.previousPage());
        QCOMPARE(asked(), before + 2);

        // Returns a task that ends with the load, so no waiting check is needed here, unlike after
        // setSearchKeyword().
        tasktest::run(report.setStockStatusFilter(QStringLiteral("low_stock")));
        QCOMPARE(queryValue(m_world->requestsTo(path, QStringLiteral("GET")).last(), QStringLiteral("stock_status")),
            QStringLiteral("low_stock"));
        for (const StockLocationProduct &product : report.filteredProducts())
            QCOMPARE(product.stockStatus, QStringLiteral("low_stock"));
    }

    void failedLoadKeepsThePreviousPage()
    {
        StockReportProvider report;
        tasktest::run(report.loadStockLocationReport(1));
        // Remembered to show that a failed refresh changes only the error; the rows already loaded
        // stay on display.
        const qsizetype shown = report.filteredProducts().size();
        m_world->shop->stop();
        tasktest::run(report.refresh());
        // Only the fixed beginning is compared, since the cause appended after it depends on how
        // the connection failed.
        QVERIFY(report.error()->startsWith(QStringLiteral("ไม่สามารถโหลดข้อมูลรายงานสต็อกได้: ")));
        QCOMPARE(report.filteredProducts().size(), shown);
        QVERIFY(!report.isLoading());
    }

    void allLocationsAndGroupsFilterLocally()
    {
        StockReportProvider report;
        tasktest::run(report.loadAllStockLocationReport());
        QVERIFY2(!report.error(), qPrintable(report.error().value_or(QString())));
        const qsizetype all = report.filteredProducts().size();
        QVERIFY(all > 0);
        // Taken from the loaded data, so the keyword is sure to match at least this product.
        const QString first = report.filteredProducts().first().productName.left(1);
        const qsizetype asked
            = m_world->requestsTo(QStringLiteral("/api/stock-locations/all/products"), QStringLiteral("GET")).size();
        report.setSearchKeyword(first); // one character already filters, with no request
        QVERIFY(report.filteredProducts().size() <= all);
        for (const StockLocationProduct &product : report.filteredProducts())
            QVERIFY(product.productName.toLower().contains(first.toLower()) || product.barcode.contains(first));
        QCOMPARE(m_world->requestsTo(QStringLiteral("/api/stock-locations/all/products"), QStringLiteral("GET")).size(),
            asked);
        const QJsonObject summary = report.filteredSummary();
        // The summary is worked out from the filtered rows, so its total must follow the keyword
        // and not the full report.
        QCOMPARE(summary.value(u"totalProducts").toInteger(), report.filteredProducts().size());

        // Drops the one-letter keyword before the holder switches to another report.
        tasktest::run(report.clearFilters());
        tasktest::run(report.loadProductGroupStockReport(1));
        QVERIFY2(!report.error(), qPrintable(report.error().value_or(QString())));
        QCOMPARE(report.filteredProductGroups().size(), 1);
        // Groups need three characters before they are filtered: "zz" leaves the one group
        // visible, "zzz" matches nothing and gives 0. The report over all locations above filtered
        // from the first character.
        report.setSearchKeyword(QStringLiteral("zz")); // two characters filter no group
        QCOMPARE(report.filteredProductGroups().size(), 1);
        report.setSearchKeyword(QStringLiteral("zzz"));
        QCOMPARE(report.filteredProductGroups().size(), 0);
        QCOMPARE(report.filteredProductGroupSummary().value(u"totalGroups").toInteger(), 0);
    }

private:
    // Owns the running shop for one test. Holders are locals of the test functions, so they are
    // gone before cleanup() resets this.
    std::unique_ptr<ShopWorld> m_world;
};

// Supplies main() with an application object, whose event loop the timers and requests need. The
// .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstCounterServices)
#include "tst_counter_services.moc"
