// The storage facade: cached-list families, their staleness, the product cache's single-record
// edits and the device values, against real stores in a private folder.
#include "core/json_reader.h"
#include "models/settings/shop_settings.h"
#include "services/storage/local_database.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"
#include "store_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using Family = StorageService::Family;
using Keys = StorageService::Keys;
using storetest::lines;
using storetest::linesStartingWith;
using storetest::StoreFixture;

namespace {

// The start of each failure line the service prints; tests compare against it literally, so a
// changed prefix breaks them.
const QString kFailure = QStringLiteral("❌ [StorageService] ");

// The smallest record the product tests need: an id to find it by and a name to tell the old
// version from the new.
QJsonObject product(qint64 id, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name } };
}

// Keeps the order and the duplicates of the list, so a comparison also covers positions. An
// element without a number as id would show as 0.
QList<qint64> idsOf(const QJsonArray &products)
{
    QList<qint64> ids;
    for (const QJsonValue &p : products)
        ids.append(p.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}

// A label printer settings record as its owner will shape it.
struct FakeLabelSettings
{
    QString printer;
    // The service's label printer functions are templates over the settings type; this function
    // and fromJsonString are what they are given to work with here.
    QString toJsonString() const
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject { { QStringLiteral("printer"), printer } }).toJson(QJsonDocument::Compact));
    }
    static FakeLabelSettings fromJsonString(const QString &json)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
        // Text that is not JSON gives a null document, which is no object either, so both cases
        // end in this exception.
        if (!doc.isObject())
            throw core::JsonError(QStringLiteral("label printer settings: not an object"));
        // A missing printer throws as well, which labelPrinterSettings() uses to make a stored
        // record unreadable.
        return { core::JsonReader(doc.object()).requireString(QStringLiteral("printer")) };
    }
};

// Both values carry a recognizable secret, which shopSettingsLiveInTheEncryptedStore() looks for
// in the raw tables and in the printed lines.
QList<ShopSettings> someSettings()
{
    return { ShopSettings(1, QStringLiteral("telegram_bot_token"), QStringLiteral("Telegram"),
                 QStringLiteral("123456:AAE-very-secret")),
        ShopSettings(2, QStringLiteral("camera_url"), QStringLiteral("Camera"),
            QStringLiteral("rtsp://admin:pw@10.0.0.5/stream")) };
}

bool anyLineContains(const QString &text)
{
    // as_const keeps the loop from detaching, and so copying, the shared list of lines.
    for (const QString &line : std::as_const(lines())) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

// Each test and data row gets a new StoreFixture, whose clock moves only when the test advances
// it. Tests act through StorageService and then check the answer, the stores beneath it and the
// captured lines, so the wording and order of printed lines are part of what is fixed here.
class TstStorageService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.emplace(); }
    void cleanup() { m_fixture.reset(); }

    void staleness_data()
    {
        QTest::addColumn<int>("family"); // -1: the logo cache
        QTest::addColumn<qint64>("elapsedSecs");
        QTest::addColumn<bool>("dropTimestamp");
        QTest::addColumn<bool>("expired");
        const struct
        {
            const char *name;
            int family;
        } tested[] = {
            { "products", int(Family::Products) },
            { "product pins", int(Family::ProductPins) },
            { "stock locations", int(Family::StockLocations) },
            { "payment methods", int(Family::PaymentMethods) },
            { "shop settings", int(Family::ShopSettings) },
            { "logo", -1 },
        };
        for (const auto &t : tested) {
            // The limit is 24 hours, or 86400 seconds, and reaching it counts as stale: the rows
            // around it give 86399 as fresh and 86400 as stale.
            QTest::addRow("%s 23h59m fresh", t.name) << t.family << qint64(23 * 3600 + 59 * 60) << false << false;
            QTest::addRow("%s 23h59m59s fresh", t.name) << t.family << qint64(24 * 3600 - 1) << false << false;
            QTest::addRow("%s 24h00m stale", t.name) << t.family << qint64(24 * 3600) << false << true;
            // No time passes in this row, so only the missing timestamp can make the cache stale.
            QTest::addRow("%s missing timestamp stale", t.name) << t.family << qint64(0) << true << true;
            // The clock goes back two days, which leaves a save time in the future. The age is
            // then negative, below the limit, and the cache counts as fresh.
            QTest::addRow("%s future fresh", t.name) << t.family << qint64(-48 * 3600) << false << false;
        }
    }
    void staleness()
    {
        QFETCH(int, family);
        QFETCH(qint64, elapsedSecs);
        QFETCH(bool, dropTimestamp);
        QFETCH(bool, expired);
        const QJsonArray list { product(1, QStringLiteral("a")) };
        QString timestampKey;
        // The logo is no Family, so it has its own functions and its own timestamp key.
        if (family < 0) {
            StorageService::saveLogoCache(QStringLiteral("https://shop.example/logo.png"));
            timestampKey = Keys::logoTimestamp;
        } else {
            StorageService::saveList(Family(family), list);
            timestampKey = StorageService::info(Family(family)).timestampKey;
        }
        // The timestamp goes after the save, which would otherwise write it again.
        if (dropTimestamp)
            PreferenceStore::remove(timestampKey);
        m_fixture->clock.advanceSecs(elapsedSecs);

        if (family < 0) {
            QCOMPARE(StorageService::isLogoCacheExpired(), expired);
            // Unlike the lists below, an expired logo is not handed out.
            QCOMPARE(StorageService::getLogoCache().has_value(), !expired);
        } else {
            QCOMPARE(StorageService::isCacheExpired(Family(family)), expired);
            // Staleness never deletes the list.
            QCOMPARE(StorageService::loadListJson(Family(family)), list);
            // The timestamp can still be read when it is too old; only the dropped one is missing.
            QCOMPARE(StorageService::getTimestamp(Family(family)).has_value(), !dropTimestamp);
        }
    }

    void timestampsAndAge()
    {
        // Before the first save there is neither a time nor an age, so the callers get none and
        // not zero.
        QVERIFY(!StorageService::getProductsTimestamp().has_value());
        QVERIFY(!StorageService::getPricelistsCacheAge().has_value());
        // Saving an empty list still records a save time, so an empty list that was saved differs
        // from one that was not.
        StorageService::saveProducts({});
        StorageService::saveList(Family::Pricelists, QJsonArray { QJsonObject {} });
        QCOMPARE(StorageService::getProductsTimestamp(), std::optional<QDateTime>(storetest::startTime()));
        m_fixture->clock.advanceSecs(90);
        // 90 seconds on the clock come back as 90000 milliseconds.
        QCOMPARE(StorageService::getPricelistsCacheAge(), std::optional(std::chrono::milliseconds(90'000)));
        // Families without a timestamp key write none and count as stale.
        StorageService::saveList(Family::Categories, QJsonArray {});
        QVERIFY(!StorageService::getTimestamp(Family::Categories).has_value());
        // Two lists and two timestamps; the products' rows live in a table of their own.
        QVERIFY(PreferenceStore::keys().size() == 4);
    }

    void familyLines()
    {
        // The elements can be empty objects, since saving and loading as JSON only counts them
        // here.
        StorageService::saveList(Family::PaymentMethods, QJsonArray { QJsonObject {}, QJsonObject {} });
        StorageService::loadListJson(Family::PaymentMethods);
        StorageService::loadListJson(Family::HeldBills);
        StorageService::clearList(Family::PaymentMethods);
        // The whole list is compared, so an extra line or another order fails as well as a changed
        // word.
        QCOMPARE(lines(),
            (QStringList {
                QStringLiteral("💾 [StorageService] Saved 2 payment methods to storage"),
                QStringLiteral("📋 [StorageService] Loaded 2 payment methods from storage"),
                QStringLiteral("ℹ️ [StorageService] No held bills found in storage"),
                QStringLiteral("🗑️ [StorageService] Cleared payment methods from storage"),
            }));
        // The list and its timestamp go together; a timestamp left alone would make an absent list
        // look fresh.
        QVERIFY(!PreferenceStore::contains(Keys::paymentMethods));
        QVERIFY(!PreferenceStore::contains(Keys::paymentMethodsTimestamp));
    }

    void malformedElementEmptiesTheLoad_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("stored");
        // The text is a valid list and its first record is no exception, but the bad id in the
        // second must empty the whole result.
        QTest::newRow("shop setting with a text id")
            << int(Family::ShopSettings) << QStringLiteral(R"([{"id":1},{"id":"x"}])");
        // The products' rows, one a line.
        QTest::newRow("product that is no object") << int(Family::Products) << QStringLiteral("{\"id\":1}\n5");
        QTest::newRow("not JSON") << int(Family::Products) << QStringLiteral("{\"id\":");
        // Valid JSON of the wrong shape: an object where a list is expected.
        QTest::newRow("not a list") << int(Family::Workers) << QStringLiteral(R"({"id":1})");
    }
    // Plants the damaged text where the family keeps its data, past the service's own saving, then
    // loads it. The load must neither throw nor return the readable part.
    void malformedElementEmptiesTheLoad()
    {
        QFETCH(int, family);
        QFETCH(QString, stored);
        const auto &f = StorageService::info(Family(family));
        if (Family(family) == Family::Products) {
            // Saving an empty list leaves the table without rows and sets the save time; the
            // damaged rows are then inserted directly.
            StorageService::saveProducts({});
            qint64 position = 0;
            // Each line becomes a row: the two-line case gives position 0 the object and position
            // 1 the bare 5.
            for (const QString &row : stored.split(u'\n'))
                LocalDatabase::run(QStringLiteral("INSERT INTO product_cache (position, id, json) VALUES (?, ?, ?)"),
                    { position++, 1, row.toUtf8() });
        } else if (f.encrypted)
            SecureStore::write(f.key, stored);
        else
            PreferenceStore::setValue(f.key, stored);
        // Drops the lines printed while the data was planted, so that the count below covers the
        // load alone.
        lines().clear();
        // Only the typed loader reads the ids of shop settings; the plain JSON loader would have
        // no reason to refuse a text id.
        if (Family(family) == Family::ShopSettings)
            QVERIFY(StorageService::loadShopSettings().isEmpty());
        else
            QVERIFY(StorageService::loadListJson(Family(family)).isEmpty());
        QCOMPARE(lines().size(), 1);
        // Only the start is compared, as the reason after the colon comes from whichever check
        // failed.
        QVERIFY2(lines().constFirst().startsWith(kFailure + QStringLiteral("Failed to load ") + f.noun + u':'),
            qPrintable(lines().constFirst()));
    }

    void recordCheckRefusesTheWholeList()
    {
        StorageService::saveProducts(
            QJsonArray { product(1, QStringLiteral("a")), QJsonObject { { QStringLiteral("x"), 1 } } });
        // Reports a bad record by throwing, which the loader turns into an empty result.
        const auto requireName
            = [](const QJsonObject &o) { core::JsonReader(o).requireString(QStringLiteral("name")); };
        QVERIFY(StorageService::loadProductsJson(requireName).isEmpty());
        // A refused load leaves the cache as it was: without the check both records are still
        // there.
        QCOMPARE(StorageService::loadProductsJson().size(), 2);
    }

    void categoriesHoldingEmptyText()
    {
        // Empty text under the key counts as a cache that exists but holds nothing, so it loads as
        // an empty list and, unlike other text that is no JSON, prints no failure.
        PreferenceStore::setValue(Keys::categories, QString());
        QVERIFY(StorageService::hasCategoriesCache());
        QVERIFY(StorageService::loadListJson(Family::Categories).isEmpty());
        QVERIFY(!StorageService::hasPromotionsCache());
        QVERIFY(linesStartingWith(kFailure).isEmpty());
    }

    void updateProduct_data()
    {
        QTest::addColumn<QList<qint64>>("cachedIds");
        QTest::addColumn<qint64>("updatedId");
        QTest::addColumn<QList<qint64>>("expectedIds");
        QTest::addColumn<QString>("line");
        QTest::newRow("replaces in place")
            << QList<qint64> { 1, 2, 3 } << qint64(2) << QList<qint64> { 1, 2, 3 }
            << QStringLiteral("🔄 [StorageService] Updated product in storage: new (ID: 2)");
        // With the id stored twice only the first record is replaced; the test checks below that
        // the second keeps its old name.
        QTest::newRow("first of duplicates")
            << QList<qint64> { 2, 2 } << qint64(2) << QList<qint64> { 2, 2 }
            << QStringLiteral("🔄 [StorageService] Updated product in storage: new (ID: 2)");
        // An unknown id goes to the end, not into numeric or any other order; the line printed
        // also differs from that of a replacement.
        QTest::newRow("appends unknown id")
            << QList<qint64> { 1, 3 } << qint64(9) << QList<qint64> { 1, 3, 9 }
            << QStringLiteral("➕ [StorageService] Added new product to storage: new (ID: 9)");
        // A saved empty list accepts a new product. An absent list does not, as the test of absent
        // caches below shows.
        QTest::newRow("empty cache") << QList<qint64> {} << qint64(4) << QList<qint64> { 4 }
                                     << QStringLiteral("➕ [StorageService] Added new product to storage: new (ID: 4)");
    }
    void updateProduct()
    {
        QFETCH(QList<qint64>, cachedIds);
        QFETCH(qint64, updatedId);
        QFETCH(QList<qint64>, expectedIds);
        QFETCH(QString, line);
        QJsonArray cached;
        for (qint64 id : cachedIds)
            cached.append(product(id, QStringLiteral("old")));
        StorageService::saveProducts(cached);
        // 23 hours later the cache is still fresh, and a renewed save time can be told from the
        // first one.
        m_fixture->clock.advanceSecs(23 * 3600);

        StorageService::updateProductInStorage(product(updatedId, QStringLiteral("new")));
        const QJsonArray stored = StorageService::loadProductsJson();
        QCOMPARE(idsOf(stored), expectedIds);
        // Finds the first record with the id: 0 for the list 2, 2, so the untouched duplicate is
        // at 1.
        const qsizetype at = expectedIds.indexOf(updatedId);
        QCOMPARE(stored.at(at).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("new"));
        if (cachedIds.count(updatedId) > 1)
            QCOMPARE(stored.at(at + 1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("old"));
        QVERIFY(lines().contains(line));
        // The edit counts as a save: the timestamp is the advanced clock time, not that of
        // saveProducts().
        QCOMPARE(StorageService::getProductsTimestamp(), std::optional<QDateTime>(m_fixture->clock.current()));
    }

    void removeProductRenewsTheTimestamp()
    {
        // Id 1 occurs twice, around id 2. Removal takes both records, whereas an update changes
        // only the first.
        StorageService::saveProducts(QJsonArray {
            product(1, QStringLiteral("a")), product(2, QStringLiteral("b")), product(1, QStringLiteral("c")) });
        m_fixture->clock.advanceSecs(3600);
        StorageService::removeProductFromStorage(1);
        QCOMPARE(idsOf(StorageService::loadProductsJson()), QList<qint64> { 2 });
        QCOMPARE(StorageService::getProductsTimestamp(), std::optional<QDateTime>(m_fixture->clock.current()));
        QVERIFY(lines().contains(QStringLiteral("🗑️ [StorageService] Removed product ID 1 from storage")));
    }

    void editsOnAnAbsentOrUnreadableCacheClearIt_data()
    {
        // The optional separates no stored value from stored empty text.
        QTest::addColumn<std::optional<QString>>("stored"); // none: absent
        QTest::addColumn<bool>("remove");
        QTest::newRow("update, absent") << std::optional<QString>() << false;
        QTest::newRow("update, empty text") << std::optional<QString>(QString()) << false;
        QTest::newRow("update, not JSON") << std::optional<QString>(QStringLiteral("garbage")) << false;
        // A readable list whose element is no object, so the damage shows only when the elements
        // are looked at.
        QTest::newRow("update, bad element") << std::optional<QString>(QStringLiteral("[1]")) << false;
        QTest::newRow("remove, absent") << std::optional<QString>() << true;
        QTest::newRow("remove, not JSON") << std::optional<QString>(QStringLiteral("{")) << true;
    }
    void editsOnAnAbsentOrUnreadableCacheClearIt()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, remove);
        // Puts the text under the products' preference key, although the rows have their own
        // table; the edit must leave neither this key nor its timestamp behind.
        if (stored)
            PreferenceStore::setValue(Keys::products, *stored);
        // The save time is the current moment, so the cache could not be stale by age; the expiry
        // checked below comes from the timestamp's removal.
        PreferenceStore::setValue(Keys::productsTimestamp, QJsonValue(m_fixture->clock.current().toMSecsSinceEpoch()));

        if (remove)
            StorageService::removeProductFromStorage(5);
        else
            StorageService::updateProductInStorage(product(5, QStringLiteral("only")));

        QVERIFY(!PreferenceStore::contains(Keys::products));
        QVERIFY(!PreferenceStore::contains(Keys::productsTimestamp));
        QVERIFY(StorageService::isProductsCacheExpired());
        QVERIFY(lines().contains(QStringLiteral("🗑️ [StorageService] Cleared products from storage")));
    }

    void updateFailureIsPrintedAndRethrown()
    {
        StorageService::saveProducts(QJsonArray { product(1, QStringLiteral("a")) });
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            // The save time is written with the row, in one transaction.
            if (op == PreferenceStore::Operation::Write && key == Keys::productsTimestamp)
                throw StoreError(QStringLiteral("disk full"));
        });
        // The failure is both printed and passed on, so the caller knows that the cache does not
        // have the edit.
        QVERIFY_THROWS_EXCEPTION(StoreError, StorageService::updateProductInStorage(product(2, QStringLiteral("b"))));
        QVERIFY(lines().contains(kFailure + QStringLiteral("Failed to update product in storage: disk full")));
        QVERIFY_THROWS_EXCEPTION(StoreError, StorageService::removeProductFromStorage(1));
        QVERIFY(lines().contains(kFailure + QStringLiteral("Failed to remove product from storage: disk full")));
        PreferenceStore::setFailureHook(nullptr);
        // Each failed edit is undone as a whole: product 2 was not added and product 1 was not
        // removed, though only the timestamp's write failed.
        QCOMPARE(idsOf(StorageService::loadProductsJson()), QList<qint64> { 1 });
    }

    void failingReadsAnswerSafeDefaults()
    {
        // Real values are saved before the hooks are set, so the defaults below come from the
        // failing reads and not from empty stores.
        StorageService::saveShopSettings(someSettings());
        StorageService::saveProducts(QJsonArray { product(1, QStringLiteral("a")) });
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
            if (op == PreferenceStore::Operation::Read)
                throw StoreError(QStringLiteral("locked"));
        });
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::Read)
                throw StoreError(QStringLiteral("locked"));
        });
        lines().clear();
        // A failed check counts as expired, so a cache whose age is unknown is not taken for
        // fresh.
        QVERIFY(StorageService::isProductsCacheExpired());
        QVERIFY(StorageService::isShopSettingsCacheExpired());
        QVERIFY(!StorageService::getProductsTimestamp().has_value());
        // (The products' rows are a table of their own, not preference reads.)
        QVERIFY(StorageService::loadShopSettings().isEmpty());
        QVERIFY(!StorageService::hasCategoriesCache());
        // The fallback is 1, the same number as for a store that holds none.
        QCOMPARE(StorageService::loadNextHoldNumber(), 1);
        // A failed read must not be mistaken for granted access.
        QVERIFY(!StorageService::getShiftAccessInfo().successAccessShift);
        QVERIFY(!StorageService::getLogoCache().has_value());
        QVERIFY(!StorageService::getShopName().has_value());
        QVERIFY(!StorageService::getShopServerIp().has_value());
        // The lines follow the calls one to one, except for the logo: its failed expiry check
        // prints a failure and then counts as expired, which adds the information line. Ten calls
        // therefore give eleven lines.
        QCOMPARE(lines(),
            (QStringList {
                kFailure + QStringLiteral("Failed to check products cache expiration: locked"),
                kFailure + QStringLiteral("Failed to check cache expiration: locked"),
                kFailure + QStringLiteral("Failed to get products timestamp: locked"),
                kFailure + QStringLiteral("Failed to load shop settings: locked"),
                kFailure + QStringLiteral("Failed to check categories cache: locked"),
                kFailure + QStringLiteral("Failed to load next hold number: locked"),
                kFailure + QStringLiteral("Failed to get shift access info: locked"),
                kFailure + QStringLiteral("Failed to check logo cache expiration: locked"),
                QStringLiteral("ℹ️ [StorageService] Logo cache expired or not found"),
                kFailure + QStringLiteral("Failed to get shop name: locked"),
                kFailure + QStringLiteral("Failed to get shop server IP: locked"),
            }));
    }

    void shopSettingsLiveInTheEncryptedStore()
    {
        const QList<ShopSettings> settings = someSettings();
        StorageService::saveShopSettings(settings);
        // The list is split over two stores: the records are sealed, while their timestamp is a
        // plain preference.
        QVERIFY(!PreferenceStore::contains(Keys::shopSettings));
        QVERIFY(PreferenceStore::contains(Keys::shopSettingsTimestamp));
        QVERIFY(SecureStore::keys().contains(Keys::shopSettings));
        // Reads the raw values of both tables in one pass, so the secret is found whether it was
        // stored openly among the preferences or left unsealed among the secrets.
        QSqlQuery raw = LocalDatabase::run(QStringLiteral("SELECT value FROM preferences UNION ALL "
                                                          "SELECT ciphertext FROM secrets"));
        while (raw.next())
            QVERIFY(!raw.value(0).toByteArray().contains("very-secret"));

        QCOMPARE(StorageService::loadShopSettings(), settings);
        QVERIFY(!StorageService::isShopSettingsCacheExpired());
        // Clearing has to reach both stores, as the next two checks show.
        StorageService::clearShopSettings();
        QVERIFY(!SecureStore::keys().contains(Keys::shopSettings));
        QVERIFY(!PreferenceStore::contains(Keys::shopSettingsTimestamp));
        // Checked at the end so that the lines of saving, loading and clearing are all covered.
        QVERIFY(!anyLineContains(QStringLiteral("very-secret")));
        QVERIFY(!anyLineContains(QStringLiteral("admin:pw")));
    }

    void nextHoldNumber()
    {
        // Without a stored number the count starts at 1.
        QCOMPARE(StorageService::loadNextHoldNumber(), 1);
        StorageService::saveNextHoldNumber(7);
        QCOMPARE(StorageService::loadNextHoldNumber(), 7);
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
            if (op == PreferenceStore::Operation::Write)
                throw StoreError(QStringLiteral("disk full"));
        });
        StorageService::saveNextHoldNumber(8); // printed, not passed on
        // Unlike the product edits, a failed save here ends with the printed line and the caller
        // goes on.
        QVERIFY(lines().contains(kFailure + QStringLiteral("Failed to save next hold number: disk full")));
    }

    void shiftAccess()
    {
        auto access = StorageService::getShiftAccessInfo();
        QVERIFY(!access.successAccessShift);
        // The shift id is optional, so no access is not reported as shift 0.
        QVERIFY(!access.shiftId.has_value());
        StorageService::saveShiftAccessGranted(42);
        access = StorageService::getShiftAccessInfo();
        QVERIFY(access.successAccessShift);
        QCOMPARE(access.shiftId, std::optional<qint64>(42));
        QVERIFY(lines().contains(QStringLiteral("🔐 [StorageService] Shift access granted: shift_id=42")));
        StorageService::clearShiftAccessCache();
        QVERIFY(!StorageService::getShiftAccessInfo().successAccessShift);
        // The id goes along with the grant, so no old shift id stays behind.
        QVERIFY(!PreferenceStore::contains(Keys::accessShiftId));
    }

    void packageUsage()
    {
        QVERIFY(!StorageService::loadPackageUsageTemp().has_value());
        const QJsonObject usage { { QStringLiteral("package_id"), 3 }, { QStringLiteral("uses"), 1 } };
        StorageService::savePackageUsageTemp(usage);
        QCOMPARE(StorageService::loadPackageUsageTemp(), std::optional<QJsonObject>(usage));
        // Valid JSON, but a list where the usage must be an object; the load answers none and
        // prints one failure.
        PreferenceStore::setValue(Keys::packageUsageTemp, QStringLiteral("[1]"));
        QVERIFY(!StorageService::loadPackageUsageTemp().has_value());
        QCOMPARE(linesStartingWith(kFailure + QStringLiteral("Failed to load package usage temp data: ")).size(), 1);
        StorageService::clearPackageUsageTemp();
        QVERIFY(!PreferenceStore::contains(Keys::packageUsageTemp));
    }

    void labelPrinterSettings()
    {
        QVERIFY(!StorageService::loadLabelPrinterSettings<FakeLabelSettings>().has_value());
        QVERIFY(lines().contains(QStringLiteral("ℹ️ [StorageService] No label printer settings found in storage")));
        StorageService::saveLabelPrinterSettings(FakeLabelSettings { QStringLiteral("TSC") });
        // The record went through toJsonString() and fromJsonString(), so the service needs no
        // knowledge of its fields.
        QCOMPARE(StorageService::loadLabelPrinterSettings<FakeLabelSettings>()->printer, QStringLiteral("TSC"));
        // An object without the printer: the record exists but cannot be read, which must look
        // different in the lines from a record that is absent.
        PreferenceStore::setValue(Keys::labelPrinterSettings, QStringLiteral("{}"));
        lines().clear();
        QVERIFY(!StorageService::loadLabelPrinterSettings<FakeLabelSettings>().has_value());
        QCOMPARE(linesStartingWith(kFailure + QStringLiteral("Failed to load label printer settings: ")).size(), 1);
        // The failure is the only line, so the message for missing settings is not printed as
        // well.
        QCOMPARE(lines().size(), 1);
    }

    void logoCache()
    {
        QVERIFY(!StorageService::getLogoCache().has_value());
        // Longer than the 50 characters that the printed line shows, so that the shortening can be
        // seen.
        const QString url = QStringLiteral("https://cdn.example/shops/a-very-long-path/that/goes/on/and/on/logo.png");
        StorageService::saveLogoCache(url);
        QVERIFY(lines().contains(
            QStringLiteral("💾 [StorageService] Saved logo to cache: ") + url.left(50) + QStringLiteral("...")));
        // Only the line is shortened; the stored address comes back whole.
        QCOMPARE(StorageService::getLogoCache(), std::optional<QString>(url));
        // An empty address counts as no logo even though its timestamp is fresh, which is why the
        // line says not found and not expired.
        StorageService::saveLogoCache(QString());
        QVERIFY(!StorageService::getLogoCache().has_value());
        QVERIFY(lines().contains(QStringLiteral("ℹ️ [StorageService] No logo cache found")));
        StorageService::clearLogoCache();
        QVERIFY(!PreferenceStore::contains(Keys::logoUrlCache));
        QVERIFY(!PreferenceStore::contains(Keys::logoTimestamp));
    }

    void shopInfoRoundTrip()
    {
        // Spaces and the line break around both values are cut off before they are stored, while
        // the letters within stay as they are.
        StorageService::saveShopInfo(QStringLiteral("  ร้านกาแฟ "), QStringLiteral(" 192.168.1.20\n"));
        QCOMPARE(StorageService::getShopName(), std::optional<QString>(QStringLiteral("ร้านกาแฟ")));
        QCOMPARE(StorageService::getShopServerIp(), std::optional<QString>(QStringLiteral("192.168.1.20")));
        // The name is not among the preferences, as shop info belongs to the sealed store.
        QVERIFY(!PreferenceStore::contains(Keys::shopInfoName));
        QVERIFY(lines().contains(QStringLiteral("[StorageService]    Shop Name: ร้านกาแฟ")));
        StorageService::clearShopInfo();
        QVERIFY(!StorageService::getShopName().has_value());
    }

    void shopInfoSecondWriteFailureLeavesNeither()
    {
        // An earlier pair is stored first, to show what a failed replacement does to it.
        StorageService::saveShopInfo(QStringLiteral("Old shop"), QStringLiteral("10.0.0.1"));
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &key) {
            // Only the write of the server address fails, so the new name may already be stored
            // when the exception comes.
            if (op == SecureStore::Operation::Write && key == Keys::shopInfoServerIp)
                throw StoreError(QStringLiteral("keychain locked"));
        });
        lines().clear();
        QVERIFY_THROWS_EXCEPTION(
            StoreError, StorageService::saveShopInfo(QStringLiteral("New shop"), QStringLiteral("10.0.0.2")));
        SecureStore::setFailureHook(nullptr);
        // Both values are gone, the old ones included. Otherwise the new name could stand beside
        // the old address and pass for a matching pair.
        QVERIFY(!SecureStore::keys().contains(Keys::shopInfoName));
        QVERIFY(!SecureStore::keys().contains(Keys::shopInfoServerIp));
        // The cause is printed before the clean-up, so the first line names the original failure.
        QCOMPARE(lines().constFirst(), kFailure + QStringLiteral("Failed to save shop info: keychain locked"));
        QVERIFY(
            lines().contains(QStringLiteral("🗑️ [StorageService] Cleared partial shop info due to save failure")));
    }

    void shopInfoRollbackFailureIsPrinted()
    {
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &key) {
            // Fails the second write and then also the removal that should clean up after it.
            if ((op == SecureStore::Operation::Write && key == Keys::shopInfoServerIp)
                || op == SecureStore::Operation::Remove)
                throw StoreError(QStringLiteral("keychain locked"));
        });
        // The caller still gets an exception when the clean-up fails too; the second failure is
        // printed in addition.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, StorageService::saveShopInfo(QStringLiteral("New shop"), QStringLiteral("10.0.0.2")));
        QVERIFY(lines().contains(kFailure + QStringLiteral("Failed to clear partial data: keychain locked")));
    }

    void shopServerIp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<QString>>("expected");
        // The spaces are cut off before the comparison, so they cannot hide a local address.
        QTest::newRow("loopback with a trailing space") << QStringLiteral("127.0.0.1 ") << std::optional<QString>();
        QTest::newRow("localhost") << QStringLiteral(" localhost") << std::optional<QString>();
        QTest::newRow("lan address") << QStringLiteral(" 192.168.1.10 ")
                                     << std::optional<QString>(QStringLiteral("192.168.1.10"));
        // Just the usual loopback address and the name localhost are refused; the rest of the
        // loopback range is passed through.
        QTest::newRow("other loopback") << QStringLiteral("127.0.0.2")
                                        << std::optional<QString>(QStringLiteral("127.0.0.2"));
    }
    void shopServerIp()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<QString>, expected);
        // Written directly to the sealed store, because saveShopInfo() would trim the spaces that
        // these rows are about.
        SecureStore::write(Keys::shopInfoServerIp, stored);
        QCOMPARE(StorageService::getShopServerIp(), expected);
        // Both sides are booleans: the warning must appear exactly when none is returned, and be
        // missing for an accepted address.
        QCOMPARE(
            lines().contains(QStringLiteral("⚠️ [StorageService] Invalid localhost in storage - returning null")),
            !expected.has_value());
    }

    void staffPasswordIsSealedAndNeverPrinted()
    {
        StorageService::saveStaffPassword(QStringLiteral(" 9876-secret "));
        // The password is stored without the surrounding spaces.
        QCOMPARE(SecureStore::read(Keys::staffPassword), std::optional<QString>(QStringLiteral("9876-secret")));
        // 90 minutes are 5400 seconds after the fixture's start time. The expiry is stored as
        // decimal text in milliseconds, because the sealed store holds strings.
        const qint64 expiry = storetest::startTime().addSecs(5400).toMSecsSinceEpoch();
        QCOMPARE(SecureStore::read(Keys::staffPasswordExpiration), std::optional<QString>(QString::number(expiry)));
        // Searching for the first digits alone also catches a line that prints a shortened
        // password.
        QVERIFY(!anyLineContains(QStringLiteral("9876")));
        QVERIFY(lines().contains(
            QStringLiteral("💾 [StorageService] Saved staff password to storage (expires in 90 minutes)")));
    }

private:
    std::optional<StoreFixture> m_fixture;
};

// No GUI is needed; the moc include below is required since the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TstStorageService)
#include "tst_storage_service.moc"
