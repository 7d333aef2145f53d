// The scanned-code road against the stand-in shop and its outside barcode database: the order of
// the readings (weight label, packaging unit, product barcode, outside database, creation) from a
// table of codes, the packaging line and its merging, and how the outside look-up's answers and
// failures reach the cashier.
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "scan_test_counter.h"
#include "store_fixture.h"

#include "config/barcode_lookup_config.h"
#include "config/local_mode_config.h"
#include "models/settings/shop_settings.h"
#include "providers/selling/scanned_code_resolver.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "routes/barcode_lookup_routes.h"
#include "scripted_http_server.h"
#include "services/api/base_api_service.h"
#include "services/products/barcode_lookup_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/storage/storage_service.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using scantest::RecordingCounter;
using tasktest::run;

// Drives ScannedCodeResolver with a RecordingCounter and reads the outcome from it: the actions
// asked for, the last message, the cart and the feedback. Behind it stands a real HTTP server with
// a database that tests change by SQL. init() and cleanup() run around each test and each data
// row, so every row starts with a new server and a freshly loaded packaging cache.
class TstScanResolution final : public QObject
{
    Q_OBJECT

private:
    // Changes the server's database directly, so the application sees the change only when it next
    // asks the server. A failed QVERIFY2 leaves just this helper: the failure is recorded, but the
    // calling test goes on.
    void shopSql(const QString &sql)
    {
        QSqlQuery query(m_shop->database());
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }

    // Asks the server's database, not the counter's list, so an expected name does not depend on
    // what the counter has loaded. An unknown id gives an empty name.
    QString nameOf(qint64 id)
    {
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT name FROM products WHERE id = "_s + QString::number(id));
        return query.next() ? query.value(0).toString() : QString();
    }

    // This passes for refused scans as well; it checks only the resolver's returned value. Whether
    // something was sold has to be read from the counter afterwards.
    void scan(RecordingCounter &counter, const QString &code)
    {
        QVERIFY(run(ScannedCodeResolver::onBarcodeScanned(counter, code)).value);
    }

    // An active unit of product 1 on the server; the quantity as SQL ("1e999" is stored as infinity).
    void addUnit(const QString &name, const QString &quantitySql, double price, const QString &barcode)
    {
        // One arg() call with all four values fills the markers in a single pass, so a value
        // containing %2 would not be filled again. Name and barcode are placed between quotes as
        // they are and must not contain a single quote.
        shopSql(u"INSERT INTO product_packagings (product_id, name, quantity_per_package, price_per_package, barcode,"
                " is_active, created_at, updated_at) VALUES (1, '%1', %2, %3, '%4', 1, '2024-01-01T00:00:00',"
                " '2024-01-01T00:00:00')"_s.arg(name, quantitySql, QString::number(price), barcode));
    }

    std::unique_ptr<storetest::StoreFixture> m_stores;
    // One folder for the whole run: each init() gives the same path to its new server. It is
    // declared before m_shop because members are destroyed in reverse order, so the server goes
    // before its folder.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;

private Q_SLOTS:
    // The order matters: the stores exist before the token and the packaging cache are saved, the
    // server must run before the login, and the token and address must be set before
    // loadPackagings() can ask the shop.
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        const QString token = m_client.login(*m_shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
        // The outside database is played by the same server under another path, so a test that
        // sets no address of its own gets its look-ups answered there.
        BarcodeLookupConfig::setForTests(m_shop->baseUrl().toString() + u"/barcode-db/api"_s);
        // Product 3 is sold by weight under the scale code 12345; product 4 has the scale code
        // 54321 but is not weighed.
        shopSql(u"UPDATE products SET is_weight = 1, barcode = '12345' WHERE id = 3"_s);
        shopSql(u"UPDATE products SET barcode = '54321' WHERE id = 4"_s);
        // Fills the cache from the units the server has now. A test that adds units later must
        // load again, or the cache still holds only these.
        run(PackagingCacheService().loadPackagings());
    }
    // Qt Test calls this after a failed test too. The look-up address, local mode and timeouts are
    // static settings, so without the resets the 500 ms limits of outsideFailuresReachTheCashier()
    // would carry over into the next test. The stores go last, as they came first.
    void cleanup()
    {
        m_shop.reset();
        BarcodeLookupConfig::setForTests({});
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    // An empty action means the counter was asked for nothing, an empty message that none was
    // shown. In a create action the fields after the code are the name, the price and whether the
    // outside database knew the code, with - for a missing one.
    void codesAreReadInTheirOrder_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action"); // what the counter was asked; %3/%4 product names
        QTest::addColumn<QString>("message"); // the last message; %3/%4 product names

        // The label splits into prefix 21, product code 12345, weight 01250 in grams and a closing
        // digit: 1250 / 1000 = 1.25 kg.
        QTest::newRow("weight label") << u"21"_s << u"2112345012505"_s << u"quantity:%3:1.25"_s
                                      << u"success:✅ เพิ่มสินค้า: %3 (1.250 kg)"_s;
        // 210, 12345 and 02000 already fill the 13 characters, so no closing digit is left; 2000 g
        // gives 2 kg.
        QTest::newRow("weight label, 3-character prefix")
            << u"210"_s << u"2101234502000"_s << u"quantity:%3:2"_s << u"success:✅ เพิ่มสินค้า: %3 (2.000 kg)"_s;
        QTest::newRow("weight label of 0 kg adds nothing")
            << u"21"_s << u"2112345000009"_s << QString() << u"error:❌ น้ำหนักบนฉลากเป็น 0 kg: ไม่ได้เพิ่มสินค้า (12345)"_s;
        // The weight field is 0A2B0, which is no number. It counts as 0 and is refused like the
        // row before, instead of being sold at a guessed weight.
        QTest::newRow("weight label with letters in the weight reads 0 kg")
            << u"21"_s << u"21123450A2B09"_s << QString() << u"error:❌ น้ำหนักบนฉลากเป็น 0 kg: ไม่ได้เพิ่มสินค้า (12345)"_s;
        // Code 54321 belongs to product 4, which init() leaves as not weighed. The product is
        // found, yet nothing is added.
        QTest::newRow("weight label of a product not weighed")
            << u"21"_s << u"2154321012505"_s << QString()
            << u"error:⚠️ สินค้านี้ไม่ใช่สินค้าชั่งน้ำหนัก: %4"_s;
        // Once a code has the form of a label, an unknown product ends the scan with an error. The
        // plain unknown codes below lead to creation instead.
        QTest::newRow("weight label of an unknown product never goes outside")
            << u"21"_s << u"2199999012505"_s << QString() << u"error:❌ ไม่พบสินค้าที่มีบาร์โค้ดนี้"_s;
        // The same code as in the first row. Without a prefix it is not split, so it passes the
        // other readings and ends in creation.
        QTest::newRow("no prefix: a 13-character code is a plain barcode")
            << QString() << u"2112345012505"_s << u"create:2112345012505:-:-:unknown"_s << QString();
        // 4 + 5 + 5 characters make 14, more than the 13 of the code, so it cannot be read as a
        // label although it starts with the prefix.
        QTest::newRow("a prefix of 4 characters never fits")
            << u"2112"_s << u"2112345012505"_s << u"create:2112345012505:-:-:unknown"_s << QString();
        // The action is empty although the sale succeeds: a packaging line goes into the cart
        // without the counter being asked to add a product.
        QTest::newRow("packaging unit") << u"21"_s << u"8850000000607"_s << QString()
                                        << u"success:✅ เพิ่ม: %1 (แพ็ค 6 - 6 ชิ้น)"_s;
        QTest::newRow("product barcode from the cache")
            << u"21"_s << u"%2"_s << u"add:%1"_s << u"success:✅ เพิ่มสินค้า: %1"_s;
        QTest::newRow("weighed product by its barcode, scale off")
            << u"21"_s << u"12345"_s << u"add:%3"_s << u"success:✅ เพิ่มสินค้าชั่งน้ำหนัก: %3"_s;
        QTest::newRow("unknown code the outside database knows")
            << u"21"_s << standin::BarcodeLookupRoutes::knownCode()
            << u"create:8851234500017:น้ำดื่มตราสายธาร 600 มล.:7:known"_s << QString();
        QTest::newRow("unknown code nobody knows")
            << u"21"_s << u"ZZ-404-01"_s << u"create:ZZ-404-01:-:-:unknown"_s << QString();
    }
    void codesAreReadInTheirOrder()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, code);
        QFETCH(QString, action);
        QFETCH(QString, message);
        // Saved before the scan. Rows with an empty prefix save nothing, so they run with no scale
        // prefix stored.
        if (!prefix.isEmpty())
            StorageService::saveShopSettings({ ShopSettings(1, u"scale_prefix"_s, u"Scale prefix"_s, prefix) });
        RecordingCounter counter;
        run(counter.products().loadProducts());
        const Product first = counter.products().products().first();
        // The %1 rows, the packaging one included, are about product 1, so the first product
        // loaded has to be that one.
        QCOMPARE(first.id, 1);
        const QString firstName = first.name;
        // Takes its text by value because replace() changes it in place. It also fills the code,
        // since the cache row scans %2, the barcode product 1 happens to have.
        auto fill = [&](QString text) {
            return text.replace(u"%1"_s, firstName)
                .replace(u"%2"_s, first.barcode.value_or(QString()))
                .replace(u"%3"_s, nameOf(3))
                .replace(u"%4"_s, nameOf(4));
        };
        scan(counter, fill(code));
        // The whole history is joined and compared, so an extra action fails the row as much as a
        // missing one.
        QCOMPARE(counter.actions.join(u'|'), fill(action));
        if (message.isEmpty())
            QVERIFY2(counter.lastMessage().isEmpty(), qPrintable(counter.lastMessage()));
        else
            QVERIFY2(counter.lastMessage().startsWith(fill(message)), qPrintable(counter.lastMessage()));
        // A refusal changes nothing in the cart.
        if (counter.lastMessage().startsWith(u"error:"))
            QVERIFY(counter.cart().items().isEmpty());
    }

    void packagingLinesMergeAndCarryTheUnit()
    {
        RecordingCounter counter;
        run(counter.products().loadProducts());
        const Product first = counter.products().products().first();
        // Chosen before the first scan, so that the packaging lines are made with this price list.
        counter.cart().setSelectedPricelist(2, u"ขายส่ง"_s);
        scan(counter, u"8850000000607"_s);
        scan(counter, u"8850000000607"_s);
        scan(counter, u"8850000002403"_s);
        // Three scans give two lines: the repeated code raises the quantity of its line, and the
        // other unit gets a line of its own.
        QCOMPARE(counter.cart().items().size(), 2);
        const CartItem pack = counter.cart().items().at(0);
        QCOMPARE(pack.productId, first.id);
        QCOMPARE(pack.quantity, 2.0);
        QCOMPARE(pack.price, 90.0);
        QCOMPARE(pack.packagingName, u"แพ็ค 6"_s);
        QCOMPARE(pack.quantityPerPackage, 6.0);
        // The line sells at the unit's price of 90 but keeps the product's own price beside it.
        QCOMPARE(pack.originalPrice, first.price);
        QCOMPARE(pack.appliedPricelistId, 2);
        // The line's price list name is พิเศษ, not the ขายส่ง passed to the cart with id 2.
        QCOMPARE(pack.pricelistName, u"พิเศษ"_s);
        // Stock is counted in pieces, not packs: 2 packs x 6 = 12.
        QCOMPARE(pack.actualStockDeduction(), 12.0);
        QCOMPARE(counter.cart().items().at(1).price, 340.0);
    }

    void aRefusedAddIsNeverAnnouncedAsAdded()
    {
        // The shop locks products out of stock; the counter holds one unit of product 1. Product
        // 2 comes from the server at a price below 0.
        shopSql(u"UPDATE products SET price = -100 WHERE id = 2"_s);
        RecordingCounter counter;
        run(counter.products().loadProducts());
        SettingsProvider settings;
        run(settings.loadSettings(true));
        // The value returned is itself a yes or no, so it is dereferenced to check that the server
        // took the change.
        QVERIFY(*run(settings.updateSetting(u"show_pos_stock"_s, u"Enabled"_s)).value);
        QVERIFY(*run(settings.updateSetting(u"lock_zero_product"_s, u"Enabled"_s)).value);
        StockQuantityProvider stock;
        // Product 2 gets no quantity here, and its refusal below is about its price, not its
        // stock.
        stock.loadStockQuantities({ { { u"product_id"_s, 1 }, { u"current_quantity"_s, 1 } } });
        QObject screen;
        counter.cart().setSettingsProvider(&settings);
        // The cart needs both the settings and the stock before the first scan; they are what the
        // stock refusal below is decided from.
        counter.cart().setUiContext(CartUiContext { &screen, &stock, {}, {} });
        const QList<Product> &products = counter.products().products();
        // Returns a copy, and dereferences the search result without a test, so the id must be in
        // the loaded list.
        const auto byId = [&products](qint64 id) {
            return *std::find_if(products.cbegin(), products.cend(), [id](const Product &p) { return p.id == id; });
        };
        const Product one = byId(1);
        const Product negative = byId(2);
        QCOMPARE(negative.price, -100.0); // the product screens still see it as the server gave it

        scan(counter, *one.barcode);
        QVERIFY2(counter.lastMessage().startsWith(u"success:✅ เพิ่มสินค้า: "_s), qPrintable(counter.lastMessage()));
        // A second piece would make 2 with 1 in stock. The quantity stays at 1, and the last
        // message must be the refusal, with no success message after it.
        scan(counter, *one.barcode);
        QCOMPARE(counter.cart().items().size(), 1);
        QCOMPARE(counter.cart().items().first().quantity, 1.0);
        QCOMPARE(counter.lastMessage(), u"error:สินค้าหมด: "_s + one.name + u" (สต็อกคงเหลือ: 1)"_s);
        QCOMPARE(counter.feedbacks.last(), ScanFeedback::Failure);

        // The cart still has its one line from product 1: a price below 0 is refused and leaves
        // the earlier line alone.
        scan(counter, *negative.barcode);
        QCOMPARE(counter.cart().items().size(), 1);
        QCOMPARE(counter.lastMessage(), u"error:ราคาสินค้าไม่ถูกต้อง: "_s + negative.name + u" (-100.00) ไม่ได้เพิ่มลงตะกร้า"_s);
        QCOMPARE(counter.feedbacks.last(), ScanFeedback::Failure);
    }

    // A packaging barcode sells the unit that carries it, at its price, even beside another unit
    // of the same whole quantity; only a unit the server no longer lists falls back to the first
    // active unit of its whole quantity.
    void aPackagingBarcodeSellsItsOwnUnit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message"); // %1: product 1's name
        QTest::addColumn<double>("price"); // of the line added; -1: none
        QTest::newRow("pack 6") << u"8850000000607"_s << u"success:✅ เพิ่ม: %1 (แพ็ค 6 - 6 ชิ้น)"_s << 90.0;
        // Holds 6 pieces like แพ็ค 6 but costs 84 instead of 90, so the price shows whether the
        // unit was chosen by its barcode or just by its quantity.
        QTest::newRow("pack 6 promo") << u"PACK6PROMO"_s << u"success:✅ เพิ่ม: %1 (pack 6 promo - 6 ชิ้น)"_s << 84.0;
        // The message drops the fraction, 6.9 to 6, where rounding would say 7. The price of 100
        // proves that this unit was sold.
        QTest::newRow("6.9 pieces") << u"PACK69"_s << u"success:✅ เพิ่ม: %1 (แพ็ค 6.9 - 6 ชิ้น)"_s << 100.0;
        // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so the count
        // must not pass through an int.
        QTest::newRow("3,000,000,000 pieces")
            << u"PALLET"_s << u"success:✅ เพิ่ม: %1 (พาเลท - 3000000000 ชิ้น)"_s << 1000.0;
        // The cached copy costs 50, but the sale is at 90: the fallback takes the price of the
        // server's unit, not the cached one.
        QTest::newRow("unit gone from the server, same quantity")
            << u"GONE6"_s << u"success:✅ เพิ่ม: %1 (แพ็ค 6 - 6 ชิ้น)"_s << 90.0;
        // No active unit has 7 as its whole quantity; 6.9 counts as 6. With nothing to fall back
        // to, the scan is refused.
        QTest::newRow("unit gone from the server, no such quantity")
            << u"GONE7"_s << u"error:❌ เกิดข้อผิดพลาด: ไม่พบ packaging ที่ใช้งานได้สำหรับ 7 ชิ้น"_s << -1.0;
        // Unlike GONE6, the server still lists this unit, as inactive. It is refused and not
        // replaced by แพ็ค 6, although both hold 6 pieces.
        QTest::newRow("unit switched off since the cache loaded")
            << u"OFF6"_s << u"error:❌ เกิดข้อผิดพลาด: ไม่พบ packaging ที่ใช้งานได้สำหรับ 6 ชิ้น"_s << -1.0;
    }
    void aPackagingBarcodeSellsItsOwnUnit()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(double, price);
        addUnit(u"pack 6 promo"_s, u"6"_s, 84, u"PACK6PROMO"_s);
        addUnit(u"แพ็ค 6.9"_s, u"6.9"_s, 100, u"PACK69"_s);
        addUnit(u"พาเลท"_s, u"3000000000"_s, 1000, u"PALLET"_s);
        addUnit(u"แพ็ค 6 ชั่วคราว"_s, u"6"_s, 70, u"OFF6"_s);
        run(PackagingCacheService().loadPackagings());
        // Must come after the load above: the cache then still holds the unit as active while the
        // server has it switched off.
        shopSql(u"UPDATE product_packagings SET is_active = 0 WHERE barcode = 'OFF6'"_s);
        // These two units were never inserted on the server, so a load cannot bring them; they are
        // written straight into the cache after it.
        for (const auto &[id, quantity, barcode] :
            { std::tuple { 90001, 6.0, u"GONE6"_s }, { 90002, 7.0, u"GONE7"_s } }) {
            ProductPackaging gone;
            gone.id = id;
            gone.productId = 1;
            gone.name = u"เลิกแล้ว"_s;
            gone.quantityPerPackage = quantity;
            gone.pricePerPackage = 50;
            gone.barcode = barcode;
            gone.createdAt = gone.updatedAt = QDateTime::currentDateTimeUtc();
            // Each call uses a new PackagingCacheService, so the cached units have to outlive the
            // object that wrote them.
            PackagingCacheService().addPackagingToCache(1, gone);
        }
        RecordingCounter counter;
        run(counter.products().loadProducts());
        scan(counter, code);
        const QString expected = QString(message).replace(u"%1"_s, counter.products().products().first().name);
        QVERIFY2(counter.lastMessage().startsWith(expected), qPrintable(counter.lastMessage()));
        // The refused rows stop here, as there is no line whose price could be compared.
        if (price < 0) {
            QVERIFY(counter.cart().items().isEmpty());
            return;
        }
        QCOMPARE(counter.cart().items().size(), 1);
        QCOMPARE(counter.cart().items().first().price, price);
    }

    // A unit of no pieces, fewer than none or a quantity that is no number stays out of the cache
    // when it loads; the others of its product stay in.
    void unitsOfNoPiecesStayOutOfTheCache()
    {
        addUnit(u"ว่าง"_s, u"0"_s, 10, u"NONE0"_s);
        addUnit(u"ติดลบ"_s, u"-2"_s, 10, u"MINUS2"_s);
        // 1e999 is beyond the range of a double, which makes it the case of a quantity that is no
        // usable number.
        addUnit(u"ไม่จำกัด"_s, u"1e999"_s, 10, u"INF"_s);
        // init() filled the cache before these units existed, so this second load is the one that
        // has to leave them out.
        const auto map = run(PackagingCacheService().loadPackagings()).value;
        QVERIFY(map);
        QStringList names;
        for (const ProductPackaging &unit : map->value(1))
            names << unit.name;
        // The exact list shows both sides: the three bad units are gone, and the two good ones of
        // the same product remain.
        QCOMPARE(names, (QStringList { u"แพ็ค 6"_s, u"ลัง 24"_s }));
        for (const QString &code : { u"NONE0"_s, u"MINUS2"_s, u"INF"_s })
            QVERIFY(!PackagingCacheService().findByBarcode(code));
    }

    void aPackagingCodeWhoseProductIsNotLoadedNeverBecomesAProduct()
    {
        // The packaging cache from init() knows the code, but the counter has no product to sell
        // it under. Taken for an unknown code it would lead to creation, hence the check that no
        // action was recorded.
        RecordingCounter counter; // no product list loaded
        scan(counter, u"8850000000607"_s);
        QCOMPARE(counter.lastMessage(), u"error:❌ ไม่สามารถสร้างสินค้าจากบาร์โค้ดบรรจุภัณฑ์ได้"_s);
        QVERIFY(counter.actions.isEmpty());
        QVERIFY(counter.cart().items().isEmpty());
    }

    void aCreatedProductGoesIntoTheCart()
    {
        RecordingCounter counter;
        Product made;
        made.id = 77;
        made.name = u"ขนมใหม่"_s;
        made.price = 12;
        // What the counter hands back when asked to create a product. Where it is left unset, as
        // in codesAreReadInTheirOrder(), a create action is followed by neither an add nor a
        // message.
        counter.createAnswer = made;
        scan(counter, u"1122334455"_s);
        // Creation is asked for first, and the product it returns is then added in the same scan,
        // with a success message of its own.
        QCOMPARE(counter.actions, QStringList({ u"create:1122334455:-:-:unknown"_s, u"add:ขนมใหม่"_s }));
        QCOMPARE(counter.lastMessage(), u"success:✅ สร้างและเพิ่มสินค้าสำเร็จ: ขนมใหม่"_s);
        QCOMPARE(counter.feedbacks.last(), ScanFeedback::Success);
    }

    void outsideFailuresReachTheCashier_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // An error status is told to the cashier as a product not found, while the two rows
        // without any answer share the connection message.
        QTest::newRow("server error") << u"500"_s << u"error:❌ ไม่พบสินค้าบาร์โค้ด: CODE-9"_s;
        QTest::newRow("no answer in time")
            << u"hang"_s << u"error:❌ ไม่สามารถเชื่อมต่อ API ได้: กรุณาตรวจสอบการเชื่อมต่ออินเทอร์เน็ต"_s;
        QTest::newRow("nothing listening")
            << u"closed"_s << u"error:❌ ไม่สามารถเชื่อมต่อ API ได้: กรุณาตรวจสอบการเชื่อมต่ออินเทอร์เน็ต"_s;
    }
    void outsideFailuresReachTheCashier()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        testsupport::ScriptedHttpServer outside;
        const QString path = u"/api/barcode/search/CODE-9"_s;
        if (failure == u"500")
            outside.respondJson("GET", path, 500, QJsonObject { { u"error"_s, u"down"_s } });
        else
            outside.respond("GET", path, testsupport::ScriptedResponse::hang());
        QString base = outside.baseUrl().toString() + u"/api"_s;
        // Listening briefly gets a free port from the system. The server is destroyed at the end
        // of this block, so the address built from its port then has nobody listening.
        if (failure == u"closed") {
            QTcpServer spare;
            QVERIFY(spare.listen(QHostAddress::LocalHost));
            base = u"http://127.0.0.1:"_s + QString::number(spare.serverPort()) + u"/api"_s;
        }
        // Replaces the address from init(). The 500 ms limits let the row that never gets an
        // answer end quickly.
        BarcodeLookupConfig::setForTests(base, 500ms, 500ms);
        RecordingCounter counter;
        scan(counter, u"CODE-9"_s);
        QCOMPARE(counter.lastMessage(), message);
        // A failed look-up must not pass for an unknown code, which would open creation.
        QVERIFY(counter.actions.isEmpty()); // no dialog opened
        QCOMPARE(counter.feedbacks.last(), ScanFeedback::StrongPulse);
    }

    void lookupReadsAnswersAndEncodesTheCode()
    {
        testsupport::ScriptedHttpServer outside;
        BarcodeLookupConfig::setForTests(outside.baseUrl().toString() + u"/api"_s);
        // The slash and the space must arrive encoded as %2F and %20; a bare slash would split the
        // code into two path segments.
        outside.respondJson("GET", u"/api/barcode/search/A%2FB%20C"_s, 200,
            QJsonObject { { u"product_name"_s, u"ชา"_s }, { u"price"_s, 35 } });
        auto found = run(BarcodeLookupService::searchBarcode(u"A/B C"_s));
        QVERIFY(found.value);
        QVERIFY(found.value->found);
        QCOMPARE(found.value->productName, u"ชา"_s);
        // The reply gives the price as a number, and the result holds it as text.
        QCOMPARE(found.value->price, u"35"_s);
        // The reply has no barcode, so the result carries the code that was searched for.
        QCOMPARE(found.value->barcode, u"A/B C"_s);
        QCOMPARE(outside.lastRequest().header("Content-Type"), QByteArray("application/json"));
        // init() stored a shop token, but it must not travel to the outside database.
        QVERIFY(!outside.lastRequest().hasHeader("Authorization"));

        // A 200 with an empty name still counts as not found, and the missing price becomes "0".
        outside.respondJson("GET", u"/api/barcode/search/EMPTY"_s, 200, QJsonObject { { u"product_name"_s, u""_s } });
        found = run(BarcodeLookupService::searchBarcode(u"EMPTY"_s));
        QVERIFY(found.value && !found.value->found);
        QCOMPARE(found.value->price, u"0"_s);

        // Registering: true only for a 200 whose "success" is true; never throws.
        outside.respondJson("POST", u"/api/barcode/add"_s, 200, QJsonObject { { u"success"_s, true } });
        QCOMPARE(run(BarcodeLookupService::addBarcode(u"111"_s, u"35.00"_s, u"ชา"_s)).value, true);
        // Comparing parsed objects leaves the order of the keys free. The price has to arrive as
        // the text "35.00", with both decimals.
        const QJsonObject sent = QJsonDocument::fromJson(outside.lastRequest().body).object();
        QCOMPARE(sent,
            (QJsonObject { { u"product_name"_s, u"ชา"_s }, { u"barcode"_s, u"111"_s }, { u"price"_s, u"35.00"_s } }));
        outside.respondJson("POST", u"/api/barcode/add"_s, 200, QJsonObject { { u"success"_s, false } });
        QCOMPARE(run(BarcodeLookupService::addBarcode(u"111"_s, u"1"_s, u"x"_s)).value, false);
        outside.respondJson("POST", u"/api/barcode/add"_s, 503, QJsonObject {});
        QCOMPARE(run(BarcodeLookupService::addBarcode(u"111"_s, u"1"_s, u"x"_s)).value, false);
    }

    void theStandinRemembersRegisteredCodes()
    {
        QCOMPARE(run(BarcodeLookupService::searchBarcode(u"5550001"_s)).value->found, false);
        QCOMPARE(run(BarcodeLookupService::addBarcode(u"5550001"_s, u"19.50"_s, u"ถั่ว"_s)).value, true);
        const auto again = run(BarcodeLookupService::searchBarcode(u"5550001"_s));
        QVERIFY(again.value && again.value->found);
        QCOMPARE(again.value->productName, u"ถั่ว"_s);
        QCOMPARE(again.value->price, u"19.50"_s);
    }
};

// The event loop comes from QCoreApplication, without a display. As the Q_OBJECT class is defined
// in this .cpp file, its .moc file has to be included after it.
QTEST_GUILESS_MAIN(TstScanResolution)
#include "tst_scan_resolution.moc"
