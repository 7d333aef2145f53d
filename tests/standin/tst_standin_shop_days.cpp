// The date filters of the stand-in count the shop's calendar days (Thai time, seven hours ahead of
// UTC) over instants stored in UTC: a bill at 23:59 and one at 00:01 the next morning, Thai time,
// lie on one UTC date but on two shop days, and each is found on its own day alone.
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

class TstStandinShopDays final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinServer> m_shop;
    StandinClient m_client;

    void recordBill(const QString &number, const QString &createdAt)
    {
        const QJsonObject record { { u"bill_number"_s, number }, { u"total"_s, 10 }, { u"status"_s, u"completed"_s },
            { u"user_id"_s, 1 }, { u"created_at"_s, createdAt },
            { u"items"_s,
                QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"product_name"_s, u"น้ำดื่ม"_s },
                    { u"quantity"_s, 1 }, { u"price"_s, 10 }, { u"total"_s, 10 } } } } };
        QSqlQuery query(m_shop->database());
        query.prepare(u"INSERT INTO sales (bill_number, user_id, total_amount, created_at, record)"
                      " VALUES (?, 1, 10, ?, ?)"_s);
        query.addBindValue(number);
        query.addBindValue(createdAt);
        query.addBindValue(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        QVERIFY(query.exec());
    }

private slots:
    void init()
    {
        m_shop = std::make_unique<StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        recordBill(u"LATE"_s, u"2024-03-01T16:59:00.000Z"_s); // 23:59 on 1 March in the shop
        recordBill(u"EARLY"_s, u"2024-03-01T17:01:00.000Z"_s); // 00:01 on 2 March in the shop
    }
    void cleanup() { m_shop.reset(); }

    void salesListKeepsEachBillOnItsShopDay_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("first day") << u"start_date=2024-03-01&end_date=2024-03-01"_s << QStringList { u"LATE"_s };
        QTest::newRow("next day") << u"start_date=2024-03-02&end_date=2024-03-02"_s << QStringList { u"EARLY"_s };
        QTest::newRow("both days") << u"start_date=2024-03-01&end_date=2024-03-02"_s
                                   << QStringList { u"EARLY"_s, u"LATE"_s };
        QTest::newRow("from the next day on") << u"start_date=2024-03-02"_s << QStringList { u"EARLY"_s };
        QTest::newRow("up to the first day") << u"end_date=2024-03-01"_s << QStringList { u"LATE"_s };
        QTest::newRow("the day before") << u"start_date=2024-02-29&end_date=2024-02-29"_s << QStringList {};
    }
    void salesListKeepsEachBillOnItsShopDay()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, bills);
        const auto answer = m_client.signedCall(*m_shop, "GET", u"/api/sales?page=1&per_page=50&"_s + query);
        QCOMPARE(answer.status, 200);
        QStringList found;
        for (const QJsonValue &sale : answer.body.value(u"data")[u"data"].toArray())
            found << sale[u"bill_number"].toString();
        QCOMPARE(found, bills);
    }

    // The reports group by the shop's day as well.
    void costProfitCountsTheShopDays()
    {
        const auto answer = m_client.signedCall(*m_shop, "GET",
            u"/api/sales/reports/cost-profit?start_date=2024-03-01&end_date=2024-03-02&group_by=date"_s);
        QCOMPARE(answer.status, 200);
        QStringList days;
        for (const QJsonValue &group : answer.body.value(u"data")[u"data"].toArray())
            days << group[u"label"].toString() + u'=' + QString::number(group[u"transaction_count"].toInt());
        QCOMPARE(days, (QStringList { u"2024-03-01=1"_s, u"2024-03-02=1"_s }));
    }

    void aDateThatIsNoDayIsRefused()
    {
        QCOMPARE(m_client.signedCall(*m_shop, "GET", u"/api/sales?start_date=2024-13-01"_s).status, 400);
    }
};

QTEST_GUILESS_MAIN(TstStandinShopDays)
#include "tst_standin_shop_days.moc"
