// The sales history's calls against the stand-in shop: the list's filters and paging, a refund
// that brings the goods back and marks what is left to refund, the refund's body, and a customer
// attached to a recorded sale.
#include "providers/sales/sales_provider.h"
#include "sales_fixture.h"
#include "services/customers/customer_service.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using authtest::run;
using salestest::line;

namespace {

// A recorded sale written straight into the shop's table: its bill, cashier and UTC time.
void seedSale(standin::StandinServer &server, qint64 id, const QString &bill, qint64 userId, const QString &createdAt)
{
    // The same sale is written twice, as table columns and as the JSON record beside them. Id,
    // bill, cashier, time and the total of 10 must agree in both, or a filter and the sale it
    // returns would tell different stories.
    const QJsonObject record { { u"id"_s, id }, { u"bill_number"_s, bill }, { u"user_id"_s, userId },
        { u"status"_s, u"completed"_s }, { u"total"_s, 10 }, { u"created_at"_s, createdAt },
        { u"items"_s, QJsonArray() }, { u"payments"_s, QJsonArray() } };
    QSqlQuery query(server.database());
    query.prepare(u"INSERT INTO sales (id, bill_number, user_id, total_amount, created_at, record)"
                  " VALUES (?, ?, ?, 10, ?, ?)"_s);
    query.addBindValue(id);
    query.addBindValue(bill);
    query.addBindValue(userId);
    query.addBindValue(createdAt);
    query.addBindValue(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    // A failed QVERIFY2 in a helper leaves only the helper. The failure is recorded, but the
    // calling test goes on with the sale missing.
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Keeps the page's order, so comparing the result checks the sorting as well as the selection. A
// sale without a bill number becomes an empty string and shows up as a mismatch instead of
// vanishing.
QStringList bills(const PaginationResponse<Sale> &page)
{
    QStringList out;
    for (const Sale &sale : page.data())
        out << sale.billNumber.value_or(QString());
    return out;
}

} // namespace

// The slots that need a shop each build their own, so no sale or stock count passes from one test
// to the next.
class TestSalesService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listFiltersAndPages_data()
    {
        QTest::addColumn<std::optional<QString>>("bill");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<std::optional<qint64>>("user");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("totalPages");
        // Qt Test checks each streamed value against its column's exact type, so an absent filter
        // has to be a typed empty optional, and a present one is wrapped in std::optional by hand.
        const std::optional<QString> none;
        QTest::newRow("all, newest first") << none << 1 << 10 << none << none << std::optional<qint64>()
                                           << QStringList { u"B5"_s, u"B4"_s, u"B3"_s, u"B2"_s, u"B1"_s } << 1;
        // Two to a page splits the five sales into B5 B4, B3 B2 and B1: page two holds B3 and B2,
        // and there are three pages.
        QTest::newRow("second page of two")
            << none << 2 << 2 << none << none << std::optional<qint64>() << QStringList { u"B3"_s, u"B2"_s } << 3;
        QTest::newRow("bill number") << std::optional<QString>(u"B2"_s) << 1 << 10 << none << none
                                     << std::optional<qint64>() << QStringList { u"B2"_s } << 1;
        // These sales were made at 10:00 UTC, 17:00 on the same day in Bangkok, so both end days
        // are counted whole and the choice does not hang on the time zone.
        QTest::newRow("days inclusive") << none << 1 << 10 << std::optional<QString>(u"2026-12-02"_s)
                                        << std::optional<QString>(u"2026-12-03"_s) << std::optional<qint64>()
                                        << QStringList { u"B3"_s, u"B2"_s } << 1;
        // B5 was sold at 01:30 in Bangkok on the 5th, still the 4th in UTC.
        QTest::newRow("days are the shop's")
            << none << 1 << 10 << std::optional<QString>(u"2026-12-05"_s) << std::optional<QString>(u"2026-12-05"_s)
            << std::optional<qint64>() << QStringList { u"B5"_s } << 1;
        // The seeding gives cashier 7 the even bills and cashier 8 the odd ones, B5 included.
        QTest::newRow("one cashier") << none << 1 << 10 << none << none << std::optional<qint64>(7)
                                     << QStringList { u"B4"_s, u"B2"_s } << 1;
        // An empty result has zero pages, not one, while the current page is still the page asked
        // for.
        QTest::newRow("nothing matches") << std::optional<QString>(u"NONE"_s) << 1 << 10 << none << none
                                         << std::optional<qint64>() << QStringList() << 0;
    }

    void listFiltersAndPages()
    {
        QFETCH(std::optional<QString>, bill);
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(std::optional<qint64>, user);
        QFETCH(QStringList, expected);
        QFETCH(int, totalPages);
        salestest::Shop shop;
        QVERIFY(shop.ok);
        // Gives B1 to B4 the ids 101 to 104, one a day from 1 to 4 December. B5 follows separately
        // because its time has to straddle midnight.
        for (int i = 1; i <= 4; ++i)
            seedSale(shop.server, 100 + i, u"B"_s + QString::number(i), i % 2 == 0 ? 7 : 8,
                u"2026-12-0"_s + QString::number(i) + u"T10:00:00.000Z"_s);
        seedSale(shop.server, 105, u"B5"_s, 8, u"2026-12-04T18:30:00.000Z"_s);
        SalesProvider sales;
        const auto answer = run(sales.getSales(bill, page, perPage, start, end, user));
        // Has to come before the lines below, which dereference the value.
        QVERIFY2(answer.value, qPrintable(answer.failureText()));
        QCOMPARE(bills(*answer.value), expected);
        QCOMPARE(answer.value->pagination().totalPages(), totalPages);
        QCOMPARE(answer.value->pagination().currentPage(), page);
    }

    // Part of a sale is refunded twice, the goods come back each time, the lines say what is
    // left, and asking for more than is left or refunding a refund bill is refused.
    void refundBringsGoodsBackAndMarksTheSale()
    {
        salestest::Shop shop;
        QVERIFY(shop.ok);
        // Taken from the shop before the sale, so the stock checks below are differences and do
        // not depend on how much it starts with.
        const double before = shop.stockOf(1);
        const std::optional<Sale> sale = shop.record({ line(1, 3, 50), line(2, 1, 20) });
        QVERIFY(sale && sale->id);
        QCOMPARE(shop.stockOf(1), before - 3);

        SaleService service;
        // Pays for exactly one piece of product 1 at 50, which is what the first refund takes
        // back.
        const QJsonObject payment { { u"method_id"_s, 1 }, { u"amount"_s, 50 } };
        const QJsonObject one { { u"product_id"_s, 1 }, { u"quantity"_s, 1 } };
        const auto first = run(service.createRefund(*sale->id, { one }, { payment }));
        QVERIFY2(first.value, qPrintable(first.failureText()));
        const QString refundBill = first.value->value(u"bill_number").toString();
        QVERIFY(refundBill.startsWith(u"RF"_s));
        QCOMPARE(shop.stockOf(1), before - 2);

        // The sale is fetched again after each refund, because the object from recording it is a
        // copy from before and does not change.
        Sale after = *run(service.getSale(*sale->id)).value;
        QCOMPARE(after.items.at(0).refundedQuantity, 1.0);
        QVERIFY(!after.items.at(0).isFullyRefunded);
        QVERIFY(after.refundInfo && after.refundInfo->refundable && after.refundInfo->hasPartialRefund);

        // One of three pieces is already back, so 2 are left and 2.5 is too many. The stock check
        // after it shows that a refused refund moves no goods.
        QVERIFY(run(service.createRefund(
                        *sale->id, { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 2.5 } } }, { payment }))
                    .failure);
        QCOMPARE(shop.stockOf(1), before - 2);
        const QJsonObject rest { { u"product_id"_s, 2 }, { u"quantity"_s, 1 } };
        const QJsonObject two { { u"product_id"_s, 1 }, { u"quantity"_s, 2 } };
        // The refund pays out what it refunds: 2 × 50 + 20.
        const QJsonObject wholeRest { { u"method_id"_s, 1 }, { u"amount"_s, 120 } };
        // The goods are right but the payment is 50 instead of 120, so this is refused. The next
        // call sends the same goods with the full amount and passes, which also shows that the
        // refusal used up nothing of what was left.
        QVERIFY(run(service.createRefund(*sale->id, { two, rest }, { payment })).failure);
        QVERIFY(run(service.createRefund(*sale->id, { two, rest }, { wholeRest })).value);
        // Three sold, one returned and then two: the stock is back where it began.
        QCOMPARE(shop.stockOf(1), before);
        after = *run(service.getSale(*sale->id)).value;
        QVERIFY(after.items.at(0).isFullyRefunded && after.items.at(1).isFullyRefunded);
        QVERIFY(after.refundInfo && !after.refundInfo->refundable);

        // The refund bill is listed as one, with a total of its own and no refund of its own.
        const PaginationResponse<Sale> listed = *run(service.getSales(refundBill, 1, 10)).value;
        QCOMPARE(listed.data().size(), 1);
        QVERIFY(listed.data().first().isRefund);
        // The first refund alone, one piece at 50, with its sign turned. Neither the sale's 170
        // nor the second refund's 120 enters into it.
        QCOMPARE(listed.data().first().total, -50.0);
        QVERIFY(run(service.createRefund(*listed.data().first().id, { one }, { payment })).failure);
    }

    void refundBodyCarriesDiscountsOnlyWhenSelected()
    {
        // The outer braces make the list and the next pair its single object. The quantity of 1.5
        // shows that a fraction reaches the body unrounded.
        const QList<QJsonObject> items { { { u"product_id"_s, 4 }, { u"quantity"_s, 1.5 } } };
        const QList<QJsonObject> payments { { { u"method_id"_s, 2 }, { u"amount"_s, 80 } } };
        Discount discount;
        discount.id = 3;
        discount.amount = 20;
        discount.description = u"ลด 20"_s;
        const QJsonObject with = SaleService::refundBody(items, payments, QList<Discount> { discount });
        QCOMPARE(with.value(u"items"_s).toArray().first().toObject(), items.first());
        QCOMPARE(with.value(u"payments"_s).toArray().first().toObject(), payments.first());
        QCOMPARE(with.value(u"discounts"_s).toArray().first().toObject().value(u"amount"_s).toDouble(), 20.0);
        // The call passes no reason, so this text is the one the body fills in by itself.
        QCOMPARE(with.value(u"refund_reason"_s).toString(), u"คืนสินค้า"_s);
        // No list and an empty list are treated alike: the key is left out altogether, not sent as
        // an empty array.
        for (const auto &none : { std::optional<QList<Discount>>(), std::optional<QList<Discount>>(QList<Discount>()) })
            QVERIFY(!SaleService::refundBody(items, payments, none).contains(u"discounts"_s));
    }

    void customerIsAttachedToARecordedSale()
    {
        salestest::Shop shop;
        QVERIFY(shop.ok);
        const std::optional<Sale> sale = shop.record({ line(1, 1, 50) });
        // The sale must start without a customer, or the check after attaching one would prove
        // nothing.
        QVERIFY(sale && sale->id && !sale->customerId);
        SalesProvider sales;
        // The customer's id comes first and the sale's second.
        const auto attached = run(sales.assignCustomerToSale(2, *sale->id));
        QVERIFY2(attached.value, qPrintable(attached.failureText()));
        QCOMPARE(attached.value->customerId, std::optional<qint64>(2));
        QVERIFY(attached.value->customerName && !attached.value->customerName->isEmpty());
        // Reads the sale anew, so the customer is shown to be stored and not merely echoed in the
        // answer to the assignment.
        QCOMPARE(run(sales.getSaleById(*sale->id)).value->customerId, std::optional<qint64>(2));
        // The sale is the same and valid, so the refusal can only come from customer 999.
        QVERIFY(run(sales.assignCustomerToSale(999, *sale->id)).failure);
    }
};

QTEST_GUILESS_MAIN(TestSalesService)
#include "tst_sales_service.moc"
