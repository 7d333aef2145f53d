// The cart holder: totals and the proration of discounts, the discount checks, the 300 ms
// calculation with its fall-back to the server, the automatic pass from the stored promotions,
// and the held bills with their limit, numbering and what a resumed bill brings back.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "config/env_config.h"
#include "models/promotions/promotion.h"
#include "models/settings/shop_settings.h"
#include "providers/selling/cart_provider.h"
#include "services/login/auth_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"
#include "utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using authtest::runVoid;

namespace {

// This makes a plain line without a package or a price list. It is put straight into items(), so
// no add method prices or checks it.
CartItem line(qint64 productId, double price, double quantity, bool useTax = true)
{
    CartItem item;
    item.productId = productId;
    item.productName = u"สินค้า "_s + QString::number(productId);
    item.price = price;
    item.quantity = quantity;
    item.useTax = useTax;
    return item;
}

// Both settings are stored as text, the yes or no included. Tests that do not call this get 7
// percent VAT inside the price, as the amount of 6.54 in 100 shows.
void storeVat(const QString &rate, const QString &includes)
{
    StorageService::saveShopSettings(
        { ShopSettings(1, u"vat_rate"_s, {}, rate), ShopSettings(2, u"price_includes_tax"_s, {}, includes) });
}

// The file is rewritten on each call and must be closed before it is loaded, or the text could
// still sit in the buffer. A failed QVERIFY in here leaves this helper but not the test that
// called it.
void useHoldLimit(const QString &value)
{
    const QString path = QDir::temp().filePath(u"ordelo-cart-test.env"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("HOLD_BILLS_MAX_COUNT=" + value.toUtf8() + "\n");
    file.close();
    QVERIFY(EnvConfig::load(path));
}

QJsonArray promotionsJson(const QList<Promotion> &promotions)
{
    QJsonArray array;
    for (const Promotion &p : promotions)
        array.append(p.toJson());
    return array;
}

} // namespace

// Putting lines straight into items() tells the cart nothing, so these tests ask for the
// calculation themselves with recalculateCartImmediate. The test of the pause uses the add methods
// instead, which start it on their own.
class TestCartProvider final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_world = std::make_unique<DeviceWorld>(); }
    void cleanup()
    {
        // The loaded configuration outlives a single cart, so the hold limit of one test would
        // otherwise reach the next.
        EnvConfig::resetForTests();
        m_world.reset();
    }

    void discountsProrateNetAndVat()
    {
        CartProvider cart;
        cart.items() = { line(1, 100, 1) };
        QCOMPARE(cart.subtotal(), 100.0); // no calculation yet: the raw total, no VAT
        QCOMPARE(cart.tax(), 0.0);
        QVERIFY(runVoid(cart.recalculateCartImmediate(false)).value);
        // The VAT inside 100 is 100 × 7 / 107 = 6.542, rounded to 6.54, and the net is the rest,
        // 93.46. Taking the net as the remainder keeps the two adding up to the total.
        QCOMPARE(cart.subtotal(), 93.46);
        QCOMPARE(cart.tax(), 6.54);
        cart.addAmountDiscount(10);
        // The VAT after the discount to the satang (6.54 × 90 / 100 = 5.886), the net what is left.
        QCOMPARE(cart.taxAfterDiscount(), 5.89);
        // 90 − 5.89 = 84.11, so net and VAT still add up to what the customer pays.
        QCOMPARE(cart.subtotalAfterDiscount(), 84.11);
        QVERIFY(std::fabs(cart.grandTotal() - 90) < 1e-9);
        // The total is 90 and one satang too little is still accepted. With two missing, at 89.98,
        // checkout is refused.
        cart.addPayment(1, u"เงินสด"_s, 89.99);
        QVERIFY(cart.canCheckout());
        // Payments add up, so the first has to be removed before a smaller one is tried.
        cart.removePayment(0);
        cart.addPayment(1, u"เงินสด"_s, 89.98);
        QVERIFY(!cart.canCheckout());
    }

    void discountChecks()
    {
        CartProvider cart;
        cart.items() = { line(1, 100, 1) };
        QVERIFY(runVoid(cart.recalculateCartImmediate(false)).value);
        // Zero is refused with the same message as the values outside the range, although the text
        // names 0 as its lower end.
        for (const double bad : { 0.0, 100.5, -5.0 }) {
            cart.addPercentageDiscount(bad);
            QCOMPARE(cart.errorMessage().value_or(QString()), u"เปอร์เซ็นต์ต้องอยู่ระหว่าง 0-100"_s);
        }
        cart.addAmountDiscount(0);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"ส่วนลดต้องมากกว่า 0"_s);
        cart.addPercentageDiscount(12.5);
        // The percentage is turned into money when it is added: 12.5 percent of 100 is 12.50, and
        // the description gives both.
        QCOMPARE(cart.discounts().last().description, u"ส่วนลด 12.5% (12.50 บาท)"_s);
        // A discount that is accepted also clears the message left by the refused one before it.
        QVERIFY(!cart.errorMessage());
        cart.addAmountDiscount(60);
        QCOMPARE(cart.discounts().last().description, u"ส่วนลด 60.00 บาท"_s);
        // What is left is 27.50: a second large discount would make the total negative.
        cart.addAmountDiscount(60);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"ส่วนลดต้องไม่เกินยอดรวม"_s);
        // 100 percent of the cart's 100 is far more than the 27.50 left, so this is refused as
        // well and the list stays at two.
        cart.addPercentageDiscount(100);
        QCOMPARE(cart.discounts().size(), 2);
        // A discount equal to what is left is allowed and brings the total to zero. The comparison
        // is made in satang so that a tiny floating-point remainder does not count.
        cart.addPromotionDiscount(u"แลกแต้ม"_s, 5, 27.5);
        QCOMPARE(cart.discounts().size(), 3);
        QCOMPARE(numfmt::toSatang(cart.grandTotal()), 0);
        // An index outside the list is ignored and changes nothing.
        cart.removeDiscount(7);
        QCOMPARE(cart.discounts().size(), 3);
        QVERIFY(runVoid(cart.clearCart()).value);
        QVERIFY(cart.discounts().isEmpty());
    }

    void customerRelabelsTheLines()
    {
        CartProvider cart;
        // The line was already sold at 45 instead of 50, so a customer's list that changed the
        // price, not just the label, would show.
        CartItem special = line(1, 45, 1);
        special.originalPrice = 50;
        cart.items() = { special };
        Customer wholesale;
        wholesale.id = 2;
        wholesale.pricelistId = 3;
        wholesale.pricelistName = u"ส่ง"_s;
        QVERIFY(runVoid(cart.selectCustomer(wholesale)).value);
        QCOMPARE(cart.items().first().appliedPricelistId, std::optional<qint64>(3));
        QCOMPARE(cart.items().first().pricelistName, std::optional<QString>(u"ส่ง"_s));
        // The normal price goes when the line is relabelled, while the price itself stays at 45.
        // Selecting a customer does not re-price what is in the cart.
        QVERIFY(!cart.items().first().originalPrice);
        QCOMPARE(cart.items().first().price, 45.0);
        // Clearing the customer this way clears the labels too.
        QVERIFY(runVoid(cart.selectCustomer(std::nullopt)).value);
        QVERIFY(!cart.items().first().appliedPricelistId);
        // A chosen price list is not relabelled by a customer.
        cart.setSelectedPricelist(5, u"พิเศษ"_s);
        // List 5 is chosen for the sale, so this customer's list 3 leaves the existing line
        // without a label.
        QVERIFY(runVoid(cart.selectCustomer(wholesale)).value);
        QVERIFY(!cart.items().first().appliedPricelistId);
        QCOMPARE(cart.effectivePricelistId(), std::optional<qint64>(5));
        // A line made by addItem is marked with the customer's list 3 even while the chosen list 5
        // is the effective one. The two can differ within one cart.
        cart.addItem(9, u"ของแถม"_s, false, 0);
        QCOMPARE(cart.items().last().appliedPricelistId, std::optional<qint64>(3)); // the customer's, as quotations do
    }

    void calculationWaitsForThePause()
    {
        CartProvider cart;
        // The second add raises the same line to 2 pieces, 214 with VAT inside: 214 × 7 / 107 =
        // 14, which leaves 200 net.
        cart.addItem(1, u"น้ำ"_s, true, 107);
        cart.addItem(1, u"น้ำ"_s, true, 107);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().quantity, 2.0);
        // Nothing has run the event loop since the adds, so the pause cannot have ended yet.
        QVERIFY(!cart.lastCalculation());
        QTRY_VERIFY_WITH_TIMEOUT(cart.lastCalculation().has_value(), testsupport::kWaitLimitMs);
        QCOMPARE(cart.subtotal(), 200.0);
        QCOMPARE(cart.tax(), 14.0);
        // A quantity of zero removes the line instead of keeping it at 0.
        cart.updateItemQuantity(1, 0);
        QVERIFY(cart.items().isEmpty());
        // The calculation of an empty cart drops the last result instead of leaving the old
        // amounts or a result of zeros.
        QTRY_VERIFY_WITH_TIMEOUT(!cart.lastCalculation().has_value(), testsupport::kWaitLimitMs);
    }

    void serverCalculatesWhenTheDeviceCannot()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        // With VAT inside the price the divisor is 100 + rate, which this rate makes 0. That
        // forces the local calculation to fail.
        storeVat(u"-100"_s, u"true"_s); // a rate the device refuses to divide by
        CartProvider cart;
        cart.items() = { line(1, 100, 1) };
        QVERIFY(runVoid(cart.recalculateCartImmediate(false)).value);
        QVERIFY(cart.lastCalculation());
        QCOMPARE(cart.subtotal(), 93.46);
        QCOMPARE(cart.tax(), 6.54);
        // The amounts look just like those of a normal local calculation. This logged line is what
        // proves that the device tried first and gave up.
        QVERIFY(apitest::countLinesContaining(u"Local calculation failed"_s) > 0);

        // The server gone too: the last result stays.
        shop.stop();
        // The cart is now worth 150, but neither side can calculate it, so the amounts below still
        // belong to the first line alone.
        cart.items().append(line(2, 50, 1));
        QVERIFY(runVoid(cart.recalculateCartImmediate(false)).value);
        QCOMPARE(cart.subtotal(), 93.46);
        // The flag must fall even after both ways have failed, or the cart would seem busy for
        // good.
        QVERIFY(!cart.isCalculating());
        // This failure is not reported to the cashier, unlike a refused discount.
        QVERIFY(!cart.errorMessage());
    }

    // The cart keeps what it decoded of the stored lists: a change of either must reach the next
    // calculation.
    void storedChangesReachTheNextCalculation()
    {
        Promotion set;
        set.id = 13;
        set.promotionType = 7;
        // Products 1 and 2 bought together take 20 off.
        set.jsonPromoText = QJsonObject { { u"product_set"_s, QJsonArray { 1, 2 } }, { u"discount_amount"_s, 20 } };
        set.startDate = QDateTime::currentDateTime().addDays(-1);
        set.endDate = QDateTime::currentDateTime().addDays(1);
        set.createdAt = set.startDate;
        storeVat(u"7"_s, u"true"_s);
        CartProvider cart;
        cart.items() = { line(1, 50, 1), line(2, 60, 1) };
        // This first calculation makes the cart read the store while it holds no promotion. Had it
        // kept that answer for good, the next part would fail.
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QVERIFY(cart.discounts().isEmpty());
        // VAT inside 110 is 110 × 7 / 107 = 7.196, so 7.20.
        QCOMPARE(cart.tax(), 7.2);

        StorageService::saveList(StorageService::Family::Promotions, promotionsJson({ set }));
        // The same rate is now added on top of the price: 110 × 0.07 = 7.70. tax() is the VAT
        // before discounts, so the 20 off does not lower it.
        storeVat(u"7"_s, u"false"_s);
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QCOMPARE(cart.discounts().size(), 1);
        QCOMPARE(cart.tax(), 7.7);

        // A promotion switched off in the store must also take back the discount it gave earlier.
        set.isEnable = false;
        StorageService::saveList(StorageService::Family::Promotions, promotionsJson({ set }));
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QVERIFY(cart.discounts().isEmpty());
    }

    void automaticPassUsesTheStoredPromotions()
    {
        Promotion set;
        set.id = 13;
        set.promotionType = 7;
        set.jsonPromoText = QJsonObject { { u"product_set"_s, QJsonArray { 1, 2 } }, { u"discount_amount"_s, 20 } };
        set.startDate = QDateTime::currentDateTime().addDays(-1);
        set.endDate = QDateTime::currentDateTime().addDays(1);
        set.createdAt = set.startDate;
        StorageService::saveList(StorageService::Family::Promotions, promotionsJson({ set }));
        CartProvider cart;
        cart.items() = { line(1, 50, 1), line(2, 60, 1) };
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QCOMPARE(cart.discounts().size(), 1);
        // The discount carries the id of its promotion, which tells it from one typed in by hand.
        QCOMPARE(cart.discounts().first().promotionId, 13);
        // 50 + 60 − 20 = 90, with VAT inside the prices. The small tolerance allows for
        // floating-point sums.
        QVERIFY(std::fabs(cart.grandTotal() - 90) < 1e-9);
        // Again: replaced, not added twice.
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QCOMPARE(cart.discounts().size(), 1);
        // This takes an index, not a product id, so the second line goes. The set is then
        // incomplete and its discount must go with it.
        cart.removeItemAt(1);
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        QVERIFY(cart.discounts().isEmpty());
    }

    void heldBillsLimitAndNumbering()
    {
        CartProvider cart;
        // The value wraps what the call returned, so the star reads the cart's own answer: false
        // for a refused hold.
        QVERIFY(!*run(cart.holdCurrentBill()).value);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"Cannot hold empty cart"_s);

        HeldBill four;
        four.holdNumber = 4;
        four.createdAt = QDateTime::currentDateTime();
        HeldBill nine = four;
        nine.holdNumber = 9;
        StorageService::saveList(StorageService::Family::HeldBills, QList { four, nine });
        // The stored counter is behind the bills on purpose: it says 5 while bill 9 exists. The
        // next number must be above both, so it becomes 10 and no number is given twice.
        StorageService::saveNextHoldNumber(5);
        QVERIFY(runVoid(cart.initializeHeldBills()).value);
        QCOMPARE(cart.nextHoldNumber(), 10);

        // Two bills are held already, so a limit of 3 leaves room for exactly one more.
        useHoldLimit(u"3"_s);
        cart.items() = { line(1, 10, 1) };
        QVERIFY(*run(cart.holdCurrentBill()).value);
        QCOMPARE(cart.heldBills().last().holdNumber, 10);
        QVERIFY(cart.items().isEmpty());
        cart.items() = { line(1, 10, 1) };
        // A refused hold leaves the cart as it was. The successful hold below relies on this,
        // since it does not fill the cart again.
        QVERIFY(!*run(cart.holdCurrentBill()).value);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"Maximum held bills limit reached (3)"_s);
        // A limit that is not a number does not stop the hold. The fourth bill goes in, past the
        // earlier limit of 3.
        useHoldLimit(u"many"_s);
        QVERIFY(*run(cart.holdCurrentBill()).value);
        QCOMPARE(cart.heldBills().last().holdNumber, 11); // a hold refused at the limit takes no number

        QVERIFY(!*run(cart.resumeHeldBill(77)).value);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"Held bill #77 not found"_s);
        QVERIFY(!*run(cart.deleteHeldBill(77)).value);
        QVERIFY(*run(cart.deleteHeldBill(4)).value);
        // Bills 4, 9, 10 and 11 were held and 4 was deleted. Reading the store shows that the
        // deletion was saved and not just made in memory.
        QCOMPARE(StorageService::loadList<HeldBill>(StorageService::Family::HeldBills).size(), 3);
    }

    void anUnreadableHeldBillIsKeptAndHidesNoOther()
    {
        HeldBill four;
        four.holdNumber = 4;
        four.createdAt = QDateTime::currentDateTime();
        HeldBill six = four;
        six.holdNumber = 6;
        // Bill 9 was written by something else: its total is a text.
        const QJsonObject damaged { { u"hold_number"_s, 9 }, { u"items"_s, QJsonArray() }, { u"total"_s, u"ten"_s } };
        // The damaged bill lies between two good ones, so a reader that stopped at the first bad
        // entry would lose bill 6.
        StorageService::saveList(
            StorageService::Family::HeldBills, QJsonArray { four.toJson(), damaged, six.toJson() });
        CartProvider cart;
        QVERIFY(runVoid(cart.initializeHeldBills()).value);
        QCOMPARE(cart.heldBillsCount(), 2);
        QCOMPARE(cart.nextHoldNumber(), 10); // the damaged bill's number is never given again

        cart.items() = { line(1, 10, 1) };
        QVERIFY(*run(cart.holdCurrentBill()).value);
        QVERIFY(*run(cart.deleteHeldBill(4)).value);
        // Read as raw JSON, because the damaged bill cannot be read as a HeldBill and would not
        // show up in a typed list.
        const QJsonArray stored = StorageService::loadListJson(StorageService::Family::HeldBills);
        QCOMPARE(stored.size(), 3);
        // The whole object is compared: holding and deleting rewrite the list, and the damaged
        // entry must come through both unchanged.
        QVERIFY(stored.contains(damaged));
        QList<qint64> numbers;
        for (const QJsonValue &bill : stored)
            numbers << bill[u"hold_number"].toInteger();
        // Sorted first, so that the test does not depend on where the rewritten list puts the
        // damaged bill.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<qint64> { 6, 9, 10 }));

        // A stored value that is no list at all is kept whole beside the next bill.
        PreferenceStore::setValue(StorageService::Keys::heldBills, u"[{broken"_s);
        CartProvider fresh;
        QVERIFY(runVoid(fresh.initializeHeldBills()).value);
        QCOMPARE(fresh.heldBillsCount(), 0);
        fresh.items() = { line(1, 10, 1) };
        QVERIFY(*run(fresh.holdCurrentBill()).value);
        const QJsonArray kept
            = QJsonDocument::fromJson(PreferenceStore::value(StorageService::Keys::heldBills)->toString().toUtf8())
                  .array();
        // The broken text becomes a string entry at the front of a proper list, and the new bill
        // follows it. The text is kept although no bill could be read from it.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0), QJsonValue(u"[{broken"_s));
    }

    void resumedBillIsTheBillThatWasHeld()
    {
        Customer customer;
        customer.id = 8;
        customer.name = u"สมศรี"_s;
        customer.pricelistId = 3;
        customer.pricelistName = u"ส่ง"_s;
        {
            CartProvider cart;
            QVERIFY(runVoid(cart.initializeHeldBills()).value);
            // The first line is 80 × 1.5 = 120 with VAT inside. The second, 20, is free of VAT and
            // must stay so after the bill is resumed.
            cart.items() = { line(1, 80, 1.5), line(2, 10, 2, false) };
            cart.setSelectedCustomer(customer);
            QVERIFY(runVoid(cart.recalculateCartImmediate(false)).value);
            cart.addDeductPoints(200);
            cart.addPromotionDiscount(u"แลกแต้ม 200"_s, 5, 20);
            cart.setPackageUsage(QJsonObject { { u"package_id"_s, 7 } });
            QVERIFY(*run(cart.holdCurrentBill()).value);
            // Holding a bill also empties the points and the package usage, or the next sale would
            // begin with those of this customer.
            QCOMPARE(cart.pointsToDeduct(), 0);
            QVERIFY(!cart.packageUsage());
        }
        // This drops what the stores keep in memory, so the new cart can read nothing but what was
        // really saved.
        DeviceWorld::forgetStores(); // a restart
        CartProvider cart;
        QVERIFY(runVoid(cart.initializeHeldBills()).value);
        QCOMPARE(cart.heldBillsCount(), 1);
        // The count adds up quantities, not lines: 1.5 + 2 = 3.5.
        QCOMPARE(cart.heldBills().first().itemsCount(), 3.5);
        cart.setSelectedCustomer(std::nullopt);
        QVERIFY(*run(cart.resumeHeldBill(1)).value);
        QCOMPARE(cart.items().first().productName, u"สินค้า 1"_s);
        QCOMPARE(cart.pointsToDeduct(), 200);
        QCOMPARE(cart.packageUsage()->value(u"package_id").toInteger(), 7);
        QCOMPARE(cart.discounts().first().promotionId, 5);
        // Before the hold, list 3 came from the customer alone. Resuming makes it the chosen list,
        // so the prices keep their list even when the customer is removed next.
        QCOMPARE(cart.selectedPricelistId(), std::optional<qint64>(3));
        cart.setSelectedCustomer(std::nullopt);
        QCOMPARE(cart.effectivePricelistId(), std::optional<qint64>(3));
        // VAT of the taxable line only: 120 with VAT inside.
        QCOMPARE(cart.tax(), 7.85);
        // A resumed bill leaves both the cart's list and the store, so it cannot be resumed and
        // sold a second time.
        QVERIFY(!cart.hasHeldBills());
        QVERIFY(StorageService::loadList<HeldBill>(StorageService::Family::HeldBills).isEmpty());
    }

private:
    std::unique_ptr<DeviceWorld> m_world;
};

QTEST_GUILESS_MAIN(TestCartProvider)
#include "tst_cart_provider.moc"
