// The stock pages against the stand-in shop, without a window: a product's stock per location
// (the demo's second location included) and what a product no location holds yet shows.
#include "../common/standin_session.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TstInventoryStates final : public QObject
{
    Q_OBJECT

private:
    StandinClient m_client;

    static std::unique_ptr<standin::StandinServer> started(bool demoInventory)
    {
        standin::StandinOptions options;
        options.demoInventory = demoInventory;
        auto shop = std::make_unique<standin::StandinServer>(options);
        if (!shop->start())
            qWarning("%s", qPrintable(shop->errorString()));
        return shop;
    }

private Q_SLOTS:
    void stockLevelsArePerLocation()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        const qint64 backStore
            = standintest::cell(*shop, u"SELECT id FROM stock_locations WHERE is_default = 0"_s).toLongLong();
        QVERIFY(backStore > 0);
        const qint64 product = standintest::cell(*shop,
            u"SELECT product_id FROM location_stock WHERE stock_location_id = ? AND quantity > 0"_s, { backStore })
                                   .toLongLong();
        QVERIFY(product > 0);
        const double front = standintest::cell(*shop,
            u"SELECT quantity FROM location_stock WHERE product_id = ? AND stock_location_id <> ?"_s,
            { product, backStore })
                                 .toDouble();
        const double back = standintest::cell(*shop,
            u"SELECT quantity FROM location_stock WHERE product_id = ? AND stock_location_id = ?"_s,
            { product, backStore })
                                .toDouble();

        const auto answer = m_client.signedCall(*shop, "GET", u"/api/products/%1/stock-levels"_s.arg(product)).body;
        const QJsonObject data = answer.value(u"data"_s).toObject();
        const QJsonArray levels = data.value(u"stock_levels"_s).toArray();
        QCOMPARE(levels.size(), 2);
        QCOMPARE(levels.at(0).toObject().value(u"quantity"_s).toDouble(), front); // the default first
        QCOMPARE(levels.at(1).toObject().value(u"location_id"_s).toInteger(), backStore);
        QCOMPARE(levels.at(1).toObject().value(u"quantity"_s).toDouble(), back);
        QCOMPARE(data.value(u"total_stock"_s).toDouble(), front + back);
        // The products table keeps the total over the locations.
        QCOMPARE(
            standintest::cell(*shop, u"SELECT stock_quantity FROM products WHERE id = ?"_s, { product }).toDouble(),
            front + back);
    }

    void productHeldNowhereShowsItsStockAtTheDefault()
    {
        const auto shop = started(false);
        QVERIFY(shop->isRunning());
        QCOMPARE(standintest::cell(*shop, u"SELECT COUNT(*) FROM stock_locations"_s).toInt(), 1);
        QSqlQuery query(shop->database());
        QVERIFY(query.exec(u"DELETE FROM location_stock WHERE product_id = 2"_s));
        QVERIFY(query.exec(u"UPDATE products SET stock_quantity = 7 WHERE id = 2"_s));
        const QJsonObject data
            = m_client.signedCall(*shop, "GET", u"/api/products/2/stock-levels"_s).body.value(u"data"_s).toObject();
        const QJsonArray levels = data.value(u"stock_levels"_s).toArray();
        QCOMPARE(levels.size(), 1);
        QCOMPARE(levels.at(0).toObject().value(u"quantity"_s).toDouble(), 7.0);
        QCOMPARE(data.value(u"total_stock"_s).toDouble(), 7.0);
    }
};

QTEST_GUILESS_MAIN(TstInventoryStates)
#include "tst_inventory_states.moc"
