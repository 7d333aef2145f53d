// The application root: its table of application-wide objects, what start-up creates, the
// connection-error layer over the pages and the task after each rebuild; and the route table:
// names, roles, argument checks and unknown names.
#include "core/app_scope.h"
#include "core/event_bus.h"
#include "core/ui/navigator.h"
#include "models/shared/app_events.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/connection_error_provider.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "shell/app_routes.h"
#include "shell/my_app.h"
#include "temp_data_folder.h"
#include "widgets/server_error_overlay.h"
#include "widgets/wrappers/auth_wrapper.h"

#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// Two setups are used here. The start-up, error-layer and rebuild cases build a whole MyApp, which
// fills its own scope, while the object-table and route cases fill a bare core::AppScope through
// AppObjects::registerAll and work on that without an application. Objects are created lazily, so
// asking the scope for one changes what it reports as created, and checks on creation must come
// before any get. Reactions that pass through the event loop are awaited with the QTRY macros; a
// plain QCOMPARE after a call means the effect has to be there at once.
class TestShellTree final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so every row of
    // argumentChecks starts with its own folder.
    void init() { m_data = std::make_unique<testsupport::TempDataFolder>(); }
    // Runs after the test's local objects are gone, so the folder outlasts any MyApp or scope
    // built on top of it.
    void cleanup() { m_data.reset(); }

    // ---- The object table
    void objectTableKeepsItsOrder()
    {
        // The numbers below are fixed on purpose: adding, removing or moving a table entry means
        // updating the sizes and the indexes together.
        const auto table = AppObjects::table();
        QCOMPARE(table.size(), 51);
        QStringList names;
        for (const auto &e : table)
            names << e.name;
        // A set drops duplicates, so 51 names left out of 51 rows proves that no name is used
        // twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 51);
        // indexOf gives -1 for an absent name, so each of these lines checks presence as well as
        // position; index 50 is the last row.
        QCOMPARE(names.indexOf(u"AuthProvider"_s), 0);
        QCOMPARE(names.indexOf(u"TranslationProvider"_s), 6);
        QCOMPARE(names.indexOf(u"SettingsProvider"_s), 7);
        QCOMPARE(names.indexOf(u"ConnectionErrorProvider"_s), 39);
        QCOMPARE(names.indexOf(u"ShiftOwnershipService"_s), 50);
        // Each comparison adds 0 or 1, so the sum is the number of rows of kind Service.
        int services = 0;
        for (const auto &e : table)
            services += e.kind == AppObjects::Kind::Service;
        QCOMPARE(services, 5);

        // What this build still lacks, so progress shows in the test log.
        const QStringList missing = AppObjects::missing();
        qInfo().noquote() << "Objects not in this build yet (" << missing.size() << "):" << missing.join(u", "_s);
        core::AppScope scope;
        CacheContext cache;
        AppObjects::registerAll(scope, cache);
        QStringList built;
        for (const auto &e : table)
            if (e.built)
                built << e.name;
        QCOMPARE(scope.registeredNames(), built); // registered in table order
        // Together with the check above, this ties the two lists to the table: an entry that is
        // neither registered nor reported as missing would bring the sum below 51.
        QCOMPARE(built.size() + missing.size(), 51);
    }

    void startUpCreatesTheFollowedHoldersFirst()
    {
        MyApp app;
        // This is a copy taken before any get below. Asking for ShiftOwnershipService creates it,
        // so a list read later would no longer show what start-up alone had made.
        const QStringList created = app.scope().createdNames();
        // Guards the at(3) below, which must not be called with an index past the end.
        QVERIFY(created.size() >= 4);
        QCOMPARE(created.mid(0, 3),
            (QStringList { u"TranslationProvider"_s, u"SettingsProvider"_s, u"ConnectionErrorProvider"_s }));
        // The first route's guard creates the session holder.
        QCOMPARE(created.at(3), u"AuthProvider"_s);
        QVERIFY(!created.contains(u"ShiftOwnershipService"_s));
        auto &first = app.scope().get<ShiftOwnershipService>();
        // Equal addresses show that the scope keeps one instance and hands it out again instead of
        // building a second.
        QCOMPARE(&app.scope().get<ShiftOwnershipService>(), &first);
        QCOMPARE(app.navigator().currentRouteName(), u"/"_s);
    }

    void connectionErrorLayerCoversPages()
    {
        QWidget window;
        auto *app = new MyApp(QString(), &window);
        window.resize(800, 600);
        // isVisible() is true only when a widget's ancestors are shown as well, so the window has
        // to be up before the layer is checked.
        window.show();
        // The layer does not exist until there is an error, so null is the normal state and
        // callers of errorOverlay() have to expect it.
        QCOMPARE(app->errorOverlay(), nullptr);
        core::globalEventBus().fire(ConnectionErrorEvent { u"ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"_s });
        // The wait runs the event loop until the layer appears, so the test does not depend on the
        // event being handled inside fire().
        QTRY_VERIFY(app->errorOverlay() != nullptr);
        QVERIFY(app->errorOverlay()->isVisible());
        QCOMPARE(app->errorOverlay()->message(), u"ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"_s);
        // A second error replaces the message on the same layer.
        auto *layer = app->errorOverlay();
        // The pointer was saved first, so the comparison after the new text arrives can tell an
        // updated layer from a rebuilt one.
        core::globalEventBus().fire(ConnectionErrorEvent { u"second"_s });
        QTRY_COMPARE(app->errorOverlay()->message(), u"second"_s);
        QCOMPARE(app->errorOverlay(), layer);

        // No waiting follows: clearing the error has to remove the layer before clearError()
        // returns.
        app->scope().get<ConnectionErrorProvider>().clearError();
        QCOMPARE(app->errorOverlay(), nullptr);
    }

    void eachRebuildRunsOneReloadTask()
    {
        MyApp app;
        // The spy sees only signals emitted after it is attached. The first task is still counted
        // because it runs later, from the event loop, and not inside the constructor.
        QSignalSpy tasks(&app, &MyApp::reloadTaskRan);
        QTRY_COMPARE(tasks.count(), 1); // the first frame's task
        auto &connection = app.scope().get<ConnectionErrorProvider>();
        for (int i = 0; i < 5; ++i) {
            connection.clearError(); // notifies even when nothing was set
            // Waiting inside the loop pairs each notification with one task before the next is
            // sent: i = 0 expects 2 in total and i = 4 expects 6.
            QTRY_COMPARE(tasks.count(), 2 + i);
        }
        // One first build plus the five notifications.
        QCOMPARE(app.rebuildCount(), 6);
    }

    void eachRebuildReadsThePrintSettingsAndPrinters()
    {
        // Stored before the application exists, so that the first task already finds 58.
        PreferenceStore::setValue(StorageService::Keys::printSettings, uR"({"paper_width_mm": 58})"_s);
        MyApp app;
        QSignalSpy tasks(&app, &MyApp::reloadTaskRan);
        QTRY_COMPARE(tasks.count(), 1);
        // Nothing in this test has asked for the printer holder yet, so only the application can
        // have created it. A get placed above this line would make the check meaningless.
        QVERIFY(app.scope().isCreated<PrinterProvider>());
        QTRY_COMPARE(app.scope().get<PrintSettingsProvider>().settings().paperWidthMm, 58);
        // Read again after the next rebuild.
        PreferenceStore::setValue(StorageService::Keys::printSettings, uR"({"paper_width_mm": 80})"_s);
        // Clearing the error is used just to cause a rebuild; the error itself plays no part here.
        app.scope().get<ConnectionErrorProvider>().clearError();
        QTRY_COMPARE(app.scope().get<PrintSettingsProvider>().settings().paperWidthMm, 80);
        QVERIFY(!app.scope().get<PrinterProvider>().availablePrinters().isEmpty());
    }

    // ---- The route table
    void routeTableNamesAndRoles()
    {
        const auto table = AppRoutes::table();
        QCOMPARE(table.size(), 84);
        QSet<QString> names;
        for (const auto &r : table)
            names.insert(r.name);
        QCOMPARE(names.size(), 84);

        // Counts the rows that list the role by name. Rows with an empty role list add nothing for
        // any role, which is why admin reaches 81 of the 84 routes and not all of them.
        auto reachable = [&table](const QString &role) {
            int n = 0;
            for (const auto &r : table)
                n += r.roles.contains(role);
            return n;
        };
        QCOMPARE(reachable(u"admin"_s), 81);
        QCOMPARE(reachable(u"supervisor"_s), 15);
        QCOMPARE(reachable(u"cashier"_s), 15);
        int adminOnly = 0;
        for (const auto &r : table)
            adminOnly += r.roles == QStringList { u"admin"_s };
        // The manager's count is derived instead of fixed: every guarded route except those whose
        // list is exactly admin. With 10 such routes, for example, it would have to be 71.
        QCOMPARE(reachable(u"manager"_s), 81 - adminOnly);

        for (const auto &r : table) {
            const bool unguarded = r.name == u"/" || r.name == u"/login" || r.name == u"/video-user-guide";
            // Compared in both directions: a listed route that gains a role fails, and so does any
            // other route that loses its roles. The next two flags are checked the same way.
            QCOMPARE(r.roles.isEmpty(), unguarded);
            QCOMPARE(r.shiftOwnerGuard, r.name == u"/pos" || r.name == u"/shift-open");
            QCOMPARE(r.refreshProfileOnOpen, r.name == u"/settings");
        }
        // Every route with a screen builds it: there is no placeholder page for a missing one.
        const QStringList missing = AppRoutes::missingScreens();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    }

    void argumentChecks_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("error"); // empty: the guarded screen
        // Read only on rows that expect an error; rows with an empty error return before it is
        // compared.
        QTest::addColumn<bool>("titleBar");
        // An invalid QVariant, which stands for a route opened with no arguments at all.
        const QVariant none;
        QTest::newRow("bom without product")
            << u"/bom-management"_s << none << u"Product Type 4 is required for BOM management"_s << true;
        // A wrong type gets the same message as a missing one, so the check looks at the value and
        // not just at the key.
        QTest::newRow("bom of product type 1")
            << u"/bom-management"_s << QVariant(QVariantMap { { u"product_type"_s, 1 } })
            << u"Product Type 4 is required for BOM management"_s << true;
        QTest::newRow("bom of product type 4")
            << u"/bom-management"_s << QVariant(QVariantMap { { u"product_type"_s, 4 } }) << QString() << true;
        QTest::newRow("preview without attributes")
            << u"/product-group-preview"_s << QVariant(QVariantMap { { u"groupId"_s, 3 } })
            << u"Group ID and Attributes are required"_s << true;
        // The empty list is accepted: attributes must be present but need not contain anything.
        QTest::newRow("preview complete")
            << u"/product-group-preview"_s
            << QVariant(QVariantMap { { u"groupId"_s, 3 }, { u"attributes"_s, QVariantList {} } }) << QString() << true;
        QTest::newRow("group edit without id") << u"/product-group-edit"_s << none << u"Group ID is required"_s << true;
        // This route takes the id as a bare number, not inside a map as the preview route does.
        QTest::newRow("group edit with id") << u"/product-group-edit"_s << QVariant(7) << QString() << true;
        // The one error row without a title bar, so its page must not contain the "Error" label.
        QTest::newRow("document without id")
            << u"/document_detail"_s << QVariant(QVariantMap {}) << u"Invalid document ID"_s << false;
        QTest::newRow("shift detail without id") << u"/shift-detail"_s << none << u"Shift ID is required"_s << true;
        // Text is not converted: "5" is refused just like a missing id.
        QTest::newRow("shift detail, text id")
            << u"/shift-detail"_s << QVariant(u"5"_s) << u"Shift ID is required"_s << true;
        QTest::newRow("project without project") << u"/project-detail"_s << none << u"Project is required"_s << true;
        QTest::newRow("requisition without one")
            << u"/requisition-detail"_s << none << u"Requisition is required"_s << true;
        QTest::newRow("new counting") << u"/counting_form"_s << none << QString() << true;
    }
    void argumentChecks()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, arguments);
        QFETCH(QString, error);
        QFETCH(bool, titleBar);
        core::AppScope scope;
        CacheContext cache;
        AppObjects::registerAll(scope, cache);
        const core::RoutePage page = AppRoutes::generate(scope, core::RouteSettings { route, arguments });
        QVERIFY(page.widget);
        // Takes ownership before the checks that may return early. The scope and cache are
        // declared above it, so the page is destroyed while both still exist.
        std::unique_ptr<QWidget> owned(page.widget);
        if (error.isEmpty()) {
            // Only the outer guard is checked, because which screen it shows depends on the
            // session.
            QVERIFY(qobject_cast<AuthWrapper *>(page.widget));
            QVERIFY(page.carriesSettings);
            return;
        }
        QCOMPARE(page.widget->objectName(), u"routeErrorPage"_s);
        QVERIFY(!page.carriesSettings);
        QStringList texts;
        for (auto *label : page.widget->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(error), qPrintable(texts.join(u" | "_s)));
        // The title bar is recognised by a label reading exactly "Error", so changing that title
        // means changing this line too.
        QCOMPARE(texts.contains(u"Error"_s), titleBar);
    }

    void unknownNamesCarry404()
    {
        core::AppScope scope;
        CacheContext cache;
        AppObjects::registerAll(scope, cache);
        QStackedWidget stack;
        core::Navigator nav(&stack);
        // The lambda holds the scope by reference, which works because the scope is declared
        // before the navigator and so outlives it.
        nav.setRouteGenerator([&scope](const core::RouteSettings &s) { return AppRoutes::generate(scope, s); });
        // An unmatched name still pushes a page, and that page reports "/404" instead of the name
        // asked for. An empty name, in contrast, is taken as "/".
        nav.pushNamed(u"/Products"_s);
        QCOMPARE(nav.currentRouteName(), u"/404"_s);
        nav.pushNamed(QString());
        QCOMPARE(nav.currentRouteName(), u"/"_s);
        nav.pushNamed(u"/no-such-page"_s);
        QCOMPARE(nav.currentRouteName(), u"/404"_s);
    }
};

// Creates a QApplication, which the widgets built in these tests need.
QTEST_MAIN(TestShellTree)
#include "tst_shell_tree.moc"
