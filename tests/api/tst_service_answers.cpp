// Every service operation against answers that must not read as success: a refusal
// ("success": false, even with data), an HTML page with status 200, JSON of the wrong kind and an
// answer without its "data". Each operation also takes a well-formed answer, so the table shows
// the checks refuse only what they should. The operations whose own rule makes a refusal mean
// "none" (the profile read, the promotions list) are checked for that.
#include "api_test_support.h"

#include "config/local_mode_config.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/login/auth_service.h"
#include "services/pins/product_pin_service.h"
#include "services/pricelists/pricelist_service.h"
#include "services/product_groups/product_group_service.h"
#include "services/products/category_service.h"
#include "services/products/product_service.h"
#include "services/promotions/promotion_service.h"
#include "services/sales/sale_service.h"
#include "services/settings/database_management_service.h"
#include "services/settings/shop_setting_service.h"
#include "services/shifts/shift_service.h"
#include "services/stock/stock_location_service.h"
#include "services/terminals/terminal_service.h"
#include "services/users/user_service.h"
#include "services/workers/worker_service.h"
#include "temp_data_folder.h"

#include <QTest>
#include <functional>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;

// A ScriptedResponse is used as a test data column further down, and QTest::addColumn and QFETCH
// need the type known to Qt's meta-type system. The macro has to stand at global scope, so it
// stays outside the unnamed namespace below.
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

namespace {

// One operation: its route on the server, the "data" of a well-formed answer, whether an answer
// without "data" is well-formed for it, and how to run it (true when it completed).
struct Operation
{
    // The same method and path pair scripts the server's answer and later counts the requests that
    // arrived, so it must name exactly the route the service call uses, with the ids passed in
    // run.
    QByteArray method;
    QByteArray path;
    // Undefined and Null are different answers here: Undefined leaves the "data" key out of the
    // body, while Null sends "data": null.
    QJsonValue goodData; // undefined: the answer carries no "data"
    // False drops the "no data" row for the operation. Where goodData is undefined it has to be
    // false, because the well-formed body is then already just {"success": true} and the two rows
    // would expect opposite results from the same answer.
    bool dataRequired = true;
    // A null pointer means the operation completed; otherwise it holds the exception. It takes no
    // arguments, since each call builds its own service, so building the table sends no request.
    std::function<std::exception_ptr()> run;
};

// Turns a finished run into one value a table row can judge. The result the service returned is
// dropped, because the table checks only whether the operation completed or threw.
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // The task is move-only, so it is handed on to the runner rather than copied.
    const auto out = tasktest::run(std::move(task));
    // A task that never finished carries no exception of its own. Without this step it would come
    // back as a null pointer and a hanging operation would pass as a success.
    if (!out.done)
        return std::make_exception_ptr(std::runtime_error("did not finish"));
    return out.failure;
}

// The services are built inside: the task owns nothing of the test.
template <class S, class Call> QCoro::Task<void> with(Call call)
{
    // The service and the by-value call both live in this coroutine's frame, so they stay valid
    // across every suspension until the task ends. S has to be named by the caller; Call is
    // deduced from the lambda.
    S service;
    co_await call(service);
}

// The id matches the 5 in the "/api/users/5" routes. The same object also serves as the stored
// user in the profile test.
QJsonObject userMap()
{
    return QJsonObject { { QStringLiteral("id"), 5 }, { QStringLiteral("username"), QStringLiteral("somchai") },
        { QStringLiteral("role"), QStringLiteral("cashier") } };
}

// Builds the whole table anew on each call and keys it by operation name. Test rows carry only
// that name as a string and look the operation up again when they run, so an Operation never has
// to be a meta-type. Names must be unique, as inserting the same key twice would replace the first
// entry.
QHash<QString, Operation> operations()
{
    // An empty list is a well-formed answer for the list operations: the key is present and of the
    // right kind, so it must not be mistaken for missing "data".
    const QJsonArray none;
    // Used twice: inside an array for reading all settings, and on its own as the answer to
    // updating one.
    const QJsonObject setting { { QStringLiteral("id"), 1 }, { QStringLiteral("variable_name"), QStringLiteral("vat") },
        { QStringLiteral("variable_value"), QStringLiteral("7") } };
    QHash<QString, Operation> ops;
    // The "success" flag is the whole answer to this write, so the good body is {"success": true}.
    ops.insert(QStringLiteral("changePassword"),
        { "PUT", "/api/users/5/password", QJsonValue::Undefined, false, [] {
             return failureOf(with<UserService>([](UserService &s) -> QCoro::Task<void> {
                 co_await s.changePassword(5, QStringLiteral("old"), QStringLiteral("new-pass"));
             }));
         } });
    ops.insert(QStringLiteral("deleteUser"),
        { "DELETE", "/api/users/5", QJsonValue::Undefined, false, [] {
             return failureOf(with<UserService>([](UserService &s) -> QCoro::Task<void> { co_await s.deleteUser(5); }));
         } });
    ops.insert(QStringLiteral("createUser"),
        { "POST", "/api/users", userMap(), true, [] {
             return failureOf(with<UserService>([](UserService &s) -> QCoro::Task<void> {
                 co_await s.createUser(QStringLiteral("somchai"), QStringLiteral("pw"), QStringLiteral("cashier"));
             }));
         } });
    ops.insert(QStringLiteral("toggleUserStatus"),
        { "PUT", "/api/users/5/status", userMap(), true, [] {
             return failureOf(
                 with<UserService>([](UserService &s) -> QCoro::Task<void> { co_await s.toggleUserStatus(5, false); }));
         } });
    ops.insert(QStringLiteral("getAllUsers"),
        { "GET", "/api/users/all", QJsonArray { userMap() }, true, [] {
             return failureOf(with<UserService>([](UserService &s) -> QCoro::Task<void> { co_await s.getAllUsers(); }));
         } });
    // This page has a "data" inside the "data": with the outer wrapper added, the body is
    // {"success": true, "data": {"data": [user], "pagination": {}}}. The "no data" row removes the
    // outer one.
    ops.insert(QStringLiteral("getUsers"),
        { "GET", "/api/users",
            QJsonObject { { QStringLiteral("data"), QJsonArray { userMap() } },
                { QStringLiteral("pagination"), QJsonObject {} } },
            true, [] {
                return failureOf(
                    with<UserService>([](UserService &s) -> QCoro::Task<void> { co_await s.getUsers(1, 10); }));
            } });
    ops.insert(QStringLiteral("getAllCategories"),
        { "GET", "/api/categories/all", none, true, [] {
             return failureOf(
                 with<CategoryService>([](CategoryService &s) -> QCoro::Task<void> { co_await s.getAllCategories(); }));
         } });
    ops.insert(QStringLiteral("getPricelists"),
        { "GET", "/api/pricelists", none, true, [] {
             return failureOf(
                 with<PricelistService>([](PricelistService &s) -> QCoro::Task<void> { co_await s.getPricelists(); }));
         } });
    ops.insert(QStringLiteral("getProductGroups"),
        { "GET", "/api/product-groups/with-attributes", none, true, [] {
             return failureOf(with<ProductGroupService>(
                 [](ProductGroupService &s) -> QCoro::Task<void> { co_await s.getProductGroupsWithAttributes(); }));
         } });
    ops.insert(QStringLiteral("getProductPins"),
        { "GET", "/api/product-pins", none, true, [] {
             return failureOf(with<ProductPinService>(
                 [](ProductPinService &s) -> QCoro::Task<void> { co_await s.getProductPins(); }));
         } });
    // No open shift is an answer whose "data" is null: only a refusal or another shape fails.
    ops.insert(QStringLiteral("getTerminalCurrentShift"),
        { "GET", "/api/pos-terminals/3/current-shift", QJsonValue::Null, false, [] {
             return failureOf(with<ShiftService>(
                 [](ShiftService &s) -> QCoro::Task<void> { co_await s.getTerminalCurrentShift(3); }));
         } });
    ops.insert(QStringLiteral("getAllPOSTerminals"),
        { "GET", "/api/pos-terminals/all", none, true, [] {
             return failureOf(with<TerminalService>(
                 [](TerminalService &s) -> QCoro::Task<void> { co_await s.getAllPOSTerminals(); }));
         } });
    // A workers page may come without its "data" wrapper.
    ops.insert(QStringLiteral("getWorkers"),
        { "GET", "/api/workers", QJsonObject { { QStringLiteral("workers"), none } }, false, [] {
             return failureOf(
                 with<WorkerService>([](WorkerService &s) -> QCoro::Task<void> { co_await s.getWorkers(10, 1); }));
         } });
    ops.insert(QStringLiteral("getStockLocationProducts"),
        { "GET", "/api/stock-locations/2/products", none, true, [] {
             return failureOf(with<StockLocationService>([](StockLocationService &s) -> QCoro::Task<void> {
                 // This sink discards the records, because only completion is judged. It hides the
                 // outer empty list of the same name, which a lambda without captures could not
                 // use anyway.
                 const StockLocationService::RecordSink none = [](const QJsonObject &) {};
                 co_await s.getAllProductsInStockLocation(2, none);
             }));
         } });
    // Pages and reports that can be large are read on a worker; their refusals still fail.
    const QJsonObject emptyPage { { QStringLiteral("data"), none },
        { QStringLiteral("pagination"), QJsonObject { { QStringLiteral("current_page"), 1 } } } };
    // Products and sales share the same empty page: a nested empty "data" list plus a "pagination"
    // object, wrapped once more when the answer is built.
    ops.insert(QStringLiteral("getProducts"),
        { "GET", "/api/products", emptyPage, true, [] {
             return failureOf(
                 with<ProductService>([](ProductService &s) -> QCoro::Task<void> { co_await s.getProducts(1, 50); }));
         } });
    ops.insert(QStringLiteral("getSales"),
        { "GET", "/api/sales", emptyPage, true, [] {
             return failureOf(with<SaleService>(
                 [](SaleService &s) -> QCoro::Task<void> { co_await s.getSales(std::nullopt, 1, 50); }));
         } });
    // The list sits under "locations" inside an object, so the good "data" is {"locations": []}
    // and not a bare array.
    ops.insert(QStringLiteral("getAllStockLocationProducts"),
        { "GET", "/api/stock-locations/all/products", QJsonObject { { QStringLiteral("locations"), none } }, true, [] {
             return failureOf(with<StockLocationService>(
                 [](StockLocationService &s) -> QCoro::Task<void> { co_await s.getAllStockLocationProducts(); }));
         } });
    ops.insert(QStringLiteral("getAllShopSettings"),
        { "GET", "/api/settings", QJsonArray { setting }, true, [] {
             return failureOf(with<ShopSettingService>(
                 [](ShopSettingService &s) -> QCoro::Task<void> { co_await s.getAllShopSettings(); }));
         } });
    // The setting name forms the last part of the path, so "vat" in the call and in the route have
    // to change together.
    ops.insert(QStringLiteral("updateShopSetting"),
        { "PUT", "/api/settings/vat", setting, true, [] {
             return failureOf(with<ShopSettingService>([](ShopSettingService &s) -> QCoro::Task<void> {
                 co_await s.updateShopSettingByName(QStringLiteral("vat"), QStringLiteral("7"));
             }));
         } });
    ops.insert(QStringLiteral("deleteLogo"),
        { "DELETE", "/api/settings/logo", QJsonValue::Undefined, false, [] {
             return failureOf(
                 with<ShopSettingService>([](ShopSettingService &s) -> QCoro::Task<void> { co_await s.deleteLogo(); }));
         } });
    // The counts and the time only give the report its shape; no check compares them with what the
    // service returns.
    ops.insert(QStringLiteral("resetTransactions"),
        { "POST", "/api/database/reset-transactions",
            QJsonObject { { QStringLiteral("tables_truncated"), 3 }, { QStringLiteral("sequences_reset"), 2 },
                { QStringLiteral("timestamp"), QStringLiteral("2026-01-05T10:00:00Z") },
                { QStringLiteral("performed_by"), QStringLiteral("admin") } },
            true, [] {
                return failureOf(with<DatabaseManagementService>(
                    [](DatabaseManagementService &s) -> QCoro::Task<void> { co_await s.resetTransactions(); }));
            } });
    return ops;
}

// Wraps "data" in the answer envelope. For example (true, undefined) gives {"success": true},
// while (false, user) gives a body with "success": false, the full user and an "error" text.
// Keeping good data in the refusal catches a service that looks only at "data" and ignores the
// flag.
QJsonObject answerWithData(bool success, const QJsonValue &data)
{
    QJsonObject body { { QStringLiteral("success"), success } };
    // Null is not undefined, so a null value passes this check and is sent as "data": null.
    if (!data.isUndefined())
        body.insert(QStringLiteral("data"), data);
    if (!success)
        body.insert(QStringLiteral("error"), QStringLiteral("ไม่อนุญาต"));
    return body;
}

} // namespace

// The main test crosses each operation with several kinds of answer, one row per pair. Qt Test
// runs init and cleanup around each row, so a row starts with its own server and request counts
// cannot carry over from the row before.
class TstServiceAnswers final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        // The server must exist before local mode is set, since its base URL is part of the
        // address configured next. The "/api" added there is the prefix of the routes in the
        // table.
        m_server = std::make_unique<ScriptedHttpServer>();
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("t"));
        BaseApiService::storeToken(QStringLiteral("tok"));
        // The captured lines are shared by all rows. A success line left from a well-formed row
        // would make the next failing row break its console check, so they are emptied before the
        // sink is installed.
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
    }

    void cleanup()
    {
        // Undoes init from the outside in: logging stops first, then the configuration lets go of
        // the server's address, and only then are the server and the folder destroyed.
        core::ConsoleLog::setSink(nullptr);
        LocalModeConfig::resetForTests();
        m_server.reset();
        m_data.reset();
    }

    void answersThatAreNoSuccess_data()
    {
        // The column names must equal the variable names in the QFETCH lines of the test function,
        // which looks them up by name.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("succeeds");
        const QStringList names = [] {
            QStringList list = operations().keys();
            // A QHash has no fixed order, so the names are sorted to keep the row order the same
            // from run to run.
            list.sort();
            return list;
        }();
        for (const QString &name : names) {
            const Operation op = operations().value(name);
            // Kept in a named variable so that the pointer from constData() stays valid for all
            // the addRow calls below.
            const QByteArray row = name.toUtf8();
            QTest::addRow("%s: well-formed", row.constData()) << name << QStringLiteral("good") << true;
            QTest::addRow("%s: success false", row.constData()) << name << QStringLiteral("refused") << false;
            QTest::addRow("%s: HTML page, status 200", row.constData()) << name << QStringLiteral("html") << false;
            // A list parses as valid JSON, so this row shows that parsing alone is not enough and
            // the top level has to be an object.
            QTest::addRow("%s: a JSON list", row.constData()) << name << QStringLiteral("list") << false;
            // An operation that requires "data" gets five rows, for example createUser, and the
            // others get four, for example deleteUser.
            if (op.dataRequired)
                QTest::addRow("%s: no data", row.constData()) << name << QStringLiteral("nodata") << false;
        }
    }

    void answersThatAreNoSuccess()
    {
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        QFETCH(bool, succeeds);
        const Operation op = operations().value(operation);
        // The well-formed answer is the default, and the "good" rows match none of the branches
        // below. A misspelt answer name in the data function would also end up here.
        ScriptedResponse response = ScriptedResponse::json(200, answerWithData(true, op.goodData));
        if (answer == QLatin1String("refused"))
            response = ScriptedResponse::json(200, answerWithData(false, op.goodData));
        else if (answer == QLatin1String("html"))
            response = ScriptedResponse::raw(200, "<html><body>Sign in to the Wi-Fi</body></html>", "text/html");
        else if (answer == QLatin1String("list"))
            response = ScriptedResponse::json(200, QJsonArray { 1, 2 });
        else if (answer == QLatin1String("nodata"))
            response = ScriptedResponse::json(200, QJsonObject { { QStringLiteral("success"), true } });
        // The answer has to be in place before the operation runs, because the request goes out
        // during run().
        m_server->respond(op.method, op.path, response);

        const std::exception_ptr failure = op.run();
        // Exactly one request on the expected route shows that the result comes from the scripted
        // answer, not from a wrong path or a call that never left, and that the answer was not
        // retried.
        QCOMPARE(m_server->requestCount(op.method, op.path), 1);
        // The two flags must differ: a well-formed row needs no failure (false against true), and
        // the other rows need one (true against false).
        QVERIFY2(bool(failure) != succeeds, qPrintable(apitest::failureText(failure)));
        // A failure says so in the console; nothing claims it went well.
        if (!succeeds)
            QVERIFY2(apitest::countLinesContaining(QStringLiteral("สำเร็จ")) == 0,
                qPrintable(apitest::capturedLines().join(u'\n')));
    }

    void backupRefusedInPlaceOfTheArchive_data()
    {
        // Here the column holds the response itself, not a name for it, which is what the
        // meta-type declaration at the top is for.
        QTest::addColumn<ScriptedResponse>("response");
        QTest::newRow("JSON refusal") << ScriptedResponse::json(200,
            QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("busy") } });
        QTest::newRow("HTML page") << ScriptedResponse::raw(200, "<html>portal</html>", "text/html");
    }

    void backupRefusedInPlaceOfTheArchive()
    {
        QFETCH(ScriptedResponse, response);
        m_server->respond("POST", "/api/database/backup", response);
        DatabaseManagementService service;
        // The good answer to a backup is an archive and not a JSON envelope, so this operation is
        // tested apart from the table. It is also held to more: the exception must be an AppError,
        // and the failure must be logged.
        const auto out = tasktest::run(service.createBackup());
        QVERIFY(out.failedWith<AppError>());
        // Exactly one line is required, so both a silent failure and one reported twice would
        // break the test.
        QVERIFY(apitest::countLinesContaining(QStringLiteral("Backup failed: ")) == 1);
    }

    // Where a refusal means "none", it stays none, and the stored state is left alone.
    void refusalsThatMeanNone()
    {
        const QJsonObject stored = userMap();
        // The user is stored before the read so that the comparison below can notice a refusal
        // that clears it.
        BaseApiService::storeUserData(stored);
        m_server->respondJson("GET", "/api/auth/profile", 200,
            QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("data"), userMap() } });
        AuthService auth;
        const auto profile = tasktest::run(auth.fetchUserProfile());
        // There are two layers to tell apart: the outer value says the task completed, and the
        // optional inside it says whether there was a profile. A refusal must give a completed
        // task with an empty optional.
        QVERIFY2(profile.value, qPrintable(profile.failureText()));
        QVERIFY(!profile.value->has_value());
        // Comparing against a filled optional means that a missing stored user fails the test as
        // well as a changed one.
        QCOMPARE(BaseApiService::getStoredUserData(), std::optional<QJsonObject>(stored));
        // A portal page is no refusal: the read fails.
        m_server->respond("GET", "/api/auth/profile", ScriptedResponse::raw(200, "<html>portal</html>", "text/html"));
        QVERIFY(tasktest::run(auth.fetchUserProfile()).failure);

        m_server->respondJson("GET", "/api/promotions", 200, QJsonObject { { QStringLiteral("success"), false } });
        PromotionService promotions;
        // A refused list also completes without an exception, but the caller can still see the
        // refusal: the result has success false and no promotions.
        const auto list = tasktest::run(promotions.getPromotions(1000));
        QVERIFY(list.value);
        QVERIFY(!list.value->success);
        QVERIFY(list.value->promotions.isEmpty());
    }

private:
    // Both are held by pointer so that init can build new ones for each row and cleanup can choose
    // when they go.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// The tests need an event loop for the network but no windows, so a main without a GUI is enough.
// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstServiceAnswers)
#include "tst_service_answers.moc"
