// The promotion record and its condition records, and the promotion service's cache rule and
// calls against the stand-in shop (the management role, as the back office uses it).
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/promotions/promotion.h"
#include "models/promotions/promotion_conditions.h"
#include "providers/promotions/promotion_provider.h"
#include "routes/promotion_routes.h"
#include "services/login/auth_service.h"
#include "services/promotions/promotion_service.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;

namespace {

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The service lives in this coroutine's frame, so awaiting here keeps it alive until the answer
// arrives; handing back its task directly would destroy it first. An unset search and an empty one
// are different requests.
QCoro::Task<PromotionListResult> list(int perPage, bool force, std::optional<QString> search)
{
    PromotionService service;
    co_return co_await service.getPromotions(perPage, force, search);
}

QCoro::Task<PromotionResult> toggle(qint64 id)
{
    PromotionService service;
    co_return co_await service.togglePromotionStatus(id);
}

// The name is passed on as given, even when null, which the test of a refused creation uses.
PromotionDraft draft(const QString &name)
{
    PromotionDraft d;
    d.name = name;
    d.type = 7;
    d.start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    d.end = QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC);
    d.conditions = parse(R"({"conditions":[{"product_set":[1,2],"discount_amount":20}]})");
    return d;
}

} // namespace

class TestPromotions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and cleanup after it, so
    // none of them inherits the world of the one before.
    void init() { m_world = std::make_unique<DeviceWorld>(); }
    void cleanup() { m_world.reset(); }

    void recordDefaultsAndLabels()
    {
        // With the clock fixed, the dates that an empty record takes from the present can be
        // compared exactly.
        const core::TestClock clock(QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
        const Promotion bare = Promotion::fromJson(QJsonObject());
        QCOMPARE(bare.promotionType, 1);
        QVERIFY(bare.isEnable);
        QCOMPARE(bare.statusDisplay(), u"ยังไม่เริ่ม"_s);
        QCOMPARE(bare.startDate, clock.current());
        QCOMPARE(bare.endDate, clock.current());

        // Being switched off outranks an active status. Known statuses match in any letter case,
        // and an unknown one is shown as it came.
        const auto label = [](const char *json) { return Promotion::fromJson(parse(json)).statusDisplay(); };
        QCOMPARE(label(R"({"status":"active","is_enable":false})"), u"ปิดการใช้งาน"_s);
        QCOMPARE(label(R"({"status":"ACTIVE"})"), u"กำลังใช้งาน"_s);
        QCOMPARE(label(R"({"status":"Expired"})"), u"หมดอายุ"_s);
        QCOMPARE(label(R"({"status":"Paused"})"), u"Paused"_s);

        // The two dates differ in kind: the first is UTC and is written back with a Z, the second
        // has no zone and is written without one. Both gain milliseconds.
        const Promotion read = Promotion::fromJson(parse(R"({"id":3,"promotion_type":2,"is_enable":true,
            "start_date":"2024-01-01T00:00:00Z","end_date":"2024-02-01 10:00","updated_at":"2024-01-05T01:02:03.456Z",
            "json_promo_text":{"conditions":[]},"second_filter_json_text":{"time":"anytime"}})"));
        const Promotion again = Promotion::fromJson(read.toJson());
        QVERIFY(again == read);
        QCOMPARE(read.toJson().size(), 15);
        QCOMPARE(read.toJson().value(u"start_date").toString(), u"2024-01-01T00:00:00.000Z"_s);
        QCOMPARE(read.toJson().value(u"end_date").toString(), u"2024-02-01T10:00:00.000"_s);
        // Only the flag changes; the time of the last update is carried over rather than set to
        // the present.
        const Promotion off = read.copyWith(false);
        QVERIFY(!off.isEnable);
        QCOMPARE(off.updatedAt, read.updatedAt);
    }

    void recordRefusesWrongKinds_data()
    {
        // Missing keys take defaults, as the empty record shows, but a key of the wrong kind is
        // refused: no text for a number, no 1 for true, no unreadable date.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("type as text") << QByteArray(R"({"promotion_type":"2"})");
        QTest::newRow("type fractional") << QByteArray(R"({"promotion_type":2.5})");
        QTest::newRow("flag as 1") << QByteArray(R"({"is_enable":1})");
        QTest::newRow("block as text") << QByteArray(R"({"json_promo_text":"{}"})");
        QTest::newRow("bad date") << QByteArray(R"({"start_date":"tomorrow"})");
    }
    void recordRefusesWrongKinds()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Promotion::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void conditionRecords()
    {
        const auto product = ProductDiscountCondition::fromJson(
            parse(R"({"condition_product_id":1,"condition_product_name":"ก","condition_qty":2,"discount_amount":10})"));
        // The fixture names no discount type, so percent is the default; the last check of this
        // test shows "baht" turning it off.
        QVERIFY(product.isPercent());
        QCOMPARE(product.discountAmount, 10.0);
        QVERIFY(!product.toJson().contains(u"condition_product_name"));
        QCOMPARE(ProductDiscountCondition::fromJson(parse(R"({"discount_amount":10.0})")).discountAmount, 10.0);

        const auto point
            = PointRedemptionCondition::fromJson(parse(R"({"product_id":4,"product_name":"น้ำ","point":50})"));
        // The product name is read but not written, so it is gone after one round trip.
        QVERIFY(!PointRedemptionCondition::fromJson(point.toJson()).productName);

        QVERIFY(ProductSetDiscountCondition::fromJson(QJsonObject()).productSet.isEmpty());
        QCOMPARE(ProductSetDiscountCondition::fromJson(parse(R"({"product_set":[1,2]})")).productSet,
            (QList<qint64> { 1, 2 }));
        // One text among the ids refuses the whole record instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, ProductSetDiscountCondition::fromJson(parse(R"({"product_set":[1,"2"]})")));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, PurchaseDiscountCondition::fromJson(parse(R"({"discount":"5"})")));
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, ProductGroupDiscountCondition::fromJson(parse(R"({"condition_qty":1.5})")));
        QCOMPARE(CategoryDiscountCondition::fromJson(parse(R"({"discount_type":"baht"})")).isPercent(), false);
    }

    void cacheRuleAgainstTheStandIn()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
        const qint64 seeded = standin::PromotionRoutes::seed().size();
        // The later checks need more promotions than one page of 20 holds; otherwise the page and
        // the whole list could not be told apart.
        QVERIFY(seeded > 20);

        // No cache: the server answers its first page, and the whole list becomes the cache (the
        // counter applies promotions past the first 20 too).
        StorageService::clearPromotions();
        auto fetched = run(list(20, false, std::nullopt));
        QVERIFY2(fetched.value->success, qPrintable(fetched.value->error));
        QCOMPARE(fetched.value->promotions.size(), 20);
        QCOMPARE(fetched.value->pagination.value(u"total").toInteger(), seeded);
        QCOMPARE(StorageService::loadListJson(StorageService::Family::Promotions).size(), seeded);

        // An empty cache is a cache: it is answered without asking the server.
        StorageService::saveList(StorageService::Family::Promotions, QJsonArray());
        auto cached = run(list(20, false, std::nullopt));
        QVERIFY(cached.value->success);
        QVERIFY(cached.value->promotions.isEmpty());
        QCOMPARE(cached.value->pagination.value(u"total").toInteger(), 0);

        // A search, even an empty one, asks the server and leaves the cache alone.
        auto empty = run(list(20, false, QString()));
        QCOMPARE(empty.value->promotions.size(), 20);
        auto found = run(list(20, false, u"ยอดซื้อ"_s));
        QCOMPARE(found.value->promotions.size(), 1);
        // Still the empty list saved above, although both searches brought promotions back.
        QCOMPARE(StorageService::loadListJson(StorageService::Family::Promotions).size(), 0);

        // A forced fetch replaces the cache.
        QVERIFY(run(list(20, true, std::nullopt)).value->success);
        QCOMPARE(StorageService::loadListJson(StorageService::Family::Promotions).size(), seeded);

        // A toggle changes only the flag of that promotion in the cache.
        const auto toggled = run(toggle(1));
        QVERIFY2(toggled.value->success, qPrintable(toggled.value->error));
        QCOMPARE(toggled.value->data.value(u"is_enable").toBool(), false);
        const QList<Promotion> after = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        QVERIFY(!after.first().isEnable);
        // The first unforced fetch serves as the picture from before the toggle: the status must
        // be unchanged, and so must the flag of the neighbouring promotion.
        QCOMPARE(after.first().status, fetched.value->promotions.first().status);
        QCOMPARE(after.at(1).isEnable, fetched.value->promotions.at(1).isEnable);

        // A toggle with no cache stores none (an empty list would be served as the whole list).
        StorageService::clearPromotions();
        QVERIFY(run(toggle(1)).value->success);
        QVERIFY(!StorageService::hasPromotionsCache());
        // With nothing cached, an unforced request goes to the server again and brings a full
        // page.
        QCOMPARE(run(list(20, false, std::nullopt)).value->promotions.size(), 20);

        // A failed toggle arrives as a result whose success is false, not as an exception.
        QVERIFY(!run(toggle(99)).value->success);
    }

    void providerCreatesUpdatesAndDeletes()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
        PromotionProvider provider;
        // An unforced request would be answered from this empty list, so the counts below can only
        // be met if the provider's reload passes the cache by.
        StorageService::saveList(StorageService::Family::Promotions, QJsonArray());

        const qint64 seeded = standin::PromotionRoutes::seed().size();
        // Reads the storage anew at each call, so every check sees the cache as the latest change
        // left it.
        const auto cached = [] { return StorageService::loadList<Promotion>(StorageService::Family::Promotions); };

        // Each change reloads the list's page of 20 and puts the whole list in the cache.
        QVERIFY(*run(provider.createPromotion(draft(u"ชุดคู่"_s))).value);
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.promotions().size(), 20);
        QCOMPARE(cached().size(), seeded + 1);
        // Relies on the new promotion standing last in the list; the checks after the rename and
        // the toggle find it there as well.
        const Promotion created = cached().last();
        QCOMPARE(created.promotionName, u"ชุดคู่"_s);

        PromotionDraft renamed = draft(u"ชุดสาม"_s);
        // The body of an edit leaves the flag out; switching on and off goes through the toggle
        // call.
        QVERIFY(!renamed.toBody().contains(u"is_enable"));
        QVERIFY(*run(provider.updatePromotion(created.id, renamed)).value);
        QCOMPARE(cached().size(), seeded + 1);
        QCOMPARE(cached().last().promotionName, u"ชุดสาม"_s);

        QVERIFY(*run(provider.togglePromotionStatus(created.id)).value);
        QVERIFY(!cached().last().isEnable);

        QVERIFY(*run(provider.deletePromotion(created.id)).value);
        QCOMPARE(cached().size(), seeded);

        // The server refuses a nameless promotion: the 400 reads as a failure of the call.
        QVERIFY(!*run(provider.createPromotion(draft(QString()))).value);
        QVERIFY(provider.error()->startsWith(u"เกิดข้อผิดพลาด: "_s));
        QVERIFY(!provider.isLoading());
    }

    void cashierMayReadButNotChange()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        // Forced, so the list really comes from the server and shows that the cashier may read it;
        // the toggle after it must fail for the same login.
        QVERIFY(run(list(20, true, std::nullopt)).value->success);
        QVERIFY(!run(toggle(1)).value->success);
    }

private:
    std::unique_ptr<DeviceWorld> m_world;
};

// No GUI application is created, so the provider and services are tested without widgets.
QTEST_GUILESS_MAIN(TestPromotions)
#include "tst_promotions.moc"
