// The customer, package and sale services against the stand-in shop (a cashier's session), and
// against a scripted server where the exact answer matters (refusals, a sale answered without its
// lines).
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_package_service.h"
#include "services/customers/customer_service.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using testsupport::ScriptedResponse;

namespace {

// Reads the shop's table directly, so stock checks do not depend on the services under test. Only
// the default location counts. NaN marks a product without a row there, as distinct from a stock
// of 0.
double stockOf(standin::StandinServer &shop, qint64 productId)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT quantity FROM location_stock WHERE product_id = "_s + QString::number(productId)
        + u" AND stock_location_id = (SELECT id FROM stock_locations WHERE is_default = 1)"_s);
    return query.next() ? query.value(0).toDouble() : qQNaN();
}

// Sets only product, quantity and price; a caller selling by the package adds the packaging fields
// itself.
CartItem line(qint64 productId, double quantity, double price)
{
    CartItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.price = price;
    return item;
}

// A package of customer 1 holding 3 of product 1, valid for a day.
qint64 seedPackage(standin::StandinServer &shop)
{
    QSqlQuery query(shop.database());
    // The expiry is worked out from the current time because a fixed date would one day pass and
    // leave the package inactive.
    const QString expiry = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs);
    // No status is inserted, so the active state that the listing test expects has to come from
    // the shop's side.
    query.exec(u"INSERT INTO customer_packages (customer_id, promotion_id, promotion_name, expire_date, created_at,"
               " updated_at) VALUES (1, 9, 'นวด 3 ครั้ง', '"_s
        + expiry + u"', '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s);
    // The id must be read before the next exec(), which reuses this query object and replaces its
    // result.
    const qint64 id = query.lastInsertId().toLongLong();
    query.exec(u"INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at, updated_at)"
               " VALUES ("_s
        + QString::number(id) + u", 1, 3, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s);
    return id;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// with a new shop and a new login, and no stock, credit or package change carries over.
class TestCustomerServices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the login is sent to the shop, so the shop must be running and pointed at
    // first. If a check here fails, Qt Test does not run the test function.
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(), the shop before the device world it was
        // started in.
        m_shop.reset();
        m_world.reset();
    }

    void customersAreListedSearchedAndWritten()
    {
        const CustomerService service;
        const auto all = run(service.getCustomers(1, 20));
        // The value is empty when the call failed, so it is checked before being dereferenced, and
        // the failure text goes into the test log.
        QVERIFY2(all.value, qPrintable(all.failureText()));
        QCOMPARE(all.value->data().size(), 3);
        const auto found = run(service.getCustomers(1, 20, u"0822"_s));
        QCOMPARE(found.value->data().size(), 1);
        const Customer wholesale = found.value->data().first();
        QCOMPARE(wholesale.pricelistName, std::optional<QString>(u"ราคาส่ง"_s));
        QCOMPARE(wholesale.creditBalance, 500.0);

        Customer fresh;
        fresh.name = u"ใหม่"_s;
        fresh.phone = u"0899"_s;
        // Zero is set explicitly to show that it survives the create body and the shop's answer,
        // and does not turn into "no limit".
        fresh.maxDebt = 0;
        const auto created = run(service.createCustomer(fresh));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        QCOMPARE(created.value->maxDebt, std::optional<double>(0));
        fresh.name = u"ใหม่กว่า"_s;
        QCOMPARE(run(service.updateCustomer(created.value->id, fresh)).value->name, u"ใหม่กว่า"_s);
        // Reads the customer again, since the update's own answer could merely echo what was sent.
        QCOMPARE(run(service.getCustomer(created.value->id)).value->name, u"ใหม่กว่า"_s);
        QVERIFY(run(service.getCustomer(999)).failure);
    }

    void creditMovesAndAnOverdraftIsRefused()
    {
        const CustomerService service;
        // The figures follow on from one another: customer 2 starts at 500, 100 in makes 600, and
        // 250 out leaves 350.
        const auto up = run(service.topUpCredit(2, 100, 1, std::nullopt, u"เติม"_s));
        QVERIFY2(up.value, qPrintable(up.failureText()));
        QCOMPARE(up.value->value(u"new_balance").toDouble(), 600.0);
        QCOMPARE(run(service.deductCredit(2, 250, u"จ่าย"_s, 5)).value->value(u"new_balance").toDouble(), 350.0);
        // One satang more than the remaining 350 is refused, and the read that follows shows that
        // the refusal left the balance untouched.
        QVERIFY(run(service.deductCredit(2, 350.01, u"จ่าย"_s, std::nullopt)).failure);
        QCOMPARE(run(service.getCustomer(2)).value->creditBalance, 350.0);
    }

    void creditBodiesCarryTheSaleOnlyWhenGiven()
    {
        testsupport::ScriptedHttpServer server;
        // One answer serves both calls, because this test looks at the request bodies and not at
        // the balances returned.
        server.setFallback(ScriptedResponse::json(
            200, QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"new_balance"_s, 1 } } } }));
        // Sends later calls to the scripted server instead of the shop started in init(), so that
        // the request bodies can be inspected.
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const CustomerService service;
        QVERIFY(run(service.topUpCredit(3, 10, 2, std::nullopt, u"d"_s)).value);
        // The exact key list proves that an absent sale is left out altogether, not sent as null.
        // The keys come back sorted, so the list is alphabetical.
        QCOMPARE(server.lastRequest().jsonObject().keys(),
            (QStringList { u"amount"_s, u"description"_s, u"payment_method_id"_s }));
        QVERIFY(run(service.deductCredit(3, 10, u"d"_s, std::nullopt)).value);
        QCOMPARE(server.lastRequest().jsonObject().keys(), (QStringList { u"amount"_s, u"description"_s }));
    }

    void packagesAreListedAndTheirRightsUsed()
    {
        const qint64 id = seedPackage(*m_shop);
        const CustomerPackageService service;
        const auto packages = run(service.getCustomerPackages(1));
        QVERIFY2(packages.value, qPrintable(packages.failureText()));
        QCOMPARE(packages.value->size(), 1);
        QVERIFY(packages.value->first().isActive());
        const auto detail = run(service.getCustomerPackageDetail(id));
        QCOMPARE(detail.value->items->first().qty, 3.0);

        // Takes 2 of the 3 seeded, leaving 1. Sending the same request again asks for 2 and has to
        // fail.
        PackageUsageRequest use { 77, { { 1, 2 } } };
        QVERIFY(run(service.usePackage(id, use)).value);
        QCOMPARE(run(service.getCustomerPackageDetail(id)).value->items->first().qty, 1.0);
        QVERIFY(run(service.usePackage(id, use)).failure); // only one is left

        const auto created = run(service.createCustomerPackage(2, 9));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        QCOMPARE(created.value->customerId, 2);
    }

    // Every answer here is sent with HTTP status 200, so the refusal has to be found in the body.
    // A missing success flag counts as a refusal too, and a fixed message is used when the server
    // gives no error text.
    void packageRefusalsCarryTheServersWords_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no error") << QJsonObject { { u"success"_s, false } } << u"Failed to use customer package"_s;
        QTest::newRow("with error") << QJsonObject { { u"success"_s, false }, { u"error"_s, u"หมดอายุ"_s } }
                                    << u"หมดอายุ"_s;
        QTest::newRow("success missing") << QJsonObject { { u"data"_s, QJsonObject() } }
                                         << u"Failed to use customer package"_s;
    }
    void packageRefusalsCarryTheServersWords()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        testsupport::ScriptedHttpServer server;
        server.setFallback(ScriptedResponse::json(200, answer));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const auto used
            = run(CustomerPackageService().usePackage(4, PackageUsageRequest { 1, { { 1, 1 }, { 2, 0.5 } } }));
        QVERIFY(used.failure);
        // Looks for the message within the failure text, so other words around it do not matter.
        QVERIFY2(used.failureText().contains(message), qPrintable(used.failureText()));
        // The request is checked although the answer was a refusal: both products must have been
        // sent, and the quantity of 0.5 must not have been rounded.
        const QJsonArray products = server.lastRequest().jsonObject().value(u"products").toArray();
        QCOMPARE(products.size(), 2);
        QCOMPARE(products.at(1)[u"qty"].toDouble(), 0.5);
    }

    void aSaleIsRecordedAndMovesStock()
    {
        // Stock is compared with its level before the sale, so the test does not depend on the
        // quantities the shop starts with.
        const double before = stockOf(*m_shop, 1);
        SaleRequest request;
        // Two packages of 12 at 100 each. With the plain line of 3 at 10, the total is 30 + 200 =
        // 230, while stock of product 2 must fall by 2 x 12 = 24, not by 2.
        CartItem boxed = line(2, 2, 100);
        boxed.packagingId = 1;
        boxed.quantityPerPackage = 12;
        const double boxedBefore = stockOf(*m_shop, 2);
        request.items = { line(1, 3, 10), boxed };
        // The method name is left empty here, and the lines carry no product name. The checks
        // below expect both to be filled in on the returned sale.
        request.payments = { Payment { 1, QString(), 230 } };
        request.total = 230;
        request.receivedAmount = 230;
        request.customerId = 1;
        const auto sale = run(SaleService().createSale(request));
        QVERIFY2(sale.value, qPrintable(sale.failureText()));
        QVERIFY(sale.value->billNumber && !sale.value->billNumber->isEmpty());
        QCOMPARE(sale.value->items.size(), 2);
        QVERIFY(!sale.value->items.first().productName.isEmpty());
        QVERIFY(!sale.value->payments.first().methodName.isEmpty());
        QCOMPARE(sale.value->customerId, std::optional<qint64>(1));
        QCOMPARE(stockOf(*m_shop, 1), before - 3);
        QCOMPARE(stockOf(*m_shop, 2), boxedBefore - 24);

        const auto again = run(SaleService().getSale(*sale.value->id));
        QCOMPARE(again.value->billNumber, sale.value->billNumber);
        // The bill number is the search text, so the sale must be found by it as well as by its
        // id.
        const auto page = run(SaleService().getSales(sale.value->billNumber, 1, 1));
        QCOMPARE(page.value->data().size(), 1);
        // The scripted tests below send the same empty request and it does reach their server, so
        // this refusal comes from the shop and not from a check in the client.
        QVERIFY(run(SaleService().createSale(SaleRequest {})).failure); // no lines
    }

    void aSaleAnsweredWithoutLinesIsFetchedAgain_data()
    {
        QTest::addColumn<QJsonObject>("posted");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("expectedBill");
        const QJsonObject full { { u"success"_s, true },
            { u"data"_s,
                QJsonObject { { u"id"_s, 12 }, { u"bill_number"_s, u"B12"_s },
                    { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } } } } } };
        // The text id must still be usable for the second request. The posted bill number differs
        // from the fetched one, so B12 in the result proves that the fetched sale was returned.
        QTest::newRow("id as text") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"id"_s, u"12"_s }, { u"bill_number"_s, u"first"_s } } } }
                                    << u"/api/sales/12"_s << u"B12"_s;
        // Without an id the sale can only be looked up through the list, by its bill number.
        QTest::newRow("bill only") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"bill_number"_s, u"B12"_s } } } }
                                   << u"/api/sales"_s << u"B12"_s;
        // With neither id nor bill number there is nothing to look up. The empty path tells the
        // test to expect no second request.
        QTest::newRow("neither") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"total"_s, 5 } } } }
                                 << QString() << QString();
    }
    void aSaleAnsweredWithoutLinesIsFetchedAgain()
    {
        QFETCH(QJsonObject, posted);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedBill);
        testsupport::ScriptedHttpServer server;
        // The same path is scripted for POST and GET with different answers, so the method decides
        // whether the sale comes back without lines or as a list.
        server.respondJson("POST", u"/api/sales"_s, 201, posted);
        const QJsonObject sale { { u"id"_s, 12 }, { u"bill_number"_s, u"B12"_s },
            { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } } } };
        server.respondJson("GET", u"/api/sales/12"_s, 200, QJsonObject { { u"success"_s, true }, { u"data"_s, sale } });
        server.respondJson("GET", u"/api/sales"_s, 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s,
                    QJsonObject { { u"data"_s, QJsonArray { sale } },
                        { u"pagination"_s, QJsonObject { { u"total"_s, 1 } } } } } });
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const auto result = run(SaleService().createSale(SaleRequest {}));
        QVERIFY2(result.value, qPrintable(result.failureText()));
        // In the "neither" row the sale has no bill number, and value_or() turns that into the
        // empty string the row expects.
        QCOMPARE(result.value->billNumber.value_or(QString()), expectedBill);
        if (expectedPath.isEmpty()) {
            // A count of 1 means that only the POST was sent.
            QCOMPARE(server.requestCount(), 1);
            return;
        }
        QCOMPARE(server.lastRequest().path, expectedPath);
        // The lookup asks for a single result, and the comparison fixes the order of the query
        // parameters as well as their values.
        if (expectedPath == u"/api/sales")
            QCOMPARE(server.lastRequest().query.toString(), u"page=1&per_page=1&bill_number=B12"_s);
    }

    // The POST has already been accepted when the second read fails, so the call must still
    // succeed. Reporting a failure would make a recorded sale look as if it had not gone through.
    void aFailedRefetchYieldsTheSaleAsAnswered()
    {
        testsupport::ScriptedHttpServer server;
        server.respondJson("POST", u"/api/sales"_s, 201,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"id"_s, 5 }, { u"total"_s, 9 } } } });
        server.respond("GET", u"/api/sales/5"_s, ScriptedResponse::empty(500));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const auto result = run(SaleService().createSale(SaleRequest {}));
        QVERIFY2(result.value, qPrintable(result.failureText()));
        // The total of 9 appears only in the POST answer, so that answer is what was returned.
        QCOMPARE(result.value->total, 9.0);
    }

private:
    // Members are destroyed in reverse order of declaration, so declaring the world first makes
    // the shop go before it, as in cleanup().
    std::unique_ptr<DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
};

// Starts a QCoreApplication without a GUI, which supplies the application object that Qt's
// networking needs.
QTEST_GUILESS_MAIN(TestCustomerServices)
#include "tst_customer_services.moc"
