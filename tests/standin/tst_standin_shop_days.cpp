// The stand-in keeps the shop's time (Asia/Bangkok) while this test's machine keeps UTC. It writes
// and sends times as Bangkok wall-clock texts without a zone and still reads the texts kept with
// "Z": a bill at 23:59 and one at 00:01 the next morning, Thai time, lie on one UTC date but on two
// shop days, and each is found on its own day alone; bill numbers carry the Bangkok date; a
// booking, an expense and a sale read back in Bangkok time as they were entered.
#include "standin_client.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <stdlib.h>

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
        recordBill(u"NOON"_s, u"2024-03-02T12:00:00.000"_s); // written as the server writes now
    }
    void cleanup() { m_shop.reset(); }

    void salesListKeepsEachBillOnItsShopDay_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("first day") << u"start_date=2024-03-01&end_date=2024-03-01"_s << QStringList { u"LATE"_s };
        // Newest first, as a shop server lists them.
        QTest::newRow("next day") << u"start_date=2024-03-02&end_date=2024-03-02"_s
                                  << QStringList { u"NOON"_s, u"EARLY"_s };
        QTest::newRow("both days") << u"start_date=2024-03-01&end_date=2024-03-02"_s
                                   << QStringList { u"NOON"_s, u"EARLY"_s, u"LATE"_s };
        QTest::newRow("from the next day on") << u"start_date=2024-03-02"_s << QStringList { u"NOON"_s, u"EARLY"_s };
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
        QCOMPARE(days, (QStringList { u"2024-03-01=1"_s, u"2024-03-02=2"_s }));
    }

    void aDateThatIsNoDayIsRefused()
    {
        QCOMPARE(m_client.signedCall(*m_shop, "GET", u"/api/sales?start_date=2024-13-01"_s).status, 400);
    }

    void aSaleIsWrittenAndDatedInBangkokTime()
    {
        QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 0); // the machine keeps UTC
        const QByteArray body = R"({"items":[{"product_id":1,"quantity":1,"price":10}],"total":10,
            "payments":[{"method_id":1,"amount":10}],"received_amount":10,"change_amount":0})";
        const QDateTime before = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Bangkok"));
        const auto sale = m_client.signedCall(*m_shop, "POST", u"/api/sales"_s, body);
        QCOMPARE(sale.status, 201);
        const QString createdAt = sale.body.value(u"data")[u"created_at"].toString();
        // Bangkok's wall-clock time, no zone.
        QVERIFY2(!createdAt.endsWith(u'Z') && !createdAt.contains(u'+'), qPrintable(createdAt));
        const QDateTime wall = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
        QVERIFY2(std::abs(QDateTime(before.date(), before.time()).secsTo(wall)) < 120, qPrintable(createdAt));
        QVERIFY2(sale.body.value(u"data")[u"bill_number"].toString().contains(before.toString(u"yyyyMMdd"_s)),
            qPrintable(sale.body.value(u"data")[u"bill_number"].toString()));
        // Found on the shop's today, first of the list.
        const QString today = before.date().toString(Qt::ISODate);
        const auto listed
            = m_client.signedCall(*m_shop, "GET", u"/api/sales?start_date="_s + today + u"&end_date="_s + today);
        QCOMPARE(listed.body.value(u"data")[u"data"][0][u"created_at"].toString(), createdAt);
    }

    void enteredTimesReadBackAsEntered()
    {
        const auto resource
            = m_client.signedCall(*m_shop, "POST", u"/api/resources"_s, R"({"name":"โต๊ะ 1","resource_type":"table"})");
        QVERIFY2(resource.status / 100 == 2, qPrintable(QString::number(resource.status)));
        const qint64 resourceId = resource.body.value(u"data")[u"id"].toInteger();
        const auto booking = m_client.signedCall(*m_shop, "POST", u"/api/bookings"_s,
            QJsonDocument(QJsonObject { { u"resource_id"_s, resourceId }, { u"customer_name"_s, u"คุณเอ"_s },
                              { u"start_time"_s, u"2026-12-17T09:00:00"_s }, { u"end_time"_s, u"2026-12-17 10:00"_s } })
                .toJson());
        QVERIFY2(booking.status / 100 == 2, qPrintable(booking.body.value(u"message").toString()));
        QCOMPARE(booking.body.value(u"data")[u"start_time"].toString(), u"2026-12-17T09:00:00.000"_s);
        QCOMPARE(booking.body.value(u"data")[u"end_time"].toString(), u"2026-12-17T10:00:00.000"_s);
        // A time sent with a zone is that instant, kept in Bangkok time.
        const auto zoned = m_client.signedCall(*m_shop, "POST", u"/api/bookings"_s,
            QJsonDocument(
                QJsonObject { { u"resource_id"_s, resourceId }, { u"customer_name"_s, u"คุณบี"_s },
                    { u"start_time"_s, u"2026-12-18T02:00:00Z"_s }, { u"end_time"_s, u"2026-12-18T10:00:00+07:00"_s } })
                .toJson());
        QCOMPARE(zoned.body.value(u"data")[u"start_time"].toString(), u"2026-12-18T09:00:00.000"_s);
        QCOMPARE(zoned.body.value(u"data")[u"end_time"].toString(), u"2026-12-18T10:00:00.000"_s);
        // The booking of 17 December is on that shop day, not the UTC one before it.
        const auto day
            = m_client.signedCall(*m_shop, "GET", u"/api/bookings?start_date=2026-12-17&end_date=2026-12-17"_s);
        QCOMPARE(day.body.value(u"data")[u"data"].toArray().size(), 1);

        const auto expense = m_client.signedCall(*m_shop, "POST", u"/api/expenses"_s,
            R"({"category":"rent","description":"ค่าเช่าร้าน","amount":5000,"expense_date":"2026-12-17",
                "payment_method_id":1})");
        QVERIFY2(expense.status / 100 == 2, qPrintable(expense.body.value(u"message").toString()));
        QVERIFY2(expense.body.value(u"data")[u"expense_date"].toString().startsWith(u"2026-12-17T00:00"_s),
            qPrintable(expense.body.value(u"data")[u"expense_date"].toString()));
    }
};

// The machine's zone is UTC here, whatever the test run sets: the shop's time must not follow it.
int main(int argc, char **argv)
{
    setenv("TZ", "UTC", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TstStandinShopDays test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_standin_shop_days.moc"
