// Bills of materials over the stand-in shop: the holder never posts lines that were not loaded
// for the product being saved (a failed load after editing another bill), keeps the later of two
// loads answered out of order, removes a whole bill with an empty save, refuses a repeated
// material, and a manager edits and saves a produced product's bill from the product list.
#include "../common/named_widget.h"
#include "products_world.h"

#include "core/ui/snack_bar_host.h"
#include "forwarding_proxy.h"
#include "providers/products/bom_provider.h"
#include "providers/settings/settings_provider.h"
#include "routes/bom_routes.h"
#include "routes/shop_settings_routes.h"
#include "screens/products/bom_management_screen.h"
#include "screens/products/bom_material_picker.h"
#include "screens/products/product_list_model.h"
#include "screens/products/product_list_screen.h"
#include "services/products/bom_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

// In milliseconds. The waits end as soon as their condition holds, so the full time is spent only
// when a test fails.
constexpr int kWait = 20000;

// Reads the shop's database directly, without the REST client or a session. An unknown SKU or a
// failed query gives 0, which init() treats as a failure.
qint64 productIdOf(standin::StandinServer &shop, const QString &sku)
{
    QSqlQuery query(shop.database());
    query.prepare(u"SELECT id FROM products WHERE sku = ?"_s);
    query.addBindValue(sku);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

// A second produced product with a bill of one line of `materialId`.
qint64 addProduced(standin::StandinServer &shop, const QString &name, qint64 materialId)
{
    QSqlQuery query(shop.database());
    // The SKU is fixed, so this is meant to be called once for each shop; the tests that need it
    // have a shop of their own.
    query.prepare(u"INSERT INTO products (name, sku, price, category_id, product_type, created_at, updated_at)"
                  " VALUES (?, 'BOM-T', 30, 1, 4, '2026-01-01', '2026-01-01')"_s);
    query.addBindValue(name);
    if (!query.exec())
        return 0;
    // The id has to be read before the same query object is prepared again for the bill's line.
    const qint64 id = query.lastInsertId().toLongLong();
    query.prepare(u"INSERT INTO bom_items (produced_product_id, material_product_id, quantity, created_at, updated_at)"
                  " VALUES (?, ?, 7, '2026-01-01', '2026-01-01')"_s);
    query.addBindValue(id);
    query.addBindValue(materialId);
    // A failure in either insert gives 0. The line's quantity of 7 is what the first test expects
    // to find untouched at the end.
    return query.exec() ? id : 0;
}

// The bill as the server now keeps it: material id -> quantity.
QMap<qint64, double> serverBill(qint64 productId)
{
    // This asks through the REST client, so in a test that uses a proxy the request passes the
    // proxy too; an answer queued there for the same path must have been used up before. A failed
    // request gives an empty map, just like an empty bill.
    const auto answer = run(BomService().getBomItems(productId));
    QMap<qint64, double> bill;
    if (answer.value)
        for (const BomItem &item : answer.value->bomItems)
            bill.insert(item.materialProductId, item.quantity);
    return bill;
}

// Keeps the order of the lines, so comparing the result checks the order as well as the materials.
QList<qint64> materialsOf(const QList<BomItem> &items)
{
    QList<qint64> ids;
    for (const BomItem &item : items)
        ids << item.materialProductId;
    return ids;
}

// Just enough of a product to be added to a bill: an id, a name and the type of a raw material.
Product material(qint64 id, const QString &name)
{
    Product product;
    product.id = id;
    product.name = name;
    product.productType = Product::kRawMaterial;
    return product;
}

} // namespace

// Each test starts from the same seeded bill, 20 of m_powder and 150 of m_milk for m_cocoa, in a
// shop of its own. The tests drive the application-wide BomProvider, the service below it or the
// real screens, and then read the bill back with serverBill(), so that what the holder shows and
// what the server keeps are checked apart. Where timing or failures matter, a forwarding proxy
// stands between the client and the shop.
class TestBom final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the shop must run before it can be seeded, and the ids can be looked up
    // only after the seed has created the products.
    void init()
    {
        m_world = std::make_unique<World>();
        QSqlDatabase db = m_world->shop->database();
        QString error;
        QVERIFY2(standin::BomRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &error), qPrintable(error));
        QVERIFY(m_world->signIn());
        m_cocoa = productIdOf(*m_world->shop, u"BOM-001"_s);
        m_powder = productIdOf(*m_world->shop, u"RAW-001"_s);
        m_milk = productIdOf(*m_world->shop, u"RAW-002"_s);
        QVERIFY(m_cocoa > 0 && m_powder > 0 && m_milk > 0);
    }
    // The old world has to go before init() builds the next. If the assignment there replaced it,
    // the new World would be constructed first and the old destructor would then reset the
    // configuration the new one had just set.
    void cleanup() { m_world.reset(); }

    void aFailedLoadAfterEditingAnotherBillPostsNothing()
    {
        const qint64 other = addProduced(*m_world->shop, u"ชาเย็น (ผลิต)"_s, m_milk);
        QVERIFY(other > 0);
        testsupport::ForwardingProxy proxy(m_world->shop->baseUrl());
        // From here on the client's requests go to the proxy, which passes them to the shop unless
        // an action is queued for their path. The sign-in in init() went to the shop directly.
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        BomProvider &holder = m_world->scope.get<BomProvider>();
        run(holder.loadBomItems(m_cocoa));
        QCOMPARE(materialsOf(holder.bomItems()), (QList<qint64> { m_powder, m_milk }));
        // An unsaved edit of the first bill, 20 to 25. The last check of this test expects 20 on
        // the server, so the edit must not be sent with the other product either.
        holder.updateQuantity(0, 25);
        QVERIFY(holder.hasChanges());

        const QByteArray otherPath = "/api/bom/product/" + QByteArray::number(other);
        // Only the next GET for this path is answered with the error; the read by
        // serverBill(other) at the end gets the shop's real answer.
        proxy.enqueue("GET", otherPath,
            testsupport::ForwardingProxy::Action::replace(500, R"({"success":false,"message":"boom"})"));
        Product produced;
        produced.id = other;
        produced.name = u"ชาเย็น (ผลิต)"_s;
        produced.productType = Product::kBom;
        // The screen gets the product and starts the load itself, through the same holder that
        // still carries the other bill's edit.
        auto *screen = new BomManagementScreen(m_world->scope, produced);
        m_world->push(screen);
        // Both conditions are needed: before the load begins the holder is not loading either, and
        // the error shows that this load has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading() && holder.error().has_value(), kWait);
        // The lines of the first product must be gone, or they would be shown, and could be saved,
        // as the bill of the second.
        QVERIFY(holder.bomItems().isEmpty());
        QVERIFY(!holder.hasChanges());
        auto *saveButton = testseam::named<QPushButton>(screen, u"bomSaveButton"_s);
        QVERIFY(saveButton);
        QVERIFY(!saveButton->isVisible());
        QVERIFY(screen->findChild<QWidget *>(u"bomErrorBanner"_s)->isVisible());

        // A line added to the empty bill and saved would replace the other product's real bill.
        holder.addBomItem(material(m_powder, u"ผงโกโก้"_s), 3);
        // The added line counts as a change, and that brings the save button back even though the
        // load failed.
        QTRY_VERIFY_WITH_TIMEOUT(saveButton->isVisible(), kWait);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->snackText().startsWith(u"❌ ไม่สามารถบันทึก BOM ได้: "_s), kWait);
        // The save is refused before anything is sent; an error answered by the server would have
        // left a POST here.
        QCOMPARE(proxy.answeredCount("POST", otherPath), 0);
        // The refused line stays marked as unsaved, so the user's input is not lost.
        QVERIFY(holder.hasChanges());
        QVERIFY(holder.error().has_value());
        QCOMPARE(serverBill(other), (QMap<qint64, double> { { m_milk, 7.0 } }));
        QCOMPARE(serverBill(m_cocoa), (QMap<qint64, double> { { m_powder, 20.0 }, { m_milk, 150.0 } }));
    }

    void twoLoadsAnsweredOutOfOrderLeaveTheLaterProduct()
    {
        const qint64 other = addProduced(*m_world->shop, u"ชาเย็น (ผลิต)"_s, m_milk);
        testsupport::ForwardingProxy proxy(m_world->shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        BomProvider &holder = m_world->scope.get<BomProvider>();
        const QByteArray olderPath = "/api/bom/product/" + QByteArray::number(m_cocoa);
        proxy.enqueue("GET", olderPath, testsupport::ForwardingProxy::Action::hold());
        // start() does not wait for the end, unlike run(), so the first load stays open while the
        // second one is made.
        auto older = start(holder.loadBomItems(m_cocoa));
        // Waits until the first request has really reached the proxy. Without this the second load
        // could take the held place and the order would be reversed.
        QTRY_COMPARE_WITH_TIMEOUT(proxy.heldCount("GET", olderPath), 1, kWait);
        run(holder.loadBomItems(other));
        QCOMPARE(materialsOf(holder.bomItems()), QList<qint64> { m_milk });
        QCOMPARE(proxy.releaseHeld("GET", olderPath), 1);
        // The older load has to run to its end first; a check made before that would pass even if
        // its answer overwrote the lines a moment later.
        QVERIFY(finish(older));
        QCOMPARE(materialsOf(holder.bomItems()), QList<qint64> { m_milk });
        // The product id must belong to the lines shown, because saving depends on which product
        // was loaded.
        QCOMPARE(holder.loadedProductId(), std::optional<qint64>(other));
        QVERIFY(!holder.isLoading());

        // The materials: only the latest search's answer is kept.
        const QByteArray materialsPath = "/api/products/all";
        proxy.enqueue("GET", materialsPath, testsupport::ForwardingProxy::Action::hold());
        auto olderSearch = start(holder.loadAvailableMaterials());
        QTRY_COMPARE_WITH_TIMEOUT(proxy.heldCount("GET", materialsPath), 1, kWait);
        // The hold was used up by the first request, so this search is answered at once.
        run(holder.loadAvailableMaterials(u"นมสด"_s));
        // Taken before the older answer is released, to compare with the list after it.
        const auto searched = holder.availableMaterials();
        QCOMPARE(proxy.releaseHeld("GET", materialsPath), 1);
        QVERIFY(finish(olderSearch));
        QCOMPARE(holder.availableMaterials().size(), searched.size());
        QVERIFY(
            std::all_of(searched.cbegin(), searched.cend(), [](const Product &p) { return p.name.contains(u"นมสด"); }));
    }

    void emptySaveRemovesTheBillAndNewLinesComeBackWithIds()
    {
        BomProvider &holder = m_world->scope.get<BomProvider>();
        run(holder.loadBomItems(m_cocoa));
        // With two lines this is index 2, one past the last. It must neither remove a line nor set
        // the change flag.
        holder.removeBomItem(int(holder.bomItems().size())); // past the end: nothing
        QVERIFY(!holder.hasChanges());
        // Each removal moves the next line to index 0, so the loop ends when the bill is empty.
        while (!holder.bomItems().isEmpty())
            holder.removeBomItem(0);
        QVERIFY(holder.hasChanges());
        // An empty bill may be saved here because this product's lines were loaded before; the
        // same save after a failed load is refused.
        QCOMPARE(run(holder.saveBomItems(m_cocoa)).value, std::optional<bool>(true));
        QVERIFY(holder.bomItems().isEmpty());
        QVERIFY(!holder.hasChanges());
        QVERIFY(serverBill(m_cocoa).isEmpty());

        holder.addBomItem(material(m_milk, u"นมสด"_s), 120.5);
        // A new line has no id of its own until the server has stored it.
        QVERIFY(!holder.bomItems().first().id);
        QCOMPARE(run(holder.saveBomItems(m_cocoa)).value, std::optional<bool>(true));
        QCOMPARE(holder.bomItems().size(), 1);
        // After the save the holder carries the line with the id and the product it was stored
        // under, so a second save works on known lines.
        QVERIFY(holder.bomItems().first().id.has_value());
        QCOMPARE(holder.bomItems().first().producedProductId, m_cocoa);
        QCOMPARE(serverBill(m_cocoa), (QMap<qint64, double> { { m_milk, 120.5 } }));
    }

    void aRepeatedMaterialIsRefusedAndTheFlagKeepsItsValue()
    {
        BomProvider &holder = m_world->scope.get<BomProvider>();
        run(holder.loadBomItems(m_cocoa));
        holder.addBomItem(material(m_powder, u"ผงโกโก้"_s), 5);
        QCOMPARE(holder.bomItems().size(), 2);
        QCOMPARE(holder.error(), std::optional<QString>(u"วัตถุดิบนี้มีอยู่ใน BOM แล้ว"_s));
        // A refused line is not a change: the bill keeps its two lines and the save button has no
        // reason to appear.
        QVERIFY(!holder.hasChanges());
        // Now a real change, milk from 150 to 2.5, sets the flag. The refusal that follows must
        // leave the flag set and must not add its 5 to the line or replace its quantity.
        holder.updateQuantity(1, 2.5);
        holder.addBomItem(material(m_milk, u"นมสด"_s), 5);
        QVERIFY(holder.hasChanges());
        QCOMPARE(holder.bomItems().at(1).quantity, 2.5);
    }

    void theServerRefusesWhatNoBillMayHold()
    {
        // The service is called directly, because the holder refuses a repeated material itself
        // and the request would never reach the server.
        BomService service;
        const qint64 water = productIdOf(*m_world->shop, u"DRK-001"_s);
        const auto line = [](qint64 id, double quantity) {
            BomItem item;
            item.materialProductId = id;
            item.quantity = quantity;
            return item;
        };
        // Each row breaks one rule; its text names the row when the server accepts what it should
        // refuse.
        const struct
        {
            const char *what;
            qint64 product;
            QList<BomItem> lines;
        } refused[] = {
            { "not a produced product", water, { line(m_milk, 1) } },
            { "a produced product as material", m_cocoa, { line(m_cocoa, 1) } },
            { "a repeated material", m_cocoa, { line(m_milk, 1), line(m_milk, 2) } },
            { "a zero quantity", m_cocoa, { line(m_milk, 0) } },
        };
        for (const auto &c : refused) {
            const auto answer = run(service.createOrUpdateBomItems(c.product, c.lines));
            QVERIFY2(answer.failure, c.what);
        }
        // The bill is as it was seeded, so none of the refusals stored a part of its lines; the
        // repeated material, for one, begins with a line that is valid by itself.
        QCOMPARE(serverBill(m_cocoa), (QMap<qint64, double> { { m_powder, 20.0 }, { m_milk, 150.0 } }));
        // A general product is a material too.
        QVERIFY(run(service.createOrUpdateBomItems(m_cocoa, { line(water, 1) })).value);
        // A save replaces the whole bill: the powder and the milk are gone, though the request did
        // not mention them.
        QCOMPARE(serverBill(m_cocoa), (QMap<qint64, double> { { water, 1.0 } }));
    }

    void aManagerEditsAndSavesABillFromTheProductList()
    {
        QString error;
        // The setting is stored at the server and then loaded again by force, before the list
        // opens, because the bill entry in the row menu depends on it.
        QVERIFY(standin::ShopSettingsRoutes::store(*m_world->shop, u"show_bom"_s, u"enabled"_s, &error));
        run(m_world->scope.get<SettingsProvider>().loadSettings(true));
        auto *list = m_world->openRoute<ProductListScreen>(u"/products"_s);
        QVERIFY(list);
        // Not loading is also true before the first load starts, so the load count has to be
        // checked too.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->loadCount() > 0, kWait);
        auto *searchField = testseam::named<QLineEdit>(list, u"productSearchField"_s);
        QVERIFY(searchField);
        typeInto(searchField, u"โกโก้เย็น"_s);
        // Waits for the right product and not only for one row, since the menu below is opened on
        // row 0.
        QTRY_VERIFY_WITH_TIMEOUT(list->products().size() == 1 && list->products().first().id == m_cocoa, kWait);
        QVERIFY(list->rowActions(list->products().first()).contains(u"bom"_s));
        auto *view = testseam::named<QTableView>(list, u"productListView"_s);
        QVERIFY(view);
        const QModelIndex menuCell = view->model()->index(0, ProductListModel::MenuColumn);
        // The click uses the cell's place in the viewport, so the cell must be scrolled into view
        // first.
        view->scrollTo(menuCell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(menuCell).center());
        QMenu *menu = nullptr;
        // The menu is made by the click, so the search is repeated on each try and the pointer is
        // set inside the condition.
        QTRY_VERIFY_WITH_TIMEOUT((menu = list->findChild<QMenu *>(u"productRowMenu"_s)) && menu->isVisible(), kWait);
        QAction *bom = nullptr;
        // The entry is found by its data and not by its label, so a changed text does not break
        // the test.
        for (QAction *action : menu->actions())
            if (action->data().toString() == u"bom")
                bom = action;
        QVERIFY(bom);
        // Chosen by keyboard: the entry is made active and Return triggers it.
        menu->setActiveAction(bom);
        QTest::keyClick(menu, Qt::Key_Return);

        BomManagementScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            m_world->host->page() && (screen = m_world->host->page()->findChild<BomManagementScreen *>()) != nullptr,
            kWait);
        BomProvider &holder = m_world->scope.get<BomProvider>();
        // The screen appears before its lines do. The loaded product id shows that the bill has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(holder.loadedProductId() == std::optional<qint64>(m_cocoa), kWait);
        auto *saveButton = testseam::named<QPushButton>(screen, u"bomSaveButton"_s);
        QVERIFY(saveButton);
        QVERIFY(!saveButton->isVisible());
        QList<QLineEdit *> quantities;
        QTRY_VERIFY_WITH_TIMEOUT(
            (quantities = screen->findChildren<QLineEdit *>(u"bomItemQuantity"_s)).size() == 2, kWait);
        QCOMPARE(quantities.first()->text(), u"20.0"_s);
        QLineEdit *first = quantities.first();
        typeInto(first, u"22.5"_s);
        QTRY_VERIFY_WITH_TIMEOUT(saveButton->isVisible(), kWait);
        // Typing does not rebuild the cards: the field keeps its text and a fourth decimal is refused.
        QCOMPARE(screen->findChildren<QLineEdit *>(u"bomItemQuantity"_s).first(), first);
        // Typed after "22.5", the 1 and the 2 fill the second and third decimal and the 3 is
        // refused, which leaves 22.512.
        QTest::keyClicks(first, u"123"_s);
        QCOMPARE(first->text(), u"22.512"_s);
        // Puts back the quantity that the saved bill is checked for at the end.
        typeInto(first, u"22.5"_s);

        auto *addButton = testseam::named<QPushButton>(screen, u"bomAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        BomMaterialPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = qobject_cast<BomMaterialPicker *>(m_world->openDialog(u"bomMaterialPicker"_s))), kWait);
        auto *pickerAddButton = testseam::named<QPushButton>(picker, u"bomMaterialAdd"_s);
        QVERIFY(pickerAddButton);
        QVERIFY(!pickerAddButton->isEnabled());
        auto *pickerSearchField = testseam::named<QLineEdit>(picker, u"bomMaterialSearch"_s);
        QVERIFY(pickerSearchField);
        // The text is set at once and the list filters on its own time, so the row count is waited
        // for.
        pickerSearchField->setText(u"น้ำดื่ม"_s);
        auto *pickerList = testseam::named<QListView>(picker, u"bomMaterialList"_s);
        QVERIFY(pickerList);
        QTRY_VERIFY_WITH_TIMEOUT(pickerList->model()->rowCount() == 1, kWait);
        const QModelIndex row = pickerList->model()->index(0, 0);
        QTest::mouseClick(pickerList->viewport(), Qt::LeftButton, {}, pickerList->visualRect(row).center());
        // Picking a material is enough to enable the button. The quantity is checked only on the
        // click, which then shows a message and leaves the dialog open for another try.
        QVERIFY(pickerAddButton->isEnabled());
        QTest::mouseClick(pickerAddButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"กรุณาระบุปริมาณที่ถูกต้อง"_s, kWait);
        QVERIFY(picker->isVisible());
        auto *quantityField = testseam::named<QLineEdit>(picker, u"bomMaterialQuantity"_s);
        QVERIFY(quantityField);
        QTest::keyClicks(quantityField, u"2"_s);
        QTest::mouseClick(pickerAddButton, Qt::LeftButton);
        // The picker's line is added to the cards already there, so the edited quantity of the
        // first one is still unsaved and goes out in the same save.
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChildren<QLineEdit *>(u"bomItemQuantity"_s).size() == 3, kWait);

        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"✅ บันทึก BOM สำเร็จ"_s, kWait);
        // The button hides again because the saved bill has no changes left.
        QTRY_VERIFY_WITH_TIMEOUT(!saveButton->isVisible(), kWait);
        const qint64 water = productIdOf(*m_world->shop, u"DRK-001"_s);
        // One save carried all three kinds of line: the edited powder at 22.5, the untouched milk
        // at 150 and the new water at 2.
        QCOMPARE(serverBill(m_cocoa), (QMap<qint64, double> { { m_powder, 22.5 }, { m_milk, 150.0 }, { water, 2.0 } }));
    }

private:
    // Owned here rather than by each test, so that cleanup() can take it down after a test that
    // failed half-way.
    std::unique_ptr<World> m_world;
    qint64 m_cocoa = 0;
    qint64 m_powder = 0;
    qint64 m_milk = 0;
};

QTEST_MAIN(TestBom)
#include "tst_bom.moc"
