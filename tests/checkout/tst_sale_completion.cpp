// The completion of a sale: the refusals in their order, the received amount's snap, the body
// posted, the after-effects in order (a failure in the middle leaves the sale standing and is
// listed), the stock-on-hand deduction with its low-stock message, the package rights of the
// sale's own customer only, and one post per checkout.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "scripted_http_server.h"
#include "services/login/auth_service.h"
#include "services/settings/telegram_service.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using testsupport::ScriptedResponse;

namespace {

// Fields not set here keep their defaults. A test that needs packaging or another product type
// sets it on the returned item.
CartItem line(qint64 productId, const QString &name, double quantity, double price)
{
    CartItem item;
    item.productId = productId;
    item.productName = name;
    item.quantity = quantity;
    item.price = price;
    return item;
}

// The price list is fixed at 2, which theBodyCarriesTheCartsChoices() relies on to tell the
// customer's list from the chosen one.
Customer customer(qint64 id, double credit = 0)
{
    Customer c;
    c.id = id;
    c.name = u"ลูกค้า"_s;
    c.phone = u"08"_s;
    c.creditBalance = credit;
    c.pricelistId = 2;
    return c;
}

// A cart of `total` baht (no VAT on the line) paid by the given payments.
void fill(CartProvider &cart, QList<CartItem> lines, QList<Payment> payments)
{
    // The lines are replaced, but the payments are added to those already in the cart. A cart used
    // for a second sale must therefore be empty again before it is filled.
    cart.items() = lines;
    for (const Payment &p : payments)
        cart.addPayment(p.methodId, p.methodName, p.amount);
    // Totals are worked out here at once, so a test may complete the sale straight after filling.
    // A discount added later needs another recalculation.
    QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
}

// The answer always names sale 31 and bill INV-31 with a total of 100, whatever the cart held.
// Tests look for 31 in the follow-up posts to see that they refer to the recorded sale.
QJsonObject saleAnswer(qint64 customerId, QJsonArray items, QJsonArray payments)
{
    return QJsonObject { { u"success"_s, true },
        { u"data"_s,
            QJsonObject { { u"id"_s, 31 }, { u"bill_number"_s, u"INV-31"_s }, { u"customer_id"_s, customerId },
                { u"items"_s, items }, { u"payments"_s, payments }, { u"total"_s, 100 } } } };
}

// One plain success for the follow-up posts, whose answers the tests do not look into.
QJsonObject ok()
{
    return QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"new_balance"_s, 0 } } } };
}

// Saves the list with a VAT rate of 0 added, so that totals are plain sums: a line of 100 stays
// 100. The list is taken by value, so the caller's own is not changed.
void storeSettings(QList<ShopSettings> settings)
{
    settings.append(ShopSettings(90, u"vat_rate"_s, {}, u"0"_s));
    StorageService::saveShopSettings(settings);
}

} // namespace

class TestSaleCompletion final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_world = std::make_unique<DeviceWorld>(); }
    void cleanup()
    {
        // The Telegram address is a static setting and would outlast the test that changed it, so
        // it is put back after every test.
        TelegramService::setForTests(QString());
        m_world.reset();
    }

    // Each row but the empty cart breaks one rule on a cart of 100 baht, so the message shows
    // which check refused it.
    void refusalsInOrder_data()
    {
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("refusal");
        const QList<CartItem> plain { line(1, u"น้ำ"_s, 1, 100) };
        QTest::newRow("empty cart") << QList<CartItem>() << QList<Payment>() << 0.0
                                    << u"Cannot complete sale. Check cart and payments."_s;
        // 0.02 short of 100 and still refused, with the same message as an empty cart.
        QTest::newRow("payments short") << plain << QList<Payment> { { 1, u"เงินสด"_s, 99.98 } } << 0.0
                                        << u"Cannot complete sale. Check cart and payments."_s;
        QTest::newRow("credit line without customer")
            << QList<CartItem> { line(9, u"เติมเครดิตลูกค้า"_s, 1, 100) } << QList<Payment> { { 1, u"เงินสด"_s, 100 } }
            << 0.0 << u"กรุณาเลือกลูกค้าก่อนขายสินค้า Credit Balance"_s;
        QTest::newRow("credit payment without customer") << plain << QList<Payment> { { 4, u"ตัดเครดิตลูกค้า"_s, 100 } }
                                                         << 0.0 << u"กรุณาเลือกลูกค้าก่อนชำระด้วย Customer Credit Balance"_s;
        // The payments cover the bill in full here, so the sale gets past that check and is
        // stopped by the received amount alone.
        QTest::newRow("received 0.02 short") << plain << QList<Payment> { { 1, u"เงินสด"_s, 100 } } << 99.98
                                             << u"Received amount must be >= total amount"_s;
        // Only cash gives change: a transfer or a debt above the bill is refused before it is
        // posted, in the shop server's words.
        const QString nonCash = u"ยอดชำระที่ไม่ใช่เงินสดต้องไม่เกินยอดที่ต้องชำระ"_s;
        QTest::newRow("a transfer above the bill")
            << plain << QList<Payment> { { 2, u"โอนเงิน"_s, 500 } } << 0.0 << nonCash;
        // The transfer by itself is 0.01 above the bill. The cash beside it does not excuse that,
        // since the non-cash part is held against the total on its own.
        QTest::newRow("cash and a transfer above the bill")
            << plain << QList<Payment> { { 1, u"เงินสด"_s, 50 }, { 2, u"โอนเงิน"_s, 100.01 } } << 0.0 << nonCash;
    }
    void refusalsInOrder()
    {
        QFETCH(QList<CartItem>, lines);
        QFETCH(QList<Payment>, payments);
        QFETCH(double, received);
        QFETCH(QString, refusal);
        // No answer is scripted for a sale, as none should be asked for: the count of posts is
        // checked at the end.
        testsupport::ScriptedHttpServer server;
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        CartProvider cart;
        fill(cart, lines, payments);
        cart.setReceivedAmount(received);
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        QCOMPARE(cart.errorMessage().value_or(QString()), refusal);
        // A refusal leaves the cart as it was, so the cashier can put it right and try again.
        QCOMPARE(cart.items().size(), lines.size());
        QCOMPARE(server.requestCount(u"/api/sales"_s), 0);
    }

    // A satang is 0.01 baht, so both rows lie 0.005 away from the total of 100, one on each side.
    void receivedWithinHalfASatangBecomesTheTotal_data()
    {
        QTest::addColumn<double>("received");
        QTest::newRow("above") << 100.005;
        QTest::newRow("below") << 99.995;
    }
    void receivedWithinHalfASatangBecomesTheTotal()
    {
        QFETCH(double, received);
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(0, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        CartProvider cart;
        fill(cart, { line(1, u"น้ำ"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setReceivedAmount(received);
        // The 7 is the shift's id, which must turn up in the body as shift_id.
        QVERIFY(*run(cart.completeSale(7)).value);
        const QJsonObject body = server.requests(u"/api/sales"_s).first().jsonObject();
        // The tolerance is far smaller than the 0.005 typed off, so an amount sent as it was
        // entered would fail here.
        QVERIFY(qAbs(body.value(u"received_amount").toDouble() - 100) < 1e-9);
        // Compared by its distance from zero, because a relative comparison is of no use when the
        // expected value is 0. Change of 0.005 would show that the amount had not been snapped.
        QVERIFY(qAbs(body.value(u"change_amount").toDouble()) < 1e-9);
        QCOMPARE(body.value(u"shift_id").toInteger(), 7);
        QVERIFY(cart.items().isEmpty());
    }

    void theBodyCarriesTheCartsChoices()
    {
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(0, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        CartProvider cart;
        // Two at 60 make 120, and the payment is only 100: it covers the bill once the discount of
        // 20 is added below.
        fill(cart, { line(1, u"น้ำ"_s, 2, 60) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(5));
        cart.setSelectedPricelist(3, u"อื่น"_s); // the customer's list is sent, not the chosen one
        cart.addAmountDiscount(20);
        Worker worker;
        worker.id = 8;
        cart.selectWorker(worker);
        cart.setDebtDueDate(u"2025-02-01"_s);
        cart.setSaleNotes(u"หมายเหตุ"_s, QString());
        // Zero points are set on purpose, to show further down that the key is then left out of
        // the body.
        cart.addDeductPoints(0);
        // fill() worked out the total before the discount was there. This brings it from 120 to
        // 100, which the payment matches.
        QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
        const auto sale = run(cart.completeSale(std::nullopt));
        QVERIFY2(*sale.value, qPrintable(cart.errorMessage().value_or(QString())));
        const QJsonObject body = server.requests(u"/api/sales"_s).first().jsonObject();
        QCOMPARE(body.value(u"customer_id").toInteger(), 5);
        QCOMPARE(body.value(u"pricelist_id").toInteger(), 2);
        QVERIFY(body.value(u"has_discount").toBool());
        QCOMPARE(body.value(u"discount_list").toArray().first()[u"amount"].toDouble(), 20.0);
        QCOMPARE(body.value(u"worker_id").toInteger(), 8);
        QCOMPARE(body.value(u"due_date").toString(), u"2025-02-01"_s);
        QCOMPARE(body.value(u"sale_note1").toString(), u"หมายเหตุ"_s);
        // A choice that was not made is left out, not sent as empty or 0: the blank second note,
        // the zero points and the missing shift.
        QVERIFY(!body.contains(u"sale_note2") && !body.contains(u"deduct_points") && !body.contains(u"shift_id"));
        QCOMPARE(body.value(u"total").toDouble(), 100.0);
    }

    // One sale that sets off all three follow-up posts: a credit line to top up, a part paid from
    // credit, and package rights to use. The first of them fails, and the other two must still be
    // sent.
    void afterEffectsRunInOrderAndAFailureIsListed()
    {
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(1,
                QJsonArray { QJsonObject { { u"product_id"_s, 9 }, { u"product_name"_s, u"เติมเครดิตลูกค้า"_s },
                    { u"quantity"_s, 1 }, { u"price"_s, 100 } } },
                QJsonArray {
                    QJsonObject { { u"method_id"_s, 1 }, { u"method_name"_s, u"เงินสด"_s }, { u"amount"_s, 60 } },
                    QJsonObject {
                        { u"method_id"_s, 4 }, { u"method_name"_s, u"ตัดเครดิตลูกค้า"_s }, { u"amount"_s, 40 } } }));
        // A 500 does not tell whether the top-up was booked, so it counts as still open and not as
        // refused.
        server.respond("POST", u"/api/customers/1/credit/top-up"_s, ScriptedResponse::empty(500));
        server.respondJson("POST", u"/api/customers/1/credit/deduct"_s, 200, ok());
        server.respondJson("POST", u"/api/customer-packages/5/use"_s, 200, ok());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        // Put on the device directly, before the cart exists, so the completion has to find the
        // rights in storage. The quantity is a string here, where other tests use a number.
        StorageService::savePackageUsageTemp(QJsonObject { { u"package_id"_s, 5 }, { u"customer_id"_s, 1 },
            { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 9 }, { u"qty"_s, u"1"_s } } } } });
        CartProvider cart;
        fill(cart, { line(9, u"เติมเครดิตลูกค้า"_s, 1, 100) }, { { 1, u"เงินสด"_s, 60 }, { 4, u"ตัดเครดิตลูกค้า"_s, 40 } });
        cart.setSelectedCustomer(customer(1, 50));
        // The 40 to be taken from credit is within the customer's 50, so this check passes and the
        // sale may go on.
        QVERIFY(*run(cart.validateCreditBalance()).value);
        const auto sale = run(cart.completeSale(std::nullopt));
        QVERIFY2(*sale.value, qPrintable(cart.errorMessage().value_or(QString())));
        QStringList paths;
        for (const auto &request : server.requests())
            paths << request.path;
        // The top-up's 500 leaves it open: it is sent once more under the same key, then listed as
        // awaiting the server, and kept to be sent again at the next start.
        QCOMPARE(paths,
            (QStringList { u"/api/sales"_s, u"/api/customers/1/credit/top-up"_s, u"/api/customers/1/credit/top-up"_s,
                u"/api/customers/1/credit/deduct"_s, u"/api/customer-packages/5/use"_s }));
        const auto topUps = server.requests(u"/api/customers/1/credit/top-up"_s);
        QVERIFY(!topUps.first().header("Idempotency-Key").isEmpty());
        QCOMPARE(topUps.last().header("Idempotency-Key"), topUps.first().header("Idempotency-Key"));
        // Each kind of write has a key of its own. Only a repeat of the same write shares one.
        QVERIFY(server.requests(u"/api/customers/1/credit/deduct"_s).first().header("Idempotency-Key")
            != topUps.first().header("Idempotency-Key"));
        const QJsonObject topUp = topUps.first().jsonObject();
        // The whole credit line of 100 is topped up, not just the 60 paid in cash.
        QCOMPARE(topUp.value(u"amount").toDouble(), 100.0);
        // Of the two payments the cash one is named as the top-up's method, not the credit
        // payment.
        QCOMPARE(topUp.value(u"payment_method_id").toInteger(), 1);
        QCOMPARE(topUp.value(u"description").toString(), u"Credit top-up from sale #INV-31"_s);
        // Only the part paid with credit is deducted, not the bill of 100.
        QCOMPARE(server.requests(u"/api/customers/1/credit/deduct"_s).first().jsonObject().value(u"amount").toDouble(),
            40.0);
        QCOMPARE(
            server.requests(u"/api/customer-packages/5/use"_s).first().jsonObject().value(u"sale_id").toInteger(), 31);
        // The text in front marks a write whose outcome is unknown. A plain refusal is listed
        // without it, as in rightsWhosePostWasRefusedWaitForTheCustomersNextSale().
        QCOMPARE(cart.afterEffectFailures(), QStringList { u"รอผลจากเซิร์ฟเวอร์: เติม credit balance"_s });
        QCOMPARE(PendingWriteStore::kept(u"after_effect:"_s).size(), 1);
        // The rights were accepted, so their record is gone and cannot be sent again with a later
        // sale.
        QVERIFY(!StorageService::loadPackageUsageTemp());
        // The sale itself was recorded, so the cart is emptied even though one follow-up failed.
        // Keeping it would invite the cashier to sell it twice.
        QVERIFY(cart.items().isEmpty());
        QVERIFY(!cart.isProcessing());
    }

    void packageRightsOfAnotherCustomerAreNotSent_data()
    {
        QTest::addColumn<QJsonValue>("owner");
        QTest::newRow("another customer") << QJsonValue(2);
        // Undefined stands for a record without the customer_id key: the test then leaves the key
        // out altogether.
        QTest::newRow("no customer recorded") << QJsonValue(QJsonValue::Undefined);
    }
    void packageRightsOfAnotherCustomerAreNotSent()
    {
        QFETCH(QJsonValue, owner);
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(1, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()));
        // The route would answer with success, so a count of 0 below means the rights were not
        // sent, not that sending them failed.
        server.respondJson("POST", u"/api/customer-packages/5/use"_s, 200, ok());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        QJsonObject record { { u"package_id"_s, 5 },
            { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 1 } } } } };
        if (!owner.isUndefined())
            record.insert(u"customer_id"_s, owner);
        StorageService::savePackageUsageTemp(record);
        CartProvider cart;
        fill(cart, { line(1, u"นวด"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(1));
        QVERIFY(*run(cart.completeSale(std::nullopt)).value);
        // The sale goes through for customer 1, and the rights of customer 2, or of nobody known,
        // stay unsent.
        QCOMPARE(server.requestCount(u"/api/customer-packages/5/use"_s), 0);
    }

    // Three sales in one cart: the first has its rights refused, the second belongs to someone
    // else, and the third, for the first customer again, sends the refused rights together with
    // its own. The cart has to be empty before each new fill, as payments add up.
    void rightsWhosePostWasRefusedWaitForTheCustomersNextSale()
    {
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(1, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()));
        // Refused (an unclear answer is kept among the writes awaiting the server instead, and
        // sent again at the next start).
        server.respondSequence("POST", u"/api/customer-packages/5/use"_s,
            { ScriptedResponse::json(422, QJsonObject { { u"success"_s, false } }),
                ScriptedResponse::json(200, ok()) });
        server.respondJson("POST", u"/api/customer-packages/6/use"_s, 200, ok());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        const auto usage = [](qint64 packageId) {
            return QJsonObject { { u"package_id"_s, packageId }, { u"customer_id"_s, 1 },
                { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 1 } } } } };
        };
        CartProvider cart;
        fill(cart, { line(1, u"นวด"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(1));
        cart.setPackageUsage(usage(5));
        QVERIFY(*run(cart.completeSale(std::nullopt)).value);
        // Listed by its plain name, without the words for an awaited answer: a 422 is a clear
        // refusal.
        QCOMPARE(cart.afterEffectFailures(), QStringList { u"ใช้สิทธิ์แพ็คเกจ"_s });
        QTRY_VERIFY(cart.items().isEmpty());
        // Kept apart from the cart's own record: clearing a cart, or new rights chosen for the next
        // sale, leave it.
        QVERIFY(authtest::runVoid(cart.clearCart()).value);
        QCOMPARE(StorageService::loadUnsentPackageUsage().size(), 1);
        // The sale that used the rights is stored with them, because by the time they are sent
        // again another sale is being completed.
        QCOMPARE(StorageService::loadUnsentPackageUsage().at(0)[u"used_in_sale_id"].toInteger(), 31);

        // Another customer's sale never takes them.
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(2, QJsonArray { QJsonObject { { u"product_id"_s, 2 } } }, QJsonArray()));
        fill(cart, { line(2, u"น้ำ"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(2));
        QVERIFY(*run(cart.completeSale(std::nullopt)).value);
        // Still the one post from the first sale, so the second customer's sale left the waiting
        // rights alone.
        QCOMPARE(server.requestCount(u"/api/customer-packages/5/use"_s), 1);
        QCOMPARE(StorageService::loadUnsentPackageUsage().size(), 1);

        // The same customer's next sale (number 45) sends them, for sale 31 that used them, and
        // its own.
        QJsonObject next = saleAnswer(1, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray());
        // A QJsonObject hands out copies, so the inner object is taken out, given the id 45 and
        // put back. Changing the copy alone would leave the answer at 31.
        QJsonObject nextSale = next[u"data"_s].toObject();
        nextSale[u"id"_s] = 45;
        next[u"data"_s] = nextSale;
        server.respondJson("POST", u"/api/sales"_s, 201, next);
        // The cart of the second sale must be cleared first, or its payment would be counted in
        // with the next one.
        QTRY_VERIFY(cart.items().isEmpty());
        fill(cart, { line(1, u"นวด"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(1));
        // Fresh rights from package 6, so the third sale has to send two sets and keep them apart.
        cart.setPackageUsage(usage(6));
        QVERIFY(*run(cart.completeSale(std::nullopt)).value);
        QVERIFY(cart.afterEffectFailures().isEmpty());
        // The refused post and its resend. The 31 checked below shows that the resend still names
        // the first sale, not sale 45.
        QCOMPARE(server.requestCount(u"/api/customer-packages/5/use"_s), 2);
        const auto uses = server.requests(u"/api/customer-packages/5/use"_s);
        QCOMPARE(uses.at(1).jsonObject()[u"sale_id"].toInteger(), 31);
        // Sent later under the key it was first sent with.
        QCOMPARE(uses.at(1).header("Idempotency-Key"), uses.at(0).header("Idempotency-Key"));
        // The new rights go out once and under the sale that used them, 45.
        QCOMPARE(server.requestCount(u"/api/customer-packages/6/use"_s), 1);
        QCOMPARE(server.requests(u"/api/customer-packages/6/use"_s).at(0).jsonObject()[u"sale_id"].toInteger(), 45);
        // Once accepted, the waiting rights are removed, so a further sale would not send them a
        // third time.
        QVERIFY(StorageService::loadUnsentPackageUsage().isEmpty());
        QCOMPARE(StorageService::loadPackageUsageTemp(), std::nullopt);
    }

    void aNegativeGrandTotalIsNeverPosted()
    {
        // Lines of 100 and 20, a discount of 100, then the 100 line removed: the total would be -80.
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        storeSettings({});
        // Counts the rows in the shop's own table. If the query fails it gives -1, which cannot be
        // mistaken for a count.
        const auto salesRecorded = [&shop] {
            QSqlQuery query(shop.database());
            query.exec(u"SELECT COUNT(*) FROM sales"_s);
            return query.next() ? query.value(0).toLongLong() : -1;
        };
        // The count is taken first and compared later, so the test does not depend on how many
        // sales the shop starts with.
        const qint64 before = salesRecorded();
        CartProvider cart;
        fill(cart, { line(1, u"น้ำ"_s, 1, 100), line(2, u"ขนม"_s, 1, 20) }, {});
        // At this point the discount is acceptable: 120 less 100 leaves 20. It becomes too large
        // only when the line of 100 is removed below.
        cart.addAmountDiscount(100);
        QCOMPARE(cart.discounts().size(), 1);
        cart.removeItemAt(0);
        QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
        // The remaining line of 20 less the discount of 100. The total is kept at -80, not raised
        // to 0, and checkout is what stops it.
        QCOMPARE(cart.grandTotal(), -80.0);
        QVERIFY(!cart.canCheckout());
        const QString why = u"ยอดรวมติดลบ: ส่วนลดมากกว่ายอดสินค้าที่เหลือในตะกร้า กรุณาลบส่วนลดก่อนชำระเงิน"_s;
        QCOMPARE(cart.checkoutRefusal(), std::optional<QString>(why));
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        // completeSale() gives the same reason as checkoutRefusal(), so the cashier reads one
        // explanation wherever the sale is stopped.
        QCOMPARE(cart.errorMessage(), std::optional<QString>(why));
        QCOMPARE(salesRecorded(), before);
        QCOMPARE(cart.items().size(), 1);

        // Without the discount the sale goes through as usual.
        cart.removeDiscount(0);
        // With the discount gone the bill is 20 again, and this payment meets it exactly.
        cart.addPayment(1, u"เงินสด"_s, 20);
        QVERIFY(cart.canCheckout());
        QCOMPARE(cart.checkoutRefusal(), std::nullopt);
    }

    void aFailedPostKeepsTheCart()
    {
        testsupport::ScriptedHttpServer server;
        // The shop clearly refuses the sale, so nothing was recorded and the same cart can be
        // tried again.
        server.respondJson(
            "POST", u"/api/sales"_s, 400, QJsonObject { { u"success"_s, false }, { u"message"_s, u"สินค้าไม่พอ"_s } });
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        CartProvider cart;
        fill(cart, { line(1, u"น้ำ"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        cart.setSelectedCustomer(customer(1));
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        QVERIFY(cart.errorMessage()->startsWith(u"Failed to complete sale: "_s));
        QCOMPARE(cart.items().size(), 1);
        // Lines, payments and customer all stay, so the cashier need not enter them again, and the
        // processing mark is taken off so that a new try is possible.
        QCOMPARE(cart.payments().size(), 1);
        QVERIFY(cart.selectedCustomer());
        QVERIFY(!cart.isProcessing());
    }

    void aSecondCompletionWhilePostingIsRefused()
    {
        testsupport::ScriptedHttpServer server;
        // The delay of 300 ms keeps the first post open long enough for the second attempt to fall
        // inside it.
        server.respond("POST", u"/api/sales"_s,
            ScriptedResponse::json(
                201, saleAnswer(0, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()))
                .withDelay(300));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        storeSettings({});
        CartProvider cart;
        fill(cart, { line(1, u"น้ำ"_s, 1, 100) }, { { 1, u"เงินสด"_s, 100 } });
        // Started without waiting for its end, unlike run(). The next line shows that the cart is
        // marked as processing by the time the call returns, and that mark is what turns the
        // second attempt away.
        auto first = authtest::start(cart.completeSale(std::nullopt));
        QVERIFY(cart.isProcessing());
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        QTRY_VERIFY_WITH_TIMEOUT(first->done, testsupport::kWaitLimitMs);
        // The refused second attempt does not disturb the first, which still ends as a completed
        // sale.
        QVERIFY(first->value && *first->value);
        QCOMPARE(server.requestCount(u"/api/sales"_s), 1);
    }

    void creditPaymentsBeyondTheWalletAreRefused()
    {
        CartProvider cart;
        cart.items() = { line(1, u"น้ำ"_s, 1, 150) };
        cart.addPayment(4, u"ตัดเครดิตลูกค้า"_s, 100);
        // The same method under another name. Neither 100 nor 50 alone exceeds the 120 in the
        // wallet, but together they need 150, so the check has to add them up.
        cart.addPayment(4, u"Customer Credit Balance"_s, 50);
        cart.setSelectedCustomer(customer(1, 120));
        QVERIFY(!*run(cart.validateCreditBalance()).value);
        QCOMPARE(cart.errorMessage().value_or(QString()),
            u"ยอด credit balance ไม่เพียงพอ\nมีอยู่: 120.00 บาท\nต้องการ: 150.00 บาท"_s);
        cart.setSelectedCustomer(std::nullopt);
        // With no customer there is no wallet to compare, so this check passes. completeSale()
        // refuses a credit payment without a customer on its own, as a row of
        // refusalsInOrder_data() shows.
        QVERIFY(*run(cart.validateCreditBalance()).value);
    }

    void soldOutProductsAreAnnouncedWithEscapedNames()
    {
        // The stand-in's Bot API receives the messages; a scripted shop records the sale and
        // fails the settings' background refresh, so the stored settings hold. (A missing route
        // would not do: the settings then fall back to the defaults, without the stock switch,
        // and the deduction would depend on whether the refresh or the sale answered first.)
        standin::StandinServer shop;
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        TelegramService::setForTests(shop.baseUrl().toString());
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            saleAnswer(0, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }, QJsonArray()));
        server.respondJson("GET", u"/api/settings"_s, 500, QJsonObject { { u"success"_s, false } });
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        // The stock switch makes the sale deduct from the quantities shown at the till, and the
        // second setting gives the bot somewhere to send its message.
        storeSettings({ ShopSettings(1, u"show_pos_stock"_s, {}, u"Enabled"_s),
            ShopSettings(2, u"telegram_config"_s, {}, uR"({"token":"123:abc","chat_id":"9"})"_s) });
        SettingsProvider settings;
        QVERIFY(authtest::runVoid(settings.loadSettings()).value);
        StockQuantityProvider stock;
        // Starting quantities of 1, 100 and 0.5: the first is sold past zero, the second stays
        // well above it, and the third belongs to a service.
        stock.loadStockQuantities({ QJsonObject { { u"product_id"_s, 1 }, { u"current_quantity"_s, 1 } },
            QJsonObject { { u"product_id"_s, 2 }, { u"current_quantity"_s, 100 } },
            QJsonObject { { u"product_id"_s, 3 }, { u"current_quantity"_s, 0.5 } } });
        QObject screen;
        CartProvider cart;
        cart.setSettingsProvider(&settings);
        // Hands the cart the stock it is to deduct from, along with a plain QObject standing for
        // the screen. Both, and the settings, are declared before the cart and so outlive it.
        cart.setUiContext(CartUiContext { &screen, &stock, {}, {} });
        CartItem boxed = line(2, u"กล่อง"_s, 2, 10);
        boxed.packagingId = 4;
        // Two packs of 12 take 24 pieces from the stock, not 2.
        boxed.quantityPerPackage = 12;
        CartItem service = line(3, u"บริการ"_s, 1, 10);
        service.productType = 2;
        // 20 for the tea, 20 for the two boxes and 10 for the service make the 50 paid.
        fill(cart, { line(1, u"ชา <พิเศษ> & นม"_s, 2, 10), boxed, service }, { { 1, u"เงินสด"_s, 50 } });
        const auto sale = run(cart.completeSale(std::nullopt));
        QVERIFY2(*sale.value, qPrintable(cart.errorMessage().value_or(QString())));
        // 1 in stock less 2 sold. The quantity may go below zero and is shown as it is.
        QCOMPARE(stock.getStockQuantity(1), std::optional<double>(-1));
        // 100 less 2 times 12.
        QCOMPARE(stock.getStockQuantity(2), std::optional<double>(76));
        QCOMPARE(stock.getStockQuantity(3), std::optional<double>(0.5)); // a service is not stock
        // Only product 1 ran out. Product 2 still has 76, and the service is not deducted, so
        // neither is announced.
        QCOMPARE(shop.telegram().messages().size(), 1);
        // The signs <, > and & in the product's name are escaped, so they are read as text and not
        // as markup in the message.
        QCOMPARE(shop.telegram().messages().first().text,
            u"สินค้า ชา &lt;พิเศษ&gt; &amp; นม หมดสต็อกแล้ว กรุณาเติมสินค้า (คงเหลือ: -1 ชิ้น)"_s);
    }

private:
    // Made afresh by init() and dropped by cleanup(), so the settings, rights and kept writes of
    // one test do not reach the next.
    std::unique_ptr<DeviceWorld> m_world;
};

// No widget is shown here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestSaleCompletion)
#include "tst_sale_completion.moc"
