// The stock pages against the stand-in shop, without a window: a product's stock per location
// (the demo's second location included), the report holder when two location loads are answered
// out of order, the location list's refused delete with its related records, the location form's
// rules and record, the report workbook saved as one file inside Downloads, and the serial numbers
// (one encoded path segment, a failed further page asked again, the search pause), and the expiry
// lots (the bands by whole days, the local date sent, a 200 create counted, a bulk with a refusal).
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"

#include "answers_out_of_order.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "forwarding_proxy.h"
#include "providers/products/category_provider.h"
#include "providers/stock/product_expiration_provider.h"
#include "providers/stock/serial_number_list_state.h"
#include "providers/stock/stock_location_form_state.h"
#include "providers/stock/stock_location_list_state.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_page_state.h"
#include "providers/stock/stock_report_provider.h"
#include "services/api/base_api_service.h"
#include "services/stock/serial_number_service.h"
#include "standin_client.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using tasktest::run;

class TstInventoryStates final : public QObject
{
    Q_OBJECT

private:
    StandinClient m_client;
    // Replaced for every test and every data row by init() and cleanup(), so files and settings
    // left by one row are not met by the next.
    std::unique_ptr<storetest::StoreFixture> m_store;

    // Returns the server even when it could not start, so a caller has to check isRunning() before
    // using it. With demoInventory the shop has a second stock location and 60 serial numbers;
    // without it there is a single location.
    static std::unique_ptr<standin::StandinServer> started(bool demoInventory)
    {
        standin::StandinOptions options;
        options.demoInventory = demoInventory;
        auto shop = std::make_unique<standin::StandinServer>(options);
        // Only logged, since QVERIFY returns without a value on failure and so does not compile in
        // a function that returns a pointer.
        if (!shop->start())
            qWarning("%s", qPrintable(shop->errorString()));
        return shop;
    }

    // Signs in as `user` and points the program's REST client at `baseUrl`'s API.
    void signIn(const standin::StandinServer &shop, const QString &user = u"manager"_s)
    {
        const QString token = m_client.login(shop, user, user + u"1234"_s);
        // A failure here leaves signIn() only, not the test that called it, which is why the
        // callers ask QTest::currentTestFailed() before they go on.
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(shop, u"demo"_s);
    }

private Q_SLOTS:
    void init() { m_store = std::make_unique<storetest::StoreFixture>(); }
    // Dropped here and not left to the next init(): an assignment there would build the new
    // fixture while the old one was still alive.
    void cleanup() { m_store.reset(); }

    // Compares three views of the same stock: the location_stock rows, the stock-levels answer and
    // the total in the products table. The expected figures are read from the database, so other
    // demo quantities do not break the test.
    void stockLevelsArePerLocation()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        const qint64 backStore
            = standintest::cell(*shop, u"SELECT id FROM stock_locations WHERE is_default = 0"_s).toLongLong();
        // A value that does not convert to a number reads as 0, so this also catches a shop
        // without a second location.
        QVERIFY(backStore > 0);
        // The quantity must be above zero: with an empty back store, front + back would equal
        // front, and a total that forgot the second location would still pass.
        const qint64 product = standintest::cell(*shop,
            u"SELECT product_id FROM location_stock WHERE stock_location_id = ? AND quantity > 0"_s, { backStore })
                                   .toLongLong();
        QVERIFY(product > 0);
        // Bound in the order of the question marks, product first. With two locations, "not the
        // back store" means the default one.
        const double front = standintest::cell(*shop,
            u"SELECT quantity FROM location_stock WHERE product_id = ? AND stock_location_id <> ?"_s,
            { product, backStore })
                                 .toDouble();
        const double back = standintest::cell(*shop,
            u"SELECT quantity FROM location_stock WHERE product_id = ? AND stock_location_id = ?"_s,
            { product, backStore })
                                .toDouble();

        // Called through m_client and not through a provider, so the raw JSON of the answer is
        // what gets compared.
        const auto answer = m_client.signedCall(*shop, "GET", u"/api/products/%1/stock-levels"_s.arg(product)).body;
        const QJsonObject data = answer.value(u"data"_s).toObject();
        const QJsonArray levels = data.value(u"stock_levels"_s).toArray();
        QCOMPARE(levels.size(), 2);
        QCOMPARE(levels.at(0).toObject().value(u"quantity"_s).toDouble(), front); // the default first
        QCOMPARE(levels.at(1).toObject().value(u"location_id"_s).toInteger(), backStore);
        QCOMPARE(levels.at(1).toObject().value(u"quantity"_s).toDouble(), back);
        // QCOMPARE compares doubles with a relative tolerance, so fractional quantities may be
        // added up in another order.
        QCOMPARE(data.value(u"total_stock"_s).toDouble(), front + back);
        // The products table keeps the total over the locations.
        QCOMPARE(
            standintest::cell(*shop, u"SELECT stock_quantity FROM products WHERE id = ?"_s, { product }).toDouble(),
            front + back);
    }

    // A product can have a total without any row in location_stock. The answer then still has one
    // level, at the only location, carrying the whole total, instead of an empty list beside a
    // total of 7.
    void productHeldNowhereShowsItsStockAtTheDefault()
    {
        const auto shop = started(false);
        QVERIFY(shop->isRunning());
        QCOMPARE(standintest::cell(*shop, u"SELECT COUNT(*) FROM stock_locations"_s).toInt(), 1);
        QSqlQuery query(shop->database());
        QVERIFY(query.exec(u"DELETE FROM location_stock WHERE product_id = 2"_s));
        // Written by the test, so that the expected 7 depends on no seeded quantity.
        QVERIFY(query.exec(u"UPDATE products SET stock_quantity = 7 WHERE id = 2"_s));
        const QJsonObject data
            = m_client.signedCall(*shop, "GET", u"/api/products/2/stock-levels"_s).body.value(u"data"_s).toObject();
        const QJsonArray levels = data.value(u"stock_levels"_s).toArray();
        QCOMPARE(levels.size(), 1);
        QCOMPARE(levels.at(0).toObject().value(u"quantity"_s).toDouble(), 7.0);
        QCOMPARE(data.value(u"total_stock"_s).toDouble(), 7.0);
    }

    // The older location's answer, held back until the newer one is shown, changes nothing when it
    // arrives: neither the page and location shown nor the loading flag, which fell with the newer.
    void olderLocationAnswerDoesNotReplaceTheNewer()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        signIn(*shop);
        if (QTest::currentTestFailed())
            return;
        const qint64 backStore
            = standintest::cell(*shop, u"SELECT id FROM stock_locations WHERE is_default = 0"_s).toLongLong();
        testsupport::ForwardingProxy proxy(shop->baseUrl());
        // Has to follow signIn(), which points the client at the shop itself; the other way round
        // the requests would go past the proxy.
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        StockReportProvider report;
        // Collects the flag at each changed signal, not just at the end, and is connected before
        // the first load so that its rise is seen too.
        QList<bool> loadingSeen;
        connect(&report, &StockReportProvider::changed, this, [&] { loadingSeen << report.isLoading(); });
        // The path is that of location 1, the older request, whose answer is held back. The first
        // function starts that load, the second starts the back store's, and the third tells when
        // the newer answer is on show, which is the moment to let the older one through.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/stock-locations/1/products",
                [&report] { tasktest::start(report.loadStockLocationReport(1)); },
                [&report, backStore] { tasktest::start(report.loadStockLocationReport(backStore, std::nullopt, 1)); },
                [&report, backStore] {
                    // All three have to agree: the flag has fallen, the chosen id is the back
                    // store's, and the report itself names that location. The report is tested
                    // before it is dereferenced because there is none until a load has ended.
                    return !report.isLoading() && report.currentLocationId() == backStore
                        && report.stockLocationReport() && report.stockLocationReport()->locationName == u"คลังหลังร้าน"_s;
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // No filter is set, so the filtered list must be as long as the report's own; a list still
        // taken from location 1 could differ here.
        QCOMPARE(report.filteredProducts().size(), report.stockLocationReport()->products.size());
        // Loading rose twice and fell once, with the newer answer.
        QCOMPARE(loadingSeen.count(false), 1);
        // The count alone is not enough: a sequence ending false, true also holds one false, but
        // would leave the page loading.
        QVERIFY(!loadingSeen.last());
    }

    // Follows a refusal from the server through the list state to the text shown to the user, then
    // checks that the list can show an empty page.
    void refusedDeleteNamesTheRelatedRecords()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        signIn(*shop);
        if (QTest::currentTestFailed())
            return;
        const qint64 backStore
            = standintest::cell(*shop, u"SELECT id FROM stock_locations WHERE is_default = 0"_s).toLongLong();
        // Declared before the state built on it, so it is destroyed after it.
        StockLocationProvider provider;
        StockLocationListState state(provider);
        QCOMPARE(run(state.load()).value, PagedListBase::Reply::shown);
        QCOMPARE(state.list().records().size(), 2);
        const auto refused = run(state.deleteLocation(backStore)).value;
        // Checked first because the lines below dereference it; it is empty when the call gave no
        // result.
        QVERIFY(refused);
        QCOMPARE(refused->ending, StockLocationListState::DeleteEnding::refused);
        // Joined so that the expected entry is found wherever it stands in the list.
        QVERIFY(refused->relatedRecords.join(u' ').contains(u"สต็อกสินค้า"_s));
        const QString text = StockLocationListState::refusalText(refused->message, refused->relatedRecords);
        QVERIFY(text.contains(u"เนื่องจากมีข้อมูลที่เกี่ยวข้อง:\n• "_s));
        // Counted in the database, since a refusal reported to the user proves nothing about the
        // row; both locations must still be there.
        QCOMPARE(standintest::cell(*shop, u"SELECT COUNT(*) FROM stock_locations"_s).toInt(), 2);

        // Filtered to the locations switched off: none, and the query said so.
        state.setFilter(StockLocationFilter::inactive);
        // A page without records is still a page shown, not a failed load.
        QCOMPARE(run(state.load()).value, PagedListBase::Reply::shown);
        QVERIFY(state.list().records().isEmpty());
        QCOMPARE(StockLocationListState::deleteQuestion(u"คลัง A"_s), u"คุณต้องการลบสถานที่เก็บสินค้า \"คลัง A\" หรือไม่?"_s);
    }

    // The limit is two characters, counted after trimming: " ก " is three characters long but only
    // one without its blanks, so it is refused, while "AB" just passes. An empty error column
    // means accepted.
    void formRulesAndRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("blanks only") << u"   "_s << u"กรุณากรอกชื่อสถานที่เก็บสินค้า"_s;
        QTest::newRow("one letter after trimming") << u" ก "_s << u"ชื่อสถานที่เก็บสินค้าต้องมีอย่างน้อย 2 ตัวอักษร"_s;
        QTest::newRow("two letters") << u"AB"_s << QString();
    }
    void formRulesAndRecord()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        // An accepted name gives no error at all; value_or() turns that into the empty string the
        // data rows use.
        QCOMPARE(StockLocationFormState::nameError(name).value_or(QString()), error);
    }

    // Goes through both uses of the form: adding, with no record to start from, and editing, where
    // values the form does not show must come from the existing record.
    void formSendsBlankTextsAsNone()
    {
        StockLocationProvider provider;
        StockLocationFormState adding(provider, std::nullopt);
        const StockLocationFormState::Fields start = adding.startFields();
        QVERIFY(start.isActive && !start.isDefault);
        // The fields are name, address, description, default and active, in that order. Blanks and
        // an empty string are used for the two optional texts, as both have to end as none.
        const StockLocation created = adding.locationOf({ u"  คลังใหม่ "_s, u"   "_s, QString(), false, true });
        QCOMPARE(created.name, u"คลังใหม่"_s);
        QVERIFY(!created.address && !created.description);
        // A missing text is left out of the JSON altogether, not sent as an empty string.
        QVERIFY(!created.toCreateJson().contains(u"address"_s));

        StockLocation existing;
        existing.id = 9;
        existing.name = u"หลังร้าน"_s;
        existing.address = u"ซอย 1"_s;
        // The id and the creation time have no field in the form, so they can only survive an edit
        // by being carried over.
        existing.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
        StockLocationFormState editing(provider, existing);
        QCOMPARE(editing.startFields().description, QString());
        // The address is emptied on purpose: the result must hold none and not fall back on the
        // old one. The description goes the other way, from none to a trimmed text.
        const StockLocation edited = editing.locationOf({ existing.name, QString(), u" ใหม่ "_s, true, false });
        QCOMPARE(edited.id, 9);
        QCOMPARE(edited.createdAt, existing.createdAt);
        QVERIFY(!edited.address);
        QCOMPARE(edited.description, std::optional<QString>(u"ใหม่"_s));
        QVERIFY(edited.isDefault && !edited.isActive);
    }

    // The workbook lands in Downloads as one file, also for a name that looks like a path.
    void workbookIsSavedAsOneFileInDownloads_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << u"Main"_s << u"stock_report_Main_1700000000000.xlsx"_s;
        // Each slash becomes an underscore and the dots stay, so "../a/b" ends as ".._a_b": part
        // of one file name, no longer a way into another folder.
        QTest::newRow("path-like") << u"../a/b"_s << u"stock_report_.._a_b_1700000000000.xlsx"_s;
    }
    void workbookIsSavedAsOneFileInDownloads()
    {
        QFETCH(QString, location);
        QFETCH(QString, fileName);
        const QString downloads = m_store->folder.downloadPath();
        // The time stamp is passed in, not taken from the clock, so the whole file name is known
        // beforehand.
        const QString path = StockReportPageState::saveWorkbook("PK-bytes", location, 1700000000000);
        QCOMPARE(path, QDir(downloads).filePath(fileName));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("PK-bytes"));
        // Exactly one file, so no temporary or second copy was left beside it. The count relies on
        // init() giving each row a new folder.
        QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
    }

    void serialRecordsReadTheirStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("status"); // -1: the read fails
        // Shared by the rows that must be readable; both dates are present, so these rows differ
        // only in their order and sale fields.
        const QByteArray dates = R"("created_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-02T00:00:00Z")";
        // The id of a purchase order is enough to count as in stock; its number may be missing.
        QTest::newRow("order without its number")
            << QByteArray(R"({"id":1,"serial_number":"S","purchase_order_id":4,)" + dates + "}")
            << int(SerialStatus::inStock);
        QTest::newRow("sale only") << QByteArray(R"({"id":1,"serial_number":"S","sales_id":9,"bill_number":"B",)"
            + dates + "}") << int(SerialStatus::soldOnly);
        // A null id counts as no order, so the state is unknown and not in stock.
        QTest::newRow("neither") << QByteArray(R"({"id":1,"serial_number":"S","purchase_order_id":null,)" + dates + "}")
                                 << int(SerialStatus::unknown);
        // Without created_at the read throws instead of filling in a date.
        QTest::newRow("no created_at") << QByteArray(
            R"({"id":1,"serial_number":"S","updated_at":"2025-01-02T00:00:00Z"})")
                                       << -1;
    }
    void serialRecordsReadTheirStates()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, status);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // Either way out is checked: an unexpected exception meets a status other than -1 in the
        // handler, and a read that should have failed compares a real state with -1.
        try {
            const SerialNumber serial = SerialNumber::fromJson(object);
            QCOMPARE(int(serial.status()), status);
        } catch (const core::JsonError &) {
            QCOMPARE(status, -1);
        }
        // The track is another record, with nested inbound and outbound parts in place of flat
        // ids. A null inbound beside a filled outbound must lead to the same state as the flat
        // "sale only" row.
        const QJsonObject track = QJsonDocument::fromJson(R"({"id":1,"serial_number":"S","product":{"id":2,"name":"P"},
            "inbound":null,"outbound":{"sales_id":3,"bill_number":"B","sales_date":"2025-02-01T10:00:00","customer":null},
            "created_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-02T00:00:00Z"})")
                                      .object();
        QCOMPARE(int(SerialNumberTrack::fromJson(track).status()), int(SerialStatus::soldOnly));
    }

    // Left unencoded, the serial A/B?1 would reach the server as two path segments, A and B,
    // followed by a query "1", and another serial or none would be looked up.
    void serialWithSlashAndQuestionMarkIsOneSegment()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        signIn(*shop);
        if (QTest::currentTestFailed())
            return;
        QSqlQuery query(shop->database());
        // Inserted without a purchase order or sale, hence the unknown state expected below.
        QVERIFY(query.exec(u"INSERT INTO serial_numbers (serial_number, product_id, created_at, updated_at)"
                           " VALUES ('A/B?1', 1, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s));
        const SerialNumberService service;
        const auto track = run(service.getSerialNumberTrack(u"A/B?1"_s));
        QVERIFY2(track.value, qPrintable(track.failureText()));
        QCOMPARE(track.value->serialNumber, u"A/B?1"_s);
        QCOMPARE(int(track.value->status()), int(SerialStatus::unknown));
        // The part before the slash finds nothing, so the match above was made on the whole
        // serial.
        QVERIFY(run(service.getSerialNumberTrack(u"A"_s)).failure);
    }

    // Of 60 serials the first page brings 50. The request for the rest fails once and is repeated,
    // and the sum over the groups shows that none was skipped.
    void failedFurtherPageIsAskedAgain()
    {
        const auto shop = started(true);
        QVERIFY(shop->isRunning());
        signIn(*shop);
        if (QTest::currentTestFailed())
            return;
        testsupport::ForwardingProxy proxy(shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        SerialNumberListState state;
        run(state.loadSerials());
        QCOMPARE(state.totalSerials(), 60);
        QVERIFY(state.hasMore());
        // Replaces the answer to one request only; the repeated loadMore() below gets the shop's
        // own.
        proxy.enqueue("GET", "/api/serial-numbers",
            testsupport::ForwardingProxy::Action::replace(500, R"({"success":false,"error":"boom"})"));
        const auto failed = run(state.loadMore()).value;
        // Two layers: the outer optional says that the task ended with a value, the inner one
        // holds the error text, or nothing on success.
        QVERIFY(failed && *failed && (*failed)->startsWith(u"โหลดข้อมูลเพิ่มเติมล้มเหลว: "_s));
        // The offset must not move on a failure. Had it gone to 50 here, the retry would ask from
        // 100 and the last ten serials would never be loaded.
        QCOMPARE(state.offset(), 0);
        QVERIFY(state.hasMore() && !state.isLoadingMore());
        const auto again = run(state.loadMore()).value;
        QVERIFY(again && !*again);
        QCOMPARE(state.offset(), 50);
        // The serials are grouped by product, so they are added up over the groups: 50 from the
        // first page and 10 from the second.
        int serials = 0;
        for (const SerialNumberProduct &group : state.groups())
            serials += int(group.serials.size());
        QCOMPARE(serials, 60); // the second page is the one that failed, not the one after it
        QVERIFY(!state.hasMore());

        // A letter typed and deleted within the pause: one reload, without a search.
        const int before = proxy.answeredCount("GET", "/api/serial-numbers");
        // Both changes are made without returning to the event loop, so a timer for the pause
        // cannot fire between them.
        state.setSearchText(u"9"_s);
        state.setSearchText(QString());
        QTRY_COMPARE_WITH_TIMEOUT(proxy.answeredCount("GET", "/api/serial-numbers"), before + 1, 5000);
        QTRY_VERIFY(!state.isLoading());
        // Keeps watching after the first reload, since a second one started by the other change
        // would only come a little later.
        QVERIFY(testsupport::holdsFor(
            [&] { return proxy.answeredCount("GET", "/api/serial-numbers") == before + 1; }, 800));
        QCOMPARE(state.totalSerials(), 60);
    }

    // The bands are expired below 0 days, critical from 0 to 7, warning from 8 to 30 and normal
    // from 31; the rows stand on both sides of each limit. A lot expires at midnight at the start
    // of its date, and only whole days of 24 hours count, the remainder dropped toward zero.
    void expiryBands_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("expires");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<int>("band");
        const QDate today(2026, 3, 10);
        const auto at = [today](int hour, int minute) { return QDateTime(today, QTime(hour, minute)); };
        using expiry::Band;
        // One minute past the expiry is no whole day, so the count is 0 and not -1, and the lot
        // stays critical all through its last date.
        QTest::newRow("today, morning") << at(0, 1) << today << qint64(0) << int(Band::critical);
        QTest::newRow("today, last minute") << at(23, 59) << today << qint64(0) << int(Band::critical);
        QTest::newRow("a full day after")
            << QDateTime(today.addDays(1), QTime(0, 0)) << today << qint64(-1) << int(Band::expired);
        QTest::newRow("7 days") << at(0, 0) << today.addDays(7) << qint64(7) << int(Band::critical);
        QTest::newRow("8 days") << at(0, 0) << today.addDays(8) << qint64(8) << int(Band::warning);
        QTest::newRow("30 days") << at(0, 0) << today.addDays(30) << qint64(30) << int(Band::warning);
        QTest::newRow("31 days") << at(0, 0) << today.addDays(31) << qint64(31) << int(Band::normal);
        // At nine o'clock 30 days and 15 hours are left; the 15 hours are dropped, so 30 days put
        // the lot under warning.
        QTest::newRow("31 days, later that day") << at(9, 0) << today.addDays(31) << qint64(30) << int(Band::warning);
    }
    void expiryBands()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, expires);
        QFETCH(qint64, days);
        QFETCH(int, band);
        // Sets the time that core::Clock::now() gives below, so the result does not depend on the
        // day of the run.
        core::TestClock clock(now);
        ProductExpiration lot;
        lot.expirationDate = QDateTime(expires, QTime(0, 0));
        QCOMPARE(expiry::daysUntil(lot.expirationDate, core::Clock::now()), days);
        QCOMPARE(int(expiry::bandOf(days)), band);
        // The report takes the server's count when it gives one.
        QCOMPARE(expiry::reportDays(lot, core::Clock::now()), days);
        // Zero is a count like any other and not a sign that none was given: it wins even in the
        // row where the dates say 31.
        lot.daysUntilExpiration = 0;
        QCOMPARE(expiry::reportDays(lot, core::Clock::now()), 0);
    }

    // The steps build on each other, so their order matters: the local list grows to four lots,
    // falls to three when it is loaded anew, and to two after the delete.
    void lotsThroughTheStandin()
    {
        const auto shop = started(false);
        QVERIFY(shop->isRunning());
        signIn(*shop);
        if (QTest::currentTestFailed())
            return;
        testsupport::ForwardingProxy proxy(shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        ProductExpirationProvider lots;

        // A date picked in the shop's zone is sent as that local date.
        const QDateTime picked(QDate(2026, 12, 20), QTime(0, 0));
        // Converted to UTC first, midnight in a zone seven hours ahead would be 17:00 on the 19th,
        // and the lot would expire a day early.
        QCOMPARE(expiry::dateText(picked), u"2026-12-20"_s);
        QVERIFY(*run(lots.createProductExpiration(picked, u"LOT-A"_s, 1)).value);
        QCOMPARE(
            standintest::cell(*shop, u"SELECT expiration_date FROM product_expirations WHERE lot_number = 'LOT-A'"_s)
                .toString(),
            u"2026-12-20"_s);

        // A creation answered 200 with "success" true is a lot created, not one to send again.
        const QByteArray stored
            = QJsonDocument(QJsonObject { { u"success"_s, true }, { u"data"_s, lots.expirations().first().toJson() } })
                  .toJson(QJsonDocument::Compact);
        // Answered by the proxy without passing the request on, so the shop stores nothing. The
        // body is the first lot again, which gives the client a well-formed record to add.
        proxy.enqueue(
            "POST", "/api/product-expirations", testsupport::ForwardingProxy::Action::answerUnsent(200, stored));
        QVERIFY(*run(lots.createProductExpiration(picked, u"LOT-A"_s, 1)).value);
        QCOMPARE(lots.expirations().size(), 2);

        // Three lots, the second refused: two made, one failed, one line naming it.
        const BulkExpirationResult bulk = *run(
            lots.createMultipleExpirations({ { u"LOT-1"_s, 1, picked }, { u"LOT-2"_s, 999999, picked },
                { u"LOT-3"_s, 2, picked } })).value;
        // The refusal of the unknown product 999999 does not stop the run: the third lot is still
        // sent.
        QCOMPARE(bulk.success, 2);
        QCOMPARE(bulk.failed, 1);
        QCOMPARE(bulk.errors, QStringList { u"LOT-2: Exception: ไม่พบสินค้าที่ระบุ"_s });
        // New lots are put at the head of the list, so the last one made comes first.
        QCOMPARE(lots.expirations().first().lotNumber, u"LOT-3"_s);

        // A list answered 200 with "success" false keeps the lots and says so twice over.
        run(lots.loadAllExpirations());
        const int shown = int(lots.expirations().size());
        QCOMPARE(shown, 3); // the 200 answer above was the proxy's own: the server holds one LOT-A
        proxy.enqueue("GET", "/api/product-expirations",
            testsupport::ForwardingProxy::Action::replace(200, R"({"success":false})"));
        run(lots.loadAllExpirations());
        QCOMPARE(lots.error().value_or(QString()),
            u"Exception: Failed to load product expirations: Exception: Failed to load product expirations"_s);
        // A failed reload must not empty the page; the lots from the last good load stay.
        QCOMPARE(lots.expirations().size(), shown);
        QVERIFY(!lots.isLoading());

        // Deleting goes to the server and out of the list.
        const qint64 first = lots.expirations().first().id;
        QVERIFY(*run(lots.deleteProductExpiration(first)).value);
        QCOMPARE(lots.expirations().size(), shown - 1);
        // The same id again: the server no longer knows it, so the call gives false and leaves the
        // reason in error().
        QVERIFY(!*run(lots.deleteProductExpiration(first)).value);
        QCOMPARE(lots.error().value_or(QString()), u"Exception: ไม่พบล็อตวันหมดอายุ"_s);

        // The report of lots expiring soon, as the server counts it.
        run(lots.loadExpiringProducts(365));
        QVERIFY(lots.expiringReport());
        QCOMPARE(lots.expiringReport()->daysFilter, 365);
    }
};

// Runs with a QCoreApplication, so no display is needed; a widget could not be created in these
// tests.
QTEST_GUILESS_MAIN(TstInventoryStates)
#include "tst_inventory_states.moc"
