// QuotationService against the stand-in shop (create, read, pages with filters, the roles) and
// against a scripted server where the exact shape of an answer or a request matters.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "scripted_http_server.h"
#include "services/login/auth_service.h"
#include "services/quotations/quotation_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using testsupport::ScriptedResponse;

namespace {

// Builds one quotation line as JSON. The last four parameters describe a package and default to
// zero or empty, so line(1, 1, 10) is a plain line whose packaging keys are still present. The
// name comes from the id, so two calls with the same arguments give equal objects, which the test
// of the create body relies on.
QJsonObject line(qint64 productId, double quantity, double price, qint64 packagingId = 0,
    const QString &packagingName = {}, double pricePerPackage = 0, double quantityPerPackage = 0)
{
    return QJsonObject { { u"product_id"_s, productId },
        { u"product_name"_s, QString(u"สินค้า "_s + QString::number(productId)) }, { u"quantity"_s, quantity },
        { u"price"_s, price }, { u"packaging_id"_s, packagingId }, { u"packaging_name"_s, packagingName },
        { u"price_per_package"_s, pricePerPackage }, { u"quantity_per_package"_s, quantityPerPackage } };
}

// Gives the keys as a set, so a body can be compared as a whole: a missing key fails and so does
// an unexpected one, whatever their order.
QSet<QString> keysOf(const QJsonObject &json)
{
    // The list needs a name because begin() and end() must belong to the same container; two calls
    // to keys() would give iterators of two different temporaries.
    const QStringList keys = json.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Each test gets a new world, a new shop and a cashier's session from init(). Tests that need an
// exact answer or request then set the address to a scripted server of their own and leave the
// shop idle.
class TestQuotationService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        // Every test starts as the cashier. The login goes through a temporary AuthService while
        // the tests create their own QuotationService, so the session has to live outside both
        // objects.
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
    }
    void cleanup()
    {
        // The shop goes before the world it was started in, the reverse of init(). Without these
        // resets, the next init() would build its new world while the old one was still alive.
        m_shop.reset();
        m_world.reset();
    }

    void aCashiersQuotationIsNumberedPricedAndReadBack()
    {
        const QuotationService service;
        // The time of day is deliberately not midnight: the check on validUntil below expects the
        // date to survive and 16:30 to come back as 00:00.
        const QDateTime validUntil(QDate(2026, 12, 29), QTime(16, 30));
        const auto created = run(service.createQuotation(2, true,
            { line(1, 2, 50), line(1, 1, 540, 3, u"ลัง"_s, 540, 12) }, u"ส่งบ่าย"_s, std::nullopt, validUntil, 1));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        const Quotation &q = *created.value;
        QVERIFY(q.quotationNumber && q.quotationNumber->startsWith(u"QT"_s));
        QCOMPARE(q.status, QuotationStatus::Draft);
        // 2 × 50 + 1 × 540 = 640. The packaged line counts its quantity in packages, so the 12
        // pieces per package do not multiply the amount.
        QCOMPARE(q.total, 640.0);
        QVERIFY(q.hasDiscount);
        QCOMPARE(q.customer->id, 2);
        QCOMPARE(q.worker->id, 1);
        QCOMPARE(q.userName, std::optional<QString>(u"cashier"_s));
        QCOMPARE(q.validUntil, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 29), QTime(0, 0))));

        // Reads the quotation back with a second request, so the lines and notes checked here come
        // from what was stored and not from the answer to the create call.
        const auto read = run(service.getQuotation(*q.id));
        QVERIFY2(read.value, qPrintable(read.failureText()));
        QCOMPARE(read.value->items.size(), 2);
        const QuotationItem &second = read.value->items.at(1);
        QCOMPARE(second.packagingId, 3);
        QCOMPARE(second.packagingName, std::optional<QString>(u"ลัง"_s));
        QCOMPARE(second.quantityPerPackage, 12.0);
        QCOMPARE(read.value->notes, std::optional<QString>(u"ส่งบ่าย"_s));

        const auto missing = run(service.getQuotation(9999));
        QVERIFY(missing.failure);
        QVERIFY2(missing.failureText().contains(u"ไม่พบใบเสนอราคา"_s), qPrintable(missing.failureText()));
        // A quotation without lines is refused by the server, and the refusal reaches the caller.
        QVERIFY(run(service.createQuotation(std::nullopt, false, {}, {}, std::nullopt, std::nullopt, std::nullopt))
                    .failure);
    }

    void pagesAreFilteredAndCountedByTheServer()
    {
        const QuotationService service;
        // 51 quotations are one more than a page of 50, which gives a second page holding a single
        // record. The first three belong to customer 1, so the customer filter must count 3.
        for (int i = 0; i < 51; ++i) {
            const std::optional<qint64> customer = i < 3 ? std::optional<qint64>(1) : std::nullopt;
            QVERIFY(run(service.createQuotation(
                            customer, false, { line(1, 1, 10) }, {}, std::nullopt, std::nullopt, std::nullopt))
                        .value);
        }
        // The status is set directly in the database, since the cashier logged in here is refused
        // status changes. Ids 5 and 6 must exist for the filter below to find two records.
        QSqlQuery sql(m_shop->database());
        QVERIFY(sql.exec(u"UPDATE quotations SET status = 'accepted' WHERE id IN (5, 6)"_s));

        const auto first = run(service.getQuotations(1));
        QVERIFY2(first.value, qPrintable(first.failureText()));
        QCOMPARE(first.value->data().size(), 50);
        QCOMPARE(first.value->pagination().total(), 51);
        QCOMPARE(first.value->pagination().totalPages(), 2);
        QCOMPARE(run(service.getQuotations(2)).value->data().size(), 1);
        QCOMPARE(run(service.getQuotations(1, u"accepted"_s)).value->data().size(), 2);
        QCOMPARE(run(service.getQuotations(1, std::nullopt, 1)).value->pagination().total(), 3);
        // The same moment serves as both start and end, and all 51 must still be found: the bounds
        // work as whole days with the end day included. A start of tomorrow finds none.
        const QDateTime today = QDateTime::currentDateTime();
        QCOMPARE(
            run(service.getQuotations(1, std::nullopt, std::nullopt, today, today)).value->pagination().total(), 51);
        QCOMPARE(run(service.getQuotations(1, std::nullopt, std::nullopt, today.addDays(1))).value->data().size(), 0);
    }

    void onlyTheManagementChangesAState()
    {
        const QuotationService service;
        const auto created
            = run(service.createQuotation(std::nullopt, false, { line(1, 1, 10) }, {}, std::nullopt, std::nullopt, {}));
        QVERIFY(created.value);
        const QString path = u"/quotations/"_s + QString::number(*created.value->id) + u"/status"_s;
        QVERIFY(run(service.patch(path, QJsonObject { { u"status"_s, u"sent"_s } })).failure);
        // The new login replaces the cashier's session, and the existing service object uses it
        // from the next request on.
        QVERIFY(!run(AuthService().login(u"demo"_s, u"manager"_s, u"manager1234"_s)).failure);
        // The role alone is not enough: the manager is refused this status as well. The attempt
        // must come before the next line, while the quotation is still a draft.
        QVERIFY(run(service.patch(path, QJsonObject { { u"status"_s, u"cancelled"_s } })).failure);
        QVERIFY(run(service.patch(path, QJsonObject { { u"status"_s, u"sent"_s } })).value);
        QCOMPARE(run(service.getQuotation(*created.value->id)).value->status, QuotationStatus::Sent);
    }

    void theCreateBodyCarriesOnlyWhatIsGiven()
    {
        testsupport::ScriptedHttpServer server;
        server.setFallback(ScriptedResponse::json(201,
            QJsonObject { { u"success"_s, true },
                { u"data"_s,
                    QJsonObject { { u"quotation"_s, QJsonObject { { u"quotation_number"_s, u"Q-1"_s } } } } } }));
        // From here on requests go to the scripted server instead of the shop that init() started.
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const QuotationService service;
        QVERIFY(run(service.createQuotation(
                        std::nullopt, false, { line(1, 1, 10) }, {}, std::nullopt, std::nullopt, std::nullopt))
                    .value);
        // Must be read before the next create call, because lastRequest() then returns that newer
        // request. The absent customer, worker, shift, notes and date must leave no key at all,
        // not a null or an empty text.
        const QJsonObject bare = server.lastRequest().jsonObject();
        QCOMPARE(keysOf(bare), (QSet<QString> { u"items"_s, u"has_discount"_s, u"status"_s }));
        QCOMPARE(bare.value(u"status"_s).toString(), u"draft"_s);
        // Compared as a QJsonValue because toBool() would also give false for a missing key.
        QCOMPARE(bare.value(u"has_discount"_s), QJsonValue(false));
        QCOMPARE(bare.value(u"items"_s).toArray().first().toObject(), line(1, 1, 10));

        QVERIFY(run(service.createQuotation(
                        4, true, { line(1, 1, 10) }, u"n"_s, 8, QDateTime(QDate(2026, 12, 21), QTime(0, 0)), 2))
                    .value);
        const QJsonObject full = server.lastRequest().jsonObject();
        QCOMPARE(keysOf(full),
            (QSet<QString> { u"items"_s, u"has_discount"_s, u"status"_s, u"customer_id"_s, u"worker_id"_s,
                u"shift_id"_s, u"notes"_s, u"valid_until"_s }));
        // The date travels as plain yyyy-MM-dd, without a time or zone.
        QCOMPARE(full.value(u"valid_until"_s).toString(), u"2026-12-21"_s);
        QCOMPARE(full.value(u"shift_id"_s).toInteger(), 8);
    }

    void theListQueryHoldsThePageAndTheFiltersGiven()
    {
        testsupport::ScriptedHttpServer server;
        // The answer holds no list at all, yet the calls below must still count as successful,
        // since this test looks at the request alone.
        server.setFallback(ScriptedResponse::json(200, QJsonObject { { u"success"_s, true } }));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const QuotationService service;
        QVERIFY(run(service.getQuotations(3)).value);
        // Without filters the query has just two items, so an unused filter must not be sent as an
        // empty parameter.
        QCOMPARE(server.lastRequest().query.queryItems().size(), 2);
        QCOMPARE(server.lastRequest().queryValue(u"limit"_s), u"50"_s);
        // The times lie near opposite ends of the day, so a shift to UTC before formatting would
        // show. In Bangkok, for example, midnight on 14 December is still 13 December in UTC.
        QVERIFY(run(service.getQuotations(1, u"sent"_s, 9, QDateTime(QDate(2026, 12, 1), QTime(23, 0)),
                        QDateTime(QDate(2026, 12, 14), QTime(0, 0))))
                    .value);
        const testsupport::RecordedRequest request = server.lastRequest();
        QCOMPARE(request.queryValue(u"status"_s), u"sent"_s);
        QCOMPARE(request.queryValue(u"customer_id"_s), u"9"_s);
        QCOMPARE(request.queryValue(u"start_date"_s), u"2026-12-01"_s);
        QCOMPARE(request.queryValue(u"end_date"_s), u"2026-12-14"_s);
    }

    void listAnswersAreReadWithOrWithoutData_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("records"); // -1: the page fails
        QTest::addColumn<int>("totalPages");
        // A record with just an id and a number must be readable; the other fields may be missing.
        const QJsonObject one { { u"id"_s, 1 }, { u"quotation_number"_s, u"Q-1"_s } };
        const QJsonObject paging { { u"current_page"_s, 1 }, { u"total_pages"_s, 3 }, { u"total"_s, 120 } };
        QTest::newRow("under data") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"quotations"_s, QJsonArray { one } }, { u"pagination"_s, paging } } } }
                                    << 1 << 3;
        QTest::newRow("top level") << QJsonObject { { u"success"_s, true }, { u"quotations"_s, QJsonArray { one } },
            { u"pagination"_s, paging } }
                                   << 1 << 3;
        // Without pagination the page count falls back to 1, and the test function also expects a
        // total of 0.
        QTest::newRow("no pagination") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"quotations"_s, QJsonArray { one } } } } }
                                       << 1 << 1;
        // A copy, so the insert leaves `one` intact. The subtotal is text where a number belongs,
        // and this single record must fail the whole page, not be skipped beside the good one.
        QJsonObject textTotal = one;
        textTotal.insert(u"subtotal"_s, u"10"_s);
        QTest::newRow("one unreadable record") << QJsonObject { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"quotations"_s, QJsonArray { one, textTotal } } } } }
                                               << -1 << 0;
        // The HTTP status is 200 in this row too, so the failure has to come from the success flag
        // in the body.
        QTest::newRow("refused") << QJsonObject { { u"success"_s, false }, { u"message"_s, u"ปิดปรับปรุง"_s } } << -1 << 0;
    }
    void listAnswersAreReadWithOrWithoutData()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, records);
        testsupport::ScriptedHttpServer server;
        server.setFallback(ScriptedResponse::json(200, body));
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        const auto page = run(QuotationService().getQuotations(1));
        // Failing rows end here, so the 0 in their totalPages column is never compared.
        if (records < 0) {
            QVERIFY(page.failure);
            return;
        }
        QVERIFY2(page.value, qPrintable(page.failureText()));
        QCOMPARE(page.value->data().size(), records);
        QTEST(page.value->pagination().totalPages(), "totalPages");
        // Looks for pagination in both places it may stand. A body without data yields an empty
        // object here, so the second lookup simply finds nothing.
        if (!body.contains(u"pagination"_s) && !body.value(u"data"_s).toObject().contains(u"pagination"_s))
            QCOMPARE(page.value->pagination().total(), 0);
    }

private:
    // Declared before the shop so that, if cleanup() has not run, the shop is still destroyed
    // first.
    std::unique_ptr<DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
};

// Runs the tests under a QCoreApplication, which supplies the event loop without needing a
// display. The moc include below has to follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestQuotationService)
#include "tst_quotation_service.moc"
