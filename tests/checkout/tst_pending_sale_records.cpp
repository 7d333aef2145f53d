// Which of the cashier's sales is the pending one: created no earlier than the record (less the
// clocks' drift), with the same total and lines in any order; an identical sale sold before it
// is never taken for it. And the record's form read back whole.
#include "core/json_reader.h"
#include "models/pending_sale.h"
#include "models/sale_request.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Sale)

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

PendingSale pending()
{
    SaleRequest request;
    request.items = { line(1, 3, 12), line(2, 0.5, 40) };
    request.total = 56;
    return PendingSale::make(request.toJson(), HeldBill {}, 3, kWritten);
}

Sale recorded(QList<CartItem> items, double total, std::optional<QDateTime> created)
{
    Sale sale;
    sale.items = std::move(items);
    sale.total = total;
    sale.createdAt = std::move(created);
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
        QTest::addColumn<bool>("matches");
        const QList<CartItem> same { line(2, 0.5, 40), line(1, 3, 12) };
        QTest::newRow("same lines in another order, a second later") << recorded(same, 56, kWritten.addSecs(1)) << true;
        QTest::newRow("server clock 90 s behind") << recorded(same, 56, kWritten.addSecs(-90)) << true;
        QTest::newRow("an identical sale ten minutes before") << recorded(same, 56, kWritten.addSecs(-600)) << false;
        QTest::newRow("no time given") << recorded(same, 56, std::nullopt) << true;
        QTest::newRow("another total") << recorded(same, 56.01, kWritten) << false;
        QTest::newRow("another quantity") << recorded({ line(2, 1, 40), line(1, 3, 12) }, 56, kWritten) << false;
        QTest::newRow("a line more") << recorded(same + QList<CartItem> { line(3, 1, 0) }, 56, kWritten) << false;
        QTest::newRow("another price") << recorded({ line(2, 0.5, 40), line(1, 3, 11.99) }, 56, kWritten) << false;
    }

    void matches()
    {
        QFETCH(Sale, sale);
        QFETCH(bool, matches);
        QCOMPARE(pending().matches(sale, 120s), matches);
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
        QCOMPARE(back.createdAt, kWritten);
        QCOMPARE(back.sale, record.sale);
        QVERIFY(back.isDone(PendingSale::kCreditTopUp) && !back.isDone(PendingSale::kStock));
        QVERIFY(pending().key != pending().key); // a fresh key for each record
        QVERIFY_THROWS_EXCEPTION(core::JsonError, PendingSale::fromJson(QJsonObject { { u"key"_s, u""_s } }));
    }
};

QTEST_GUILESS_MAIN(TstPendingSaleRecords)
#include "tst_pending_sale_records.moc"
