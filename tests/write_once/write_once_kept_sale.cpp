// A recorded sale's after-effect whose answers all left it open is reported as awaiting the
// server, never as failed, and is sent again with its key at the next start; only a refusal is
// listed as failed.
#include "write_once_sale.h"

#include "write_once_fixtures.h"

#include "../auth/auth_test_support.h"
#include "forwarding_proxy.h"
#include "models/shifts/shift.h"
#include "providers/customers/customer_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/kept_write_settler.h"
#include "providers/shifts/shift_provider.h"
#include "services/login/auth_service.h"
#include "services/selling/kept_cart_store.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/cache_manager.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_keys.h"
#include "standin_server.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::run;
using Action = testsupport::ForwardingProxy::Action;
using wotest::creditCustomer;
using wotest::line;

// The rows differ in how the attempts end and in the one text afterEffectFailures() must then
// hold: an unclear write carries the awaiting prefix, a refused one stands there under its bare
// name.
void WriteOnceSale::unclearAfterEffect_isAwaitedNotFailed_data()
{
    QTest::addColumn<Kind>("kind");
    // True answers each attempt with a 422 that the server never sees the request for; false lets
    // the server apply the write and swaps its answer for a 504.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("refusedLater"); // the next start's re-send is refused
    QTest::newRow("deduction: 504 after applying, twice")
        << Kind::CreditDeduction << false << u"รอผลจากเซิร์ฟเวอร์: หัก credit balance"_s << false;
    QTest::newRow("top-up: 504 after applying, twice")
        << Kind::CreditTopUp << false << u"รอผลจากเซิร์ฟเวอร์: เติม credit balance"_s << false;
    QTest::newRow("package: 504 after applying, twice")
        << Kind::Package << false << u"รอผลจากเซิร์ฟเวอร์: สร้างแพ็คเกจลูกค้า"_s << false;
    QTest::newRow("package use: 504 after applying, twice")
        << Kind::PackageUse << false << u"รอผลจากเซิร์ฟเวอร์: ใช้สิทธิ์แพ็คเกจ"_s << false;
    // Here the server has already applied the deduction when the re-send is refused, so the
    // refusal has to reach the cashier although the balance was charged.
    QTest::newRow("deduction: 504 twice, refused at the next start")
        << Kind::CreditDeduction << false << u"รอผลจากเซิร์ฟเวอร์: หัก credit balance"_s << true;
    QTest::newRow("deduction refused") << Kind::CreditDeduction << true << u"หัก credit balance"_s << false;
}

// Runs one sale whose after-effect gets no clear answer, then a restart that settles it. Applied
// writes are measured as a difference from a count taken after prepare(), so whatever prepare()
// put there does not matter.
void WriteOnceSale::unclearAfterEffect_isAwaitedNotFailed()
{
    QFETCH(Kind, kind);
    QFETCH(bool, refused);
    QFETCH(QString, listed);
    QFETCH(bool, refusedLater);
    prepare(kind);
    const qint64 before = appliedCount(kind);
    const QByteArray route = routeOf(kind);
    const Action lost = refused ? Action::answerUnsent(422, R"({"success":false,"message":"ไม่พอ"})")
                                : Action::replace(504, "<html>504</html>", "text/html");
    // One action for each attempt, so that none of them gets the server's true answer. With one
    // fewer the last attempt would be answered normally and nothing would be left to await.
    for (int attempt = 0; attempt < CartAfterEffects::kAttempts; ++attempt)
        m_proxy->enqueue("POST", route, lost);
    {
        CartProvider cart;
        fillSale(cart, kind);
        // The balance check has to pass before the sale, so that the failure listed below can only
        // come from the deduction itself.
        if (kind == Kind::CreditDeduction)
            QVERIFY(*run(cart.validateCreditBalance()).value);
        const auto sale = run(cart.completeSale(std::nullopt));
        // Only the after-effect's route has spoiled answers: the sale itself is recorded, and an
        // open after-effect must not turn it into a failed sale.
        QVERIFY(sale.value && sale.value->has_value());
        QCOMPARE(cart.afterEffectFailures(), QStringList { listed });
        // Closes the recorded sale, so that the next start finds only the kept after-effect and
        // reports no pending sale.
        cart.finishPendingSale();
    }
    // The server saw the 504 row's write on each attempt and still counts 1, because the attempts
    // share a key. The 422 row never got there and counts 0.
    QCOMPARE(appliedCount(kind) - before, refused ? 0 : 1);
    QCOMPARE(PendingWriteStore::kept().size(), refused ? 0 : 1);
    // A refusal is a definite answer, so nothing was kept and there is nothing for a next start to
    // send.
    if (refused)
        return;
    // Settled at the next start, not left for the customer's next sale.
    QVERIFY(StorageService::loadUnsentPackageUsage().isEmpty());
    // The next start settles it with its key: the server answers it as first applied, or
    // refuses it, and then the counter tells the cashier.
    restart();
    if (refusedLater)
        m_proxy->enqueue("POST", route, Action::answerUnsent(422, R"({"success":false,"message":"ไม่พอ"})"));
    CartProvider next;
    next.setSettingsProvider(m_settings.get());
    // None speaks of the sale, which was finished above. The same call also re-sends the kept
    // after-effect, which is why the store is empty right after it.
    QCOMPARE(*run(next.resolvePendingSale()).value, CartProvider::PendingOutcome::None);
    QVERIFY(PendingWriteStore::kept().isEmpty());
    // Still 1 in both endings: an accepted re-send is answered by its key, and the 422 comes from
    // the proxy without the server applying or undoing anything.
    QCOMPARE(appliedCount(kind) - before, 1);
    QCOMPARE(next.keptAfterEffectsRefused().size(), refusedLater ? 1 : 0);
    if (refusedLater)
        QVERIFY(next.keptAfterEffectsRefused().constFirst().startsWith(u"หัก credit balance 12.00 บาท"_s));
}

void WriteOnceSale::keptSale_meetsAClosedShift_data()
{
    QTest::addColumn<bool>("booked");
    QTest::newRow("booked before the close: its key answers the sale") << true;
    QTest::newRow("never reached the server: refused, then into the next shift") << false;
}

// Leaves a sale unresolved in a shift that is then closed, and follows it over a restart. A booked
// sale ends at its first re-send; an unbooked one has to wait for another shift.
void WriteOnceSale::keptSale_meetsAClosedShift()
{
    QFETCH(bool, booked);
    sellFirstSaleOfTheDay();
    const qint64 shift = openShift();
    QVERIFY(shift);
    // Counted after the day's first sale, so that sale is not part of the differences below.
    const qint64 before = appliedCount(Kind::Sale);
    // Both posts of the checkout lose their answers.
    const Action lost = booked ? Action::dropAfterAnswer() : Action::dropBeforeSending();
    // dropAfterAnswer() leaves the sale booked with only its answer lost, while
    // dropBeforeSending() keeps it from the server. The checkout cannot tell the two apart.
    m_proxy->enqueue("POST", "/api/sales", lost);
    m_proxy->enqueue("POST", "/api/sales", lost);
    {
        CartProvider cart;
        fillSale(cart, Kind::Sale);
        const auto sale = run(cart.completeSale(shift));
        // No sale comes back, and that is what leaves it kept for the next start.
        QVERIFY(sale.value && !sale.value->has_value());
    }
    QSqlQuery query(m_shop->database());
    // Closed directly in the database, so the program is not told and the kept sale still names
    // this shift.
    QVERIFY(query.exec(u"UPDATE shifts SET status = 'closed', end_time = '2026-01-01T00:00:00' WHERE id = "_s
        + QString::number(shift)));
    restart();
    {
        CartProvider next;
        next.setSettingsProvider(m_settings.get());
        // Passing no shift means there is none to move the sale into, so an unbooked sale can only
        // stay unresolved here.
        const auto outcome = run(next.resolvePendingSale(std::nullopt));
        QCOMPARE(
            *outcome.value, booked ? CartProvider::PendingOutcome::Recorded : CartProvider::PendingOutcome::Unresolved);
        if (booked) {
            next.finishPendingSale();
            QCOMPARE(appliedCount(Kind::Sale) - before, 1);
            QVERIFY(!PendingSaleStore::load());
            return;
        }
        QCOMPARE(next.errorMessage().value_or(QString()), u"ขายไว้ในกะที่ปิดแล้ว เปิดกะใหม่เพื่อบันทึก"_s);
        // The refused sale must remain stored, or the next shift would have nothing to record.
        QVERIFY(PendingSaleStore::load());
    }
    QCOMPARE(appliedCount(Kind::Sale) - before, 0);
    // A shift open on this terminal again: the kept sale goes into it, once.
    const qint64 nextShift = openShift();
    // The ids must differ, otherwise the shift_id check at the end could not tell the new shift
    // from the closed one.
    QVERIFY(nextShift && nextShift != shift);
    // The first start records the sale and clears it from the store; the second finds nothing,
    // which shows it is not sent again.
    for (int start = 0; start < 2; ++start) {
        CartProvider counter;
        counter.setSettingsProvider(m_settings.get());
        const auto outcome = run(counter.resolvePendingSale(nextShift));
        QCOMPARE(
            *outcome.value, start == 0 ? CartProvider::PendingOutcome::Recorded : CartProvider::PendingOutcome::None);
        counter.finishPendingSale();
    }
    QCOMPARE(appliedCount(Kind::Sale) - before, 1);
    // The count above rose by one, so the row with the highest id is the kept sale.
    QVERIFY(query.exec(u"SELECT shift_id FROM sales ORDER BY id DESC LIMIT 1"_s) && query.next());
    QCOMPARE(query.value(0).toLongLong(), nextShift);
}

void WriteOnceSale::cartInProgress_comesBackToItsUserAndShift_data()
{
    QTest::addColumn<QString>("then");
    // Number of cart lines that come back: both or none, never a part of the cart.
    QTest::addColumn<int>("restored");
    QTest::newRow("same user, shift still open") << u"restart"_s << 2;
    QTest::newRow("another user signed in") << u"another user"_s << 0;
    QTest::newRow("the shift closed meanwhile") << u"shift closed"_s << 0;
    QTest::newRow("the cart cleared before the restart") << u"cleared"_s << 0;
    QTest::newRow("the cart paid before the restart") << u"paid"_s << 0;
    QTest::newRow("logged out before the restart") << u"logged out"_s << 0;
}

void WriteOnceSale::cartInProgress_comesBackToItsUserAndShift()
{
    QFETCH(QString, then);
    QFETCH(int, restored);
    // Writes the terminal's current shift straight into the secure store, without asking the
    // server. A second call overwrites the first, so the same id can turn from open to closed.
    const auto holdShift = [](qint64 id, const QString &status) {
        Shift shift;
        shift.id = id;
        shift.status = status;
        SecureStore::write(StoreKeys::currentShift, QString::fromUtf8(QJsonDocument(shift.toJson()).toJson()));
    };
    holdShift(41, u"open"_s);
    {
        CartProvider cart;
        cart.setSettingsProvider(m_settings.get());
        // Nothing is kept at first, so lines restored later can only come from this test's cart.
        QCOMPARE(*run(cart.restoreKeptCart()).value, 0);
        // The lines are assigned directly through items(), so the totals are recalculated
        // explicitly below.
        cart.items() = { line(1, u"สินค้า 1"_s, 2, 12), line(3, u"สินค้า 3"_s, 1, 5) };
        cart.setSelectedCustomer(creditCustomer());
        cart.setSaleNotes(u"ส่งบ่ายนี้"_s, std::nullopt);
        QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
        QVERIFY(authtest::runVoid(cart.flushKeptCart()).value);
        QVERIFY(KeptCartStore::load());
        if (then == u"cleared")
            QVERIFY(authtest::runVoid(cart.clearCart()).value);
        if (then == u"paid") {
            // Pays the cart exactly: 2 x 12 + 1 x 5 = 29.
            cart.addPayment(1, u"เงินสด"_s, 29);
            const auto sale = run(cart.completeSale(std::nullopt));
            QVERIFY(sale.value && sale.value->has_value());
            // The cart may empty only after completeSale() has returned, so this waits with the
            // event loop running.
            QTRY_VERIFY(cart.items().isEmpty());
            cart.finishPendingSale();
        }
        // Waits until the last state of the cart is written, so that a cleared or paid cart is
        // judged by what is stored and not by the earlier copy.
        QVERIFY(authtest::runVoid(cart.flushKeptCart()).value);
        // Killed: nothing more is written.
    }
    // Runs after the cart is gone, so no living cart can write its lines back after the logout has
    // cleared them.
    if (then == u"logged out") {
        CacheContext context;
        CacheManager::clearOnLogout(context);
    }
    restart();
    // The login comes after the restart and before the restore, so the kept cart meets a user it
    // does not belong to.
    if (then == u"another user")
        QVERIFY(!run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
    // The id stays 41 and only the status changes, so it is the closing alone that keeps the cart
    // from coming back.
    if (then == u"shift closed")
        holdShift(41, u"closed"_s);
    CartProvider next;
    next.setSettingsProvider(m_settings.get());
    QCOMPARE(*run(next.restoreKeptCart()).value, restored);
    QCOMPARE(next.items().size(), restored);
    if (restored == 0)
        return;
    // Quantity, customer and note are checked too, since a matching line count alone would not
    // show that the cart came back whole.
    QCOMPARE(next.items().first().quantity, 2.0);
    QVERIFY(next.selectedCustomer() && next.selectedCustomer()->id == 1);
    QCOMPARE(next.saleNote1().value_or(QString()), u"ส่งบ่ายนี้"_s);
}

// A drawer movement of 50 is booked with its answer lost, a 30 is refused while the 50 is kept,
// and the 30 is booked once the 50 is settled.
void WriteOnceSale::keptDrawerMovement_isSettledBeforeANewOne()
{
    prepare(Kind::DrawerIn);
    const QByteArray route = routeOf(Kind::DrawerIn);
    m_proxy->enqueue("POST", route, Action::replace(504, "<html>504</html>", "text/html"));
    ShiftProvider shifts;
    QVERIFY(!run(shifts.addDrawerCashRecord(u"in"_s, u"ทอน"_s, m_shiftId, 50)).value);
    // The provider object lives on past this point, but the pending text is read through a static
    // call with only the shift id, so it has to come from what the device kept.
    restart();
    // The dialog opened after the restart shows the kept movement; another amount is refused.
    QCOMPARE(ShiftProvider::pendingDrawerCashText(m_shiftId), u"รอผลจากเซิร์ฟเวอร์: เงินเข้า 50.00 บาท"_s);
    const auto refused = run(shifts.addDrawerCashRecord(u"in"_s, u"ทอน"_s, m_shiftId, 30));
    QCOMPARE(refused.failureText(), PendingWriteStore::keptFirstText());
    // Settled by itself, as after the login: the server answers its key with the 50 it booked;
    // then the 30 is a movement of its own.
    SalesProvider sales;
    CustomerProvider customers;
    KeptWriteSettler settler(sales, customers, shifts);
    // settleAll() returns how many writes are still unclear, so 0 means the 50 got its definite
    // answer.
    QCOMPARE(run(settler.settleAll()).value, 0);
    QVERIFY(run(shifts.addDrawerCashRecord(u"in"_s, u"ทอน"_s, m_shiftId, 30)).value);
    QSqlQuery query(m_shop->database());
    // Limited to this reason and shift, so other drawer movements do not count.
    QVERIFY(query.exec(u"SELECT amount FROM drawer_cash WHERE reason = 'ทอน' AND shift_id = "_s
        + QString::number(m_shiftId) + u" ORDER BY id"_s));
    QList<double> amounts;
    while (query.next())
        amounts << query.value(0).toDouble();
    // The 50 was sent twice and stands once; the refused 30 left no row, so only its later booking
    // appears.
    QCOMPARE(amounts, (QList<double> { 50, 30 }));
}
