// A recorded sale's after-effect whose answers all left it open is reported as awaiting the
// server, never as failed, and is sent again with its key at the next start; only a refusal is
// listed as failed.
#include "write_once_sale.h"

#include "../auth/auth_test_support.h"
#include "forwarding_proxy.h"
#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/pending_write_store.h"
#include "standin_server.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::run;
using Action = testsupport::ForwardingProxy::Action;

void WriteOnceSale::unclearAfterEffect_isAwaitedNotFailed_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("listed");
    QTest::newRow("deduction: 504 after applying, twice")
        << Kind::CreditDeduction << false << u"รอผลจากเซิร์ฟเวอร์: หัก credit balance"_s;
    QTest::newRow("top-up: 504 after applying, twice")
        << Kind::CreditTopUp << false << u"รอผลจากเซิร์ฟเวอร์: เติม credit balance"_s;
    QTest::newRow("package: 504 after applying, twice")
        << Kind::Package << false << u"รอผลจากเซิร์ฟเวอร์: สร้างแพ็คเกจลูกค้า"_s;
    QTest::newRow("deduction refused") << Kind::CreditDeduction << true << u"หัก credit balance"_s;
}

void WriteOnceSale::unclearAfterEffect_isAwaitedNotFailed()
{
    QFETCH(Kind, kind);
    QFETCH(bool, refused);
    QFETCH(QString, listed);
    prepare(kind);
    const qint64 before = appliedCount(kind);
    const QByteArray route = routeOf(kind);
    const Action lost = refused ? Action::answerUnsent(422, R"({"success":false,"message":"ไม่พอ"})")
                                : Action::replace(504, "<html>504</html>", "text/html");
    for (int attempt = 0; attempt < CartAfterEffects::kAttempts; ++attempt)
        m_proxy->enqueue("POST", route, lost);
    {
        CartProvider cart;
        fillSale(cart, kind);
        if (kind == Kind::CreditDeduction)
            QVERIFY(*run(cart.validateCreditBalance()).value);
        const auto sale = run(cart.completeSale(std::nullopt));
        QVERIFY(sale.value && sale.value->has_value());
        QCOMPARE(cart.afterEffectFailures(), QStringList { listed });
        cart.finishPendingSale();
    }
    QCOMPARE(appliedCount(kind) - before, refused ? 0 : 1);
    QCOMPARE(PendingWriteStore::kept().size(), refused ? 0 : 1);
    if (refused)
        return;
    // The next start settles it with its key: the server answers it as first applied.
    restart();
    CartProvider next;
    next.setSettingsProvider(m_settings.get());
    QCOMPARE(*run(next.resolvePendingSale()).value, CartProvider::PendingOutcome::None);
    QVERIFY(PendingWriteStore::kept().isEmpty());
    QCOMPARE(appliedCount(kind) - before, 1);
}

void WriteOnceSale::keptSale_meetsAClosedShift_data()
{
    QTest::addColumn<bool>("booked");
    QTest::newRow("booked before the close: its key answers the sale") << true;
    QTest::newRow("never reached the server: refused, then into the next shift") << false;
}

void WriteOnceSale::keptSale_meetsAClosedShift()
{
    QFETCH(bool, booked);
    sellFirstSaleOfTheDay();
    const qint64 shift = openShift();
    QVERIFY(shift);
    const qint64 before = appliedCount(Kind::Sale);
    // Both posts of the checkout lose their answers.
    const Action lost = booked ? Action::dropAfterAnswer() : Action::dropBeforeSending();
    m_proxy->enqueue("POST", "/api/sales", lost);
    m_proxy->enqueue("POST", "/api/sales", lost);
    {
        CartProvider cart;
        fillSale(cart, Kind::Sale);
        const auto sale = run(cart.completeSale(shift));
        QVERIFY(sale.value && !sale.value->has_value());
    }
    QSqlQuery query(m_shop->database());
    QVERIFY(query.exec(u"UPDATE shifts SET status = 'closed', end_time = '2026-01-01T00:00:00' WHERE id = "_s
        + QString::number(shift)));
    restart();
    {
        CartProvider next;
        next.setSettingsProvider(m_settings.get());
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
        QVERIFY(PendingSaleStore::load());
    }
    QCOMPARE(appliedCount(Kind::Sale) - before, 0);
    // A shift open on this terminal again: the kept sale goes into it, once.
    const qint64 nextShift = openShift();
    QVERIFY(nextShift && nextShift != shift);
    for (int start = 0; start < 2; ++start) {
        CartProvider counter;
        counter.setSettingsProvider(m_settings.get());
        const auto outcome = run(counter.resolvePendingSale(nextShift));
        QCOMPARE(
            *outcome.value, start == 0 ? CartProvider::PendingOutcome::Recorded : CartProvider::PendingOutcome::None);
        counter.finishPendingSale();
    }
    QCOMPARE(appliedCount(Kind::Sale) - before, 1);
    QVERIFY(query.exec(u"SELECT shift_id FROM sales ORDER BY id DESC LIMIT 1"_s) && query.next());
    QCOMPARE(query.value(0).toLongLong(), nextShift);
}
