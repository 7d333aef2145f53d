// The counter screen against the stand-in shop turned upright: both sections start collapsed
// with the cart between their headers, a tap on a header expands it (animated), and the
// sections' state survives turning the screen; the product group dialog shows its variants as
// the grid's painted tiles, badged with the stock left, in three or two columns as the dialog
// stands, keeping the chosen values.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"
#include "variant_chip.h"
#include "wait_for.h"

#include "core/app_scope.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/counter_body.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "services/api/base_api_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

class TstCounterLayout final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    // Lives as long as the test object, so the servers started for the separate tests share one
    // data folder.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;
    // Set by open() and not reset in cleanup(), so it may be read only after open() in the same
    // test.
    POSScreen *m_screen = nullptr;

    // Returns once the provider holds products, waiting up to 15 seconds; the variant test takes
    // its first four products from there.
    void open(QSize size)
    {
        m_host = std::make_unique<screentest::ScreenHost>(size);
        m_screen = new POSScreen(*m_scope);
        m_host->show(m_screen, u"/pos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->get<ProductProvider>().products().isEmpty(), 15000);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    // The order matters: the server must be running before the setting is sent and the login made,
    // and the token and server address are in place before the scope's objects are registered.
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        StandinClient client;
        // Switches the stock display on at the server, so that the settings loaded later carry it
        // and the tiles can show a stock badge.
        QCOMPARE(
            client.signedCall(*m_shop, "PUT", u"/api/settings/show_pos_stock"_s, R"({"variable_value": "enabled"})")
                .status,
            200);
        const QString token = client.login(*m_shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
    }

    void cleanup()
    {
        // The screen goes first because it was built on the scope, then the scope before the cache
        // that registerAll() was given with it. The server stops only after its users are gone,
        // and the stores go last, as they came first.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    void uprightCounterCollapsesItsSections()
    {
        open(QSize(768, 1366));
        CounterBody *body = testseam::named<CounterBody>(m_screen, u"counterBody"_s);
        QVERIFY(body);
        QTRY_VERIFY(body->isPortrait());
        auto *products = testseam::named<CollapsibleSection>(body, u"productSection"_s);
        auto *tools = testseam::named<CollapsibleSection>(body, u"toolSection"_s);
        QVERIFY(products && tools);
        auto *productsHeader = testseam::named<QWidget>(products, u"sectionHeader"_s);
        auto *toolsHeader = testseam::named<QWidget>(tools, u"sectionHeader"_s);
        QVERIFY(productsHeader && toolsHeader);
        // Both collapsed: two 50-pixel headers, the cart in all the height between them.
        QTRY_COMPARE(products->height(), CounterBody::kHeaderHeight);
        QTRY_COMPARE(tools->height(), CounterBody::kHeaderHeight);
        QCOMPARE(products->stateText(), u"แสดง"_s);
        QCOMPARE(products->arrowName(), u"keyboard_arrow_down"_s);
        // The arrows mirror each other: the tool section sits at the bottom and opens upwards, so
        // its collapsed arrow points up where the product section's points down.
        QCOMPARE(tools->arrowName(), u"keyboard_arrow_up"_s);
        CartPanel *cart = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(cart);
        // QRect::bottom() is top plus height minus one, hence the added 1 for edges that touch: a
        // header from 0 with height 50 has bottom 49, and the cart starts at 50.
        QCOMPARE(cart->geometry().top(), products->geometry().bottom() + 1);
        QCOMPARE(cart->geometry().bottom() + 1, tools->geometry().top());
        QCOMPARE(body->height(), cart->height() + 2 * CounterBody::kHeaderHeight);
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        QVERIFY(productGrid);
        QVERIFY(!productGrid->isVisible());
        m_host->screenshot(u"selling-portrait-collapsed"_s);

        // A tap on a header expands its section to its height over the animation.
        QTest::mouseClick(productsHeader, Qt::LeftButton, {}, QPoint(200, 25));
        // Text and arrow change with the click itself and are compared at once; the height follows
        // the animation and has to be waited for.
        QCOMPARE(products->stateText(), u"ซ่อน"_s);
        QCOMPARE(products->arrowName(), u"keyboard_arrow_up"_s);
        QTRY_COMPARE(products->height(), CounterBody::kProductSectionHeight);
        QVERIFY(productGrid->isVisible());
        QTest::mouseClick(toolsHeader, Qt::LeftButton, {}, QPoint(200, 25));
        QCOMPARE(tools->arrowName(), u"keyboard_arrow_down"_s);
        QTRY_COMPARE(tools->height(), CounterBody::kToolSectionHeight);
        QTRY_COMPARE(cart->geometry().bottom() + 1, tools->geometry().top());
        m_host->screenshot(u"selling-portrait-expanded"_s);
        // Closes the tools again so that the two sections differ; a turn that reset both or
        // swapped them would then show up below.
        QTest::mouseClick(toolsHeader, Qt::LeftButton, {}, QPoint(200, 25));
        QTRY_COMPARE(tools->height(), CounterBody::kHeaderHeight);

        // Turned wide: three columns without headers; turned back, the sections are as they were.
        m_host->window.resize(1366, 768);
        QTRY_VERIFY(!body->isPortrait());
        QVERIFY(!productsHeader->isVisible());
        // In the wide layout the product section is no longer held to its upright height, although
        // it is still marked as expanded.
        QTRY_VERIFY(products->height() > CounterBody::kProductSectionHeight);
        QTRY_VERIFY(products->geometry().right() < cart->geometry().left());
        m_host->window.resize(768, 1366);
        QTRY_VERIFY(body->isPortrait());
        QVERIFY(products->isExpanded() && !tools->isExpanded());
        QTRY_COMPARE(products->height(), CounterBody::kProductSectionHeight);
        QTRY_COMPARE(tools->height(), CounterBody::kHeaderHeight);
    }

    void variantTilesCarryTheGridsBadges()
    {
        open(QSize(1366, 768));
        QVERIFY(run(m_scope->get<SettingsProvider>().loadSettings(true)).done);
        QTRY_VERIFY(m_scope->get<SettingsProvider>().getSettingValue(u"show_pos_stock"_s) == u"enabled"_s);
        // A copy of four loaded products, renamed and regrouped below; their ids stay real while
        // the provider's own list is left as it was.
        QList<Product> products = m_scope->get<ProductProvider>().products().mid(0, 4);
        QVERIFY(products.size() == 4);
        const QStringList names { u"Shirt Blue S"_s, u"Shirt Red L"_s, u"Shirt Blue L"_s, u"Shirt Red S"_s };
        QList<QJsonObject> stock;
        for (int i = 0; i < 4; ++i) {
            products[i].name = names.at(i);
            products[i].productGroupId = 77;
            products[i].isActive = true;
            products[i].productType = Product::kGeneral;
            // Quantities 10 to 13 differ per product, so a badge on the wrong tile is noticed.
            stock << QJsonObject { { u"product_id"_s, products[i].id }, { u"current_quantity"_s, 10 + i } };
        }
        m_scope->get<StockQuantityProvider>().loadStockQuantities(stock);
        ProductGroup group;
        group.id = 77;
        group.name = u"Shirt"_s;
        // Size offers only L and Colour only Red, though the names also hold S and Blue; the
        // filter checks below need just these two chips.
        group.attributes = QList<ProductGroupAttributeInfo> {
            { 1, u"Size"_s, 0, 1, QList<AttributeValueInfo> { { 1, u"L"_s, std::nullopt, std::nullopt } } },
            { 2, u"Colour"_s, 1, 1, QList<AttributeValueInfo> { { 2, u"Red"_s, std::nullopt, std::nullopt } } }
        };
        // Filled by the dialog's callback through a reference, so it has to outlive the dialog.
        QList<qint64> tapped;
        auto *dialog = new ProductGroupVariantDialog(
            group, products, [&tapped](const Product &p) { tapped << p.id; }, *m_screen->gridModel(), m_screen);
        // Closing also destroys the dialog, which is what the QPointer check at the end waits for.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(1000, 600);
        dialog->show();
        QTRY_VERIFY(dialog->isLandscape());
        auto *grid = testseam::named<ProductGrid>(dialog, u"variantGrid"_s);
        QVERIFY(grid);
        auto *gridView = testseam::named<QListView>(grid, u"productGridView"_s);
        auto *count = testseam::named<QLabel>(dialog, u"variantCount"_s);
        QVERIFY(gridView && count);
        QAbstractItemModel *tiles = gridView->model();
        QCOMPARE(tiles->rowCount(), 4);
        QCOMPARE(grid->columns(), 3);
        for (int row = 0; row < 4; ++row) {
            const QModelIndex index = tiles->index(row, 0);
            QCOMPARE(index.data(Qt::DisplayRole).toString(), names.at(row));
            QCOMPARE(index.data(ProductGridModel::BadgeTextRole).toString(), QString::number(10 + row));
            QVERIFY(index.data(ProductGridModel::PriceTextRole).toString().startsWith(u'฿'));
        }
        // The match ignores case and looks anywhere in the name: Shirt Blue S passes through the l
        // in Blue, Shirt Red L and Shirt Blue L through their size, and only Shirt Red S drops
        // out.
        varianttest::chip(dialog, u"Size"_s, u"L"_s)->click();
        QCOMPARE(tiles->rowCount(), 3); // "Blue" holds an L as well: the names are matched
        // Choices of different attributes must all match: of the three names left, only Shirt Red
        // L also holds Red.
        varianttest::chip(dialog, u"Colour"_s, u"Red"_s)->click();
        QCOMPARE(tiles->rowCount(), 1);
        QCOMPARE(count->text(), u"พบ 1 สินค้า"_s);
        // A second click on a chosen chip takes the choice back, leaving the Size filter alone
        // with its three tiles.
        varianttest::chip(dialog, u"Colour"_s, u"Red"_s)->click();
        QCOMPARE(tiles->rowCount(), 3);
        m_host->screenshot(u"selling-variant-tiles-window"_s);
        dialog->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/selling-variant-tiles.png"_s);

        // Standing upright: two columns, the choice kept.
        dialog->resize(600, 1000);
        QTRY_VERIFY(!dialog->isLandscape());
        QCOMPARE(grid->columns(), 2);
        QVERIFY(varianttest::chip(dialog, u"Size"_s, u"L"_s)->isChecked());
        QCOMPARE(tiles->rowCount(), 3);

        // A tap on a tile closes the dialog and hands the variant over.
        QPointer<ProductGroupVariantDialog> alive(dialog);
        // The grid is laid out anew after the resize, so the tile needs a valid rectangle before
        // it can be clicked. visualRect() is in viewport coordinates, which is why the click goes
        // to the viewport.
        QTRY_VERIFY(gridView->visualRect(tiles->index(1, 0)).isValid());
        QTest::mouseClick(gridView->viewport(), Qt::LeftButton, {}, gridView->visualRect(tiles->index(1, 0)).center());

        // Deletion on close is deferred to the event loop, so the pointer turns null only after a
        // wait.
        QTRY_VERIFY(alive.isNull());
        // With L still chosen the rows are Shirt Blue S, Shirt Red L and Shirt Blue L, so row 1 is
        // products.at(1). One entry also shows that the callback ran exactly once.
        QCOMPARE(tapped, QList<qint64> { products.at(1).id });
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests, with init()
// and cleanup() around each.
QTEST_MAIN(TstCounterLayout)
#include "tst_counter_layout.moc"
