// Which of the cashier's sales is the pending one: created no earlier than the record (by the
// server's clock, as measured, else allowing for a drift), by the same cashier in the same shift
// where the sale says (else by this terminal only), with the same total and lines in any order; an
// identical sale sold before it, another till's, or one without a time, is never taken for it. And
// the record's form read back whole.
#include "core/json_reader.h"
#include "models/selling/pending_sale.h"
#include "models/selling/sale_request.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Sale)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const QDateTime kWritten = QDateTime(QDate(2026, 12, 16), QTime(4, 0), Qt::UTC);

CartItem line(qint64 product, double quantity, double price)
{
    CartItem item;
    item.productId = product;
    item.quantity = quantity;
    item.price = price;
    return item;
}

// Sold by cashier 3 on terminal 1, in shift 7 unless asked for none.
PendingSale pending(bool withShift = true)
{
    SaleRequest request;
    request.items = { line(1, 3, 12), line(2, 0.5, 40) };
    request.total = 56;
    if (withShift)
        request.shiftId = 7;
    return PendingSale::make(request.toJson(), HeldBill {}, 3, kWritten, 1);
}

// A sale of terminal 1 that names no shift.
Sale recorded(QList<CartItem> items, double total, std::optional<QDateTime> created)
{
    Sale sale;
    sale.items = std::move(items);
    sale.total = total;
    sale.createdAt = std::move(created);
    sale.posTerminalId = 1;
    return sale;
}

} // namespace

class TstPendingSaleRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<Sale>("sale");
        // The server's clock less the device's, as its answers told; none: not measured.
        QTest::addColumn<std::optional<qint64>>("offset");
        QTest::addColumn<bool>("withShift"); // the pending sale was rung in shift 7
        QTest::addColumn<bool>("matches");
        const QList<CartItem> same { line(2, 0.5, 40), line(1, 3, 12) };
        const std::optional<qint64> none;
        QTest::newRow("same lines in another order, a second later")
            << recorded(same, 56, kWritten.addSecs(1)) << std::optional<qint64>(0) << true << true;
        QTest::newRow("server clock 90 s behind, measured")
            << recorded(same, 56, kWritten.addSecs(-89)) << std::optional<qint64>(-90) << true << true;
        QTest::newRow("server clock 90 s behind, not measured")
            << recorded(same, 56, kWritten.addSecs(-89)) << none << true << true;
        QTest::newRow("an identical sale a minute before, clocks agreeing")
            << recorded(same, 56, kWritten.addSecs(-60)) << std::optional<qint64>(0) << true << false;
        QTest::newRow("an identical sale ten minutes before")
            << recorded(same, 56, kWritten.addSecs(-600)) << none << true << false;
        QTest::newRow("no time given") << recorded(same, 56, std::nullopt) << none << true << false;
        QTest::newRow("another total") << recorded(same, 56.01, kWritten) << none << true << false;
        QTest::newRow("another quantity")
            << recorded({ line(2, 1, 40), line(1, 3, 12) }, 56, kWritten) << none << true << false;
        QTest::newRow("a line more") << recorded(same + QList<CartItem> { line(3, 1, 0) }, 56, kWritten) << none << true
                                     << false;
        QTest::newRow("another price") << recorded({ line(2, 0.5, 40), line(1, 3, 11.99) }, 56, kWritten) << none
                                       << true << false;
        Sale otherCashier = recorded(same, 56, kWritten.addSecs(1));
        otherCashier.cashierId = 4;
        QTest::newRow("another cashier") << otherCashier << none << true << false;
        Sale otherShift = recorded(same, 56, kWritten.addSecs(1));
        otherShift.shiftId = 8;
        QTest::newRow("another shift") << otherShift << none << true << false;
        Sale sameShift = otherShift;
        sameShift.shiftId = 7;
        sameShift.cashierId = 3;
        QTest::newRow("the same cashier and shift") << sameShift << none << true << true;
        Sale otherTill = recorded(same, 56, kWritten.addSecs(1));
        otherTill.posTerminalId = 2;
        QTest::newRow("no shift on the sale, another terminal's") << otherTill << none << true << false;
        Sale untold = recorded(same, 56, kWritten.addSecs(1));
        untold.posTerminalId.reset();
        QTest::newRow("no shift and no terminal on the sale") << untold << none << true << false;
        QTest::newRow("rung without a shift: this terminal's sale")
            << recorded(same, 56, kWritten.addSecs(1)) << none << false << true;
        QTest::newRow("rung without a shift: another terminal's") << otherTill << none << false << false;
        QTest::newRow("rung without a shift: a sale that names no terminal") << untold << none << false << false;
        QTest::newRow("rung without a shift: a sale of shift 8 on this terminal")
            << otherShift << none << false << true;
    }

    void matches()
    {
        QFETCH(Sale, sale);
        QFETCH(std::optional<qint64>, offset);
        QFETCH(bool, withShift);
        QFETCH(bool, matches);
        const PendingSale record = pending(withShift);
        std::optional<std::chrono::seconds> measured;
        if (offset)
            measured = std::chrono::seconds(*offset);
        QCOMPARE(record.matches(sale, record.lookUpStart(measured, 120s)), matches);
    }

    void readsBackWhole()
    {
        PendingSale record = pending();
        record.sale = QJsonObject { { u"id"_s, 9 }, { u"bill_number"_s, u"INV-9"_s } };
        record.done = { QString::fromLatin1(PendingSale::kCreditTopUp) };
        const PendingSale back = PendingSale::fromJson(record.toJson());
        QCOMPARE(back.key, record.key);
        QCOMPARE(back.body, record.body);
        QCOMPARE(back.userId, std::optional<qint64>(3));
        QCOMPARE(back.shiftId, std::optional<qint64>(7));
        QCOMPARE(back.terminalId, std::optional<qint64>(1));
        QCOMPARE(back.createdAt, kWritten);
        QCOMPARE(back.sale, record.sale);
        QVERIFY(back.isDone(PendingSale::kCreditTopUp) && !back.isDone(PendingSale::kStock));
        QVERIFY(pending().key != pending().key); // a fresh key for each record
        QVERIFY_THROWS_EXCEPTION(core::JsonError, PendingSale::fromJson(QJsonObject { { u"key"_s, u""_s } }));
    }
};

QTEST_GUILESS_MAIN(TstPendingSaleRecords)
#include "tst_pending_sale_records.moc"
