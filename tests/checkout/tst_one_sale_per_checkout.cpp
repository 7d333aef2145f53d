// One checkout ends as exactly one sale, against the stand-in behind a proxy that loses, holds,
// delays or replaces the answer after the server acted: an answer that says nothing definite is
// looked up (no server has echoed a key yet) and, when the server has no such sale, posted again
// with the same key; a record left by a stopped program is settled at the next start, which
// finishes the recorded sale (its after-effects once) or gives the cart back. A "restart" destroys the cart and the
// stores' process state and starts fresh ones on the same device folder. Each case runs with the stand-in honouring the
// key and ignoring it.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "core/clock.h"
#include "core/coro.h"
#include "forwarding_proxy.h"
#include "providers/sales/refund_state.h"
#include "providers/selling/cart_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using authtest::DeviceWorld;
using authtest::run;
using testsupport::ForwardingProxy;
using Action = ForwardingProxy::Action;
using PendingOutcome = CartProvider::PendingOutcome;

Q_DECLARE_METATYPE(ForwardingProxy::Action)

namespace {

// The lost answer's cart: three of product 1 at 12 baht.
constexpr double kTotal = 36;

void fill(CartProvider &cart)
{
    CartItem item;
    item.productId = 1;
    item.productName = u"สินค้า 1"_s;
    item.quantity = 3;
    item.price = 12;
    cart.items() = { item };
    cart.addPayment(1, u"เงินสด"_s, kTotal);
    QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
}

// A sale of three of product 1 for customer 1, using one right of their package 5, as written
// at the tap.
PendingSale pendingWithPackageUsage()
{
    SaleRequest request;
    CartItem item;
    item.productId = 1;
    item.quantity = 3;
    item.price = 12;
    request.items = { item };
    request.payments = { Payment { 1, u"เงินสด"_s, kTotal } };
    request.total = kTotal;
    request.receivedAmount = kTotal;
    request.customerId = 1;
    HeldBill snapshot;
    snapshot.items = request.items;
    snapshot.packageUsage = QJsonObject { { u"package_id"_s, 5 }, { u"customer_id"_s, 1 },
        { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 1 } } } } };
    // Rung on the cashier's terminal (1), as the counter notes it.
    return PendingSale::make(request.toJson(), snapshot, {}, core::Clock::now(), 1);
}

void storeSettings()
{
    StorageService::saveShopSettings({ ShopSettings(90, u"vat_rate"_s, {}, u"0"_s) });
}

} // namespace

class TstOneSalePerCheckout final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<ForwardingProxy> m_proxy;

    qint64 salesRecorded()
    {
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT COUNT(*) FROM sales"_s);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    double stockOfFirstProduct()
    {
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT stock_quantity FROM products WHERE id = 1"_s);
        return query.next() ? query.value(0).toDouble() : -1;
    }

    // As a restart would: the stores' process state goes, the device folder stays.
    static void restart() { DeviceWorld::forgetStores(); }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_proxy = std::make_unique<ForwardingProxy>(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(m_proxy->baseUrl().toString() + u"/api"_s, u"demo"_s);
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        storeSettings();
        BaseApiService::setTimeoutsForTests(1500ms, 1500ms);
    }

    void cleanup()
    {
        m_proxy.reset();
        m_shop.reset();
        m_world.reset();
    }

    void lostAnswer_endsAsExactlyOneSale_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("ignoreKey");
        // Whether the checkout itself ends with the sale (else the next start settles it).
        QTest::addColumn<bool>("recordedAtOnce");
        // The server had the sale when the answer was lost.
        QTest::addColumn<bool>("serverHadIt");
        const QByteArray html = "<html>Bad gateway</html>";
        for (const bool ignore : { false, true }) {
            const char *key = ignore ? " (key ignored)" : "";
            QTest::addRow("504 after the server recorded it%s", key)
                << Action::replace(504, html, "text/html") << ignore << true << true;
            QTest::addRow("unreadable 200 after the server recorded it%s", key)
                << Action::replace(200, "{\"success\":tru") << ignore << true << true;
            QTest::addRow("502 before the server got it%s", key)
                << Action::answerUnsent(502, "{}") << ignore << true << false;
            // A dropped or silent answer is settled at once too: looked up, or posted again.
            QTest::addRow("dropped after the server recorded it%s", key)
                << Action::dropAfterAnswer() << ignore << true << true;
            QTest::addRow("held past the time-out after the server recorded it%s", key)
                << Action::hold() << ignore << true << true;
            QTest::addRow("dropped before the server got it%s", key)
                << Action::dropBeforeSending() << ignore << true << false;
            QTest::addRow("delayed within the time-out%s", key) << Action::pass(400) << ignore << true << true;
        }
    }

    void lostAnswer_endsAsExactlyOneSale()
    {
        QFETCH(Action, action);
        QFETCH(bool, ignoreKey);
        QFETCH(bool, recordedAtOnce);
        QFETCH(bool, serverHadIt);
        m_shop->idempotentWrites().setIgnoreKeys(ignoreKey);
        const double stock = stockOfFirstProduct();
        m_proxy->enqueue("POST", "/api/sales", action);
        {
            CartProvider cart;
            fill(cart);
            const auto sale = run(cart.completeSale(std::nullopt));
            QCOMPARE(bool(*sale.value), recordedAtOnce);
            QVERIFY(cart.hasPendingSale());
            if (recordedAtOnce) {
                QVERIFY(cart.items().isEmpty());
                // Found on the server, or posted again with its key: the cashier is told which.
                if (!action.delayMs)
                    QVERIFY2(cart.saleNotice(), "no notice of the resolution");
                cart.finishPendingSale();
                QVERIFY(!cart.hasPendingSale());
            } else {
                QVERIFY(cart.errorMessage()->contains(u"ยังไม่ทราบ"_s));
                QCOMPARE(cart.items().size(), 1); // the cart stays until the start settles it
            }
        }
        QVERIFY(recordedAtOnce || PendingSaleStore::load());
        restart();
        CartProvider next;
        const PendingOutcome outcome = *run(next.resolvePendingSale()).value;
        if (recordedAtOnce) {
            QCOMPARE(outcome, PendingOutcome::None);
        } else if (serverHadIt) {
            QCOMPARE(outcome, PendingOutcome::Recorded);
            QVERIFY(next.recoveredSale());
            QCOMPARE(next.recoveredSale()->total, kTotal);
            QVERIFY(next.items().isEmpty());
        } else {
            QCOMPARE(outcome, PendingOutcome::Restored);
            QCOMPARE(next.items().size(), 1);
            QCOMPARE(next.items().first().quantity, 3.0);
            QVERIFY(next.payments().isEmpty());
            // The cashier pays again: one sale.
            next.addPayment(1, u"เงินสด"_s, kTotal);
            QVERIFY(*run(next.completeSale(std::nullopt)).value);
            next.finishPendingSale();
        }
        QVERIFY(!PendingSaleStore::load());
        QCOMPARE(salesRecorded(), 1);
        QCOMPARE(stockOfFirstProduct(), stock - 3);
    }

    void aFailedLookUpKeepsTheRecord_andTheNextCheckoutSettlesIt()
    {
        // A 5xx, then the look-up fails too: nothing is posted again, the record and cart stay.
        m_proxy->enqueue("POST", "/api/sales", Action::replace(500, "{}"));
        m_proxy->enqueue("GET", "/api/sales", Action::replace(503, "{}"));
        CartProvider cart;
        fill(cart);
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        QVERIFY2(cart.errorMessage()->contains(u"ตรวจสอบกับเซิร์ฟเวอร์ไม่ได้"_s), qPrintable(*cart.errorMessage()));
        QCOMPARE(m_proxy->answeredCount("POST", "/api/sales"), 1);
        QCOMPARE(cart.items().size(), 1);
        // Paid again: looked up first, found, never posted a second time.
        const auto again = run(cart.completeSale(std::nullopt));
        QVERIFY(*again.value);
        QCOMPARE(m_proxy->answeredCount("POST", "/api/sales"), 1);
        QCOMPARE(salesRecorded(), 1);
    }

    void aRefusalDropsTheRecord_andARedirectRecordsNothing_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("shown");
        QTest::newRow("400") << Action::answerUnsent(400, R"({"success":false,"message":"สินค้าไม่พอ"})") << u"สินค้าไม่พอ"_s;
        QTest::newRow("303 to the sales list")
            << Action::answerUnsent(303, "{}", "/api/sales?page=1") << u"redirect 303"_s;
    }

    void aRefusalDropsTheRecord_andARedirectRecordsNothing()
    {
        QFETCH(Action, action);
        QFETCH(QString, shown);
        m_proxy->enqueue("POST", "/api/sales", action);
        CartProvider cart;
        fill(cart);
        QVERIFY(!*run(cart.completeSale(std::nullopt)).value);
        QVERIFY2(cart.errorMessage()->contains(shown), qPrintable(*cart.errorMessage()));
        QCOMPARE(cart.items().size(), 1);
        QVERIFY(!cart.hasPendingSale());
        QVERIFY(!PendingSaleStore::load());
        QCOMPARE(salesRecorded(), 0);
        QCOMPARE(m_proxy->answeredCount("GET", "/api/sales"), 0);
    }

    void killedAfterTheWrite_restoresTheCart_andParksItBesideACartInProgress()
    {
        // The record was written and then the program stopped: the server never heard of it.
        {
            CartProvider cart;
            fill(cart);
            SaleRequest request;
            request.items = cart.items();
            request.payments = cart.payments();
            request.total = kTotal;
            request.receivedAmount = kTotal;
            HeldBill snapshot;
            snapshot.items = cart.items();
            snapshot.total = kTotal;
            PendingSaleStore::save(PendingSale::make(request.toJson(), snapshot, {}, core::Clock::now()));
        }
        restart();
        CartProvider next;
        QVERIFY(authtest::runVoid(next.initializeHeldBills()).value);
        CartItem other;
        other.productId = 2;
        other.productName = u"อื่น"_s;
        other.quantity = 1;
        other.price = 5;
        next.items() = { other };
        QCOMPARE(*run(next.resolvePendingSale()).value, PendingOutcome::Restored);
        // The cart in progress stays; the one that was not recorded waits among the held bills.
        QCOMPARE(next.items().first().productId, 2);
        QCOMPARE(next.heldBills().size(), 1);
        QCOMPARE(next.heldBills().first().items.first().quantity, 3.0);
        QCOMPARE(salesRecorded(), 0);
    }

    void killedBetweenAfterEffects_runsOnlyThoseNotDone_data()
    {
        QTest::addColumn<bool>("usageDone");
        QTest::newRow("package usage not yet done") << false;
        QTest::newRow("package usage done") << true;
    }

    void killedBetweenAfterEffects_runsOnlyThoseNotDone()
    {
        QFETCH(bool, usageDone);
        // The sale is recorded and noted; the program stopped before (or after) using the rights.
        PendingSale pending = pendingWithPackageUsage();
        const auto sale = run(SaleService().recordSale(pending.body, pending.key));
        QVERIFY2(sale.value, qPrintable(sale.failureText()));
        pending.sale = PendingSale::saleRecord(*sale.value);
        // The record reads back as the sale the server answered: id, bill, names, time and all.
        const Sale readBack = Sale::fromJson(*pending.sale);
        QCOMPARE(readBack.id, sale.value->id);
        QCOMPARE(readBack.billNumber, sale.value->billNumber);
        QCOMPARE(readBack.items.first().productName, sale.value->items.first().productName);
        QCOMPARE(readBack.payments.first().methodName, sale.value->payments.first().methodName);
        QCOMPARE(readBack.createdAt, sale.value->createdAt);
        QCOMPARE(readBack.customerName, sale.value->customerName);
        pending.done = { QString::fromLatin1(PendingSale::kCreditTopUp),
            QString::fromLatin1(PendingSale::kCreditDeduction), QString::fromLatin1(PendingSale::kCustomerPackages) };
        if (usageDone)
            pending.done << QString::fromLatin1(PendingSale::kPackageUsage);
        PendingSaleStore::save(pending);
        restart();
        for (int start = 0; start < 2; ++start) {
            CartProvider next;
            run(next.resolvePendingSale());
            restart();
        }
        QCOMPARE(m_proxy->answeredCount("POST", "/api/customer-packages/5/use"), usageDone ? 0 : 1);
        QCOMPARE(m_proxy->answeredCount("POST", "/api/sales"), 1);
        QVERIFY(!PendingSaleStore::load());
    }

    // A stored recorded sale that no longer reads back (here "payments" is not a list) is
    // dropped from the record: the next checkout settles it by its key like one never answered,
    // runs the after-effects not yet done, and then goes through.
    void aDamagedRecordedSale_isSettledAgain_andTheNextCheckoutGoesThrough_data()
    {
        QTest::addColumn<bool>("ignoreKey");
        QTest::addColumn<QJsonValue>("damaged");
        const QJsonObject notAList { { u"id"_s, 1 }, { u"payments"_s, u"x"_s } };
        QTest::newRow("payments not a list") << false << QJsonValue(notAList);
        QTest::newRow("payments not a list (key ignored)") << true << QJsonValue(notAList);
        QTest::newRow("not an object") << false << QJsonValue(7);
    }
    void aDamagedRecordedSale_isSettledAgain_andTheNextCheckoutGoesThrough()
    {
        QFETCH(bool, ignoreKey);
        QFETCH(QJsonValue, damaged);
        m_shop->idempotentWrites().setIgnoreKeys(ignoreKey);
        PendingSale pending = pendingWithPackageUsage();
        const auto sale = run(SaleService().recordSale(pending.body, pending.key));
        QVERIFY2(sale.value, qPrintable(sale.failureText()));
        pending.done = { QString::fromLatin1(PendingSale::kCreditTopUp),
            QString::fromLatin1(PendingSale::kCreditDeduction), QString::fromLatin1(PendingSale::kCustomerPackages) };
        QJsonObject stored = pending.toJson();
        stored.insert(u"sale"_s, damaged);
        const PendingSale readBack = PendingSale::fromJson(stored);
        QVERIFY(!readBack.isRecorded());
        QCOMPARE(readBack.key, pending.key);
        PendingSaleStore::save(readBack);
        restart();

        CartProvider next;
        fill(next);
        const auto checkout = run(next.completeSale(std::nullopt));
        QVERIFY2(checkout.value && *checkout.value, qPrintable(next.errorMessage().value_or(checkout.failureText())));
        QVERIFY(next.recoveredSale());
        QCOMPARE(next.recoveredSale()->id, sale.value->id);
        QCOMPARE(m_proxy->answeredCount("POST", "/api/customer-packages/5/use"), 1);
        next.finishPendingSale();
        QVERIFY(!PendingSaleStore::load());
        QCOMPARE(salesRecorded(), 2);
    }

    void aRefundSentAgainAfterALostAnswer_isRecordedOnce()
    {
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.quantity = 3;
        item.price = 12;
        request.items = { item };
        request.payments = { Payment { 1, u"เงินสด"_s, kTotal } };
        request.total = kTotal;
        request.receivedAmount = kTotal;
        const auto sale = run(SaleService().createSale(request));
        QVERIFY2(sale.value && sale.value->id, qPrintable(sale.failureText()));
        const double stock = stockOfFirstProduct();
        const QByteArray path = "/api/sales/" + QByteArray::number(*sale.value->id) + "/refund";
        m_proxy->enqueue("POST", path, Action::replace(504, "<html>504</html>", "text/html"));
        RefundState state(*sale.value, {});
        state.setQuantity(0, 1); // the sale's only line
        QVERIFY(!run(state.calculate()).value->has_value());
        const auto lost = run(state.process(RefundState::builtInCash()));
        QVERIFY(lost.value && !lost.value->ok);
        // The same refund again: its key answers the refund already recorded.
        const auto again = run(state.process(RefundState::builtInCash()));
        QVERIFY2(again.value && again.value->ok, qPrintable(again.value ? again.value->message : again.failureText()));
        QCOMPARE(m_proxy->answeredCount("POST", path), 2);
        QCOMPARE(stockOfFirstProduct(), stock + 1);
        QCOMPARE(salesRecorded(), 2); // the sale and one refund bill
    }

    void wipes_keepTheRecordButTheCompleteClearRemovesIt()
    {
        PendingSaleStore::save(
            PendingSale::make(QJsonObject { { u"total"_s, 1 } }, HeldBill {}, 3, core::Clock::now()));
        CartProvider cart;
        ShiftProvider shifts;
        CacheContext context;
        context.registerClearer(u"CartProvider"_s, [&cart] { core::runDetached(cart.clearCart(), u"test"_s); });
        context.registerClearer(u"ShiftProvider"_s, [&shifts] { shifts.clearShiftData(); });
        CacheManager::clearOnLogout(context);
        BaseApiService::clearStoredData();
        CacheManager::clearOnShiftClose(context);
        QVERIFY(PendingSaleStore::load());
        CacheManager::clearCompletelyAllLocalStorage(context);
        QVERIFY(!PendingSaleStore::load());
    }
};

QTEST_GUILESS_MAIN(TstOneSalePerCheckout)
#include "tst_one_sale_per_checkout.moc"
