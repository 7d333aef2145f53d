// The points and package dialog in the program's own tree of holders against the stand-in shop:
// the current points promotions from the device's list and what the customer can afford (points
// already spent in this cart counted), points for a product and for a discount landing in the
// cart, a package's rights capped by the cart and the rights left, confirmed twice (the second
// replaces the first), kept under the customer's id, and sent with that customer's sale only.
#include "../api/api_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "core/clock.h"
#include "providers/login/auth_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/point_redemption_state.h"
#include "providers/settings/settings_provider.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "widgets/dialogs/point_redemption_dialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts from core::Clock rather than from the system date, so the promotions made here are placed
// around the program's own idea of now. A negative count gives a past day.
QString isoDays(int days)
{
    return core::Clock::now().addDays(days).toString(Qt::ISODate);
}

// The window runs from ten days back to ten days ahead, so the promotion is current on whatever
// day the test runs. Only the creation day differs between rivals of one type: in the first test
// the one made 1 day ago is offered over the one made 5 days ago. The conditions go in as a nested
// JSON object, not as text.
QJsonObject promotion(qint64 id, qint64 type, int createdDaysAgo, const QJsonObject &conditions)
{
    return QJsonObject { { u"id"_s, id }, { u"promotion_name"_s, QString(u"โปร "_s + QString::number(id)) },
        { u"promotion_type"_s, type }, { u"json_promo_text"_s, conditions }, { u"start_date"_s, isoDays(-10) },
        { u"end_date"_s, isoDays(10) }, { u"is_enable"_s, true }, { u"created_at"_s, isoDays(-createdDaysAgo) } };
}

// Reads the shop's own table instead of asking a provider, so the check does not lean on anything
// the client has cached. A missing row or a failed query gives NaN, which cannot equal an expected
// number, so the comparison fails rather than passing on a made-up 0.
double rightsLeft(standin::StandinServer &shop, qint64 packageId, qint64 productId)
{
    QSqlQuery query(shop.database());
    query.exec(
        u"SELECT qty FROM customer_package_items WHERE customer_package_id = %1 AND product_id = %2"_s.arg(packageId)
            .arg(productId));
    return query.next() ? query.value(0).toDouble() : qQNaN();
}

} // namespace

// Each test gets a fresh store, shop, scope and host, logs in as the cashier and loads the
// catalogue, then drives the real dialog over the scope's cart. The dialog and the test share one
// CartProvider through that scope, so what the dialog confirms is read straight back from cart().
// Promotions are written to device storage, while settings and packages are written to the shop's
// database.
class TestPointRedemption final : public QObject
{
    Q_OBJECT

private:
    // cleanup() lets these go by hand, because its order is not simply the reverse of this one:
    // the scope goes before the cache its objects were registered with.
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    CartProvider &cart() const { return m_scope->get<CartProvider>(); }

    // Made in memory and handed to the cart, not read from the shop, so a test decides freely how
    // many points the customer can spend.
    Customer customer(qint64 id, double points) const
    {
        Customer c;
        c.id = id;
        c.name = u"ลูกค้า "_s + QString::number(id);
        c.totalPoints = points;
        return c;
    }

    // Changes the setting on the shop's side and then has the provider fetch it. It must run
    // before the dialog is opened, since the tabs shown depend on it.
    void setSetting(const QString &name, const QString &value)
    {
        QVERIFY(tasktest::run(m_scope->get<SettingsProvider>().loadSettings(true)).done);
        QSqlQuery query(m_shop->database());
        // The upsert covers both cases: a setting the shop already holds is overwritten, a new one
        // is inserted.
        query.prepare(u"INSERT INTO shop_settings (variable_name, variable_value) VALUES (?, ?)"
                      " ON CONFLICT(variable_name) DO UPDATE SET variable_value = excluded.variable_value"_s);
        query.addBindValue(name);
        query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        // Without this second forced load the provider would go on with the values fetched before
        // the row was written.
        QVERIFY(tasktest::run(m_scope->get<SettingsProvider>().loadSettings(true)).done);
    }

    // A package of customer 1 with rights to 5 of product 1 and 3 of product 2.
    qint64 addPackage()
    {
        // Returns the new package's id, or 0 when the insert fails, which the caller rules out
        // before it goes on.
        QSqlQuery query(m_shop->database());
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        query.prepare(u"INSERT INTO customer_packages (customer_id, promotion_id, promotion_name, expire_date,"
                      " created_at, updated_at) VALUES (1, 9, 'นวด 10 ครั้ง', ?, ?, ?)"_s);
        // Thirty days ahead, so the package has not expired while the test runs.
        query.addBindValue(QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate));
        query.addBindValue(now);
        query.addBindValue(now);
        if (!query.exec())
            return 0;
        const qint64 id = query.lastInsertId().toLongLong();
        // The number marked %4 appears twice in the statement and one arg() call fills both, so
        // created_at and updated_at get the same time. The rights are 5 for product 1 and 3 for
        // product 2.
        for (const auto &[product, qty] : { std::pair { 1, 5 }, std::pair { 2, 3 } })
            query.exec(u"INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at,"
                       " updated_at) VALUES (%1, %2, %3, '%4', '%4')"_s.arg(id)
                           .arg(product)
                           .arg(qty)
                           .arg(now));
        return id;
    }

    // Opens the dialog over the host's page and waits until it can be seen, so callers may look up
    // its widgets at once. The wait sits in a lambda because QTRY_VERIFY contains a bare return,
    // which would not compile in a function that returns a pointer.
    PointRedemptionDialog *openDialog()
    {
        auto *dialog = PointRedemptionDialog::open(m_host->page(), *m_scope);
        [&] { QTRY_VERIFY(dialog->isVisible()); }();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // The order matters: the shop must be running and the device pointed at it before the scope's
    // providers send anything, and the login comes before the catalogue is loaded. Tests may
    // therefore rely on a logged-in cashier and at least one product.
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
        QVERIFY(tasktest::run(m_scope->get<ProductProvider>().loadProducts()).done);
        QVERIFY(!m_scope->get<ProductProvider>().products().isEmpty());
    }
    void cleanup()
    {
        // The screen goes first, as its dialogs use the scope's objects. Then the scope goes, then
        // the cache those objects were given, and the shop and the stores last, so nothing is left
        // pointing at something already gone.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        m_stores.reset();
    }

    // Spends 150 points in two rounds: 100 for a product, then, in a reopened dialog, the
    // remaining 50 for a discount. The second round shows that points already waiting in the cart
    // are taken off before the offers are made.
    void pointsBuyAProductAndADiscountOnce()
    {
        const Product water = m_scope->get<ProductProvider>().products().first();
        // Two conditions for the same product, at 100 and at 200 points, so that a customer with
        // 150 can afford exactly one of them.
        const QJsonObject productConditions { { u"conditions"_s,
            QJsonArray { QJsonObject { { u"product_id"_s, water.id }, { u"point"_s, 100 } },
                QJsonObject { { u"product_id"_s, water.id }, { u"point"_s, 200 } } } } };
        // The older type-1 promotion is never offered; the type-5 block is one condition.
        StorageService::saveList(StorageService::Family::Promotions,
            QJsonArray { promotion(1, 1, 5, QJsonObject { { u"product_id"_s, water.id }, { u"point"_s, 10 } }),
                promotion(2, 1, 1, productConditions),
                promotion(3, 5, 1, QJsonObject { { u"point"_s, 50 }, { u"discount_amount"_s, 20.5 } }) });
        // The customer is chosen before the dialog opens, because what is offered is measured
        // against that customer's points.
        QVERIFY(tasktest::run(cart().selectCustomer(customer(1, 150))).done);
        cart().addItem(water.id, water.name, water.useTax, 99); // a line at another price

        // A QPointer turns null once the dialog is destroyed. The waits on !dialog below therefore
        // check that confirming both closes the dialog and deletes it.
        QPointer<PointRedemptionDialog> dialog = openDialog();
        auto *tabs = testseam::named<QTabWidget>(dialog, u"pointRedemptionTabs"_s);
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2); // packages are off
        const auto &products = dialog->state().productTab();
        QVERIFY2(products.promotion, qPrintable(products.message.value_or(QString())));
        QCOMPARE(products.promotion->id, 2);
        QCOMPARE(products.conditions.size(), 1); // 150 points: the 100 only
        QCOMPARE(
            testseam::named<QComboBox>(dialog, u"pointProductChoice"_s)->itemText(0), u"100 แต้ม แลก "_s + water.name);
        QCOMPARE(
            testseam::named<QComboBox>(dialog, u"pointDiscountChoice"_s)->itemText(0), u"50 แต้ม แลกส่วนลด 20.50 บาท"_s);
        // Nothing has been chosen yet, so there is nothing to apply and the button stays off until
        // chooseProductCondition() is called.
        QVERIFY(!testseam::named<QPushButton>(dialog, u"pointProductApply"_s)->isEnabled());
        m_host->screenshot(u"point-redemption"_s);
        dialog->state().chooseProductCondition(0);
        QTRY_VERIFY(testseam::named<QPushButton>(dialog, u"pointProductApply"_s)->isEnabled());
        // The tab was made afresh: its old row of buttons went with it, none stays on screen.
        QTRY_COMPARE(testseam::shownNamed<QPushButton>(dialog, u"pointProductApply"_s).size(), 1);
        // findChildren also counts hidden widgets, so an old button that was merely hidden and not
        // deleted would make this 2.
        QCOMPARE(dialog->findChildren<QPushButton *>(u"pointProductApply"_s).size(), 1);
        testseam::named<QPushButton>(dialog, u"pointProductApply"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        QCOMPARE(cart().items().size(), 1);
        QCOMPARE(cart().items().first().quantity, 2.0); // one more on the existing line
        QCOMPARE(cart().discounts().size(), 1);
        QCOMPARE(cart().discounts().first().amount, water.price); // the catalogue price
        QCOMPARE(cart().discounts().first().description, u"โปร 100 แต้ม แลก "_s + water.name);
        // The points are only noted in the cart until the sale. The customer still has 150, of
        // which 100 are now spoken for.
        QCOMPARE(cart().pointsToDeduct(), 100);

        // Reopened: 50 points are left, so only the 50-point discount is offered.
        dialog = openDialog();
        // Both product conditions cost more than the 50 points left, so the tab gives its reason
        // instead of a choice.
        QCOMPARE(
            dialog->state().productTab().message, std::optional<QString>(u"แต้มสะสมของลูกค้าไม่เพียงพอสำหรับการใช้โปรโมชั่น"_s));
        dialog->state().chooseDiscountCondition(0);
        // The button is looked up anew on every try and tested for null first, since choosing a
        // condition rebuilds the tab and a pointer kept from before could be stale.
        QTRY_VERIFY(testseam::named<QPushButton>(dialog, u"pointDiscountApply"_s)
            && testseam::named<QPushButton>(dialog, u"pointDiscountApply"_s)->isEnabled());
        testseam::named<QPushButton>(dialog, u"pointDiscountApply"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        // 100 from the first round and 50 from this one: a second redemption adds to the points,
        // it does not replace them.
        QCOMPARE(cart().pointsToDeduct(), 150);
        QCOMPARE(cart().discounts().size(), 2);
        QCOMPARE(cart().discounts().at(1).amount, 20.5);
    }

    void aRedemptionIsAllOrNothing()
    {
        // A 15-baht cart. "50 points for 20 baht" would take it below 0: refused, and nothing of
        // it stays. Points for a product dearer than the cart are weighed with that product in.
        const QList<Product> &catalogue = m_scope->get<ProductProvider>().products();
        // The price must be above 15, so that the product's own discount would exceed the cart as
        // it stands. The redemption can then pass only if the product's line is counted before the
        // discount is weighed.
        const auto dear = std::find_if(
            catalogue.cbegin(), catalogue.cend(), [](const Product &p) { return p.price > 15 && p.isActive; });
        QVERIFY(dear != catalogue.cend());
        const Product snack = *dear;
        // A different product from the redeemed one, so the redemption adds a second line instead
        // of raising the quantity of the first.
        const Product other = *std::find_if(
            catalogue.cbegin(), catalogue.cend(), [&snack](const Product &p) { return p.id != snack.id; });
        StorageService::saveList(StorageService::Family::Promotions,
            QJsonArray { promotion(1, 1, 1, QJsonObject { { u"product_id"_s, snack.id }, { u"point"_s, 100 } }),
                promotion(2, 5, 1, QJsonObject { { u"point"_s, 50 }, { u"discount_amount"_s, 20 } }) });
        QVERIFY(tasktest::run(cart().selectCustomer(customer(1, 200))).done);
        cart().addItem(other.id, other.name, other.useTax, 15);
        // Brings the cart's totals up to date before the dialog opens, since the discount is
        // measured against them.
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);

        QPointer<PointRedemptionDialog> dialog = openDialog();
        QStringList messages;
        // The kind is put in front of the text, so one comparison checks both the wording and that
        // it was raised as an error.
        connect(&dialog->state(), &PointRedemptionState::message, this,
            [&messages](const QString &text, PointRedemptionState::MessageKind kind, int) {
                messages << (kind == PointRedemptionState::MessageKind::Error ? u"error:"_s : u"other:"_s) + text;
            });
        // 15 less 20 would be -5, so the discount has to be refused.
        dialog->state().chooseDiscountCondition(0);
        QCOMPARE(tasktest::run(dialog->state().applyPointDiscount()).value, std::optional<bool>(false));
        // A refusal leaves the dialog open, and the test goes on to use the same one for the
        // product.
        QVERIFY(dialog);
        QCOMPARE(messages, QStringList { u"error:ส่วนลดต้องไม่เกินยอดรวม"_s });
        // Points, discount and lines are each checked, because a half-done redemption could leave
        // just one of them behind.
        QCOMPARE(cart().pointsToDeduct(), 0);
        QVERIFY(cart().discounts().isEmpty());
        QCOMPARE(cart().items().size(), 1);

        // With the product's line added, the cart is 15 plus its price, and taking that price off
        // leaves 15. The discount therefore fits, although it is larger than the cart was before.
        dialog->state().chooseProductCondition(0);
        QCOMPARE(tasktest::run(dialog->state().applyPromotion()).value, std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        QCOMPARE(cart().items().size(), 2);
        QCOMPARE(cart().discounts().size(), 1);
        QCOMPARE(cart().discounts().first().amount, snack.price);
        QCOMPARE(cart().pointsToDeduct(), 100);
    }

    void withoutPromotionsOrACustomerTheTabsSayWhy()
    {
        // Written in capitals here and in small letters in the next test. Both bring up the
        // package tab, so the letter case of the value does not matter.
        setSetting(u"cart_check_promotion_product"_s, u"ENABLED"_s);
        QPointer<PointRedemptionDialog> dialog = openDialog();
        auto *tabs = testseam::named<QTabWidget>(dialog, u"pointRedemptionTabs"_s);
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(dialog->state().productTab().message, std::optional<QString>(u"ไม่พบโปรโมชั่นสะสมแต้มที่ใช้งานได้ในปัจจุบัน"_s));
        QCOMPARE(
            dialog->state().discountTab().message, std::optional<QString>(u"ไม่พบโปรโมชั่นแต้มแลกส่วนลดที่ใช้งานได้ในปัจจุบัน"_s));
        // The packages tab is filled after the dialog is shown, so its message is read only once
        // loading has ended.
        QTRY_VERIFY(!dialog->state().packagesLoading());
        QCOMPARE(dialog->state().packagesMessage(), std::optional<QString>(u"กรุณาเลือกลูกค้าก่อนใช้สิทธิ์จากแพ็คเกจ"_s));
        dialog->reject();
    }

    // Follows one package through its whole life: confirmed twice, parked with the bill, resumed,
    // and used up by the sale. Each stage relies on the cart the stage before it left.
    void packageRightsAreCappedReplacedAndSentWithTheirCustomersSale()
    {
        setSetting(u"cart_check_promotion_product"_s, u"enabled"_s);
        const qint64 packageId = addPackage();
        QVERIFY(packageId > 0);
        QVERIFY(tasktest::run(cart().loadPaymentMethods()).done);
        // The customer has no points at all, so whatever the package takes off cannot come from
        // points.
        QVERIFY(tasktest::run(cart().selectCustomer(customer(1, 0))).done);
        cart().addItem(1, u"น้ำดื่ม"_s, false, 60);
        cart().updateItemQuantity(1, 2);

        // Opens the dialog, picks the package, types a usage for product 1 and confirms. The text
        // expected in the field is passed apart from the text typed, since the field corrects what
        // exceeds the limit.
        const auto confirmUsing = [this, packageId](const QString &typed, const QString &shown) {
            QPointer<PointRedemptionDialog> dialog = openDialog();
            QTRY_COMPARE(dialog->state().packages().size(), 1);
            auto *tabs = testseam::named<QTabWidget>(dialog, u"pointRedemptionTabs"_s);
            auto *packages = testseam::named<QWidget>(dialog, u"packageTab"_s);
            QVERIFY(tabs && packages);
            // The card is made only after the packages have arrived, hence the wait before it is
            // clicked.
            QTRY_VERIFY(packages->findChild<QPushButton *>(u"packageCard"_s));
            tabs->setCurrentWidget(packages);
            packages->findChild<QPushButton *>(u"packageCard"_s)->click();
            QTRY_VERIFY_WITH_TIMEOUT(testseam::named<QLineEdit>(dialog, u"packageUsage1"_s)
                    && testseam::named<QLineEdit>(dialog, u"packageUsage2"_s),
                10000);
            QCOMPARE(dialog->state().selectedPackage()->id, packageId);
            testseam::named<QLineEdit>(dialog, u"packageUsage1"_s)->clear();
            // Typed key by key, as a cashier would, so that the field's own correction runs. The
            // field is cleared first, or the digits would join those already in it.
            QTest::keyClicks(testseam::named<QLineEdit>(dialog, u"packageUsage1"_s), typed);
            QCOMPARE(testseam::named<QLineEdit>(dialog, u"packageUsage1"_s)->text(), shown);
            testseam::named<QLineEdit>(dialog, u"packageUsage2"_s)->clear();
            QTest::keyClicks(
                testseam::named<QLineEdit>(dialog, u"packageUsage2"_s), u"3"_s); // not in the cart: always 0
            QCOMPARE(testseam::named<QLineEdit>(dialog, u"packageUsage2"_s)->text(), u"0"_s);
            m_host->screenshot(u"point-redemption-package"_s);
            testseam::named<QPushButton>(dialog, u"confirmPackageUsage"_s)->click();
            QTRY_VERIFY(!dialog);
        };
        // 5 typed where the cart holds 2: the field and the usage become 2.
        confirmUsing(u"5"_s, u"2"_s);
        QCOMPARE(cart().discounts().size(), 1);
        // The customer has 5 rights but the cart holds only 2, so 2 times 60 comes off.
        QCOMPARE(cart().discounts().first().amount, 120.0);
        QCOMPARE(cart().discounts().first().description, u"นวด 10 ครั้ง ลด น้ำดื่ม"_s);
        QCOMPARE(cart().discounts().first().promotionId, 9);
        // Confirmed again with 1: the earlier discount and usage are replaced, not added to.
        confirmUsing(u"1"_s, u"1"_s);
        QCOMPARE(cart().discounts().size(), 1);
        QCOMPARE(cart().discounts().first().amount, 60.0);
        // The record the cart keeps on the device, tied to the customer by id. Only product 1 is
        // in it, as the usage of 0 for product 2 is left out.
        const std::optional<QJsonObject> stored = StorageService::loadPackageUsageTemp();
        QVERIFY(stored);
        QCOMPARE(stored->value(u"customer_id").toInteger(), 1);
        QCOMPARE(stored->value(u"usage_items").toArray().size(), 1);
        QCOMPARE(stored->value(u"usage_items").toArray().at(0)[u"qty"].toDouble(), 1.0);
        QCOMPARE(cart().packageUsage(), stored);

        // Parked with the bill and written back when it is resumed.
        QVERIFY(tasktest::run(cart().initializeHeldBills()).done);
        QVERIFY(*tasktest::run(cart().holdCurrentBill()).value);
        // Holding the bill takes the rights off the device along with the cart, so the next
        // customer's bill does not start with them.
        QVERIFY(!StorageService::loadPackageUsageTemp());
        QVERIFY(*tasktest::run(cart().resumeHeldBill(cart().heldBills().last().holdNumber)).value);
        QCOMPARE(StorageService::loadPackageUsageTemp(), stored);

        // The sale of this customer uses one right.
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        // The payment is whatever grandTotal() gives after the recalculation, so the sale is paid
        // exactly and the discount is already counted.
        cart().addPayment(1, u"เงินสด"_s, cart().grandTotal());
        const auto sale = tasktest::run(cart().completeSale(std::nullopt), 30000);
        QVERIFY2(sale.value && *sale.value, qPrintable(cart().errorMessage().value_or(QString())));
        // 5 rights less the 1 confirmed last. Had the first confirmation also been sent, 2 would
        // be left.
        QCOMPARE(rightsLeft(*m_shop, packageId, 1), 4.0);
        QVERIFY(!StorageService::loadPackageUsageTemp());
    }

    void rightsDoNotFollowTheCartToAnotherCustomer()
    {
        QVERIFY(tasktest::run(cart().selectCustomer(customer(1, 0))).done);
        const QJsonObject usage { { u"package_id"_s, 4 }, { u"customer_id"_s, 1 },
            { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 1 } } } } };
        // Written to the device as well as to the cart, which the next line reads back.
        cart().setPackageUsage(usage);
        QCOMPARE(StorageService::loadPackageUsageTemp(), std::optional<QJsonObject>(usage));
        QVERIFY(tasktest::run(cart().selectCustomer(customer(1, 0))).done); // the same customer keeps them
        QVERIFY(cart().packageUsage());
        QVERIFY(tasktest::run(cart().selectCustomer(customer(2, 0))).done);
        QVERIFY(!cart().packageUsage());
        QVERIFY(!StorageService::loadPackageUsageTemp());
        // Set once more so that clearCart() has something to remove: the change of customer above
        // had already dropped the first record.
        cart().setPackageUsage(usage);
        QVERIFY(tasktest::run(cart().clearCart()).done);
        QVERIFY(!StorageService::loadPackageUsageTemp());
    }
};

// The dialog is made of widgets, so this test needs a full QApplication, which QTEST_MAIN
// provides.
QTEST_MAIN(TestPointRedemption)
#include "tst_point_redemption.moc"
