// Products, categories and packaging units through the services and holders against the
// stand-in shop: the catalogue and its one-row cache with the 24-hour rule, the barcode look-up
// order (cache, server, one repeat), the creation with a picture in three steps and what it
// reports when parts fail, categories with their cache and a refused delete, and the packaging
// cache's match rules.
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/local_mode_config.h"
#include "form_body.h"
#include "models/products/product_search_index.h"
#include "models/products/product_stock_level.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_cache_store.h"
#include "services/products/product_catalogue.h"
#include "services/products/product_packaging_service.h"
#include "services/stock/stock_location_service.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

namespace {

Product newProduct(const QString &name, const QString &barcode)
{
    Product product;
    product.name = name;
    product.barcode = barcode;
    product.price = 25;
    product.categoryId = 1;
    return product;
}

ProductPackaging unit(const QString &name, double quantity, const QString &barcode)
{
    ProductPackaging packaging;
    packaging.name = name;
    packaging.quantityPerPackage = quantity;
    packaging.pricePerPackage = quantity * 20;
    packaging.barcode = barcode;
    packaging.createdAt = packaging.updatedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    return packaging;
}

} // namespace

class TstCatalogueStandin final : public QObject
{
    Q_OBJECT

private:
    void startShop(const QString &user = u"admin"_s, int extraProducts = 0)
    {
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        options.extraProducts = extraProducts;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        const QString token = m_client.login(*m_shop, user, user + u"1234"_s);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
    }

    // Runs SQL on the stand-in shop's own database (to change what the server answers).
    void shopSql(const QString &sql)
    {
        QSqlQuery query(m_shop->database());
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }

    std::unique_ptr<storetest::StoreFixture> m_stores;
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;

private Q_SLOTS:
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        BaseApiService::setTimeoutsForTests(10s, 10s);
        startShop();
    }
    void cleanup()
    {
        m_shop.reset();
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    void loadUsesTheCacheForADayAndWritesOneRowPerProduct()
    {
        ProductProvider provider;
        run(provider.loadProducts());
        const qsizetype count = provider.products().size();
        QVERIFY(count > 5);
        QVERIFY(!provider.isLoading());
        QCOMPARE(LocalDatabase::run(u"SELECT COUNT(*) FROM product_cache"_s).next(), true);
        QSqlQuery rows = LocalDatabase::run(u"SELECT COUNT(*) FROM product_cache"_s);
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toLongLong(), count);
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::products));

        // A product the server gains is not seen while the cache is younger than 24 hours.
        shopSql(u"UPDATE products SET name = 'renamed' WHERE id = 1"_s);
        m_stores->clock.advanceSecs((23 * 60 + 59) * 60);
        run(provider.loadProducts());
        QCOMPARE(provider.products().first().name == u"renamed"_s, false);
        m_stores->clock.advanceSecs(60);
        run(provider.loadProducts());
        QCOMPARE(provider.products().first().name, u"renamed"_s);

        // A stale cache is no fallback when the server is gone.
        m_stores->clock.advanceSecs(25 * 3600);
        m_shop->stop();
        run(provider.loadProducts());
        QVERIFY(provider.products().isEmpty());
    }

    // The stand-in sends the whole catalogue as it reads it, batch after batch: every product
    // arrives once, in id order, and the holder stores them all.
    void aLargeCatalogueArrivesWholeAcrossBatches()
    {
        m_shop.reset();
        startShop(u"admin"_s, 4500);
        QSqlQuery count(m_shop->database());
        QVERIFY(count.exec(u"SELECT COUNT(*), MAX(id) FROM products"_s) && count.next());
        ProductProvider provider;
        run(provider.loadProducts());
        QCOMPARE(provider.products().size(), count.value(0).toLongLong());
        QCOMPARE(provider.products().last().id, count.value(1).toLongLong());
        for (qsizetype i = 1; i < provider.products().size(); ++i)
            QVERIFY(provider.products().at(i - 1).id < provider.products().at(i).id);
        QCOMPARE(ProductCacheStore::rowCount(), provider.products().size());
    }

    // Stock of more lines than the server sends at a time, in both locations: the report of every
    // location and the counter's stock of one arrive whole, each line once, in product order.
    void aLargeShopsStockArrivesWholeAcrossBatches()
    {
        m_shop.reset();
        startShop(u"admin"_s, 4500);
        shopSql(
            u"INSERT INTO stock_locations (name, is_active, is_default, created_at, updated_at) SELECT 'หลังร้าน', 1,"
            " 0, created_at, updated_at FROM stock_locations WHERE id = 1 AND NOT EXISTS (SELECT 1 FROM stock_locations"
            " WHERE id = 2)"_s);
        shopSql(u"INSERT OR REPLACE INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                " SELECT 2, id, id % 9, updated_at FROM products"_s);
        const auto linesOf = [this](qint64 location) {
            QSqlQuery query(m_shop->database());
            const bool read = query.exec(u"SELECT COUNT(*), TOTAL(ls.quantity) FROM location_stock ls JOIN products p"
                                         " ON p.id = ls.product_id WHERE p.is_active = 1 AND ls.stock_location_id = "_s
                + QString::number(location));
            return read && query.next() ? std::pair { query.value(0).toLongLong(), query.value(1).toDouble() }
                                        : std::pair { qint64(-1), 0.0 };
        };
        StockReportProvider report;
        run(report.loadAllStockLocationReport());
        QVERIFY2(!report.error(), qPrintable(report.error().value_or(QString())));
        QCOMPARE(report.allStockReport()->locations.size(), 2);
        for (qint64 location = 1; location <= 2; ++location) {
            const QList<StockLocationProduct> &lines = report.allStockReport()->locations.at(location - 1).products;
            double quantity = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                quantity += lines.at(i).currentQuantity;
                if (i > 0)
                    QVERIFY(lines.at(i - 1).productId < lines.at(i).productId);
            }
            QVERIFY(lines.size() > 2000);
            QCOMPARE(std::pair(lines.size(), quantity), linesOf(location));
        }
        // A keyword over every location's lines (enough to be looked through in runs side by
        // side) keeps those whose name or barcode holds it, in their order.
        QList<qint64> holding;
        QVERIFY(report.filteredProducts().size() > 8192);
        for (const StockLocationReport &location : report.allStockReport()->locations) {
            for (const StockLocationProduct &line : location.products) {
                if (line.productName.toLower().contains(u"7"_s) || line.barcode.toLower().contains(u"7"_s))
                    holding.append(line.productId);
            }
        }
        report.setSearchKeyword(u"7"_s);
        QList<qint64> shown;
        for (const StockLocationProduct &line : report.filteredProducts())
            shown.append(line.productId);
        QVERIFY(shown.size() > 1000);
        QCOMPARE(shown, holding);

        // A report of more lines than are filtered on the window's thread: the list follows the
        // last of two keywords typed quickly, once its worker is done, and the first one's run
        // never lands after it.
        StockReportProvider::setFilterAsideLinesForTests(1000);
        const auto idsOf = [](const QList<StockLocationProduct> &lines) {
            QList<qint64> ids;
            for (const StockLocationProduct &line : lines)
                ids.append(line.productId);
            return ids;
        };
        QList<qint64> holding42;
        for (const StockLocationReport &location : report.allStockReport()->locations)
            for (const StockLocationProduct &line : location.products)
                if (line.productName.toLower().contains(u"42"_s) || line.barcode.toLower().contains(u"42"_s))
                    holding42.append(line.productId);
        report.setSearchKeyword(u"4"_s);
        report.setSearchKeyword(u"42"_s);
        QTRY_COMPARE(idsOf(report.filteredProducts()), holding42);
        QThreadPool::globalInstance()->waitForDone(); // every run ended, and its answer delivered
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(idsOf(report.filteredProducts()), holding42);
        StockReportProvider::setFilterAsideLinesForTests(StockReportProvider::kFilterAsideLines);

        QList<qint64> ids;
        const StockLocationService::RecordSink each
            = [&ids](const QJsonObject &record) { ids.append(record.value(u"product_id").toInteger()); };
        const auto count = run(StockLocationService().getAllProductsInStockLocation(2, each));
        QVERIFY2(count.value, qPrintable(count.failureText()));
        QCOMPARE(*count.value, ids.size());
        QCOMPARE(ids.size(), linesOf(2).first);
        QVERIFY(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    }

    // A catalogue written whole is written beside the stored one: meanwhile another thread writes
    // the device database and still reads the old rows; the rows come in together at the end
    // with one id index; a writer that goes without committing leaves the old rows and nothing
    // else; a second writer at once is refused.
    void aCatalogueWrittenWholeLeavesTheStoreOpen()
    {
        const auto rowsOf = [](int first, int count, QList<qint64> &ids) {
            QList<QByteArray> rows;
            ids.clear();
            for (int id = first; id < first + count; ++id) {
                rows.append(u"{\"id\":%1}"_s.arg(id).toUtf8());
                ids.append(id);
            }
            return rows;
        };
        // On a thread of its own, so on a connection of its own: a save and a count.
        const auto elsewhere = [](int value) {
            return QtConcurrent::run([value] {
                PreferenceStore::setValue(u"probe"_s, value);
                return ProductCacheStore::rowCount();
            });
        };
        const auto objectsOf = [](const QString &type) {
            QSqlQuery query = LocalDatabase::run(
                u"SELECT name FROM sqlite_master WHERE type = ? AND name LIKE 'product_cache%' ORDER BY name"_s,
                { type });
            QStringList names;
            while (query.next())
                names.append(query.value(0).toString());
            return names;
        };
        QList<qint64> ids;
        ProductCacheStore::saveRows(rowsOf(1, 3, ids), ids);
        {
            ProductCacheStore::Writer abandoned;
            abandoned.append(rowsOf(100, 50, ids), ids);
            QCOMPARE(elsewhere(1).result(), 3);
        }
        QCOMPARE(ProductCacheStore::rowCount(), 3);
        QCOMPARE(objectsOf(u"table"_s), QStringList { u"product_cache"_s });

        {
            ProductCacheStore::Writer writer;
            QVERIFY_THROWS_EXCEPTION(StoreError, ProductCacheStore::Writer());
            for (int batch = 0; batch < 3; ++batch) {
                writer.append(rowsOf(1000 + batch * 10, 10, ids), ids);
                QCOMPARE(elsewhere(batch).result(), 3);
                QCOMPARE(PreferenceStore::value(u"probe"_s)->toInt(), batch);
            }
            writer.commit();
        }
        QCOMPARE(ProductCacheStore::rowCount(), 30);
        QCOMPARE(ProductCacheStore::loadRows().first(), QByteArray("{\"id\":1000}"));
        QCOMPARE(objectsOf(u"table"_s), QStringList { u"product_cache"_s });
        QCOMPARE(objectsOf(u"index"_s).size(), 1);
        LocalDatabase::resetForTests(); // a connection opened afterwards adds no second index
        QCOMPARE(objectsOf(u"index"_s).size(), 1);
        QVERIFY(ProductCacheStore::upsert(QJsonObject { { u"id"_s, 1005 }, { u"name"_s, u"x"_s } }));
        QCOMPARE(ProductCacheStore::rowCount(), 30);
        QCOMPARE(ProductCacheStore::remove(1029), 1);
    }

    // Whole catalogues written one after another, each by a process forked from this one (as a
    // tool that writes the device's catalogue in a child does): each comes in with one id index.
    void wholeCataloguesWrittenByForkedProcesses()
    {
        QRandomGenerator::global()->generate(); // a generator the children would share
        for (int run = 0; run < 3; ++run) {
            LocalDatabase::resetForTests(); // no connection of ours carried into the child
            const pid_t child = ::fork();
            if (child == 0) {
                int ended = 0;
                try {
                    ProductCacheStore::saveRows({ u"{\"id\":%1}"_s.arg(run).toUtf8() }, { run });
                } catch (const StoreError &) {
                    ended = 1;
                }
                ::_exit(ended);
            }
            QVERIFY(child > 0);
            int status = -1;
            bool ended = false;
            const auto reaped = [&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; };
            QTRY_VERIFY_WITH_TIMEOUT(reaped(), 30000);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
            QCOMPARE(ProductCacheStore::loadRows(), QList<QByteArray> { u"{\"id\":%1}"_s.arg(run).toUtf8() });
            QSqlQuery indexes = LocalDatabase::run(
                u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'product_cache'"_s);
            QVERIFY(indexes.next());
            QCOMPARE(indexes.value(0).toInt(), 1);
        }
    }

    // A stored cache of more rows than one reading batch: the barcode index and search form made
    // beside the reading are those made of the whole list at once.
    void aLargeStoredCacheIsIndexedWhole()
    {
        QList<QByteArray> rows;
        QList<qint64> ids;
        for (int i = 1; i <= 40000; ++i) {
            Product product;
            product.id = i;
            product.name = u"Item %1"_s.arg(i);
            if (i % 10 != 0)
                product.barcode = u"Bc%1"_s.arg(i % 30000); // some codes twice, batches apart
            product.isActive = true;
            product.createdAt = product.updatedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
            rows.append(QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact));
            ids.append(i);
        }
        ProductCacheStore::Writer writer;
        writer.append(rows, ids);
        writer.commit();

        const ProductCatalogue::Replacement read = ProductCatalogue::readStored();
        QCOMPARE(read.products.size(), 40000);
        QVERIFY(read.search.covers(read.products));
        const ProductSearchIndex whole = ProductSearchIndex::of(read.products);
        for (const QString &text : { u"item 1"_s, u"BC2"_s, u"9"_s, u"39999"_s })
            QCOMPARE(read.search.matching(text), whole.matching(text));
        QHash<QString, QList<qsizetype>> expected;
        for (qsizetype i = 0; i < read.products.size(); ++i) {
            if (read.products.at(i).barcode)
                expected[read.products.at(i).barcode->toLower()].append(i);
        }
        QCOMPARE(read.byBarcode, expected);
    }

    void oneUnreadableProductIsLeftOutOfTheCatalogue()
    {
        const qsizetype all = run(ProductService().getAllProducts()).value->size();
        shopSql(u"UPDATE products SET created_at = 'not a date' WHERE id = 3"_s);
        ProductProvider provider;
        run(provider.loadProducts());
        QCOMPARE(provider.products().size(), all - 1);
        for (const Product &p : provider.products())
            QVERIFY(p.id != 3);
        QCOMPARE(ProductCacheStore::rowCount(), all - 1);
    }

    void barcodeLookupOrder()
    {
        ProductProvider provider;
        run(provider.loadProducts());
        const Product first = provider.products().first();
        QVERIFY(first.barcode);

        // Case-insensitive in the cache; a trailing blank is not the same code.
        QJsonObject result = *run(provider.findProductByBarcodeDetailed(first.barcode->toLower())).value;
        QCOMPARE(result.value(u"from_cache"_s), QJsonValue(true));
        QCOMPARE(result.value(u"message"_s).toString(), u"พบสินค้าจาก cache"_s);
        result = *run(provider.findProductByBarcodeDetailed(*first.barcode + u' ')).value;
        QCOMPARE(result.value(u"found"_s), QJsonValue(false));
        QCOMPARE(result.value(u"message"_s).toString(), u"ไม่พบสินค้าที่มีบาร์โค้ดนี้"_s);

        // A product added on the server is found there once, then from the cache.
        shopSql(u"INSERT INTO products (name, barcode, price, category_id, created_at, updated_at)"
                " VALUES ('ใหม่', 'NEW-1', 5, 1, '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z')"_s);
        result = *run(provider.findProductByBarcodeDetailed(u"NEW-1"_s)).value;
        QCOMPARE(result.value(u"from_cache"_s), QJsonValue(false));
        QCOMPARE(result.value(u"message"_s).toString(), u"พบสินค้า 1 รายการ"_s);
        QCOMPARE(result.value(u"stock_info"_s).toObject().value(u"stock_status"_s).toString(), u"unknown"_s);
        result = *run(provider.findProductByBarcodeDetailed(u"new-1"_s)).value;
        QCOMPARE(result.value(u"from_cache"_s), QJsonValue(true));

        // Inactive on the server: not found, with its own message.
        shopSql(u"UPDATE products SET is_active = 0 WHERE barcode = 'NEW-1'"_s);
        Product inactive = Product::fromJson(result.value(u"product"_s).toObject());
        inactive.isActive = false;
        provider.catalogue().upsert(inactive);
        result = *run(provider.findProductByBarcodeDetailed(u"NEW-1"_s)).value;
        QCOMPARE(result.value(u"message"_s).toString(), u"ไม่พบสินค้าที่มีบาร์โค้ดนี้ (สินค้าไม่ได้ใช้งาน)"_s);

        // The server unreachable: one repeat, then the failure as a not-found result.
        m_shop->stop();
        result = *run(provider.findProductByBarcodeDetailed(u"NONE"_s)).value;
        QCOMPARE(result.value(u"found"_s), QJsonValue(false));
        QVERIFY(result.value(u"message"_s).toString().startsWith(u"เกิดข้อผิดพลาดในการค้นหา: "_s));
        QCOMPARE(storetest::linesStartingWith(u"⚠️ Method 2 API failed"_s).size(), 1);
    }

    void firstActiveProductOfABarcodeWins()
    {
        ProductCatalogue catalogue;
        QJsonArray rows;
        for (int i = 0; i < 3; ++i) {
            Product p = newProduct(u"p%1"_s.arg(i), i == 2 ? u"other"_s : u"Same"_s);
            p.id = i + 1;
            p.isActive = i != 0;
            p.createdAt = p.updatedAt = QDateTime::currentDateTimeUtc();
            rows.append(p.toJson());
        }
        StorageService::saveProducts(rows);
        catalogue.load();
        QCOMPARE(catalogue.findActiveByBarcode(u"SAME"_s)->id, 2);
        // An edit that switches the first one on moves the answer back to it.
        Product first = catalogue.products().first();
        first.isActive = true;
        catalogue.upsert(first);
        QCOMPARE(catalogue.findActiveByBarcode(u"same"_s)->id, 1);
        first.barcode = u"moved"_s;
        catalogue.upsert(first);
        QCOMPARE(catalogue.findActiveByBarcode(u"same"_s)->id, 2);
        QCOMPARE(catalogue.findActiveByBarcode(u"MOVED"_s)->id, 1);
        catalogue.remove(2);
        QVERIFY(!catalogue.findActiveByBarcode(u"same"_s));
        QCOMPARE(catalogue.findActiveByBarcode(u"other"_s)->id, 3);
        // The store holds the same as memory.
        ProductCatalogue fresh;
        fresh.load();
        QCOMPARE(fresh.products().size(), 2);
        QCOMPARE(fresh.findActiveByBarcode(u"moved"_s)->id, 1);
    }

    void createWithAPictureInThreeSteps()
    {
        ProductProvider provider;
        run(provider.loadProducts());
        QTemporaryDir pictures;
        const QString path = pictures.filePath(u"ภาพ สินค้า.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\nfake");
        file.close();

        Product product = newProduct(u"ชุดของขวัญ"_s, u"GIFT-1"_s);
        product.packagings = { unit(u"แพ็ค 6"_s, 6, u"GIFT-6"_s), unit(u"ไม่มีจำนวน"_s, 0, u"GIFT-0"_s),
            unit(u"ลัง 12"_s, 12, u"GIFT-12"_s) };
        ProductPricelistPrice wholesale;
        wholesale.pricelistId = 1;
        wholesale.price = 21;
        product.pricelistPrices = { wholesale };
        const auto outcome = run(provider.createProduct(product, path));
        QVERIFY2(outcome.value, qPrintable(outcome.failureText()));
        const ProductSaveResult result = *outcome.value;
        QVERIFY(result.product.id > 0);
        QCOMPARE(standin::FormBody::lastImageFileName(), u"ภาพ สินค้า.png"_s);
        QVERIFY(result.product.imageUrl && result.product.imageUrl->startsWith(u"/uploads/products/"_s));
        // The server refused the unit without a quantity: the caller is told, the rest saved.
        QVERIFY(!result.complete());
        QCOMPARE(result.failures.size(), 1);
        QVERIFY(result.warningText().contains(u"ไม่มีจำนวน"_s));
        QCOMPARE(result.product.getPriceFromPricelist(1), 21.0);
        const PackagingCacheService cache;
        QCOMPARE(cache.getPackagingsForProduct(result.product.id).size(), 2);
        QCOMPARE(cache.findByBarcode(u" GIFT-12 "_s)->quantityPerPackage, 12.0);
        // The new product is in the cache for the next scan.
        const QJsonObject scan = *run(provider.findProductByBarcodeDetailed(u"gift-1"_s)).value;
        QCOMPARE(scan.value(u"from_cache"_s), QJsonValue(true));
    }

    void pricesThatFailAfterThePictureAreReported()
    {
        QTemporaryDir pictures;
        const QString path = pictures.filePath(u"a.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        Product product = newProduct(u"ราคาพิเศษ"_s, u"PRICE-1"_s);
        ProductPricelistPrice unknownList;
        unknownList.pricelistId = 999;
        unknownList.price = 10;
        product.pricelistPrices = { unknownList };
        ProductService service;
        const ProductSaveResult created = *run(service.createProduct(product, path)).value;
        QVERIFY(created.product.id > 0);
        QCOMPARE(created.failures.size(), 1);
        QVERIFY(created.warningText().contains(u"ราคา"_s));
        const ProductSaveResult updated
            = *run(service.updateProduct(created.product.id, created.product.copyWith(), path)).value;
        QVERIFY(updated.complete()); // no price-list entries: nothing to follow the form
        Product withPrices = created.product;
        withPrices.pricelistPrices = { unknownList };
        QCOMPARE(run(service.updateProduct(created.product.id, withPrices, path)).value->failures.size(), 1);
    }

    void uploadNamesAreBaseNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("posix") << u"/home/a/b.png"_s << u"b.png"_s;
        QTest::newRow("windows") << u"C:\\Users\\a\\b.png"_s << u"b.png"_s;
        QTest::newRow("bare") << u"b.png"_s << u"b.png"_s;
    }
    void uploadNamesAreBaseNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ProductService::uploadFileName(path), name);
    }

    void formFieldsAreFlatTexts()
    {
        Product product = newProduct(u"x"_s, QString());
        product.maxStock = 9;
        QHash<QString, QString> fields;
        for (const MultipartField &field : ProductService::formFields(product.toCreateJson()))
            fields.insert(field.name, QString::fromUtf8(field.data));
        QCOMPARE(fields.value(u"price"_s), u"25.0"_s);
        QCOMPARE(fields.value(u"category_id"_s), u"1"_s);
        QCOMPARE(fields.value(u"max_stock"_s), u"9"_s);
        QCOMPARE(fields.value(u"is_weight"_s), u"false"_s);
        QVERIFY(!fields.contains(u"barcode"_s)); // null is left out
    }

    void servicePagesSearchesAndSmallCalls()
    {
        ProductService service;
        const auto page = *run(service.getProducts(1, 3, 1, true)).value;
        QCOMPARE(page.data().size(), 3);
        for (const Product &p : page.data())
            QCOMPARE(p.categoryId, 1);
        QVERIFY(page.pagination().total() >= 3);
        const QList<Product> found = *run(service.getAllProducts(u"Green"_s)).value;
        QCOMPARE(found.size(), 1);
        QVERIFY(!found.first().pricelistPrices.isEmpty());

        const QJsonObject status = *run(service.bulkUpdateStatus({ 1, 2, 99999 })).value;
        QCOMPARE(status.value(u"updated_count"_s).toInteger(), 2);
        QCOMPARE(status.value(u"not_found_count"_s).toInteger(), 1);
        QVERIFY(!run(service.getProductsByBarcode(*found.first().barcode)).value->isEmpty());

        const QByteArray workbook = run(service.downloadProductsExcel()).value->bytes;
        QVERIFY(workbook.startsWith("PK"));
        const QJsonObject stock = *run(service.getProductStockLevels(1)).value;
        QCOMPARE(ProductStockLevels::fromJson(stock).stockLevels.size(), 1);
        QVERIFY(run(service.getProductStockLevels(99999)).failure);

        run(service.deleteProduct(3));
        QVERIFY(run(service.getProductsByBarcode(u"nothing-here"_s)).value->isEmpty());
    }

    void categoriesKeepTheirCache()
    {
        CategoryProvider provider;
        run(provider.loadCategories());
        const qsizetype count = provider.categories().size();
        QVERIFY(count >= 4);
        QVERIFY(StorageService::hasCategoriesCache());
        const Category created = *run(provider.createCategory(QJsonObject { { u"name"_s, u"ใหม่"_s } })).value;
        QCOMPARE(StorageService::loadList<Category>(StorageService::Family::Categories).size(), count + 1);
        run(provider.updateCategory(created.id, QJsonObject { { u"name"_s, u"ใหม่กว่า"_s } }));
        QCOMPARE(StorageService::loadList<Category>(StorageService::Family::Categories).last().name, u"ใหม่กว่า"_s);
        run(provider.deleteCategory(created.id));
        QCOMPARE(StorageService::loadList<Category>(StorageService::Family::Categories).size(), count);
        // A category with products cannot go.
        QVERIFY(run(provider.deleteCategory(1)).failedWith<SmartDeleteException>());
        const auto page = *run(provider.getCategories(1, 2)).value;
        QCOMPARE(page.data().size(), 2);

        // A stored but empty list is used as it is.
        StorageService::saveList(StorageService::Family::Categories, QList<Category>());
        m_shop->stop();
        run(provider.loadCategories());
        QVERIFY(provider.categories().isEmpty());
        QVERIFY(!provider.isLoading());
    }

    // The server accepted the change and only the device's cache write failed: the save is
    // reported (with a warning for a product), nothing is repeated, and the cache that missed the
    // change is dropped so the next reader asks the server instead of seeing the old record.
    void savesStandWhenOnlyTheCacheFails()
    {
        const auto fullDisk = [](bool full) {
            for (const QString &event : { u"INSERT"_s, u"UPDATE"_s }) {
                const QString name = u"full_disk_"_s + event;
                const QString create = u"CREATE TRIGGER "_s + name + u" BEFORE "_s + event
                    + u" ON product_cache BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s;
                const QString drop = u"DROP TRIGGER "_s + name;
                LocalDatabase::run(full ? create : drop);
            }
        };
        const auto named = [](const QList<Product> &list, const QString &name) {
            return std::count_if(list.cbegin(), list.cend(), [&name](const Product &p) { return p.name == name; });
        };
        ProductProvider products;
        run(products.loadProducts());
        QVERIFY(!products.catalogue().products().isEmpty());
        fullDisk(true);
        const auto created = run(products.createProduct(newProduct(u"แคชเต็ม"_s, u"FULL-1"_s)));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        QVERIFY(created.value->product.id > 0);
        QVERIFY(created.value->warningText().contains(u"disk full"_s));
        QVERIFY(!ProductCacheStore::exists());
        fullDisk(false);
        run(products.loadProducts());
        QCOMPARE(named(products.products(), u"แคชเต็ม"_s), 1);

        Product renamed = created.value->product;
        renamed.name = u"แคชเต็ม 2"_s;
        fullDisk(true);
        const auto updated = run(products.updateProduct(renamed.id, renamed));
        fullDisk(false);
        QVERIFY2(updated.value, qPrintable(updated.failureText()));
        QVERIFY(updated.value->warningText().contains(u"disk full"_s));
        QVERIFY(!ProductCacheStore::exists());
        run(products.loadProducts());
        QCOMPARE(named(products.products(), u"แคชเต็ม 2"_s), 1);

        CategoryProvider categories;
        run(categories.loadCategories());
        QVERIFY(StorageService::hasCategoriesCache());
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            if (op == PreferenceStore::Operation::Write && key == StorageService::Keys::categories)
                throw StoreError(u"disk full"_s);
        });
        const auto category = run(categories.createCategory(QJsonObject { { u"name"_s, u"หมวดใหม่"_s } }));
        PreferenceStore::setFailureHook({});
        QVERIFY2(category.value, qPrintable(category.failureText()));
        QVERIFY(category.value->id > 0);
        QVERIFY(!StorageService::hasCategoriesCache());
        run(categories.loadCategories());
        QCOMPARE(categories.categories().last().name, u"หมวดใหม่"_s);
    }

    void packagingServiceAndCache()
    {
        ProductPackagingService service;
        const QList<ProductPackaging> all = *run(service.getAllPackagings()).value;
        QCOMPARE(all.size(), 3);
        PackagingCacheService cache;
        const auto map = run(cache.loadPackagings()).value;
        QCOMPARE(map->value(2).size(), 0); // only an inactive unit: an entry without units
        QVERIFY(map->contains(2));
        QVERIFY(cache.getPackagingsForProduct(2).isEmpty());
        QVERIFY(cache.getPackagingsForProduct(77).isEmpty());
        QVERIFY(!cache.findByBarcode(QString()));
        QCOMPARE(cache.findByBarcode(u"8850000000607"_s)->name, u"แพ็ค 6"_s);

        ProductPackaging made = *run(service.createPackaging(unit(u"โหล"_s, 12, u"DOZEN"_s).copyWith(2))).value;
        QCOMPARE(made.productId, 2);
        cache.addPackagingToCache(2, made);
        made.name = u"โหลใหญ่"_s;
        QCOMPARE(run(service.updatePackaging(made.id, made)).value->name, u"โหลใหญ่"_s);
        cache.updatePackagingInCache(2, made);
        QCOMPARE(cache.getPackagingsForProduct(2).first().name, u"โหลใหญ่"_s);
        QCOMPARE(run(service.getPackagingByProductId(2)).value->size(), 2);
        // Updating under a product without an entry writes nothing.
        cache.updatePackagingInCache(55, made);
        QVERIFY(!PackagingCacheService::loadFromStore().contains(55));
        run(service.deletePackaging(made.id));
        cache.removePackagingFromCache(2, made.id);
        cache.removePackagingFromCache(1, 1);
        cache.removePackagingFromCache(1, 2);
        QVERIFY(!PackagingCacheService::loadFromStore().contains(1)); // the last unit took the entry
        QVERIFY(run(service.deletePackaging(made.id)).failure);
    }

    void packagingBarcodeOrderAndBlanks()
    {
        // Two products share a unit barcode: the first product in stored order wins, and letter
        // case counts.
        PackagingCacheService cache;
        ProductPackaging a = unit(u"a"_s, 2, u"SHARED"_s);
        a.id = 1;
        ProductPackaging b = unit(u"b"_s, 3, u"SHARED"_s);
        b.id = 2;
        ProductPackaging blank = unit(u"blank"_s, 4, u"END "_s);
        blank.id = 3;
        cache.addPackagingToCache(20, b);
        cache.addPackagingToCache(10, a);
        cache.addPackagingToCache(30, blank);
        QVERIFY(cache.findByBarcode(u"SHARED"_s));
        QCOMPARE(cache.findByBarcode(u"SHARED"_s)->name, u"a"_s);
        QVERIFY(!cache.findByBarcode(u"shared"_s));
        // The unit's barcode is cleaned when read, so a stored trailing blank does not stay.
        QCOMPARE(cache.findByBarcode(u"END"_s)->name, u"blank"_s);
    }
};

QTEST_GUILESS_MAIN(TstCatalogueStandin)
#include "tst_catalogue_standin.moc"
