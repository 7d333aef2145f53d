// The purchase-order holder's order in progress: the totals of exclusive, inclusive and switched
// orders at 7 % and 10 % and the body sent with them; the same figures, to the satang, on the
// form, in the order the stand-in keeps and on the order's document; a product added again merging only into its
// plain line; a packaged line's exact base figures; and, against the stand-in shop, a saved edited
// draft (PUT, its own notes back, a packaged 15.996 kept exactly) against a new order (POST,
// empty notes), a supplier beyond the first page kept by id, and a draft that failed to load
// leaving the order empty and sending nothing until a load succeeds; one save at a time, and none
// while a draft is loading.
#include "../auth/auth_test_support.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "../common/standin_session.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "routes/shop_settings_routes.h"
#include "services/login/auth_service.h"
#include "services/purchasing/purchase_order_pdf_service.h"
#include "standin_server.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fills only the id and name; the other fields keep the defaults of Product. The id is what tells
// lines apart when the holder looks for one to merge into.
Product product(qint64 id, const QString &name = u"สินค้า"_s)
{
    Product p;
    p.id = id;
    p.name = name;
    return p;
}

Supplier supplier(qint64 id)
{
    Supplier s;
    s.id = id;
    s.name = u"ร้านส่ง"_s;
    return s;
}

using Lines = QList<QPair<double, double>>; // quantity, unit cost

} // namespace

class TstPurchaseOrderHolder final : public QObject
{
    Q_OBJECT

private:
    // Both are built in init() and dropped in cleanup(), so they are null outside a running test.
    // As m_shop is declared last, it would also be destroyed first if cleanup() had not run.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // Counts orders of every status, so a rise of one means a new order was stored and no change
    // means a save went into an existing one or never arrived.
    int orderCount() { return cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toInt(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so an order saved
    // by one row cannot shift the ids or counts of the next.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        standin::StandinOptions options;
        // Brings the suppliers and purchase orders that the tests address by fixed id.
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        // Logging in comes after the shop is started and pointed to, since the login itself is
        // answered by that shop.
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
    }
    // Undoes init() in reverse order. The holders are locals of the test functions, so they are
    // already gone by now.
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void totals_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<bool>("switched"); // set the other mode first, then this one
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::newRow("exclusive 7") << 7.0 << true << false << Lines { { 10, 100 } } << 1000.0 << 70.0 << 1070.0;
        // 10 × 107 = 1070 already contains the tax: 1070 × 7 / 107 = 70, which leaves 1000 before
        // tax.
        QTest::newRow("inclusive 7") << 7.0 << false << false << Lines { { 10, 107 } } << 1000.0 << 70.0 << 1070.0;
        QTest::newRow("switched to inclusive 7")
            << 7.0 << false << true << Lines { { 1, 1000 }, { 1, 70 } } << 1000.0 << 70.0 << 1070.0;
        // The same two lines as in the row above, now read as net prices: 1070 × 0.07 = 74.90
        // comes on top, giving 1144.90.
        QTest::newRow("switched to exclusive 7")
            << 7.0 << true << true << Lines { { 1, 1000 }, { 1, 70 } } << 1070.0 << 74.9 << 1144.9;
        QTest::newRow("exclusive 10") << 10.0 << true << false << Lines { { 2, 50 }, { 4, 25 } } << 200.0 << 20.0
                                      << 220.0;
        // At 10 % the tax inside 220 is 220 × 10 / 110 = 20, so a divisor fixed at 107 would show
        // up here.
        QTest::newRow("inclusive 10") << 10.0 << false << false << Lines { { 1, 220 } } << 200.0 << 20.0 << 220.0;
        // No lines must give plain zeros and an empty items array in the body.
        QTest::newRow("empty") << 7.0 << false << false << Lines {} << 0.0 << 0.0 << 0.0;
    }
    void totals()
    {
        QFETCH(double, rate);
        QFETCH(bool, exclusive);
        QFETCH(bool, switched);
        QFETCH(Lines, lines);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, total);
        // Declared before the holder, which is given its address, so that it is destroyed after
        // it.
        SettingsProvider settings;
        if (rate != 7.0) {
            QString error;
            // This changes the rate on the shop's side only; the provider has to load its settings
            // before vatRate() follows, which the comparison below confirms.
            QVERIFY(standin::ShopSettingsRoutes::store(*m_shop, u"vat_rate"_s, QString::number(rate), &error));
            QVERIFY(authtest::runVoid(settings.loadSettings(true)).value);
            QCOMPARE(settings.vatRate(), rate);
        }
        PurchaseOrderProvider holder;
        // The 7 % rows run without a settings provider, so they also fix the rate the holder works
        // with when it has none.
        if (rate != 7.0)
            holder.setSettingsProvider(&settings);
        // Puts the opposite mode in force while the lines are added, so figures worked out under
        // it must not survive the switch below.
        if (switched)
            holder.setIsTaxExclusive(!exclusive);
        for (qsizetype i = 0; i < lines.size(); ++i)
            holder.addOrderItem(product(i + 1), lines[i].first, lines[i].second);
        // Set after the lines, so the totals have to follow the mode and not the moment a line was
        // entered.
        holder.setIsTaxExclusive(exclusive);
        // Compared as whole satang, because amounts such as 74.9 have no exact binary form;
        // llround(74.9 * 100) is 7490 either way.
        QCOMPARE(std::llround(holder.subtotal() * 100), std::llround(subtotal * 100));
        QCOMPARE(std::llround(holder.tax() * 100), std::llround(tax * 100));
        QCOMPARE(std::llround(holder.total() * 100), std::llround(total * 100));
        // The body carries the figures as worked out, in the satang.
        const QJsonObject body = holder.orderBody();
        QCOMPARE(body.value(u"subtotal"_s).toDouble(), holder.subtotal());
        QCOMPARE(body.value(u"tax"_s).toDouble(), holder.tax());
        QCOMPARE(body.value(u"total"_s).toDouble(), holder.total());
        QCOMPARE(body.value(u"is_tax_exclusive"_s).toBool(), exclusive);
        QCOMPARE(body.value(u"items"_s).toArray().size(), lines.size());
    }

    // Each line to the satang, then the sum and the VAT from it: the form, the order the stand-in
    // keeps and the order's document show the same three figures.
    void formRecordAndDocumentAgree_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QStringList>("figures"); // subtotal, VAT, total as printed
        // Each line is rounded first: 80.855 becomes 80.86, twice that is 161.72. Adding before
        // rounding would give 161.71. VAT is 161.72 × 0.07 = 11.3204, so 11.32.
        QTest::newRow("two lines of 80.855")
            << true << Lines { { 1, 80.855 }, { 1, 80.855 } } << QStringList { u"161.72"_s, u"11.32"_s, u"173.04"_s };
        // 10.50 × 0.07 = 0.735 lies halfway between two satang and must go up to 0.74; the total
        // adds that rounded VAT.
        QTest::newRow("a VAT of 0.735") << true << Lines { { 1, 10.5 } }
                                        << QStringList { u"10.50"_s, u"0.74"_s, u"11.24"_s };
        // 3 × 0.333 = 0.999 becomes 1.00 and 7 × 1.4285 = 9.9995 becomes 10.00, so the sum is
        // 11.00.
        QTest::newRow("thirds of a baht")
            << true << Lines { { 3, 0.333 }, { 7, 1.4285 } } << QStringList { u"11.00"_s, u"0.77"_s, u"11.77"_s };
        // The line rounds to 100.01, which is the total. The VAT in it is 100.01 × 7 / 107 =
        // 6.5427, so 6.54, and the subtotal is the remainder, 93.47.
        QTest::newRow("100.005 inclusive")
            << false << Lines { { 1, 100.005 } } << QStringList { u"93.47"_s, u"6.54"_s, u"100.01"_s };
        // 33.335 becomes 33.34 and 2 × 33.335 is 66.67, together 100.01, so the split matches the
        // row above.
        QTest::newRow("inclusive lines of 33.335")
            << false << Lines { { 1, 33.335 }, { 2, 33.335 } } << QStringList { u"93.47"_s, u"6.54"_s, u"100.01"_s };
    }
    void formRecordAndDocumentAgree()
    {
        QFETCH(bool, exclusive);
        QFETCH(Lines, lines);
        QFETCH(QStringList, figures);
        PurchaseOrderProvider holder;
        // Gives the holder its order number; without one createPurchaseOrder() refuses to save.
        QVERIFY(authtest::runVoid(holder.initializeNewOrder()).value);
        holder.setSupplier(supplier(1));
        for (qsizetype i = 0; i < lines.size(); ++i)
            holder.addOrderItem(product(i + 1), lines[i].first, lines[i].second);
        holder.setIsTaxExclusive(exclusive);
        // The holder's values are turned into text with two decimals, so the form, the stored
        // order and the document can all be held against the same strings.
        const QStringList onForm { numfmt::formatFixed(holder.subtotal(), 2), numfmt::formatFixed(holder.tax(), 2),
            numfmt::formatFixed(holder.total(), 2) };
        QCOMPARE(onForm, figures);
        // What the form shows adds up on the form itself.
        QCOMPARE(
            numfmt::toSatang(holder.subtotal()) + numfmt::toSatang(holder.tax()), numfmt::toSatang(holder.total()));
        QVERIFY(authtest::run(holder.createPurchaseOrder()).value.value());

        // The highest id is the order just saved, as nothing else adds orders to this row's own
        // shop.
        const qint64 id = cell(u"SELECT MAX(id) FROM purchase_orders"_s).toLongLong();
        const auto read = authtest::run(holder.getPurchaseOrder(id));
        QVERIFY(read.value);
        const PurchaseOrder stored = *read.value;
        QCOMPARE((QStringList { numfmt::formatFixed(stored.subtotal, 2), numfmt::formatFixed(stored.tax, 2),
                     numfmt::formatFixed(stored.total, 2) }),
            figures);
        // The stored line totals must be the rounded ones, for example 10.00 for 7 × 1.4285, or
        // the lines would not add up to the subtotal.
        for (const PurchaseOrderItem &item : stored.items)
            QCOMPARE(item.total, numfmt::roundTo(item.quantity * item.unitPrice, 2));

        const PurchaseOrderPdfService documents(qEnvironmentVariable("ORDELO_DATA_DIR"));
        // The document is made from the order as read back, not from the holder, so it shows what
        // was stored.
        const auto pdf = authtest::run(documents.generatePurchaseOrderPdf(std::nullopt, std::nullopt, stored,
            std::nullopt, u"ร้านทดสอบ"_s, 7, std::nullopt, std::nullopt, std::nullopt, u"ร้านส่ง"_s, std::nullopt));
        QVERIFY2(pdf.value, qPrintable(pdf.failureText()));
        // The pages are joined because a figure may stand on any of them.
        const QString text = pdftext::pagesOfBytes(*pdf.value).join(u'\n');
        for (const QString &figure : figures)
            QVERIFY2(pdftext::has(text, figure), qPrintable(figure + u" missing from:\n"_s + text));
    }

    void mergingOnlyIntoAPlainLine()
    {
        PurchaseOrderProvider holder;
        QSignalSpy changed(&holder, &core::ChangeNotifier::changed);
        holder.addOrderItem(product(1), 2, 10);
        holder.addOrderItem(product(1), 3, 12);
        QCOMPARE(holder.items().size(), 1);
        // The quantities add up, 2 + 3 = 5, while the later cost replaces the earlier one: 5 × 12
        // = 60, not 2 × 10 + 3 × 12 = 56.
        QCOMPARE(holder.items()[0].quantity, 5.0);
        QCOMPARE(holder.items()[0].unitPrice, 12.0);
        QCOMPARE(holder.items()[0].total, 60.0);

        // A packaged line and a line whose packaging name is empty are not merged into.
        holder.updateOrderItem(0, 24, 10, u"ลัง"_s, 120, 12);
        holder.addOrderItem(product(1), 1, 11);
        QCOMPARE(holder.items().size(), 2);
        holder.updateOrderItem(1, 1, 11, u"ลัง"_s, 132, 12);
        holder.addOrderItem(product(2), 1, 5);
        QCOMPARE(holder.items().size(), 3);
        // One signal for each of the four adds and two updates so far; a merge counts like a new
        // line.
        QCOMPARE(changed.count(), 6);

        // Out of range: nothing changes, nobody is told.
        holder.updateOrderItem(3, 9, 9);
        holder.removeOrderItem(-1);
        QCOMPARE(changed.count(), 6);
        holder.removeOrderItem(2);
        QCOMPARE(holder.items().size(), 2);
    }

    void packagedLinesKeepTheirBaseFigures()
    {
        PurchaseOrderProvider holder;
        holder.addOrderItem(product(1), 1, 1);
        // 2 packs of 12 at 120 a pack, as the line dialog delivers them.
        holder.updateOrderItem(0, 24, 10, u"ลัง"_s, 120, 12);
        QCOMPARE(holder.items()[0].quantity, 24.0);
        QCOMPARE(holder.items()[0].unitPrice, 10.0);
        QCOMPARE(holder.items()[0].total, 240.0);
        // The body carries the base quantity and unit cost with the pack figures beside them: 24 ×
        // 10 and 2 × 120 both come to 240.
        const QJsonObject line = holder.orderBody().value(u"items"_s)[0].toObject();
        QCOMPARE(line.value(u"quantity"_s).toDouble(), 24.0);
        QCOMPARE(line.value(u"unit_cost"_s).toDouble(), 10.0);
        QCOMPARE(line.value(u"price_per_package"_s).toDouble(), 120.0);
        QCOMPARE(line.value(u"quantity_per_package"_s).toDouble(), 12.0);
        // Switched to the base unit: the base quantity stays exact, the packaging goes.
        holder.updateOrderItem(0, 15.996, 10, u""_s, 120, 12);
        QCOMPARE(holder.items()[0].quantity, 15.996);
        QVERIFY(!holder.items()[0].packagingName && !holder.items()[0].quantityPerPackage);
    }

    // Walks through the refusals in the order the holder checks them: supplier, lines, order
    // number, then the figures of the lines. Each step mends one fault so that the next message
    // appears.
    void savingChecksAndFiniteFigures()
    {
        PurchaseOrderProvider holder;
        // The first value is an optional, and value() on an empty one throws; a false inside it is
        // the holder's own refusal.
        QVERIFY(!authtest::run(holder.createPurchaseOrder()).value.value());
        QCOMPARE(holder.error(), std::optional<QString>(u"กรุณาเลือกซัพพลายเออร์"_s));
        holder.setSupplier(supplier(1));
        QVERIFY(!authtest::run(holder.createPurchaseOrder()).value.value());
        QCOMPARE(holder.error(), std::optional<QString>(u"กรุณาเพิ่มรายการสินค้า"_s));
        holder.addOrderItem(product(1), 1, 10);
        QVERIFY(!authtest::run(holder.createPurchaseOrder()).value.value());
        QCOMPARE(holder.error(), std::optional<QString>(u"เลขที่ใบสั่งซื้อไม่ถูกต้อง"_s));
        QVERIFY(authtest::runVoid(holder.initializeNewOrder()).value);
        // The number following the three demo orders; a later test looks its new order up by it.
        QCOMPARE(holder.orderNumber(), u"PO-0004"_s);
        holder.setSupplier(supplier(1));
        holder.addOrderItem(product(1), 1, 10);
        // A line without a cost is refused, and so are infinity and NaN, which JSON cannot express
        // as numbers.
        for (const double cost : { 0.0, std::numeric_limits<double>::infinity(), std::nan("") }) {
            holder.addOrderItem(product(2), 1, cost);
            QVERIFY(!authtest::run(holder.createPurchaseOrder()).value.value());
            QCOMPARE(holder.error(), std::optional<QString>(u"ข้อมูลรายการสินค้าไม่ถูกต้อง"_s));
            // The good line stays at index 0 and only the bad one goes, so the next cost is again
            // the sole reason for refusal.
            holder.removeOrderItem(1);
        }
        // Still the three demo orders: none of the refused saves left anything in the shop.
        QCOMPARE(orderCount(), 3);
    }

    void editedDraftGoesBackWithItsNotesAndANewOrderIsPosted()
    {
        // Draft 2 gets a packaged line of 1.333 packs of 12 (15.996 pieces) at 120 a pack.
        cell(u"UPDATE purchase_order_items SET quantity = 15.996, total = 159.96 WHERE purchase_order_id = 2"
             " AND packaging_name = 'ลัง'"_s);
        // Created after the UPDATE above, so the draft it loads already has the 15.996 pieces.
        PurchaseOrderProvider holder;
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(2)).value);
        QVERIFY(holder.isEditing());
        QCOMPARE(holder.editingOrderId(), std::optional<qint64>(2));
        QCOMPARE(holder.selectedSupplier()->name, u"บริษัท ค้าส่งตัวอย่าง จำกัด"_s);
        QCOMPARE(holder.orderBody().value(u"notes"_s).toString(), u"สั่งเพิ่มก่อนสิ้นเดือน"_s);
        const int before = orderCount();
        QVERIFY(authtest::run(holder.createPurchaseOrder()).value.value());
        // An unchanged count shows that draft 2 was updated in place.
        QCOMPARE(orderCount(), before);
        QCOMPARE(cell(u"SELECT notes FROM purchase_orders WHERE id = 2"_s).toString(), u"สั่งเพิ่มก่อนสิ้นเดือน"_s);
        // Working back from packs rounded to 1.33 would store 15.96 here; the base quantity has to
        // travel untouched.
        QCOMPARE(
            cell(u"SELECT quantity FROM purchase_order_items WHERE purchase_order_id = 2 AND packaging_name = 'ลัง'"_s)
                .toDouble(),
            15.996);
        // A successful save empties the holder and ends the editing, so the next save cannot write
        // to draft 2 again.
        QVERIFY(holder.items().isEmpty() && !holder.isEditing());

        QVERIFY(authtest::runVoid(holder.initializeNewOrder()).value);
        holder.setSupplier(supplier(1));
        holder.addOrderItem(product(1), 2, 50);
        // The notes of the draft saved before must not pass into the new order by way of the
        // reused holder.
        QCOMPARE(holder.orderBody().value(u"notes"_s).toString(), u""_s);
        QVERIFY(authtest::run(holder.createPurchaseOrder()).value.value());
        QCOMPARE(orderCount(), before + 1);
        QCOMPARE(cell(u"SELECT status FROM purchase_orders WHERE po_number = 'PO-0004'"_s).toString(), u"draft"_s);
    }

    void oneSaveAtATimeAndNoneWhileLoading()
    {
        PurchaseOrderProvider holder;
        QVERIFY(authtest::runVoid(holder.initializeNewOrder()).value);
        holder.setSupplier(supplier(1));
        holder.addOrderItem(product(1), 2, 50);
        const int before = orderCount();
        // Starts the save without waiting for it, so the second call below meets the first one
        // still under way.
        const auto first = tasktest::start(holder.createPurchaseOrder());
        QVERIFY(holder.isLoading());
        // The second call ends normally with false; it neither waits for the first nor fails.
        QCOMPARE(authtest::run(holder.createPurchaseOrder()).value, std::optional<bool>(false));
        QVERIFY(tasktest::finish(first));
        QCOMPARE(first->value, std::optional<bool>(true));
        QCOMPARE(orderCount(), before + 1);

        // Lines left from before are not sent while a draft is still loading.
        holder.setSupplier(supplier(1));
        holder.addOrderItem(product(3), 1, 10);
        const auto loading = tasktest::start(holder.loadExistingOrder(2));
        QCOMPARE(authtest::run(holder.createPurchaseOrder()).value, std::optional<bool>(false));
        QVERIFY(tasktest::finish(loading));
        QCOMPARE(orderCount(), before + 1);
        // These are the two lines of draft 2: the load replaced the line of product 3, as adding
        // to it would have made three.
        QCOMPARE(holder.items().size(), 2);
    }

    void aSupplierBeyondTheFirstPageIsKeptById()
    {
        // The names run from A00 to A11 and sort ahead of Thai ones by code point, which pushes
        // supplier 2 out of the suppliers the holder gets to see.
        for (int i = 0; i < 12; ++i)
            cell(u"INSERT INTO suppliers (name, created_at, updated_at) VALUES (?, '2026-03-01T08:00:00.000Z',"
                 " '2026-03-01T08:00:00.000Z')"_s,
                { u"A%1"_s.arg(i, 2, 10, QLatin1Char('0')) });
        PurchaseOrderProvider holder;
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(2)).value);
        QVERIFY(holder.selectedSupplier().has_value());
        QCOMPARE(holder.selectedSupplier()->id, 2);
        // Without these extra suppliers the same draft shows its real supplier name; here the
        // holder falls back to a fixed text but keeps the id, and saving must send that id.
        QCOMPARE(holder.selectedSupplier()->name, u"Unknown Supplier"_s);
        QVERIFY(authtest::run(holder.createPurchaseOrder()).value.value());
        QCOMPARE(cell(u"SELECT supplier_id FROM purchase_orders WHERE id = 2"_s).toInt(), 2);
    }

    void aFailedDraftLoadSendsNothing()
    {
        PurchaseOrderProvider holder;
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(2)).value);
        QCOMPARE(holder.items().size(), 2);
        // Order 1 is confirmed: the load fails and nothing of the earlier draft stays.
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(1)).failure);
        QCOMPARE(holder.error(), std::optional<QString>(u"Exception: สามารถแก้ไขได้เฉพาะใบสั่งซื้อที่มีสถานะ draft เท่านั้น"_s));
        QVERIFY(holder.items().isEmpty());
        // Both must be cleared: an id left over would let the next save overwrite draft 2.
        QVERIFY(!holder.isEditing() && !holder.editingOrderId());
        QVERIFY(!holder.canSave());

        // Whatever is entered afterwards is not sent, neither as draft 2 nor as a new order.
        const QString draftBefore = cell(u"SELECT updated_at FROM purchase_orders WHERE id = 2"_s).toString();
        const int before = orderCount();
        holder.setSupplier(supplier(1));
        holder.addOrderItem(product(1), 1, 10);
        QVERIFY(!authtest::run(holder.createPurchaseOrder()).value.value());
        QVERIFY(holder.error().has_value());
        QCOMPARE(orderCount(), before);
        QCOMPARE(cell(u"SELECT updated_at FROM purchase_orders WHERE id = 2"_s).toString(), draftBefore);
        // An order that does not exist blocks saving just as one that may not be edited.
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(999)).failure);
        QVERIFY(!holder.canSave());

        // A load that succeeds allows saving again.
        QVERIFY(authtest::runVoid(holder.loadExistingOrder(2)).value);
        QVERIFY(holder.canSave());
        QVERIFY(authtest::run(holder.createPurchaseOrder()).value.value());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstPurchaseOrderHolder) // the order document lays out its fonts
#include "tst_purchase_order_holder.moc"
