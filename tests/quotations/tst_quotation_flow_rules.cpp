// What the quotation dialog and detail decide outside their widgets: the validity presets and the
// customer offer, the cart's lines as line objects, a quotation loaded back into the cart (each
// quoted line at its own price and unit), its sale form for the documents, the logo address, and the A4 document
// drawn against the stand-in shop's settings.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "core/clock.h"
#include "providers/quotations/create_quotation_dialog_state.h"
#include "providers/quotations/quotation_documents.h"
#include "providers/quotations/quotation_to_cart.h"
#include "providers/selling/cart_provider.h"
#include "providers/shared/document_details.h"
#include "services/login/auth_service.h"
#include "services/settings/shop_setting_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using authtest::runVoid;

namespace {

// Fills in the id and the name and leaves the other fields at their defaults; a test that needs
// more, such as a phone, sets it on the returned object.
Customer customer(qint64 id, const QString &name)
{
    Customer c;
    c.id = id;
    c.name = name;
    return c;
}

// A packagingId of 0 makes a line of single pieces and leaves the packaging fields at their
// defaults. With a packagingId above 0 the price is the price of a whole package of 12, so item(1,
// 2, 240, 3) is two packs for 480 together, or 24 pieces.
QuotationItem item(qint64 productId, double quantity, double price, qint64 packagingId = 0)
{
    QuotationItem i;
    i.productId = productId;
    i.productName = u"สินค้า "_s + QString::number(productId);
    i.quantity = quantity;
    i.price = price;
    i.packagingId = packagingId;
    if (packagingId > 0) {
        i.packagingName = u"ลัง"_s;
        i.pricePerPackage = price;
        i.quantityPerPackage = 12;
    }
    return i;
}

using Lines = QList<std::pair<qint64, double>>; // product, quantity

} // namespace

// Makes the type known to Qt's meta-type system, through which the data table below carries its
// lists of quoted lines.
Q_DECLARE_METATYPE(QuotationItem)

class TestQuotationFlowRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each row of a data table, so
    // every row starts with its own DeviceWorld.
    void init() { m_world = std::make_unique<DeviceWorld>(); }
    void cleanup() { m_world.reset(); }

    void presetsAndPickedDaysSetTheValidityDate()
    {
        // The moment is passed into each call, so the expected dates hold on whatever day the test
        // runs.
        const QDateTime now(QDate(2026, 12, 14), QTime(16, 30));
        CreateQuotationDialogState form(std::nullopt, std::nullopt);
        // With no date chosen yet, the picker opens a week ahead, 14 + 7 = 21 December, and its
        // last day is one year after the given moment.
        QCOMPARE(form.pickerStart(now), QDate(2026, 12, 21));
        QCOMPARE(CreateQuotationDialogState::pickerLast(now), QDate(2027, 12, 14));
        // A preset adds whole days and keeps the time of day: the 14th at 16:30 plus 15 days is
        // the 29th at 16:30. The text made from it holds just the date.
        form.choosePreset(15, now);
        QCOMPARE(form.validUntil(), std::optional<QDateTime>(QDateTime(QDate(2026, 12, 29), QTime(16, 30))));
        QCOMPARE(quotationjson::dateText(*form.validUntil()), u"2026-12-29"_s);
        QVERIFY(form.isPresetSelected(15, now));
        QVERIFY(!form.isPresetSelected(7, now));
        // Still the 15-day chip until midnight, then the day has moved on.
        QVERIFY(form.isPresetSelected(15, now.addSecs(7 * 3600 - 60)));
        // Eight hours after 16:30 is 00:30 on the 15th. From there the 29th is 14 days away, so
        // the 15-day chip no longer matches, though the chosen date has not changed.
        QVERIFY(!form.isPresetSelected(15, now.addSecs(8 * 3600)));

        // A picked day is held as its midnight, while a preset would have kept 16:30. The 7-day
        // chip still matches, because chips are compared by calendar day: 14 + 7 = 21.
        form.pickDate(QDate(2026, 12, 21));
        QCOMPARE(form.validUntil(), std::optional<QDateTime>(QDateTime(QDate(2026, 12, 21), QTime(0, 0))));
        QVERIFY(form.isPresetSelected(7, now));
        QCOMPARE(form.pickerStart(now), QDate(2026, 12, 21));
    }

    void theSelectedCustomerStaysOfferedAndWorkersMatchById()
    {
        // Customer 9 is selected first and is missing from the list set next, which is the case
        // where the selected one has to be added to the offer.
        CreateQuotationDialogState form(customer(9, u"Zeta"_s), std::nullopt);
        form.setCustomers({ customer(1, u"Somchai Shop"_s), customer(2, u"ร้านสมชาย"_s), customer(3, u"SHOPPING"_s) });
        QList<qint64> ids;
        for (const Customer &c : form.offeredCustomers(u"shop"_s))
            ids << c.id;
        // "shop" is matched without regard to case, so it finds customers 1 and 3. Customer 9 does
        // not match but is offered first, because it is the selected one.
        QCOMPARE(ids, (QList<qint64> { 9, 1, 3 }));
        // An empty search offers the whole list of three and the selected customer 9 beside it.
        QCOMPARE(form.offeredCustomers(QString()).size(), 4);
        QCOMPARE(form.offeredCustomers(u" shop"_s).size(), 2); // not trimmed: only the selected one and "Somchai Shop"
        // Customer 2 is in the list already, so selecting it adds no second entry and the offer
        // shrinks from four to three.
        form.selectCustomer(customer(2, u"ร้านสมชาย"_s));
        QCOMPARE(form.offeredCustomers(QString()).size(), 3);

        Worker fromCart;
        fromCart.id = 7;
        CreateQuotationDialogState withWorker(std::nullopt, fromCart);
        Worker a;
        a.id = 1;
        Worker b;
        b.id = 7;
        // Worker 7 came from the cart and is missing from this list. There is then no row to show
        // as selected, yet the worker itself must stay.
        withWorker.setWorkers({ a });
        QCOMPARE(withWorker.selectedWorkerIndex(), std::nullopt); // the hint shows; the worker is still sent
        QCOMPARE(withWorker.selectedWorker()->id, 7);
        withWorker.setWorkers({ a, b });
        // Once a list with worker 7 arrives, the index is that worker's position in it, found by
        // comparing ids.
        QCOMPARE(withWorker.selectedWorkerIndex(), std::optional<qsizetype>(1));
    }

    void cartLinesBecomeLineObjects()
    {
        // The line also carries a tax flag, a serial number and an order note, none of which may
        // reach the line object.
        CartItem plain;
        plain.productId = 5;
        plain.productName = u"น้ำดื่ม"_s;
        plain.quantity = 2;
        plain.price = 10;
        plain.useTax = true;
        plain.serialNumbers = { u"S1"_s };
        plain.orderNote = u"เย็น"_s;
        // Starts as a copy of the plain line, so the two differ in quantity, price and packaging
        // alone.
        CartItem crate = plain;
        crate.packagingId = 3;
        crate.packagingName = u"ลัง"_s;
        crate.price = 240;
        crate.pricePerPackage = 240;
        crate.quantityPerPackage = 12;
        crate.quantity = 1;
        const QList<QJsonObject> lines = CreateQuotationDialogState::lineObjects({ plain, crate });
        QCOMPARE(lines.size(), 2);
        // The whole object is compared, so one extra key would fail the test as surely as a wrong
        // value. A line without packaging still writes all its packaging keys, with an empty name
        // and zeros.
        QCOMPARE(lines.at(0),
            (QJsonObject { { u"product_id"_s, 5 }, { u"product_name"_s, u"น้ำดื่ม"_s }, { u"quantity"_s, 2 },
                { u"price"_s, 10 }, { u"packaging_id"_s, 0 }, { u"packaging_name"_s, u""_s },
                { u"price_per_package"_s, 0 }, { u"quantity_per_package"_s, 0 } }));
        QCOMPARE(lines.at(1).value(u"packaging_id"_s).toInteger(), 3);
        QCOMPARE(lines.at(1).value(u"packaging_name"_s).toString(), u"ลัง"_s);
        QCOMPARE(lines.at(1).value(u"price_per_package"_s).toDouble(), 240.0);
        QCOMPARE(lines.at(1).value(u"quantity_per_package"_s).toDouble(), 12.0);
    }

    void aQuotationLoadsIntoTheCart_data()
    {
        // The three expected columns go together by position: entry n of the lines, the prices and
        // the units describes cart line n. A new row needs the same number of entries in each.
        QTest::addColumn<QList<QuotationItem>>("items");
        QTest::addColumn<Lines>("expected");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<qint64>>("units"); // each line's packaging id
        QTest::newRow("one unit") << QList<QuotationItem> { item(1, 1, 50) } << Lines { { 1, 1 } }
                                  << QList<double> { 50 } << QList<qint64> { 0 };
        QTest::newRow("a fraction") << QList<QuotationItem> { item(1, 2.5, 50) } << Lines { { 1, 2.5 } }
                                    << QList<double> { 50 } << QList<qint64> { 0 };
        QTest::newRow("quantity 0 gives no line") << QList<QuotationItem> { item(1, 0, 50), item(2, 3, 20) }
                                                  << Lines { { 2, 3 } } << QList<double> { 20 } << QList<qint64> { 0 };
        // Each quoted price stands: 3 x 50 + 5 x 55 is 425, as quoted.
        QTest::newRow("one product at two prices")
            << QList<QuotationItem> { item(1, 3, 50), item(1, 5, 55) } << Lines { { 1, 3 }, { 1, 5 } }
            << QList<double> { 50, 55 } << QList<qint64> { 0, 0 };
        // Lines that agree in product, price and unit are joined, here 3 + 1 = 4. A different
        // price or packaging keeps them apart, as the rows around this one show.
        QTest::newRow("one product twice at one price")
            << QList<QuotationItem> { item(1, 3, 50), item(1, 1, 50) } << Lines { { 1, 4 } } << QList<double> { 50 }
            << QList<qint64> { 0 };
        // Two packs stay two packs at the pack price, beside a line of pieces.
        QTest::newRow("a line of packages keeps its unit")
            << QList<QuotationItem> { item(1, 2, 240, 3), item(1, 1, 20) } << Lines { { 1, 2 }, { 1, 1 } }
            << QList<double> { 240, 20 } << QList<qint64> { 3, 0 };
        // A joined line stays where its product first appeared: product 2 comes first with 1 + 1 =
        // 2, and product 1 follows with its own 2.
        QTest::newRow("order kept") << QList<QuotationItem> { item(2, 1, 20), item(1, 2, 50), item(2, 1, 20) }
                                    << Lines { { 2, 2 }, { 1, 2 } } << QList<double> { 20, 50 }
                                    << QList<qint64> { 0, 0 };
        // The refused line is left out and the rest still loads. The load as a whole reports
        // success, so a caller does not learn of the dropped line from that result.
        QTest::newRow("a price below 0 is refused")
            << QList<QuotationItem> { item(1, 1, -100), item(2, 1, 20) } << Lines { { 2, 1 } } << QList<double> { 20 }
            << QList<qint64> { 0 };
    }
    void aQuotationLoadsIntoTheCart()
    {
        QFETCH(QList<QuotationItem>, items);
        QFETCH(Lines, expected);
        QFETCH(QList<double>, prices);
        QFETCH(QList<qint64>, units);
        CartProvider cart;
        // The cart starts with a line, a discount and a note of its own. The checks at the end
        // show that loading replaces all of them and does not add to them.
        cart.addItem(99, u"เดิม"_s, false, 5);
        cart.addAmountDiscount(1);
        cart.setSaleNotes(u"โน้ต"_s, std::nullopt);
        Quotation quotation;
        quotation.items = items;
        QVERIFY(runVoid(quotationcart::loadIntoCart(cart, quotation)).value);
        Lines got;
        QList<double> gotPrices;
        QList<qint64> gotUnits;
        double quoted = 0;
        // The expected total counts the lines the load accepts, those with a price of at least 0
        // and a quantity above 0. For the refused price that is 0 + 20 = 20.
        for (const QuotationItem &i : items)
            quoted += i.price >= 0 && i.quantity > 0 ? i.price * i.quantity : 0;
        for (const CartItem &line : cart.items()) {
            got << std::pair { line.productId, line.quantity };
            gotPrices << line.price;
            gotUnits << line.packagingId;
            QVERIFY(line.useTax);
            if (line.packagingId > 0) {
                QCOMPARE(line.packagingName, std::optional<QString>(u"ลัง"_s));
                QCOMPARE(line.pricePerPackage, line.price);
                // The quantity stays in packages and the stock is counted in pieces: two packs of
                // 12 take 24 from stock.
                QCOMPARE(line.actualStockDeduction(), line.quantity * 12);
            }
        }
        QCOMPARE(got, expected);
        QCOMPARE(gotPrices, prices);
        QCOMPARE(gotUnits, units);
        // This would also fail if the old discount of 1 had survived the load.
        QCOMPARE(cart.total(), quoted);
        QVERIFY(cart.discounts().isEmpty());
        QCOMPARE(cart.saleNote1(), std::nullopt);
        QCOMPARE(cart.selectedCustomer(), std::nullopt);
    }

    void theCustomerObjectIsSelectedButNotAnIdAlone()
    {
        CartProvider cart;
        Quotation withObject;
        withObject.items = { item(1, 1, 50) };
        withObject.customerId = 2;
        withObject.customer = customer(2, u"ร้านดี"_s);
        QVERIFY(runVoid(quotationcart::loadIntoCart(cart, withObject)).value);
        QCOMPARE(cart.selectedCustomer()->id, 2);
        // The copy keeps customerId 2 and loses just the object. The cart still has customer 2
        // selected from the first load, so the second load must clear that choice and not look the
        // customer up by the id.
        Quotation idOnly = withObject;
        idOnly.customer.reset();
        QVERIFY(runVoid(quotationcart::loadIntoCart(cart, idOnly)).value);
        QCOMPARE(cart.selectedCustomer(), std::nullopt);
    }

    void theSaleFormCarriesTheQuotation()
    {
        Quotation q;
        q.id = 4;
        q.quotationNumber = u"Q-0001"_s;
        // Two packs at 240 make the total of 480, which is also 448.6 + 31.4.
        q.items = { item(1, 2, 240, 3) };
        q.subtotal = 448.6;
        q.tax = 31.4;
        q.total = 480;
        q.status = QuotationStatus::Accepted;
        q.userId = 3;
        q.customerId = 2;
        q.customer = customer(2, u"ร้านดี"_s);
        q.customer->phone = u"0811"_s;
        q.hasDiscount = true;
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
        // The quotation has no creation time here, and the sale form takes the moment passed in.
        const Sale sale = quotationcart::toSale(q, now);
        QCOMPARE(sale.billNumber, std::optional<QString>(u"Q-0001"_s));
        QCOMPARE(sale.items.size(), 1);
        // The sale form keeps the quantity of 2 but not packaging id 3. Code that needs the unit
        // has to take it from the quotation's own lines, as loading into the cart does.
        QCOMPARE(sale.items.first().packagingId, 0);
        QCOMPARE(sale.items.first().quantity, 2.0);
        QVERIFY(sale.items.first().useTax);
        // The form holds one cash payment of 0, not the quoted 480, since a quotation has not been
        // paid.
        QCOMPARE(sale.payments.size(), 1);
        QCOMPARE(sale.payments.first().methodName, u"เงินสด"_s);
        QCOMPARE(sale.payments.first().amount, 0.0);
        QCOMPARE(sale.total, 480.0);
        QCOMPARE(sale.status, u"accepted"_s);
        // The name is present but empty: the user id alone gives no cashier name.
        QCOMPARE(sale.cashierName, std::optional<QString>(QString()));
        QCOMPARE(sale.customerPhone, std::optional<QString>(u"0811"_s));
        QCOMPARE(sale.createdAt, std::optional<QDateTime>(now));
        // The discount flag is carried over, while the list of discounts stays empty, so the flag
        // must not be taken to mean that the list has entries.
        QVERIFY(sale.hasDiscount && !sale.isRefund && !sale.isDebt && sale.discounts.isEmpty());
        QCOMPARE(quotationdocs::a4FileName(q), u"quotation_Q-0001.pdf"_s);
    }

    void theLogoAddressFollowsTheRestBase_data()
    {
        // The base used by the test ends in /api, and that part is dropped: rooted and relative
        // values both resolve against the server's root. An absolute address passes through
        // unchanged.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << u"https://cdn.example/logo.png"_s << u"https://cdn.example/logo.png"_s;
        QTest::newRow("rooted") << u"/uploads/logo.png"_s << u"http://shop.local:8080/uploads/logo.png"_s;
        QTest::newRow("relative") << u"uploads/logo.png"_s << u"http://shop.local:8080/uploads/logo.png"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void theLogoAddressFollowsTheRestBase()
    {
        QFETCH(QString, value);
        // Turns a missing address into empty text, so the "empty" row can state its expectation as
        // a plain string.
        QTEST(docdetails::logoAddress(value, u"http://shop.local:8080/api"_s).value_or(QString()), "expected");
    }

    void theA4DocumentIsDrawnAgainstTheShop()
    {
        standin::StandinServer shop;
        // The order matters: the shop has to be running and pointed at before the login, and the
        // login comes before the settings are read.
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        QVERIFY(run(ShopSettingService().getShopSettingByName(u"shop_name"_s)).value); // the shop's settings exist
        QSqlQuery sql(shop.database());
        // A layout that is not JSON and an empty shop name still give a document.
        QVERIFY(sql.exec(u"INSERT INTO shop_settings (variable_name, variable_value) VALUES ('a4_config', '{not json')"
                         " ON CONFLICT(variable_name) DO UPDATE SET variable_value = excluded.variable_value"_s));
        // An UPDATE changes rows that exist already, which is why the settings are read through
        // the service first. The layout above is written with an upsert and works with or without
        // its row.
        QVERIFY(sql.exec(u"UPDATE shop_settings SET variable_value = '' WHERE variable_name = 'shop_name'"_s));
        Quotation q;
        q.quotationNumber = u"Q-0001"_s;
        q.customerId = 1; // no customer object: the details are read by the id
        q.items = { item(1, 2, 50) };
        q.total = 100;
        // Customer 1 has to exist in the shop with a name, because the quotation brings nothing
        // but the id.
        const auto details = run(quotationdocs::customerDetails(q));
        QVERIFY2(details.value, qPrintable(details.failureText()));
        QVERIFY(details.value->name && !details.value->name->isEmpty());
        // Drawing gets a limit of a minute, given in milliseconds, and the data folder comes from
        // the environment of the test run.
        const auto pdf = run(quotationdocs::a4Pdf(q, 7, qEnvironmentVariable("ORDELO_DATA_DIR")), 60000);
        QVERIFY2(pdf.value, qPrintable(pdf.failureText()));
        // A PDF file starts with this signature, so the check covers that a document was made and
        // not how it looks.
        QVERIFY(pdf.value->startsWith("%PDF"));
    }

private:
    std::unique_ptr<DeviceWorld> m_world;
};

QTEST_MAIN(TestQuotationFlowRules)
#include "tst_quotation_flow_rules.moc"
