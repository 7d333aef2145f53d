// A debt payment whose answer was not definite meets the clerk's next payment of the same debt:
// the kept one is shown, the new one refused until the kept one is settled with its own key and
// body, and then the new one is booked under a key of its own.
#include "write_once_sale.h"

#include "../auth/auth_test_support.h"
#include "forwarding_proxy.h"
#include "providers/customers/customer_provider.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_list_state.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/kept_write_settler.h"
#include "providers/shifts/shift_provider.h"
#include "services/storage/pending_write_store.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::run;
using Action = testsupport::ForwardingProxy::Action;

namespace {

// What the server holds as paid on the debt, in satang, one entry per payment in order.
QList<qint64> paidOn(standin::StandinServer &shop, qint64 debt)
{
    QSqlQuery query(shop.database());
    QList<qint64> paid;
    if (!query.exec(u"SELECT allocations FROM debt_payments ORDER BY id"_s))
        return paid;
    while (query.next()) {
        for (const QJsonValue share : QJsonDocument::fromJson(query.value(0).toByteArray()).array()) {
            if (share[u"sale_id"].toInteger() == debt)
                paid.append(qRound64(share[u"amount"].toDouble() * 100));
        }
    }
    return paid;
}

Action lostAnswer(const QString &how)
{
    if (how == u"500")
        return Action::answerUnsent(500, R"({"success":false,"message":"พัง"})");
    if (how == u"504")
        return Action::replace(504, "<html>504</html>", "text/html");
    return Action::dropAfterAnswer();
}

} // namespace

void WriteOnceSale::keptDebtPayment_isSettledBeforeANewOne_data()
{
    QTest::addColumn<QString>("lost");
    QTest::addColumn<double>("kept");
    QTest::addColumn<double>("next");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<bool>("byItself"); // settled without the tap, as after a login
    QTest::newRow("500 before applying, then 30") << u"500"_s << 50.0 << 30.0 << false << false;
    QTest::newRow("504 after applying, then 30") << u"504"_s << 50.0 << 30.0 << false << false;
    QTest::newRow("answer dropped, then 30") << u"drop"_s << 50.0 << 30.0 << false << false;
    QTest::newRow("kept 10 over a restart, then 50") << u"drop"_s << 10.0 << 50.0 << true << false;
    QTest::newRow("500 kept over a restart, settled by itself, then 30") << u"500"_s << 50.0 << 30.0 << true << true;
}

void WriteOnceSale::keptDebtPayment_isSettledBeforeANewOne()
{
    QFETCH(QString, lost);
    QFETCH(double, kept);
    QFETCH(double, next);
    QFETCH(bool, restarted);
    QFETCH(bool, byItself);
    const qint64 debt = sellOnCredit(200);
    QVERIFY(debt);
    m_proxy->enqueue("POST", "/api/debt-payments", lostAnswer(lost));
    {
        DebtDetailState first(debt, *m_sales, *m_settings);
        QVERIFY(authtest::runVoid(first.load()).value);
        const auto paid = run(first.pay(1, kept));
        QVERIFY(paid.value && !paid.value->ok);
        const QString awaiting = u"รอผลจากเซิร์ฟเวอร์: ชำระ "_s + (kept == 50 ? u"50.00"_s : u"10.00"_s) + u" บาท"_s;
        QCOMPARE(paid.value->message, awaiting);
        QCOMPARE(first.keptPaymentsText(), awaiting);
    }
    if (restarted)
        restart();
    const QList<qint64> before = paidOn(*m_shop, debt);
    // The debt opened again: the kept payment is shown and a new amount is refused meanwhile,
    // from the detail as from the list's bulk payment.
    DebtDetailState detail(debt, *m_sales, *m_settings);
    QVERIFY(authtest::runVoid(detail.load()).value);
    QVERIFY(detail.hasKeptPayment());
    const auto refused = run(detail.pay(1, next));
    QVERIFY(refused.value && !refused.value->ok);
    QCOMPARE(refused.value->message, PendingWriteStore::keptFirstText());
    DebtTabState list(DebtTabState::Kind::all, *m_sales);
    QVERIFY(run(list.load()).value.value_or(false));
    QVERIFY(list.hasKeptPayment());
    // A debt paid in part is no longer offered to the bulk payment.
    if (list.selectableCount() > 0) {
        list.toggleAll();
        const auto bulk = run(list.payBulk(1));
        QVERIFY(bulk.value && !bulk.value->ok);
        QCOMPARE(bulk.value->message, PendingWriteStore::keptFirstText());
    }
    QCOMPARE(paidOn(*m_shop, debt), before);

    if (byItself) {
        CustomerProvider customers;
        ShiftProvider shifts;
        KeptWriteSettler settler(*m_sales, customers, shifts);
        QCOMPARE(run(settler.settleAll()).value, 0);
        // The open debt reads what is owed again by itself.
        QTRY_COMPARE(qRound64(detail.remaining() * 100), qRound64((200 - kept) * 100));
    } else {
        const auto settled = run(detail.resendKept());
        QVERIFY2(settled.value && settled.value->ok, qPrintable(settled.value ? settled.value->message : u"-"_s));
    }
    QVERIFY(!detail.hasKeptPayment());
    QVERIFY(!list.hasKeptPayment());
    const auto booked = run(detail.pay(1, next));
    QVERIFY(booked.value && booked.value->ok);
    QCOMPARE(paidOn(*m_shop, debt), (QList<qint64> { qRound64(kept * 100), qRound64(next * 100) }));
    QCOMPARE(qRound64(detail.remaining() * 100), qRound64((200 - kept - next) * 100));
    QVERIFY(PendingWriteStore::kept().isEmpty());
}

void WriteOnceSale::keptBulkPayment_holdsOnlyTheDebtsItPays()
{
    const qint64 first = sellOnCredit(200);
    const qint64 second = sellOnCredit(100);
    const qint64 other = sellOnCredit(40);
    QVERIFY(first && second && other);
    DebtTabState list(DebtTabState::Kind::all, *m_sales);
    QVERIFY(run(list.load()).value.value_or(false));
    list.toggle(first);
    list.toggle(second);
    m_proxy->enqueue("POST", "/api/debt-payments", Action::replace(504, "<html>504</html>", "text/html"));
    const auto unclear = run(list.payBulk(1));
    QVERIFY(unclear.value && !unclear.value->ok);
    QCOMPARE(unclear.value->message, u"รอผลจากเซิร์ฟเวอร์: ชำระ 300.00 บาท"_s);
    restart();
    // One of its debts is held; a debt outside it is not.
    DebtDetailState held(second, *m_sales, *m_settings);
    QVERIFY(authtest::runVoid(held.load()).value);
    QCOMPARE(held.keptPaymentsText(), u"รอผลจากเซิร์ฟเวอร์: ชำระ 300.00 บาท"_s);
    QCOMPARE(run(held.pay(1, 30)).value->message, PendingWriteStore::keptFirstText());
    DebtDetailState free(other, *m_sales, *m_settings);
    QVERIFY(authtest::runVoid(free.load()).value);
    QVERIFY(run(free.pay(1, 40)).value->ok);

    DebtTabState reopened(DebtTabState::Kind::all, *m_sales);
    QVERIFY(run(reopened.load()).value.value_or(false));
    QCOMPARE(reopened.keptPaymentsText(), u"รอผลจากเซิร์ฟเวอร์: ชำระ 300.00 บาท"_s);
    QVERIFY(run(reopened.resendKept()).value->ok);
    QCOMPARE(paidOn(*m_shop, first), QList<qint64> { 20000 });
    QCOMPARE(paidOn(*m_shop, second), QList<qint64> { 10000 });
    QCOMPARE(paidOn(*m_shop, other), QList<qint64> { 4000 });
    QVERIFY(!reopened.hasKeptPayment());
}
