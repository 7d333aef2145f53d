// The expense records, service and holder without a window, against a scripted server: the JSON
// and multipart bodies, the envelope and exact-status rules of the uploads, the expense date as
// its local day, the list read across its pages, and the latest-load rule.
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/json_reader.h"
#include "models/expenses/expense.h"
#include "models/expenses/expense_report.h"
#include "providers/expenses/expense_form_state.h"
#include "providers/expenses/expense_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/expenses/expense_service.h"
#include "temp_data_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using namespace Qt::StringLiterals;

namespace {

// Checks the expense code without a window: reading and writing the records, the bodies the
// service sends, the provider's loads and changes, and the form's rules. A test scripts an answer
// for a method and path, starts a coroutine and waits for it through finished(), answered() or
// settle(), then compares the provider's or form's state with the requests the server recorded.
// The JSON builders below supply matching answers, so a test spells out only what it varies.
// init() gives each test and data row its own server, address and token.
QJsonObject expenseJson(qint64 id, const QString &date = u"2025-03-04T17:00:00.000Z"_s, double amount = 100)
{
    // The default date is 17:00 UTC, which is midnight of the next day at UTC+7. A day taken from
    // the UTC text would be 4 March where 5 March is expected.
    return { { u"id"_s, id }, { u"expense_number"_s, u"EXP-%1"_s.arg(id) }, { u"category"_s, u"rent"_s },
        { u"description"_s, u"ค่าเช่าร้าน"_s }, { u"amount"_s, amount }, { u"expense_date"_s, date },
        { u"payment_method_id"_s, 1 }, { u"created_by"_s, 1 }, { u"created_at"_s, u"2025-03-04T17:00:00.000Z"_s },
        { u"updated_at"_s, u"2025-03-04T17:00:00.000Z"_s } };
}

QJsonObject ok(const QJsonValue &data)
{
    return { { u"success"_s, true }, { u"data"_s, data } };
}

// The list sits two levels deep: the envelope's data holds an object with its own data array and
// the pagination. The page numbers, the total and the number of items are set separately, so the
// caller has to keep them in step. Ids count up from firstId, and each amount is 100.
QJsonObject listAnswer(int page, int pages, int total, int count, int firstId)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(expenseJson(firstId + i));
    return ok(QJsonObject { { u"data"_s, items },
        { u"pagination"_s, QJsonObject { { u"page"_s, page }, { u"total_pages"_s, pages }, { u"total"_s, total } } } });
}

ExpenseInput input(std::optional<QString> notes = std::nullopt)
{
    // The last two values are the payment method 2 and the amount 150; the tests below look for
    // both in the bodies.
    return ExpenseInput { u"rent"_s, u"ค่าเช่า"_s, QDate(2025, 3, 5), std::move(notes), 2, 150 };
}

PickedFile picture(const QString &name)
{
    // No file is created at this path; the content travels as bytes in the record. The hex escape
    // ends before the P, which is not a hex digit, so the first byte is 0x89.
    return PickedFile { name, u"/tmp/receipts/"_s + name, QByteArray("\x89PNG-bytes") };
}

// Waits for a task and returns a copy of its outcome, which holds either the value or the failure.
// It is meant for tests that look at the failure itself.
template <class T> tasktest::Outcome<T> finished(QCoro::Task<T> task)
{
    auto outcome = tasktest::start(std::move(task));
    // QVERIFY returns without a value, which this function cannot do, so the check sits in a
    // lambda of its own. After a timeout the test is marked as failed and the unfinished outcome
    // is still returned.
    [&] { QVERIFY(testsupport::waitFor([&] { return outcome->done; })); }();
    return *outcome;
}

// A timeout, an exception and a plain false all come back as false. A test that expects false
// therefore also checks the error text or the list.
bool answered(QCoro::Task<bool> task)
{
    auto outcome = tasktest::start(std::move(task));
    if (!testsupport::waitFor([&] { return outcome->done; }))
        return false;
    return outcome->value.value_or(false);
}

// Only waits for the end and does not look at the task's failure; the tests read the provider's
// error instead. A timeout marks the test as failed, but the caller goes on.
void settle(QCoro::Task<void> task)
{
    auto outcome = tasktest::start(std::move(task));
    QVERIFY(testsupport::waitFor([&] { return outcome->done; }));
}

} // namespace

class TstExpenseData final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        // Clears the address kept from the previous test before the new server's address is set.
        ApiConfig::resetForTests();
        // The scripted paths all begin with /api, which is why it belongs to the base address.
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
        // The uploads test expects exactly this token in the Authorization header.
        BaseApiService::storeToken(u"token-1"_s);
    }

    void cleanup()
    {
        m_server.reset();
        LocalModeConfig::resetForTests();
        m_data.reset();
    }

    void records()
    {
        QJsonObject json = expenseJson(1);
        // An amount may come as text: "150.75" must read as the number 150.75.
        json.insert(u"amount"_s, u"150.75"_s);
        json.insert(u"deleted_at"_s, QJsonValue::Null);
        // This category has no Thai label of its own, so its key is shown as it is.
        json.insert(u"category"_s, u"travel"_s);
        const Expense e = Expense::fromJson(json);
        QCOMPARE(e.amount, 150.75);
        QVERIFY(!e.deletedAt);
        QCOMPARE(e.toJson().value(u"deleted_at"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(e.categoryDisplayName(), u"travel"_s);
        // 2025-03-04T17:00Z is 5 March in Bangkok: that is its day, as shown and as sent back.
        QCOMPARE(e.expenseDay(), QDate(2025, 3, 5));
        QCOMPARE(e.toJson().value(u"expense_date"_s).toString(), u"2025-03-05"_s);
        // Reading the plain date back must not move it again: 5 March stays 5 March after a round
        // trip.
        QCOMPARE(Expense::fromJson(e.toJson()).expenseDay(), QDate(2025, 3, 5));

        // A missing amount reads as 0, but one that is present and malformed is an error. Text
        // with a letter in it, a negative number and a boolean are all refused.
        json.remove(u"amount"_s);
        QCOMPARE(Expense::fromJson(json).amount, 0.0);
        for (const QJsonValue &bad : { QJsonValue(u"12a"_s), QJsonValue(-5), QJsonValue(true) }) {
            json.insert(u"amount"_s, bad);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, Expense::fromJson(json));
        }
        // Unlike the amount, the expense number has no default; a record without it is refused.
        QJsonObject noNumber = expenseJson(1);
        noNumber.remove(u"expense_number"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Expense::fromJson(noNumber));

        const ExpenseCategorySummary named = ExpenseCategorySummary::fromJson(
            { { u"category"_s, u"rent"_s }, { u"category_name"_s, u"ค่าที่"_s }, { u"count"_s, 2 } });
        // A name sent by the server wins over the built-in label for the same key. Without one,
        // the built-in label is used, as the salary case shows.
        QCOMPARE(named.categoryDisplayName(), u"ค่าที่"_s);
        QCOMPARE(
            ExpenseCategorySummary::fromJson({ { u"category"_s, u"salary"_s } }).categoryDisplayName(), u"เงินเดือน"_s);
        // A count has to be a whole number; 1.5 is refused and not rounded.
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, ExpenseCategorySummary::fromJson({ { u"category"_s, u"rent"_s }, { u"count"_s, 1.5 } }));

        // A report needs its dates, while a missing count, summary or list reads as 0 or empty.
        // The missing start date further down is refused.
        const ExpenseReport bare = ExpenseReport::fromJson({ { u"start_date"_s, u"2025-03-01"_s },
            { u"end_date"_s, u"2025-03-31"_s }, { u"total_amount"_s, u"1234.50"_s } });
        QCOMPARE(bare.totalAmount, 1234.5);
        QCOMPARE(bare.totalCount, 0);
        QVERIFY(bare.categorySummary.isEmpty() && bare.expenses.isEmpty());
        QVERIFY_THROWS_EXCEPTION(core::JsonError, ExpenseReport::fromJson({ { u"end_date"_s, u"2025-03-31"_s } }));
    }

    void bodies()
    {
        // The JSON body keeps the notes key with null when there are none, whereas the multipart
        // form leaves the field out.
        QCOMPARE(ExpenseService::expenseBody(input()).value(u"notes"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(ExpenseService::expenseBody(input()).value(u"amount"_s).toDouble(), 150.0);
        QCOMPARE(ExpenseService::expenseBody(input()).value(u"expense_date"_s).toString(), u"2025-03-05"_s);
    }

    void multipartFields_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("type");
        const QStringList withoutNotes { u"category"_s, u"description"_s, u"amount"_s, u"expense_date"_s,
            u"payment_method_id"_s, u"receipt_image"_s };
        QStringList withNotes = withoutNotes;
        // Index 5 lies between the payment method and the picture, so the picture stays last and
        // the indexes 2 to 4 used below hold with or without notes.
        withNotes.insert(5, u"notes"_s);
        // The extension is compared without regard to case. The webp name and the name without an
        // extension both fall back to image/jpeg.
        QTest::newRow("BILL.PNG") << u"BILL.PNG"_s << QString() << withoutNotes << u"image/png"_s;
        QTest::newRow("bill.jpg with notes") << u"bill.jpg"_s << u"มัดจำ"_s << withNotes << u"image/jpeg"_s;
        QTest::newRow("bill.webp") << u"bill.webp"_s << QString() << withoutNotes << u"image/jpeg"_s;
        QTest::newRow("no extension") << u"bill"_s << QString() << withoutNotes << u"image/jpeg"_s;
    }

    void multipartFields()
    {
        QFETCH(QString, file);
        QFETCH(QString, notes);
        QFETCH(QStringList, names);
        QFETCH(QString, type);
        // The column cannot hold none, so an empty text stands for it and is turned back here.
        const QList<MultipartField> fields = ExpenseService::receiptFields(
            input(notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)), picture(file));
        QStringList sent;
        for (const MultipartField &field : fields)
            sent.append(field.name);
        // Compares the order as well as the names.
        QCOMPARE(sent, names);
        // Multipart fields are text, so the amount 150 is written with a decimal as 150.0.
        QCOMPARE(fields.at(2).data, QByteArray("150.0"));
        QCOMPARE(fields.at(3).data, QByteArray("2025-03-05"));
        QCOMPARE(fields.at(4).data, QByteArray("2"));
        QCOMPARE(fields.last().fileName, file);
        QCOMPARE(fields.last().contentType, type.toLatin1());
    }

    // The upload goes through the shared client: the token, and the server's words on refusal.
    void uploads_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: success
        // The same valid body serves both statuses, so in those rows only the status decides the
        // result.
        const QByteArray done = QJsonDocument(ok(expenseJson(9))).toJson();
        QTest::newRow("create 201") << true << 201 << done << QString();
        // A create succeeds only with 201 and an update only with 200. The other success code is a
        // failure even though the body says success.
        QTest::newRow("create 200") << true << 200 << done << u"Exception: Failed to create expense with receipt"_s;
        QTest::newRow("update 200") << false << 200 << done << QString();
        QTest::newRow("update 201") << false << 201 << done << u"Exception: Failed to update expense with receipt"_s;
        // Success has to be the boolean true. The text "true" counts as a refusal, and the
        // server's message is then the one reported.
        QTest::newRow("success as text") << true << 201
                                         << QByteArray(R"({"success":"true","message":"ไม่รับ","data":{}})")
                                         << u"Exception: ไม่รับ"_s;
        QTest::newRow("refused 422") << false << 422 << QByteArray(R"({"success":false,"message":"ยอดไม่ถูกต้อง"})")
                                     << u"Exception: ยอดไม่ถูกต้อง"_s;
        QTest::newRow("html page") << true << 201 << QByteArray("<html>oops</html>") << u"FormatException"_s;
    }

    void uploads()
    {
        QFETCH(bool, create);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const QString path = create ? u"/api/expenses"_s : u"/api/expenses/9"_s;
        // The content type follows the body: one that starts with '<' is sent as a web page, the
        // others as JSON.
        m_server->respond(create ? "POST" : "PUT", path,
            ScriptedResponse::raw(
                status, body, body.startsWith('<') ? QByteArray("text/html") : QByteArray("application/json")));
        const ExpenseService service;
        auto outcome = finished(create ? service.createExpenseWithReceipt(input(), picture(u"bill.png"_s))
                                       : service.updateExpenseWithReceipt(9, input(), picture(u"bill.png"_s)));
        // Exactly one request, so a refused upload is not sent a second time.
        QCOMPARE(m_server->requestCount(path), 1);
        const testsupport::RecordedRequest sent = m_server->lastRequest();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(sent.multipartParts().last().name, QByteArray("receipt_image"));
        if (failure.isEmpty()) {
            QVERIFY2(!outcome.failure, qPrintable(apitest::failureText(outcome.failure)));
            QCOMPARE(outcome.value->id, 9);
        } else {
            QVERIFY(outcome.failure);
            // Compares only the beginning, because the row for the web page gives just the start
            // of its failure text.
            QVERIFY2(
                describeFailure(outcome.failure).startsWith(failure), qPrintable(describeFailure(outcome.failure)));
        }
    }

    void uploadWithoutTokenSendsNothing()
    {
        // Takes away the token that init() stored.
        BaseApiService::clearStoredData();
        ExpenseProvider provider;
        const auto answer = finished(provider.createExpenseWithReceipt(input(), picture(u"bill.png"_s)));
        // A task that ended in an exception has no value and would read as true here, so the check
        // passes only when the provider itself answered false.
        QCOMPARE(answer.value.value_or(true), false);
        QCOMPARE(provider.error().value_or(QString()), u"Exception: No authentication token found"_s);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void listQuery()
    {
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(1, 1, 0, 0, 1));
        ExpenseProvider provider;
        settle(provider.fetchExpenses());
        // The raw text is compared, which fixes the order of the parameters and shows that unset
        // filters are left out and not sent empty.
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("page=1&limit=50"));
        provider.setCategoryFilter(u"rent"_s);
        provider.setDateRangeFilter(QDate(2025, 3, 1), QDate(2025, 3, 31));
        settle(provider.fetchExpenses());
        QCOMPARE(m_server->lastRequest().rawQuery,
            QByteArray("page=1&limit=50&category=rent&start_date=2025-03-01&end_date=2025-03-31"));
    }

    // Every page is read, so the cards, their sum and the count cover all 120.
    void everyPageIsRead()
    {
        m_server->respondWith("GET", "/api/expenses", [](const testsupport::RecordedRequest &request) {
            const int page = request.queryValue(u"page"_s).toInt();
            // Pages 1 and 2 carry 50 expenses each and page 3 the last 20. Page 3 starts at id (3
            // - 1) * 50 + 1 = 101 and so ends at 120.
            return ScriptedResponse::json(200, listAnswer(page, 3, 120, page < 3 ? 50 : 20, (page - 1) * 50 + 1));
        });
        ExpenseProvider provider;
        settle(provider.fetchExpenses());
        QCOMPARE(m_server->requestCount(u"/api/expenses"), 3);
        QCOMPARE(provider.expenses().size(), 120);
        QCOMPARE(provider.expenses().last().id, 120);
        QCOMPARE(provider.total(), 120);
        // 120 expenses of 100 each; the first page alone would give 5000.
        QCOMPARE(provider.listedSum(), 12000.0);
        QVERIFY(!provider.isLoading());
    }

    void listFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused without message")
            << QByteArray(R"({"success":false})") << u"Exception: Failed to fetch expenses"_s;
        // An empty error column means that only the presence of an error is checked, not its
        // wording.
        QTest::newRow("amount no number") << QByteArray(
            R"({"success":true,"data":{"data":[{"id":1,"amount":"abc"}],"pagination":{"page":1,"total_pages":1,"total":1}}})")
                                          << QString();
        QTest::newRow("no page") << QByteArray(R"({"success":true,"data":{"data":[],"pagination":{"total":0}}})")
                                 << QString();
    }

    void listFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // A good load comes first, so there is a list that the failing load could wrongly clear.
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(1, 1, 1, 1, 7));
        ExpenseProvider provider;
        settle(provider.fetchExpenses());
        QCOMPARE(provider.expenses().size(), 1);
        m_server->respond("GET", "/api/expenses", ScriptedResponse::raw(200, body, "application/json"));
        settle(provider.fetchExpenses());
        QVERIFY(provider.error());
        if (!error.isEmpty())
            QCOMPARE(*provider.error(), error);
        // The list of the last good load stays.
        QCOMPARE(provider.expenses().size(), 1);
        QVERIFY(!provider.isLoading());
    }

    // A slow answer to an older filter arrives after the newer one: it is dropped.
    void latestListLoadWins()
    {
        m_server->respondWith("GET", "/api/expenses", [](const testsupport::RecordedRequest &request) {
            const bool rent = request.queryValue(u"category"_s) == u"rent";
            // The older filter gets 1 expense from id 1 after 600 ms, the newer one 2 expenses
            // from id 10 at once. Size and first id therefore tell which answer was kept.
            return ScriptedResponse::json(200, listAnswer(1, 1, rent ? 1 : 2, rent ? 1 : 2, rent ? 1 : 10))
                .withDelay(rent ? 600 : 0);
        });
        ExpenseProvider provider;
        provider.setCategoryFilter(u"rent"_s);
        auto older = tasktest::start(provider.fetchExpenses());
        // The first request must have reached the server before the filter changes, so that it
        // carries the older category and is the older of the two.
        QVERIFY(m_server->waitForRequests(1));
        provider.setCategoryFilter(u"salary"_s);
        settle(provider.fetchExpenses());
        // Waits for the late answer too; checked earlier, the list would look right before that
        // answer had a chance to replace it.
        QVERIFY(testsupport::waitFor([&] { return older->done; }));
        QCOMPARE(provider.expenses().size(), 2);
        QCOMPARE(provider.expenses().first().id, 10);
        QVERIFY(!provider.isLoading());
    }

    void reportLoads()
    {
        const QJsonObject report { { u"start_date"_s, u"2025-03-01"_s }, { u"end_date"_s, u"2025-03-31"_s },
            { u"expenses"_s, QJsonArray { expenseJson(1) } } };
        m_server->respondJson("GET", "/api/expenses/report", 200, ok(report));
        ExpenseProvider provider;
        settle(provider.fetchExpenseReport(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("start_date=2025-03-01&end_date=2025-03-31"));
        QVERIFY(provider.report());
        QCOMPARE(provider.report()->expenses.size(), 1);
        // Without a start date the report cannot be read, so the load ends in an error and the
        // report loaded before it stays.
        m_server->respondJson("GET", "/api/expenses/report", 200, ok(QJsonObject { { u"end_date"_s, u"x"_s } }));
        settle(provider.fetchExpenseReport(std::nullopt, std::nullopt));
        QVERIFY(provider.error());
        QCOMPARE(provider.report()->expenses.size(), 1);
    }

    void changes()
    {
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(1, 1, 1, 1, 1));
        // The status is 200, but the envelope says no. The envelope decides, and without a message
        // the service's own wording is used.
        m_server->respondJson("DELETE", "/api/expenses/1", 200, QJsonObject { { u"success"_s, false } });
        ExpenseProvider provider;
        settle(provider.fetchExpenses());
        // Forgets the first load, so the count further down shows whether the refused delete
        // loaded the list again.
        m_server->clearRequests();
        QCOMPARE(answered(provider.deleteExpense(1)), false);
        QCOMPARE(provider.error().value_or(QString()), u"Exception: Failed to delete expense"_s);
        QCOMPARE(provider.expenses().size(), 1);
        QCOMPARE(m_server->requestCount(u"/api/expenses"), 0);

        m_server->respondJson("DELETE", "/api/expenses/1", 200, QJsonObject { { u"success"_s, true } });
        // The list is scripted anew before the delete, because a reload that got the old answer
        // would bring the expense back.
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(1, 1, 0, 0, 1));
        QCOMPARE(answered(provider.deleteExpense(1)), true);
        QVERIFY(provider.expenses().isEmpty());
        QVERIFY(!provider.error());

        m_server->respondJson("PUT", "/api/expenses/1", 200, ok(expenseJson(1)));
        QCOMPARE(answered(provider.updateExpense(1, input())), true);
        const QJsonObject sent = QJsonDocument::fromJson(m_server->requests(u"/api/expenses/1").last().body).object();
        // The two deletes went to the same path, so the PUT is the last of its requests.
        QCOMPARE(sent.value(u"notes"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(sent.value(u"expense_date"_s).toString(), u"2025-03-05"_s);
    }

    void filtersGoBackToPageOne()
    {
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(3, 3, 120, 20, 1));
        ExpenseProvider provider;
        provider.setCategoryFilter(u"rent"_s);
        provider.setDateRangeFilter(QDate(2025, 1, 1), QDate(2025, 1, 2));
        int notified = 0;
        // Connected after the filters are set, so only clearFilters() is counted: it clears the
        // category and both dates but notifies once.
        connect(&provider, &ExpenseProvider::changed, this, [&notified] { ++notified; });
        provider.clearFilters();
        QCOMPARE(notified, 1);
        QVERIFY(!provider.selectedCategory() && !provider.startDate() && !provider.endDate());
        QCOMPARE(provider.currentPage(), 1);
        // The scripted page 3 is never asked for: neither setting nor clearing a filter loads the
        // list.
        QCOMPARE(m_server->requestCount(), 0);
    }

    void amountFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Extra decimals are cut and not rounded, so 12.345 keeps 12.34.
        QTest::newRow("three decimals") << u"12.345"_s << u"12.34"_s;
        // The text is kept up to the first character that does not fit. What follows is dropped,
        // so the result is 12 and not 1234.
        QTest::newRow("letter inside") << u"12a34"_s << u"12"_s;
        QTest::newRow("minus first") << u"-5"_s << QString();
        QTest::newRow("letters") << u"abc"_s << QString();
        // A point at the end stays, so that decimals can still be typed after it.
        QTest::newRow("trailing point") << u"7."_s << u"7."_s;
    }

    void amountFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ExpenseFormState::filterAmount(typed), kept);
    }

    // The form's checks in its order, and what a save sends: trimmed texts, blank notes as none.
    void formChecksAndSave()
    {
        ExpenseProvider expenses;
        PaymentMethodProvider methods;
        ExpenseFormState form(expenses, methods, std::nullopt);
        QCOMPARE(form.category(), u"other"_s);
        form.setDescription(u"   "_s);
        form.setAmountText(u"0.00"_s);
        auto outcome = tasktest::start(form.save());
        // A refused save ends before its first wait, so its result is there as soon as the task
        // has started.
        QVERIFY(outcome->done);
        QCOMPARE(outcome->value->ending, ExpenseFormState::SaveEnding::invalid);
        QCOMPARE(outcome->value->message, u"กรุณากรอกรายละเอียด"_s);
        // The blank description and the zero amount both fail, and the message shown is that of
        // the first check, the description.
        QCOMPARE(form.checks().size(), 2);
        QCOMPARE(form.checks().last().message, u"จำนวนเงินต้องมากกว่า 0"_s);
        form.setDescription(u"  ค่าน้ำ  "_s);
        // The smallest amount above zero that two decimals allow.
        form.setAmountText(u"0.01"_s);
        QVERIFY(form.checks().isEmpty());
        // No payment method could be chosen: the orange refusal, nothing sent.
        outcome = tasktest::start(form.save());
        QCOMPARE(outcome->value->ending, ExpenseFormState::SaveEnding::noPaymentMethod);
        QCOMPARE(m_server->requestCount(), 0);

        m_server->respondJson("POST", "/api/expenses", 201, ok(expenseJson(5)));
        // Gives the list load that follows a successful save something to read.
        m_server->respondJson("GET", "/api/expenses", 200, listAnswer(1, 1, 1, 1, 5));
        form.setPaymentMethodId(3);
        form.setNotes(u"   "_s);
        outcome = tasktest::start(form.save());
        QVERIFY(testsupport::waitFor([&] { return outcome->done; }));
        QCOMPARE(outcome->value->ending, ExpenseFormState::SaveEnding::saved);
        QCOMPARE(outcome->value->message, u"บันทึกรายจ่ายสำเร็จ"_s);
        // The POST and the list load share one path, so the saved body is in the first request and
        // not the last.
        const QJsonObject sent = QJsonDocument::fromJson(m_server->requests(u"/api/expenses"_s).first().body).object();
        QCOMPARE(sent.value(u"description"_s).toString(), u"ค่าน้ำ"_s);
        QCOMPARE(sent.value(u"notes"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(sent.value(u"amount"_s).toDouble(), 0.01);
        QCOMPARE(sent.value(u"payment_method_id"_s).toInteger(), 3);
    }

private:
    // Made first in init() and released last in cleanup(), after the server and the local-mode
    // settings.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// Runs with a QCoreApplication: an event loop for the requests and timers, but no window system.
QTEST_GUILESS_MAIN(TstExpenseData)
#include "tst_expense_data.moc"
