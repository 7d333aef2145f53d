// The stand-in's count sheets and transfers over real HTTP: a sheet's totals come from its lines
// (the decrease positive) and a second confirmation is refused; a transfer between one location
// and itself, or with a number already used, is refused with its fields; a confirmed transfer is
// never changed, confirmed or deleted again and moves its stock once; one product's stock at a
// location is 0 where it was never held and unknown products are not found.
#include "resource_sql.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

QByteArray documentBody(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

double documentStock(const StandinServer &shop, qint64 location, qint64 product)
{
    QSqlQuery query(shop.database());
    query.prepare(u"SELECT quantity FROM location_stock WHERE stock_location_id = ? AND product_id = ?"_s);
    query.addBindValue(location);
    query.addBindValue(product);
    query.exec();
    return query.next() ? query.value(0).toDouble() : 0.0;
}

} // namespace

class TstStandinStockDocuments final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    std::unique_ptr<StandinServer> m_shop;
    qint64 m_second = 0;

    // An empty `body` sends no bytes at all rather than "{}", so a caller that wants a JSON body
    // on the wire has to put at least one field in it.
    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return m_client->signedCall(*m_shop, verb, path, body.isEmpty() ? QByteArray() : documentBody(body));
    }

private Q_SLOTS:
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        const auto created = call("POST", u"/api/stock-locations"_s, { { u"name"_s, u"คลังหลังร้าน"_s } });
        QVERIFY2(created.status == 201 || created.status == 200, qPrintable(QString::number(created.status)));
        m_second = created.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
        // The transfer test uses location 1 as the source, so the location made here must have an
        // id of its own to serve as the destination.
        QVERIFY(m_second > 1);
    }
    void cleanup() { m_shop.reset(); }

    void sheetTotalsAndOneConfirmation()
    {
        // Product 1 counts 3 against 5, which is -2, and product 2 counts 4 against 2, which is
        // +2. The sheet must therefore show an increase of 2, a decrease of 2 without its sign,
        // and a difference of 2 - 2 = 0.
        const QJsonArray lines { QJsonObject { { u"product_id"_s, 1 }, { u"system_quantity"_s, 5.0 },
                                     { u"counted_quantity"_s, 3.0 } },
            QJsonObject { { u"product_id"_s, 2 }, { u"system_quantity"_s, 2.0 }, { u"counted_quantity"_s, 4.0 } } };
        const auto created
            = call("POST", u"/api/stock-adjustments"_s, { { u"stock_location_id"_s, 1 }, { u"items"_s, lines } });
        QCOMPARE(created.status, 201);
        const QJsonObject sheet = created.body.value(u"data"_s).toObject();
        QCOMPARE(sheet.value(u"total_items"_s).toInt(), 2);
        QCOMPARE(sheet.value(u"total_increase"_s).toDouble(), 2.0);
        QCOMPARE(sheet.value(u"total_decrease"_s).toDouble(), 2.0);
        QCOMPARE(sheet.value(u"total_difference"_s).toDouble(), 0.0);
        const QString confirm = u"/api/stock-adjustments/%1/confirm"_s.arg(sheet.value(u"id"_s).toInteger());
        QCOMPARE(call("POST", confirm).status, 200);
        QCOMPARE(documentStock(*m_shop, 1, 1), 3.0);
        QCOMPARE(call("POST", confirm).status, 409);
        // The change sends the same lines the sheet was created with, so the 409 answers the state
        // of the sheet and not its content.
        QCOMPARE(call("PUT", u"/api/stock-adjustments/%1"_s.arg(sheet.value(u"id"_s).toInteger()),
                     { { u"stock_location_id"_s, 1 }, { u"items"_s, lines } })
                     .status,
            409);
        QCOMPARE(documentStock(*m_shop, 1, 1), 3.0);
    }

    void transferRefusalsAndOneMove()
    {
        const double before = documentStock(*m_shop, 1, 1);
        const QJsonArray lines { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 12.0 } } };
        const auto same = call("POST", u"/api/stock-transfers"_s,
            { { u"transfer_number"_s, u"TRF-1"_s }, { u"from_location_id"_s, 1 }, { u"to_location_id"_s, 1 },
                { u"items"_s, lines } });
        QCOMPARE(same.status, 422);
        QVERIFY(same.body.value(u"errors"_s).toObject().contains(u"to_location_id"_s));
        const QJsonObject body { { u"transfer_number"_s, u"TRF-1"_s }, { u"from_location_id"_s, 1 },
            { u"to_location_id"_s, m_second }, { u"items"_s, lines } };
        // The refused request above already carried TRF-1, so a 201 here also shows that a refused
        // transfer does not use up its number.
        const auto created = call("POST", u"/api/stock-transfers"_s, body);
        QCOMPARE(created.status, 201);
        const qint64 id
            = created.body.value(u"data"_s).toObject().value(u"transfer"_s).toObject().value(u"id"_s).toInteger();
        const auto again = call("POST", u"/api/stock-transfers"_s, body);
        QCOMPARE(again.status, 422);
        QVERIFY(again.body.value(u"errors"_s).toObject().contains(u"transfer_number"_s));
        // The transfer is still a draft, so nothing has arrived yet. That also makes product 1 one
        // the second location never held, which the next request needs: it must answer 200 with 0,
        // not 404.
        QCOMPARE(documentStock(*m_shop, m_second, 1), 0.0);
        const auto never = call("GET", u"/api/stock-locations/%1/products/1"_s.arg(m_second));
        QCOMPARE(never.status, 200);
        QCOMPARE(never.body.value(u"data"_s).toObject().value(u"current_quantity"_s).toDouble(), 0.0);
        QCOMPARE(call("GET", u"/api/stock-locations/1/products/999999"_s).status, 404);

        const QString path = u"/api/stock-transfers/%1"_s.arg(id);
        // The field `x` only keeps the body from being empty, because call() would otherwise send
        // none. The count sheet's confirmation above goes without a body.
        QCOMPARE(call("POST", path + u"/confirm"_s, QJsonObject { { u"x"_s, 0 } }).status, 200);
        QCOMPARE(documentStock(*m_shop, 1, 1), before - 12);
        QCOMPARE(documentStock(*m_shop, m_second, 1), 12.0);
        QCOMPARE(call("POST", path + u"/confirm"_s, QJsonObject { { u"x"_s, 0 } }).status, 409);
        QCOMPARE(call("PUT", path, body).status, 409);
        QCOMPARE(call("DELETE", path).status, 409);
        // The second confirmation, the change and the deletion were all refused. Had the move run
        // twice, this would read 24.
        QCOMPARE(documentStock(*m_shop, m_second, 1), 12.0);
        const auto read = call("GET", path);
        QCOMPARE(read.body.value(u"data"_s).toObject().value(u"transfer"_s).toObject().value(u"status"_s).toString(),
            u"completed"_s);
    }
};

QTEST_GUILESS_MAIN(TstStandinStockDocuments)
#include "tst_standin_stock_documents.moc"
