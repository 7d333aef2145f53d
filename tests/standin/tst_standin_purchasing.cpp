// The stand-in's suppliers and purchase orders over real HTTP: the seeds (order 1 is the order of
// the seeded goods receipt), the supplier list, its field messages and a removal refused while
// orders name the supplier; who may reach which; the order list's filters; a draft created,
// changed, confirmed and refused a second time; goods received in part and in full with their
// serial numbers, each piece once (over-receipts, receipts on other statuses and known serial
// numbers are refused and change nothing, a repeated key is received once); and, with instant
// stock mode off, the confirmed order's pending goods receipt, whose count receives the order.
#include "../common/standin_session.h"
#include "routes/shop_settings_routes.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

// The base options of the shops started here: init() uses them as they are and
// theDemoShopSeedsItsPurchasesTogether() adds more seeds to them. Tests depend on the ids and
// numbers these seeds give, such as orders 1 to 3 with PO-0004 next and GR-0001 with GR-0002 next,
// so another seed switched on here can break expectations far from it.
StandinOptions purchasingShop()
{
    StandinOptions options;
    options.demoPurchasing = true;
    options.demoCounting = true;
    return options;
}

// Builds an order line without checking its figures, because the refusal tests send zero, negative
// and huge values through it.
QJsonObject orderLine(qint64 product, double quantity, double cost)
{
    return { { u"product_id"_s, product }, { u"quantity"_s, quantity }, { u"unit_cost"_s, cost } };
}

// The item is the id of the order's line, not of its product, so callers read it from an answered
// order first. Quantity and serial count are deliberately independent here: sending 2 pieces with
// one serial number is one of the refusals tested.
QJsonObject receiptLine(qint64 item, double quantity, const QStringList &serials = {})
{
    QJsonObject line { { u"item_id"_s, item }, { u"received_quantity"_s, quantity }, { u"stock_location_id"_s, 1 } };
    if (!serials.isEmpty())
        line.insert(u"serial_numbers"_s, QJsonArray::fromStringList(serials));
    return line;
}

// The body of confirm-received-with-details. Header and lines both name location 1, which is also
// where stockAt() looks; change one and the stock comparisons no longer see the received goods.
QJsonObject receipt(const QJsonArray &items)
{
    return { { u"received_date"_s, u"2026-03-02"_s }, { u"stock_location_id"_s, 1 }, { u"items"_s, items } };
}

} // namespace

// Drives the server through signed HTTP calls and checks the result twice where it matters: in the
// answer, and in the shop's own database through cell().
class TstStandinPurchasing final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    // Declared after the client, so it is destroyed before it.
    std::unique_ptr<StandinServer> m_shop;

    // An empty object is sent as no body at all rather than as "{}", which is what the GET, DELETE
    // and confirm calls rely on. Extra headers carry another user's token or an idempotency key.
    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
        const StandinClient::Headers &headers = {})
    {
        return m_client->signedCall(*m_shop, verb, path,
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    // Goes straight to the shop's database, past the routes. Callers use isValid() on the result
    // to ask whether a row exists, and goodsReceivedOnce() also writes a row through it.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // Reads location 1 alone. An empty QVariant converts to 0, so a product without a stock row
    // there counts as having none.
    double stockAt(qint64 product)
    {
        return cell(
            u"SELECT quantity FROM location_stock WHERE stock_location_id = 1 AND product_id = ?"_s, { product })
            .toDouble();
    }
    // The lines of an order as the server answers them.
    QJsonArray linesOf(qint64 order)
    {
        // A failed request ends as an empty array, not as an error, because missing JSON keys read
        // as undefined. Callers that depend on the lines notice it through their sizes or values.
        return call("GET", u"/api/purchase-orders/%1"_s.arg(order)).body.value(u"data"_s)[u"items"_s].toArray();
    }
    // With exclusive true the costs are net and VAT comes on top; with false they already contain
    // it.
    QJsonObject newDraft(qint64 supplier, const QJsonArray &items, bool exclusive = true)
    {
        const auto created = call("POST", u"/api/purchase-orders"_s,
            { { u"supplier_id"_s, supplier }, { u"order_date"_s, u"2026-03-01"_s },
                { u"is_tax_exclusive"_s, exclusive }, { u"notes"_s, u""_s }, { u"items"_s, items } });
        // QCOMPARE cannot be used here, since it leaves with a plain return and this method
        // returns a value. The answer is logged instead, and the caller then fails on the empty
        // object it gets.
        if (created.status != 201)
            qWarning() << created.status << created.body;
        return created.body.value(u"data"_s).toObject();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a test may
    // confirm, cancel or receive the seeded orders without disturbing the next one.
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>(purchasingShop());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    // Runs after a failed test too, so the server never outlives its test. The client stays until
    // the next init() replaces it.
    void cleanup() { m_shop.reset(); }

    // Pins the seeded figures that the other tests build on; when a seed changes, this is the
    // first place to look.
    void seedsAndTheirGoodsReceipt()
    {
        const auto all = call("GET", u"/api/suppliers/all?is_active=true"_s);
        QCOMPARE(all.status, 200);
        QCOMPARE(all.body.value(u"data"_s).toArray().size(), 2);
        QCOMPARE(all.body.value(u"data"_s)[0][u"name"_s].toString(), u"บริษัท ค้าส่งตัวอย่าง จำกัด"_s);

        const QJsonObject confirmed = call("GET", u"/api/purchase-orders/1"_s).body.value(u"data"_s).toObject();
        QCOMPARE(confirmed.value(u"order_number"_s).toString(), u"PO-0001"_s);
        QCOMPARE(confirmed.value(u"status"_s).toString(), u"confirmed"_s);
        QCOMPARE(confirmed.value(u"supplier"_s)[u"name"_s].toString(), u"บริษัท ไทยซัพพลาย จำกัด"_s);
        QVERIFY(!confirmed.value(u"supplier"_s)[u"phone"_s].toString().isEmpty());
        // The seeded goods receipt of order 1 expects exactly the order's lines.
        const QJsonObject document = call("GET", u"/api/documents/by-purchase/1"_s).body.value(u"data"_s).toObject();
        QCOMPARE(document.value(u"reference_number"_s).toString(), u"PO-0001"_s);
        const QJsonArray lines = confirmed.value(u"items"_s).toArray();
        // Also keeps the loop below from passing on an empty list.
        QCOMPARE(lines.size(), 3);
        // Looks the quantity up by product in the database. A product absent from GR-0001 would
        // read as 0 and fail against the ordered quantity.
        for (const QJsonValue &line : lines)
            QCOMPARE(cell(u"SELECT i.prefer_qty FROM goods_document_items i JOIN goods_documents d"
                          " ON d.id = i.document_id WHERE d.document_number = 'GR-0001' AND i.product_id = ?"_s,
                         { line[u"product_id"_s].toInteger() })
                         .toDouble(),
                line[u"quantity"_s].toDouble());

        const QJsonObject draft = call("GET", u"/api/purchase-orders/2"_s).body.value(u"data"_s).toObject();
        QCOMPARE(draft.value(u"status"_s).toString(), u"draft"_s);
        const QJsonObject packaged = draft.value(u"items"_s)[0].toObject();
        QCOMPARE(packaged.value(u"packaging_name"_s).toString(), u"ลัง"_s);
        // unsoundFiguresAreRefused() reads this 24 again to show that a refused change left the
        // draft alone.
        QCOMPARE(packaged.value(u"quantity"_s).toDouble(), 24.0);
        QCOMPARE(packaged.value(u"unit_cost"_s).toDouble(), 10.0);
        QCOMPARE(packaged.value(u"quantity_per_package"_s).toDouble(), 12.0);
        // goodsReceivedOnce() counts on the product with serial numbers being the first line of
        // order 3.
        const QJsonObject serialLine = linesOf(3).at(0).toObject();
        QVERIFY(serialLine.value(u"product"_s)[u"is_serial"_s].toBool());
        QVERIFY(!serialLine.value(u"product"_s)[u"barcode"_s].toString().isEmpty());
        QCOMPARE(call("GET", u"/api/purchase-orders/next-number"_s).body.value(u"data"_s)[u"next_number"_s].toString(),
            u"PO-0004"_s);
    }

    void theDemoShopSeedsItsPurchasesTogether()
    {
        // The program's demo: a month of received purchases besides the seeded orders.
        StandinOptions options = purchasingShop();
        options.demoSalesDays = 30;
        options.demoInventory = true;
        options.demoProduction = true;
        options.demoDebts = true;
        // The new server is built before the one from init() is destroyed, and started only after
        // that. No call has been made yet in this test, so the client holds nothing from the old
        // shop.
        m_shop = std::make_unique<StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // The month of purchases shares its table with the seeded orders, so this checks that it
        // has not taken id 1, which GR-0001 refers to.
        QCOMPARE(cell(u"SELECT po_number FROM purchase_orders WHERE id = 1"_s).toString(), u"PO-0001"_s);
        QCOMPARE(cell(u"SELECT reference_id FROM goods_documents WHERE document_number = 'GR-0001'"_s).toInt(), 1);
        // The id depends on how many orders were seeded before it, so it is looked up by number.
        // If the order were missing this would be 0 and the status check below would fail.
        const qint64 received = cell(u"SELECT id FROM purchase_orders WHERE po_number = 'PO-DEMO-0001'"_s).toLongLong();
        const QJsonObject order
            = call("GET", u"/api/purchase-orders/%1"_s.arg(received)).body.value(u"data"_s).toObject();
        QCOMPARE(order.value(u"status"_s).toString(), u"received"_s);
        QCOMPARE(order.value(u"supplier_id"_s).toInteger(), 2);
        // Compared with each other rather than with fixed sums: the total has to contain something
        // on top of the subtotal.
        QVERIFY(order.value(u"total"_s).toDouble() > order.value(u"subtotal"_s).toDouble());
        const QJsonArray details
            = call("GET", u"/api/purchase-orders/%1/received-details"_s.arg(received)).body.value(u"data"_s).toArray();
        // One detail row for each line, received in full, as opposed to the order in
        // goodsReceivedOnce(), which arrives in two parts and has more rows than lines.
        QCOMPARE(details.size(), order.value(u"items"_s).toArray().size());
        QCOMPARE(details[0][u"received_quantity"_s].toDouble(), details[0][u"ordered_quantity"_s].toDouble());
        QCOMPARE(call("DELETE", u"/api/suppliers/2"_s).status, 409);
    }

    void suppliersAndTheirRemoval()
    {
        // The Thai search text is percent-encoded UTF-8 because it travels in the URL. It matches
        // one of the two suppliers, and the pagination total counts the matches, not the whole
        // table.
        const auto found = call("GET", u"/api/suppliers?page=1&per_page=10&search=%E0%B9%84%E0%B8%97%E0%B8%A2"_s);
        QCOMPARE(found.status, 200);
        QCOMPARE(found.body.value(u"data"_s)[u"data"_s].toArray().size(), 1);
        QCOMPARE(found.body.value(u"data"_s)[u"pagination"_s][u"total"_s].toInt(), 1);

        // A name of one blank counts as no name. Both fields must be reported in the same answer,
        // so validation may not stop at the first error.
        const auto refused = call("POST", u"/api/suppliers"_s, { { u"name"_s, u" "_s }, { u"email"_s, u"no-at"_s } });
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.body.value(u"error_code"_s).toString(), u"VALIDATION_ERROR"_s);
        QVERIFY(refused.body.value(u"errors"_s).toObject().contains(u"name"_s));
        QVERIFY(refused.body.value(u"errors"_s).toObject().contains(u"email"_s));

        // Supplier 1 is named by the confirmed orders 1 and 3. The refusal lists them by number,
        // and the row is looked up afterwards to show that nothing was removed.
        const auto inUse = call("DELETE", u"/api/suppliers/1"_s);
        QCOMPARE(inUse.status, 409);
        const QJsonArray related = inUse.body.value(u"related_records"_s).toArray();
        QVERIFY(related.contains(u"ใบสั่งซื้อ PO-0001"_s));
        QVERIFY(related.contains(u"ใบสั่งซื้อ PO-0003"_s));
        QVERIFY(cell(u"SELECT 1 FROM suppliers WHERE id = 1"_s).isValid());

        const auto created
            = call("POST", u"/api/suppliers"_s, { { u"name"_s, u"ร้านใหม่"_s }, { u"credit_limit"_s, 100 } });
        QCOMPARE(created.status, 201);
        const qint64 id = created.body.value(u"data"_s)[u"id"_s].toInteger();
        QCOMPARE(call("PUT", u"/api/suppliers/%1"_s.arg(id), { { u"credit_limit"_s, -1 } }).status, 400);
        // No order names the new supplier, so the removal that was refused above goes through
        // here.
        QCOMPARE(call("DELETE", u"/api/suppliers/%1"_s.arg(id)).status, 200);
    }

    void rolesOfTheRoutes()
    {
        const QString manager = m_client->login(*m_shop, u"manager"_s, u"manager1234"_s);
        const QString cashier = m_client->login(*m_shop, u"cashier"_s, u"cashier1234"_s);
        // Passing the Authorization header makes the call run as that user instead of as the
        // client's usual session.
        const auto as = [this](const QString &token, const QString &path) {
            return call("GET", path, {}, { { "Authorization", StandinClient::bearer(token) } }).status;
        };
        QCOMPARE(as(manager, u"/api/suppliers"_s), 200);
        QCOMPARE(as(manager, u"/api/purchase-orders"_s), 403);
        QCOMPARE(as(cashier, u"/api/suppliers/all"_s), 403);
        // The same route without a foreign token answers 200, which shows that the manager's 403
        // comes from the role and not from the route.
        QCOMPARE(call("GET", u"/api/purchase-orders"_s).status, 200);
    }

    void listFilters()
    {
        // The filter is appended to a URL that already has a query, so it must begin with "&".
        // Twenty to a page is more than the seeded orders, so nothing is cut off.
        const auto numbersOf = [this](const QString &query) {
            QStringList numbers;
            for (const QJsonValue &order : call("GET", u"/api/purchase-orders?page=1&per_page=20"_s + query)
                                               .body.value(u"data"_s)[u"data"_s]
                                               .toArray())
                numbers << order[u"order_number"_s].toString();
            return numbers;
        };
        QCOMPARE(numbersOf(u"&status=draft"_s), QStringList { u"PO-0002"_s });
        // Also fixes the sorting: the later order comes first. The extra parentheses are needed
        // because the preprocessor would otherwise split the macro's arguments at the comma inside
        // the braces.
        QCOMPARE(numbersOf(u"&status=confirmed&supplier_id=1"_s), (QStringList { u"PO-0003"_s, u"PO-0001"_s }));
        // Worked out from the running day, because the seeded draft has to fall on or after this
        // bound and the two confirmed orders before it.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s);
        QCOMPARE(numbersOf(u"&start_date="_s + yesterday), QStringList { u"PO-0002"_s });
        // A date in day-first form is refused rather than ignored, which would silently return an
        // unfiltered list.
        QCOMPARE(call("GET", u"/api/purchase-orders?start_date=01-03-2026"_s).status, 400);
    }

    void draftLifecycle()
    {
        // 2 × 50 + 1.5 × 100 = 250 net; the costs are tax exclusive, so 7% VAT adds 17.5 and the
        // total is 267.5.
        const QJsonObject draft = newDraft(2, { orderLine(1, 2, 50), orderLine(2, 1.5, 100) });
        QCOMPARE(draft.value(u"order_number"_s).toString(), u"PO-0004"_s);
        QCOMPARE(draft.value(u"status"_s).toString(), u"draft"_s);
        QCOMPARE(draft.value(u"subtotal"_s).toDouble(), 250.0);
        QCOMPARE(draft.value(u"tax"_s).toDouble(), 17.5);
        QCOMPARE(draft.value(u"total"_s).toDouble(), 267.5);
        const QString path = u"/api/purchase-orders/%1"_s.arg(draft.value(u"id"_s).toInteger());

        // Zero is refused like a negative quantity. The error key gives the line's position
        // counted from 0, so a form can mark the right row.
        const auto bad = call("PUT", path,
            { { u"supplier_id"_s, 2 }, { u"order_date"_s, u"2026-03-01"_s },
                { u"items"_s, QJsonArray { orderLine(1, 0, 5) } } });
        QCOMPARE(bad.status, 400);
        QVERIFY(bad.body.value(u"errors"_s).toObject().contains(u"items.0.quantity"_s));
        // Now the costs include VAT: 10 × 107 = 1070 is the total, and 1070 / 1.07 = 1000 the
        // subtotal. The sent lines replace the old ones, leaving one where there were two.
        const auto changed = call("PUT", path,
            { { u"supplier_id"_s, 1 }, { u"order_date"_s, u"2026-03-05"_s }, { u"is_tax_exclusive"_s, false },
                { u"notes"_s, u"โทรก่อนส่ง"_s }, { u"items"_s, QJsonArray { orderLine(1, 10, 107) } } });
        QCOMPARE(changed.status, 200);
        const QJsonObject order = changed.body.value(u"data"_s).toObject();
        QCOMPARE(order.value(u"total"_s).toDouble(), 1070.0);
        QCOMPARE(order.value(u"subtotal"_s).toDouble(), 1000.0);
        QCOMPARE(order.value(u"notes"_s).toString(), u"โทรก่อนส่ง"_s);
        QCOMPARE(order.value(u"items"_s).toArray().size(), 1);

        // Confirming works once; afterwards a second confirmation, a cancellation and a change are
        // each refused with 409.
        QCOMPARE(call("POST", path + u"/confirm"_s).status, 200);
        QCOMPARE(call("POST", path + u"/confirm"_s).status, 409);
        QCOMPARE(call("POST", path + u"/cancel"_s).status, 409);
        // The body itself is valid, so the 409 can only come from the order's status.
        QCOMPARE(call("PUT", path,
                     { { u"supplier_id"_s, 1 }, { u"order_date"_s, u"2026-03-05"_s },
                         { u"items"_s, QJsonArray { orderLine(1, 1, 1) } } })
                     .status,
            409);
        // Instant stock mode is on: no goods document for it.
        QCOMPARE(call("GET", u"/api/documents/by-purchase/%1"_s.arg(order.value(u"id"_s).toInteger())).status, 404);
        // Cancelling is still open to a draft, shown on seeded order 2 since the one above is
        // already confirmed.
        QCOMPARE(call("POST", u"/api/purchase-orders/2/cancel"_s).body.value(u"data"_s)[u"status"_s].toString(),
            u"cancelled"_s);
    }

    // A draft whose figures cannot be stored as they are read back is refused, on a create and on
    // a change alike, and leaves nothing behind.
    void unsoundFiguresAreRefused_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<QString>("field");
        QTest::newRow("negative quantity") << -2.0 << 10.0 << u"items.0.quantity"_s;
        QTest::newRow("negative unit cost") << 2.0 << -10.0 << u"items.0.unit_cost"_s;
        // Both figures are finite, but their product of 1e400 overflows a double to infinity. The
        // error is on the total because neither field is wrong by itself.
        QTest::newRow("total beyond any number") << 1e200 << 1e200 << u"total"_s;
        // 1e300 × 1 is still finite, so a check for infinity alone would let this row through.
        QTest::newRow("total too large to round") << 1e300 << 1.0 << u"total"_s;
    }
    void unsoundFiguresAreRefused()
    {
        QFETCH(double, quantity);
        QFETCH(double, unitCost);
        QFETCH(QString, field);
        const QJsonObject body { { u"supplier_id"_s, 2 }, { u"order_date"_s, u"2026-03-01"_s },
            { u"items"_s, QJsonArray { orderLine(1, quantity, unitCost) } } };
        // Counted beforehand so that a refused create which still left an order row behind is
        // caught.
        const int orders = cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toInt();
        const auto created = call("POST", u"/api/purchase-orders"_s, body);
        QCOMPARE(created.status, 400);
        QVERIFY2(created.body.value(u"errors"_s).toObject().contains(field), qPrintable(field));
        QCOMPARE(cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toInt(), orders);

        // The same body sent as a change to the seeded draft. Its two lines must survive, so the
        // old lines may not be deleted before the new ones have passed the checks.
        const auto changed = call("PUT", u"/api/purchase-orders/2"_s, body);
        QCOMPARE(changed.status, 400);
        QVERIFY(changed.body.value(u"errors"_s).toObject().contains(field));
        const QJsonArray kept = linesOf(2);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0][u"quantity"_s].toDouble(), 24.0);
    }

    void goodsReceivedOnce()
    {
        const QJsonArray lines = linesOf(3);
        // Receipts refer to the line's id while stock and serial numbers go by product id, so both
        // are kept for each line.
        const qint64 serialItem = lines[0][u"id"_s].toInteger();
        const qint64 serialProduct = lines[0][u"product_id"_s].toInteger();
        const qint64 plainItem = lines[1][u"id"_s].toInteger();
        const qint64 plainProduct = lines[1][u"product_id"_s].toInteger();
        const double plainBefore = stockAt(plainProduct);
        const QString path = u"/api/purchase-orders/3/confirm-received-with-details"_s;

        // Refusals that change nothing: a draft, too few serial numbers, more than was ordered, a
        // serial number the shop already has.
        QCOMPARE(call("POST", u"/api/purchase-orders/2/confirm-received-with-details"_s,
                     receipt({ receiptLine(linesOf(2)[0][u"id"_s].toInteger(), 1) }))
                     .status,
            409);
        // Two pieces with one serial number is a malformed request, hence 400; the other refusals
        // here conflict with what the shop holds and give 409. SN-A must not be remembered from
        // this attempt, as it is received further down.
        QCOMPARE(call("POST", path, receipt({ receiptLine(serialItem, 2, { u"SN-A"_s }) })).status, 400);
        QCOMPARE(call("POST", path, receipt({ receiptLine(plainItem, 12.5) })).status, 409);
        // Each line fits the 12 ordered, but together they make 13, so quantities have to be
        // summed per item before they are compared.
        QCOMPARE(call("POST", path, receipt({ receiptLine(plainItem, 6), receiptLine(plainItem, 7) })).status, 409);
        // Written directly into the table, so the number is known to the shop without any receipt
        // having been made.
        cell(
            u"INSERT INTO serial_numbers (serial_number, product_id, created_at, updated_at) VALUES ('SN-OLD', ?, 'x', 'x')"_s,
            { serialProduct });
        QCOMPARE(call("POST", path, receipt({ receiptLine(serialItem, 1, { u"SN-OLD"_s }) })).status, 409);
        // Checked after the whole series of refusals: neither the stock nor the list of receipts
        // may show a trace of them.
        QCOMPARE(stockAt(plainProduct), plainBefore);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM purchase_order_receipts"_s).toInt(), 0);

        // Part of it: two phones and all of the plain line; sent twice under one key, received once.
        const StandinClient::Headers key { { "Idempotency-Key", "receipt-3-a" } };
        const QJsonObject first
            = receipt({ receiptLine(serialItem, 2, { u"SN-A"_s, u"SN-B"_s }), receiptLine(plainItem, 12) });
        QCOMPARE(call("POST", path, first, key).status, 200);
        // The repetition is answered with 200, not with a conflict, so a client that lost the
        // first answer can safely send again. One phone is still due, which keeps the order
        // confirmed.
        const auto repeated = call("POST", path, first, key);
        QCOMPARE(repeated.status, 200);
        QCOMPARE(repeated.body.value(u"data"_s)[u"status"_s].toString(), u"confirmed"_s);
        // A second booking would show as 24 more instead of 12, and as 4 phones instead of 2.
        QCOMPARE(stockAt(plainProduct), plainBefore + 12);
        QCOMPARE(stockAt(serialProduct), 2.0);
        // SN-OLD was inserted without an order or supplier, so it does not count here.
        QCOMPARE(
            cell(u"SELECT COUNT(*) FROM serial_numbers WHERE purchase_order_id = 3 AND supplier_id = 1"_s).toInt(), 2);
        // Three phones were ordered and two have arrived, so two more are one too many. SN-C is
        // refused along with them and must still be free for the next receipt.
        QCOMPARE(call("POST", path, receipt({ receiptLine(serialItem, 2, { u"SN-C"_s, u"SN-D"_s }) })).status, 409);

        // The rest: the order is received, and nothing more is taken.
        const auto last = call("POST", path, receipt({ receiptLine(serialItem, 1, { u"SN-C"_s }) }));
        QCOMPARE(last.status, 200);
        QCOMPARE(last.body.value(u"data"_s)[u"status"_s].toString(), u"received"_s);
        // The order's line adds its receipts up: 2 + 1 = 3.
        QCOMPARE(last.body.value(u"data"_s)[u"items"_s][0][u"received_quantity"_s].toDouble(), 3.0);
        QCOMPARE(call("POST", path, receipt({ receiptLine(plainItem, 1) })).status, 409);
        QCOMPARE(stockAt(serialProduct), 3.0);

        const QJsonArray details
            = call("GET", u"/api/purchase-orders/3/received-details"_s).body.value(u"data"_s).toArray();
        // One row per received line and receipt: two from the first delivery and one from the
        // last. That is why the first row shows 2 received of 3 ordered, with two serial numbers,
        // while the order's own line shows 3.
        QCOMPARE(details.size(), 3);
        QCOMPARE(details[0][u"ordered_quantity"_s].toDouble(), 3.0);
        QCOMPARE(details[0][u"received_quantity"_s].toDouble(), 2.0);
        QVERIFY(!details[0][u"product_name"_s].toString().isEmpty());
        QVERIFY(details[0][u"is_weight"_s].isBool());
        QCOMPARE(details[0][u"unit_price"_s].toDouble(), 4500.0);
        QCOMPARE(details[0][u"serial_numbers"_s].toArray().size(), 2);
        // Its purchase invoice enters the purchase-tax report.
        QVERIFY(cell(u"SELECT 1 FROM purchase_tax_invoices WHERE order_number = 'PO-0003'"_s).isValid());
    }

    void confirmingWithoutInstantStockMakesTheGoodsReceipt()
    {
        QString error;
        // Has to be switched off before the order is confirmed, since confirming is the moment the
        // goods receipt is made or not.
        QVERIFY2(ShopSettingsRoutes::store(*m_shop, u"instant_stock_mode"_s, u"disabled"_s, &error), qPrintable(error));
        // 15.996 would become 16.00 if rounded to two decimals, so it shows that the quantity
        // passes unrounded into the goods receipt and back onto the order's line.
        const QJsonObject draft = newDraft(1, { orderLine(1, 15.996, 10), orderLine(2, 3, 20) });
        const qint64 id = draft.value(u"id"_s).toInteger();
        QCOMPARE(call("POST", u"/api/purchase-orders/%1/confirm"_s.arg(id)).status, 200);
        const QJsonObject document
            = call("GET", u"/api/documents/by-purchase/%1"_s.arg(id)).body.value(u"data"_s).toObject();
        // The number following the seeded GR-0001.
        QCOMPARE(document.value(u"document_number"_s).toString(), u"GR-0002"_s);
        QCOMPARE(document.value(u"document_type"_s).toInt(), 2);
        QCOMPARE(document.value(u"status"_s).toInt(), 1);
        QCOMPARE(cell(u"SELECT prefer_qty FROM goods_document_items WHERE document_id = ? AND product_id = 1"_s,
                     { document.value(u"id"_s).toInteger() })
                     .toDouble(),
            15.996);

        // Counting the goods receipt receives the order: into stock once, and onto its lines.
        const double before = stockAt(2);
        // Counts exactly the expected quantities of both products, which is what lets the order go
        // straight to received.
        const QJsonObject counted { { u"document_type"_s, 2 }, { u"document_id"_s, document.value(u"id"_s) },
            { u"item_qty"_s,
                QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 15.996 } },
                    QJsonObject { { u"product_id"_s, 2 }, { u"qty"_s, 3.0 } } } } };
        QCOMPARE(call("POST", u"/api/documents/update-count"_s, counted).status, 200);
        const QJsonObject order = call("GET", u"/api/purchase-orders/%1"_s.arg(id)).body.value(u"data"_s).toObject();
        QCOMPARE(order.value(u"status"_s).toString(), u"received"_s);
        QCOMPARE(order.value(u"items"_s)[0][u"received_quantity"_s].toDouble(), 15.996);
        QCOMPARE(stockAt(2), before + 3);
        // Once the count has received the order, the direct route must refuse it; otherwise the
        // same goods could enter stock a second time.
        QCOMPARE(call("POST", u"/api/purchase-orders/%1/confirm-received-with-details"_s.arg(id),
                     receipt({ receiptLine(order.value(u"items"_s)[1][u"id"_s].toInteger(), 1) }))
                     .status,
            409);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstStandinPurchasing)
#include "tst_standin_purchasing.moc"
