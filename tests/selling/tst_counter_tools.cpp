// The counter's tool column in the running selling screen against the stand-in shop: its buttons
// follow the cart, the shift and the shop settings; holding, resuming and deleting bills through
// the held-bills page (across a restart and at the limit); clearing the cart with its dubious-
// operation record; the discount dialog with the cart's refusal; the drawer dialog without a
// printer and with the stand-in network printer; the worker choice; serial-number entry when a
// serial product is added and in the line editor; and the stock view. Pictures of every dialog.
#include "../common/named_widget.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../runner/channel_fixture.h"
#include "api_test_support.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "devices/escpos_printer_server.h"
#include "models/selling/held_bill.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/counter_tool_rules.h"
#include "providers/selling/stock_view_state.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "providers/workers/worker_provider.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_line_model.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/discount_dialog.h"
#include "screens/selling/held_bills_screen.h"
#include "screens/selling/open_drawer_dialog.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_stock_levels_dialog.h"
#include "screens/selling/serial_number_input.h"
#include "screens/selling/special_tool_panel.h"
#include "screens/selling/stock_view_dialog.h"
#include "screens/selling/worker_selection.h"
#include "services/api/base_api_service.h"
#include "services/printing/printer_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"
#include "utils/number_format.h"
#include "widgets/dialogs/point_redemption_dialog.h"
#include "widgets/question_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Lets the tests open the worker dialog directly and get its pointer back, so they can type into
// its search field and click its list. The leading underscore repeats the widget's own method
// name, as it does in the two seams below.
template <> struct testseam::Access<WorkerSelectionDropdown>
{
    static WorkerSelectionDialog *_showWorkerSelectionDialog(WorkerSelectionDropdown &x)
    {
        return x._showWorkerSelectionDialog();
    }
};
// Forwards to the colour of the count line. The serial test needs the value itself, because the
// count text alone would not show that too many numbers look different from none.
template <> struct testseam::Access<SerialNumberInput>
{
    static QColor _countColor(const SerialNumberInput &x) { return x._countColor(); }
};
// Forwards to the dialog's own check of count against quantity, so the case of quantity 0 can be
// asked without reading the button's caption.
template <> struct testseam::Access<SerialNumberInputDialog>
{
    static bool _isValid(const SerialNumberInputDialog &x) { return x._isValid(); }
};
using DropdownSeam = testseam::Access<WorkerSelectionDropdown>;
using SerialInputSeam = testseam::Access<SerialNumberInput>;
using SerialDialogSeam = testseam::Access<SerialNumberInputDialog>;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

namespace {

// The cards of the held bills page, one per held bill, in its order.
QList<HeldBillCard *> heldBillCardsOf(const QWidget *page)
{
    // The search goes through the whole tree under the page by object name. It also finds cards
    // that are hidden or waiting for deferred deletion, so a count taken right after a change may
    // need a retrying check.
    return page->findChildren<HeldBillCard *>(u"heldBillCard"_s);
}

// The discount cards of the counter's tool panel, one per discount of the cart, in its order.
QList<QFrame *> discountCardsOf(const QWidget *panel)
{
    // As with the bill cards, a removed card is found until its widget is really gone. That is why
    // the tests wrap the count after adding or removing a discount in QTRY.
    return panel->findChildren<QFrame *>(u"discountCard"_s);
}

} // namespace

// Each test gets a fresh shop server, login and counter from init, and cleanup takes them down in
// reverse. Tests act on widgets found by object name, then read the result from the providers in
// the scope, from the snack bar or straight from the shop's database. Requests run asynchronously,
// so a result that depends on the server is awaited with a QTRY macro or the task runner, while a
// plain QCOMPARE states that the change must already be there.
class TstCounterTools final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    // Qt Test uses one object for the whole run, so this folder is shared by all tests, although
    // the shop that keeps its data there is made anew each time. The drawer test also puts the
    // printer's output below it.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;
    // The holders of the running counter. References taken from it, such as the one cart()
    // returns, end with closeCounter and must not be kept across a restart.
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;
    // Set by openCounter and not nulled by closeCounter, so it may be used only while a counter is
    // open. It also serves as the parent for dialogs that tests build themselves.
    POSScreen *m_screen = nullptr;

    // Writes the picture into a screenshots folder beside the test program. The name is the file
    // name, so a dialog saved twice under one name keeps only the last picture: answering
    // "clearCartDialog" three times leaves one counter-clearCartDialog.png. A picture that can't
    // be written doesn't fail the test.
    static void saveDialog(QWidget *dialog, const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        // Two rounds, because handling the first batch of events can post new ones, such as a
        // layout request followed by a repaint, and the picture should show the settled dialog.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        dialog->grab().save(dir + u'/' + name + u".png"_s);
    }

    // The program's start of the counter: a new tree of holders and a new screen.
    void openCounter()
    {
        // The scope and cache must exist before registerAll fills them, and the screen is built on
        // the filled scope. Calling this again after closeCounter gives new holders, so whatever
        // comes back was read from storage or from the shop.
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        m_screen = new POSScreen(*m_scope);
        m_host->show(m_screen, u"/pos"_s);
        // The products load in the background once the counter is up. Without this wait
        // product(index) could reach into an empty list, for which QList::at has no defined
        // result.
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->get<ProductProvider>().products().isEmpty(), 15000);
        // The login's guard loads the shop settings in the program.
        QVERIFY(run(m_scope->get<SettingsProvider>().loadSettings(true), 15000).value);
    }

    void closeCounter()
    {
        // The widgets go first because the screen works on the scope, and the scope goes before
        // the cache it was registered with. Calling it twice is harmless, since resetting an empty
        // unique_ptr does nothing; cleanup relies on that when a test stops between closing and
        // reopening.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
    }

    // Looked up by name on each call, so after a restart it gives the new counter's panel.
    // Pointers to the panel or its buttons that were taken earlier are dead by then.
    SpecialToolPanel *tools() const { return testseam::named<SpecialToolPanel>(m_screen, u"toolColumn"_s); }
    CartProvider &cart() const { return m_scope->get<CartProvider>(); }
    // The index isn't checked. The highest one used in these tests is 4, so the shop has to offer
    // at least five products.
    Product product(int index) const { return m_scope->get<ProductProvider>().products().at(index); }
    // The text showing at this moment. Messages appear after asynchronous work, so callers poll
    // it, and a test that wants to prove silence must dismiss the previous message first.
    QString snack() const { return m_host->snackBars->currentText(); }

    // Adds the first `count` products of the list, one line each. The wait is for the cart's total
    // number of lines, so it fits only a cart that starts empty: addLines(2) adds products 0 and 1
    // and waits until the size is 2.
    void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            cart().addProduct(product(i));
        QTRY_COMPARE_WITH_TIMEOUT(cart().items().size(), qsizetype(count), 15000);
    }

    // Opens a shift with 500.0 through the provider, not through the screen, and returns it so
    // that tests can expect its id in the records.
    Shift openShift()
    {
        const auto opened = run(m_scope->get<ShiftProvider>().openShift(std::nullopt, 500.0), 15000);
        // QVERIFY2 leaves its function with a bare return, which would not compile in a function
        // returning a Shift. The lambda gives it a void function to leave. After a failure the
        // test goes on with a default Shift and is already marked as failed.
        [&] { QVERIFY2(opened.value, qPrintable(opened.failureText())); }();
        return opened.value.value_or(Shift {});
    }

    // Writes the setting behind the program's back, directly in the shop's database, then has the
    // program reload it. The value keeps its letter case, which matters to the tests that tell
    // "Enabled" from "enabled".
    void setShopSetting(const QString &name, const QString &value)
    {
        QSqlQuery query(m_shop->database());
        query.prepare(u"UPDATE shop_settings SET variable_value = ? WHERE variable_name = ?"_s);
        query.addBindValue(value);
        query.addBindValue(name);
        QVERIFY(query.exec());
        // The shop may not have a row for this setting yet. An update that touches no row is not
        // an error in SQL, so the affected count decides whether to insert one; the name then
        // doubles as the label.
        if (query.numRowsAffected() == 0) {
            QSqlQuery insert(m_shop->database());
            insert.prepare(u"INSERT INTO shop_settings (variable_name, user_interface_label, variable_value)"
                           " VALUES (?, ?, ?)"_s);
            insert.addBindValue(name);
            insert.addBindValue(name);
            insert.addBindValue(value);
            QVERIFY(insert.exec());
        }
        // The running counter doesn't know about a change made in the database, so it has to load
        // again. The comparison after it proves that the holder has the exact text, so a button
        // that stays hidden afterwards has really refused the value and isn't just late.
        QVERIFY(run(m_scope->get<SettingsProvider>().loadSettings(true), 15000).value);
        QCOMPARE(m_scope->get<SettingsProvider>().getSettingValue(name), std::optional<QString>(value));
    }

    // Reads the records of one operation type from the shop in the order they were written, each
    // as "notes | shift id". A cart clearing in shift 7 reads "กดล้างบิล | 7". Comparing the whole
    // list therefore checks the number of records as well as their content.
    QStringList dubiousRecords(const QString &type)
    {
        QStringList records;
        // The stand-in makes the table with its first record.
        if (!m_shop->database().tables().contains(u"dubious_logs"_s))
            return records;
        QSqlQuery query(m_shop->database());
        query.prepare(u"SELECT notes, shift_id FROM dubious_logs WHERE operation_type = ? ORDER BY id"_s);
        query.addBindValue(type);
        // A failed query gives one odd entry instead of an empty list, because empty is what some
        // tests expect and would hide the failure.
        if (!query.exec())
            return { u"query failed"_s };
        while (query.next())
            records << query.value(0).toString() + u" | "_s + query.value(1).toString();
        return records;
    }

    // Polls for up to 15 seconds until a child of this type exists and is visible. Without a name
    // it goes by type alone. findChild returns the first match, so an earlier dialog of the same
    // kind should be gone before the next is awaited. If time runs out with no such child the
    // result is null, so callers check it.
    template <class T> T *waitForChild(const QString &name = QString())
    {
        T *found = nullptr;
        // The pointer is assigned inside the condition, so the value returned is the one from the
        // last poll. Visibility is part of the condition because a dialog can exist before it has
        // been shown.
        testsupport::waitFor(
            [&] { return (found = m_host->window.findChild<T *>(name)) != nullptr && found->isVisible(); }, 15000);
        return found;
    }

    // Answers the open confirmation named `name` with its confirm (or cancel) button.
    void answer(const QString &name, bool yes)
    {
        // The picture is taken before the click, since the click may close the dialog. If the
        // dialog never appears, QVERIFY2 leaves only this helper, and the calling test runs on,
        // marked as failed.
        auto *dialog = waitForChild<QuestionDialog>(name);
        QVERIFY2(dialog, qPrintable(name));
        saveDialog(dialog, u"counter-"_s + name);
        (yes ? dialog->confirmButton() : testseam::cancelOf(dialog))->click();
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the look is in place before the first
    // counter is built.
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        // Storage comes first, because the login below already writes the token and the user into
        // it, and openCounter reads from it.
        m_stores = std::make_unique<storetest::StoreFixture>();
        // Both limits lie below the 15 seconds that waits such as the one for products allow, so a
        // request that hangs can end by itself while the test is still waiting for its effect.
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // A cashier with the shop's terminal, so a shift can be opened.
        const auto login = m_client.call(m_shop->baseUrl(), "POST", u"/api/auth/login"_s,
            QJsonDocument(QJsonObject { { u"shop_name"_s, m_shop->shopName() }, { u"username"_s, u"cashier"_s },
                              { u"password"_s, u"cashier1234"_s } })
                .toJson(QJsonDocument::Compact));
        const QJsonObject data = login.body.value(u"data").toObject();
        QVERIFY(!data.value(u"token").toString().isEmpty());
        // The login is made by a client of the test's own and its result stored as the program's
        // session. Session and shop address must both be set before openCounter, which starts
        // loading products and settings at once.
        BaseApiService::storeToken(data.value(u"token").toString());
        BaseApiService::storeUserData(data.value(u"user").toObject());
        standintest::pointAt(*m_shop, u"demo"_s);
        openCounter();
    }

    void cleanup()
    {
        // The counter closes while the shop and the storage still exist, so nothing in it outlives
        // what it talks to. The settings that belong to the whole process, local mode and
        // timeouts, are put back next, and the storage goes last.
        closeCounter();
        m_shop.reset();
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    // Each button follows its holder, with no other refresh.
    void buttonsFollowTheCartTheShiftAndTheSettings()
    {
        SpecialToolPanel *panel = tools();
        auto *holdButton = testseam::named<QPushButton>(panel, u"holdBillButton"_s);
        QVERIFY(holdButton);
        // With an empty cart and no shift, the three buttons that work on the cart are off, and so
        // are the two for the drawer. Only the held-bills button is on, as it depends on neither.
        QVERIFY(!holdButton->isEnabled());
        auto *clearButton = testseam::named<QPushButton>(panel, u"clearCartButton"_s);
        QVERIFY(clearButton);
        QVERIFY(!clearButton->isEnabled());
        auto *discountButton = testseam::named<QPushButton>(panel, u"addDiscountButton"_s);
        QVERIFY(discountButton);
        QVERIFY(!discountButton->isEnabled());
        auto *heldBillsButton = testseam::named<QPushButton>(panel, u"heldBillsButton"_s);
        QVERIFY(heldBillsButton);
        QVERIFY(heldBillsButton->isEnabled());
        auto *moneyButton = testseam::named<QPushButton>(panel, u"drawerCashButton"_s);
        QVERIFY(moneyButton);
        QVERIFY(!moneyButton->isEnabled());
        auto *drawerButton = testseam::named<QPushButton>(panel, u"openDrawerButton"_s);
        QVERIFY(drawerButton);
        QVERIFY(!drawerButton->isEnabled());
        QVERIFY(!panel->findChild<WorkerSelectionDropdown *>());
        QVERIFY(discountCardsOf(panel).isEmpty());

        addLines(1);
        // A plain check, not a retrying one: once the cart reports its line, the buttons must
        // already have followed.
        QVERIFY(testseam::named<QPushButton>(panel, u"holdBillButton"_s)->isEnabled() && clearButton->isEnabled());
        QVERIFY(discountButton->isEnabled());
        // Lines in the cart don't enable the drawer button; only the shift opened next does.
        // Testing in this order keeps the two conditions apart.
        QVERIFY(!drawerButton->isEnabled());
        openShift();
        QTRY_VERIFY(
            testseam::named<QPushButton>(panel, u"drawerCashButton"_s)->isEnabled() && drawerButton->isEnabled());
        m_host->screenshot(u"counter-tool-panel"_s);

        // The held-bills button opens its page even without bills.
        heldBillsButton->click();
        HeldBillsScreen *page = nullptr;
        // The condition assigns the page on each try. qobject_cast gives null while another page
        // is on top, so the loop ends only when the held-bills page has arrived.
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<HeldBillsScreen *>(m_host->page())) != nullptr, 15000);
        QVERIFY(page->showsEmptyState());
        m_host->screenshot(u"counter-held-bills-empty"_s);
        m_host->nav.pop();

        // The worker choice comes with the shop's worker mode (any letter case) and goes with it.
        setShopSetting(u"worker_mode"_s, u"Enabled"_s);
        // The test looks for the widget itself, not for its visibility. With the mode off, the
        // dropdown has to be missing from the panel's tree, as the last check of this test shows.
        QTRY_VERIFY(testseam::named<WorkerSelectionDropdown>(panel, u"workerSelectionDropdown"_s));
        WorkerSelectionDropdown *choice = testseam::named<WorkerSelectionDropdown>(panel, u"workerSelectionDropdown"_s);
        QVERIFY(choice);
        QTRY_VERIFY_WITH_TIMEOUT(!choice->isLoading(), 15000);
        // The device copy was empty: the server's active workers fill the list.
        QCOMPARE(choice->workers().size(), 2);
        QCOMPARE(choice->shownText(), u"เลือกผู้ปฏิบัติงาน"_s);
        // Opens the dialog through the seam and gets its pointer without having to search the
        // window for it.
        WorkerSelectionDialog *dialog = DropdownSeam::_showWorkerSelectionDialog(*choice);
        QVERIFY(dialog);
        auto *search = testseam::named<QLineEdit>(dialog, u"workerSearchField"_s);
        auto *workerList = testseam::named<QListWidget>(dialog, u"workerList"_s);
        auto *clear = testseam::named<QToolButton>(choice, u"clearWorkerButton"_s);
        QVERIFY(search && workerList && clear);
        QTest::keyClicks(search, u"0002"_s);
        // The typed digits fit one of the two workers, so row 0 of the list, clicked below, is the
        // worker expected in the cart.
        QCOMPARE(dialog->filtered().size(), 1);
        saveDialog(dialog, u"counter-worker-dialog"_s);
        // Item views take mouse events on their viewport, and visualItemRect gives its rectangle
        // in the viewport's coordinates. Clicking the list widget itself would miss the item.
        QTest::mouseClick(
            workerList->viewport(), Qt::LeftButton, {}, workerList->visualItemRect(workerList->item(0)).center());
        // selectedWorker is optional. The conditional gives an empty name until the choice
        // arrives, so the retry never reads an empty optional.
        QTRY_COMPARE(cart().selectedWorker() ? cart().selectedWorker()->name : QString(), u"สมหญิง รักงาน"_s);
        QCOMPARE(choice->shownText(), u"สมหญิง รักงาน"_s);
        QVERIFY(clear->isVisible());
        clear->click();
        QVERIFY(!cart().selectedWorker());
        QCOMPARE(choice->shownText(), u"เลือกผู้ปฏิบัติงาน"_s);
        setShopSetting(u"worker_mode"_s, u"disabled"_s);
        // Retries because the dropdown may be removed only once the event loop runs again.
        QTRY_VERIFY(!panel->findChild<WorkerSelectionDropdown *>());
    }

    // The points button follows the customer alone and opens the redemption over the counter.
    void pointsButtonFollowsTheCustomer()
    {
        SpecialToolPanel *panel = tools();
        // A line in the cart comes first, to show that lines alone leave the points button off.
        addLines(1);
        auto *pointsButton = testseam::named<QPushButton>(panel, u"pointsButton"_s);
        QVERIFY(pointsButton);
        QVERIFY(!pointsButton->isEnabled());
        Customer customer;
        customer.id = 1;
        customer.name = u"ลูกค้า 1"_s;
        customer.totalPoints = 120;
        QVERIFY(run(cart().selectCustomer(customer), 15000).done);
        QTRY_VERIFY(pointsButton->isEnabled());
        // Clearing the cart drops the customer together with the lines, and the button must go off
        // with them. The customer is then chosen again over an empty cart, which shows that the
        // button needs no lines.
        run(cart().clearCart(), 15000);
        QTRY_VERIFY(cart().items().isEmpty() && !cart().selectedCustomer());
        QTRY_VERIFY(!pointsButton->isEnabled());
        QVERIFY(run(cart().selectCustomer(customer), 15000).done);
        QTRY_VERIFY(pointsButton->isEnabled());
        pointsButton->click();
        // The dialog is looked for under the panel. The test only needs to see it open and then
        // closes it without redeeming points.
        QTRY_VERIFY(panel->findChild<PointRedemptionDialog *>());
        panel->findChild<PointRedemptionDialog *>()->close();
    }

    // The quotation button is there only while the shop writes "enabled" exactly, and needs lines.
    void quotationButtonFollowsTheSettingAndTheCart()
    {
        SpecialToolPanel *panel = tools();
        auto *quotationButton = testseam::named<QPushButton>(panel, u"createQuotationButton"_s);
        QVERIFY(quotationButton);
        // isHidden tells whether the button itself was hidden, whereas isVisible would also be
        // false when only a parent is not showing.
        QVERIFY(quotationButton->isHidden());
        setShopSetting(u"use_quotation"_s, u"Enabled"_s);
        // The worker mode accepts "Enabled", this setting does not. setShopSetting has already
        // checked that the holder has the new text, so the hidden button is a real refusal.
        QVERIFY(quotationButton->isHidden());
        setShopSetting(u"use_quotation"_s, u"enabled"_s);
        QTRY_VERIFY(!quotationButton->isHidden());
        // The setting only brings the button into view. With an empty cart it is shown but off,
        // and the line added next turns it on.
        QVERIFY(!quotationButton->isEnabled());
        addLines(1);
        QTRY_VERIFY(quotationButton->isEnabled());
        setShopSetting(u"use_quotation"_s, u"disabled"_s);
        QTRY_VERIFY(quotationButton->isHidden());
    }

    // A device copy of inactive workers only gives an empty choice, and the server is not asked.
    void aCopyOfInactiveWorkersGivesAnEmptyChoice()
    {
        Worker retired;
        retired.id = 9;
        retired.name = u"ลาออกแล้ว"_s;
        retired.isActive = false;
        retired.createdAt = retired.updatedAt = QDateTime::currentDateTime();
        // The copy must be saved before the mode is switched on, because the dropdown appears with
        // the mode and then looks for its workers. With an empty copy it would ask the server and
        // show two workers, as in the first test; one inactive entry is enough to keep it from
        // asking.
        StorageService::saveList(StorageService::Family::Workers, QList<Worker> { retired });
        setShopSetting(u"worker_mode"_s, u"enabled"_s);
        QTRY_VERIFY(testseam::named<WorkerSelectionDropdown>(tools(), u"workerSelectionDropdown"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            !testseam::named<WorkerSelectionDropdown>(tools(), u"workerSelectionDropdown"_s)->isLoading(), 15000);
        auto *workerChoice = testseam::named<WorkerSelectionDropdown>(tools(), u"workerSelectionDropdown"_s);
        QVERIFY(workerChoice);
        // The inactive worker is filtered out of the choice, yet the copy counts as present. Both
        // halves matter: an empty list here, and no load in the provider below.
        QVERIFY(workerChoice->workers().isEmpty());
        // The holder was never asked to load from the server.
        QVERIFY(m_scope->get<WorkerProvider>().workers().isEmpty());
        QVERIFY(!m_scope->get<WorkerProvider>().isLoading());
        WorkerSelectionDialog *dialog = DropdownSeam::_showWorkerSelectionDialog(
            *testseam::named<WorkerSelectionDropdown>(tools(), u"workerSelectionDropdown"_s));
        QVERIFY(dialog);
        auto *empty = testseam::named<QLabel>(dialog, u"workerEmptyText"_s);
        auto *search = testseam::named<QLineEdit>(dialog, u"workerSearchField"_s);
        auto *noWorker = testseam::named<QPushButton>(dialog, u"noWorkerButton"_s);
        QVERIFY(empty && search && noWorker);
        // The empty dialog has two texts: one for having no workers at all, and another once
        // something is typed in the search field, even though the list is empty in both cases.
        QCOMPARE(empty->text(), u"ไม่พบผู้ปฏิบัติงาน"_s);
        QTest::keyClicks(search, u"x"_s);
        QCOMPARE(empty->text(), u"ไม่พบผลการค้นหา"_s);
        noWorker->click();

        QVERIFY(!cart().selectedWorker());
    }

    // Hold, resume over other lines (which are replaced, not parked) and delete through the page.
    void holdResumeAndDeleteThroughTheHeldBillsPage()
    {
        SpecialToolPanel *panel = tools();
        addLines(2);
        // Copied before holding, because holding empties the cart; the copy is what the card's
        // texts and the resumed lines are compared with.
        const QList<CartItem> heldLines = cart().items();
        auto *holdButton = testseam::named<QPushButton>(panel, u"holdBillButton"_s);
        QVERIFY(holdButton);
        holdButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"พักบิลเรียบร้อยแล้ว"_s, 10000);
        QCOMPARE(cart().heldBillsCount(), 1);
        auto *heldBillsBadge = testseam::named<QLabel>(panel, u"heldBillsBadge"_s);
        QVERIFY(heldBillsBadge);
        QVERIFY(heldBillsBadge->isVisible());
        QCOMPARE(heldBillsBadge->text(), u"1"_s);

        // A different product goes into the cart so that the resume below has something to
        // replace. If the lines were merged, the cart would hold three afterwards and not two.
        cart().addProduct(product(3));
        auto *heldBillsButton = testseam::named<QPushButton>(panel, u"heldBillsButton"_s);
        QVERIFY(heldBillsButton);
        heldBillsButton->click();
        HeldBillsScreen *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<HeldBillsScreen *>(m_host->page())) != nullptr, 15000);
        QCOMPARE(heldBillCardsOf(page).size(), 1);
        // The number is read from the card and not assumed, so the test doesn't depend on how
        // holding assigns it.
        const qint64 number = heldBillCardsOf(page).first()->holdNumber();
        const QStringList texts = heldBillCardsOf(page).first()->texts();
        QVERIFY2(texts.contains(u"พักที่"_s + QString::number(number)), qPrintable(texts.join(u" | ")));
        QVERIFY(texts.contains(u"2 รายการ"_s));
        QVERIFY(texts.contains(u"• "_s + heldLines.at(0).productName + u" x1"_s));
        auto *countStrip = testseam::named<QLabel>(page, u"heldBillsCount"_s);
        auto *resume = testseam::named<QPushButton>(heldBillCardsOf(page).first(), u"resumeBillButton"_s);
        QVERIFY(countStrip && resume);
        QCOMPARE(countStrip->text(), u"จำนวนบิลที่พัก: 1"_s);
        m_host->screenshot(u"counter-held-bills"_s);

        // Cancelling the question changes nothing.
        resume->click();
        answer(u"resumeBillDialog"_s, false);
        // The first question must be gone before the second is asked. Both carry the same object
        // name, and answer() could otherwise pick up the closing one.
        QTRY_VERIFY(!m_host->window.findChild<QuestionDialog *>(u"resumeBillDialog"_s));
        QCOMPARE(cart().heldBillsCount(), 1);
        // Taken again from the page's current first card, so the test doesn't rely on a button
        // pointer from before the question.
        resume = testseam::named<QPushButton>(heldBillCardsOf(page).first(), u"resumeBillButton"_s);
        QVERIFY(resume);
        resume->click();
        answer(u"resumeBillDialog"_s, true);
        // Resuming also leads back to the counter. The cast gives both sides of the comparison the
        // same pointer type, which QCOMPARE needs.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->page(), static_cast<QWidget *>(m_screen), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"เรียกบิลกลับเรียบร้อยแล้ว"_s, 10000);
        // Two lines, with the held one in front: the extra product is gone. The held count is back
        // at 0 because resuming takes the bill out of the list, and at 0 the badge is hidden.
        QCOMPARE(cart().items().size(), 2);
        QCOMPARE(cart().items().at(0).productId, heldLines.at(0).productId);
        QCOMPARE(cart().heldBillsCount(), 0);
        QVERIFY(!heldBillsBadge->isVisible());

        // The resumed bill is held again, which supplies the one bill that the delete step needs.
        holdButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(cart().heldBillsCount(), 1, 15000);
        heldBillsButton->click();
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<HeldBillsScreen *>(m_host->page())) != nullptr, 15000);
        auto *deleteButton = testseam::named<QPushButton>(heldBillCardsOf(page).first(), u"deleteBillButton"_s);
        QVERIFY(deleteButton);
        deleteButton->click();

        answer(u"deleteBillDialog"_s, true);
        // Deleting stays on the page, unlike resuming, so the same page pointer can be asked for
        // its empty state.
        QTRY_VERIFY_WITH_TIMEOUT(page->showsEmptyState(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"ลบบิลเรียบร้อยแล้ว"_s, 10000);
        QCOMPARE(cart().heldBillsCount(), 0);
    }

    // Bills parked before a restart come back with the counter; at the limit of 50 holding is
    // refused in red and the cart stays as it was.
    void heldBillsAcrossARestartAndAtTheLimit()
    {
        addLines(1);
        auto *holdButton = testseam::named<QPushButton>(tools(), u"holdBillButton"_s);
        QVERIFY(holdButton);
        holdButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(cart().heldBillsCount(), 1, 15000);
        // The list on the device is changed only while no counter is running. A running one keeps
        // its own bills and would not see the change, whereas the one opened below has to load
        // them.
        closeCounter();

        // 49 more bills parked on the device, as an earlier day of the counter left them.
        QList<HeldBill> bills = StorageService::loadList<HeldBill>(StorageService::Family::HeldBills);
        QCOMPARE(bills.size(), 1);
        // Makes 49 copies of the real bill, numbered 100 to 148 so that they differ from one
        // another. With the original this gives exactly 50 bills, the limit.
        for (int i = 0; i < 49; ++i) {
            HeldBill bill = bills.first();
            bill.holdNumber = 100 + i;
            bills.append(bill);
        }
        StorageService::saveList(StorageService::Family::HeldBills, bills);
        openCounter();
        // Retries because the bills may still be loading when openCounter returns.
        QTRY_COMPARE_WITH_TIMEOUT(cart().heldBillsCount(), 50, 15000);
        auto *heldBillsBadge = testseam::named<QLabel>(tools(), u"heldBillsBadge"_s);
        QVERIFY(heldBillsBadge);
        QTRY_COMPARE(heldBillsBadge->text(), u"50"_s);
        addLines(2);
        holdButton = testseam::named<QPushButton>(tools(), u"holdBillButton"_s); // the reopened counter's
        QVERIFY(holdButton);
        holdButton->click();
        // The refusal must come as an error message, and it must come before anything is moved:
        // the two new lines are still in the cart and the count stays at 50.
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"Maximum held bills limit reached (50)"_s, 15000);
        QCOMPARE(m_host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QCOMPARE(cart().items().size(), 2);
        QCOMPARE(cart().heldBillsCount(), 50);
    }

    // The clear button asks first; with "log_dubious" exactly "enabled" one record is sent.
    void clearingTheCartIsRecordedWhenTheShopAsks()
    {
        // The shift is opened because the record names it; the expected text below ends with its
        // id.
        const Shift shift = openShift();
        addLines(2);
        auto *clearButton = testseam::named<QPushButton>(tools(), u"clearCartButton"_s);
        QVERIFY(clearButton);
        clearButton->click();
        // Saying no leaves both lines. Since the button did nothing lasting, the same cart is used
        // for the next step.
        answer(u"clearCartDialog"_s, false);
        QCOMPARE(cart().items().size(), 2);

        // With a capital letter the cart is still cleared, but no record should be made. That is
        // checked at the end: the list must hold exactly one record, the one from the third press.
        setShopSetting(u"log_dubious"_s, u"Enabled"_s);
        clearButton->click();
        answer(u"clearCartDialog"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().isEmpty(), 15000);
        addLines(1);
        setShopSetting(u"log_dubious"_s, u"enabled"_s);
        clearButton->click();
        answer(u"clearCartDialog"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(
            dubiousRecords(u"clear_bill_items"_s), QStringList { u"กดล้างบิล | "_s + QString::number(shift.id) }, 15000);
    }

    // Percentage and amount, the field's rules, a refusal of the cart shown in place of success,
    // and a discount card removed.
    void discountDialogAddsAndShowsTheCartsRefusal()
    {
        addLines(2);
        // The totals come from a calculation that runs after the lines are added. Reading the
        // reference total earlier could give a value without it.
        QTRY_VERIFY_WITH_TIMEOUT(!cart().isCalculating() && cart().lastCalculation().has_value(), 15000);
        const double before = counterrules::discountReferenceTotal(cart());
        auto *discountButton = testseam::named<QPushButton>(tools(), u"addDiscountButton"_s);
        QVERIFY(discountButton);
        discountButton->click();
        auto *dialog = waitForChild<DiscountDialog>();
        QVERIFY(dialog);
        auto *note = testseam::named<QLabel>(dialog, u"discountNote"_s);
        auto *number = testseam::named<QLineEdit>(dialog, u"discountNumberField"_s);
        auto *percentage = testseam::named<QRadioButton>(dialog, u"percentageChoice"_s);
        auto *add = testseam::named<QPushButton>(dialog, u"addDiscountButton"_s);
        auto *error = testseam::named<QLabel>(dialog, u"discountError"_s);
        QVERIFY(note && number && percentage && add && error);
        QVERIFY(note->text().startsWith(u"ยอดรวมปัจจุบัน: ฿"_s));
        saveDialog(dialog, u"counter-discount-dialog"_s);
        // The 10 is typed while the dialog still takes an amount. Changing to percentage must
        // empty the field, so an amount can't turn into a percentage unnoticed; the note changes
        // as well.
        QTest::keyClicks(number, u"10"_s);
        percentage->click();
        QCOMPARE(number->text(), QString());
        QCOMPARE(note->text(), u"ส่วนลดจะคำนวณจากยอดรวม"_s);
        QTest::keyClicks(number, u"100.5"_s);
        // 100.5 lies just above the limit of 100, so the dialog itself refuses it, and the
        // discount never reaches the cart.
        add->click();
        QCOMPARE(error->text(), u"เปอร์เซ็นต์ต้องไม่เกิน 100"_s);
        // The message stays while typing, until the button is pressed again.
        number->clear();
        QTest::keyClicks(number, u"10"_s);
        QVERIFY(error->isVisible());
        // QPointer turns null when the dialog is deleted, which is how the test sees it close
        // after success. It also makes sure that the next search for a DiscountDialog can't find
        // this one; the plain pointer is dead from then on.
        QPointer<DiscountDialog> alive(dialog);
        add->click();
        QTRY_VERIFY(!alive);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"เพิ่มส่วนลดสำเร็จ"_s, 10000);
        QCOMPARE(cart().discounts().size(), 1);
        const double tenPercent = cart().discounts().first().amount;
        // Compares whole hundredths, so rounding noise in the doubles doesn't matter. With a total
        // of 250.00 the discount is 25.00: 25.00 * 100 and 250.00 * 10 both give 2500.
        QCOMPARE(qRound64(tenPercent * 100), qRound64(before * 10));
        QTRY_COMPARE(discountCardsOf(tools()).size(), 1);
        QCOMPARE(discountCardsOf(tools()).first()->findChild<QLabel *>(u"discountAmount"_s)->text(),
            u"฿"_s + numfmt::formatFixed(tenPercent, 2));

        // The whole total passes the dialog's own rule, but the cart measures what the first
        // discount left: its refusal is shown and the dialog stays.
        discountButton->click();
        dialog = waitForChild<DiscountDialog>();
        QVERIFY(dialog);
        number = testseam::named<QLineEdit>(dialog, u"discountNumberField"_s);
        add = testseam::named<QPushButton>(dialog, u"addDiscountButton"_s);
        error = testseam::named<QLabel>(dialog, u"discountError"_s);
        auto *cancel = testseam::named<QPushButton>(dialog, u"cancelButton"_s);
        QVERIFY(number && add && error && cancel);
        // Adds the given discount back to get the whole total. Without tax, 250.00 less 10 percent
        // leaves 225.00, and 225.00 + 0 + 25.00 is 250.00 again. The dialog accepts 250.00, while
        // the cart has only 225.00 left to discount.
        const double reference = cart().subtotalAfterDiscount() + cart().taxAfterDiscount() + cart().totalDiscount();
        QTest::keyClicks(number, QString::number(reference, 'f', 2));
        // The success message of the first discount could still be showing. It is removed so that
        // the check below proves that the refusal brought no new one.
        m_host->snackBars->dismiss();
        add->click();
        QCOMPARE(error->text(), u"ส่วนลดต้องไม่เกินยอดรวม"_s);
        QVERIFY(dialog->isVisible());
        QVERIFY(!m_host->snackBars->isShowing());
        QCOMPARE(cart().discounts().size(), 1);
        saveDialog(dialog, u"counter-discount-refused"_s);
        cancel->click();

        // The amount does not follow later lines.
        cart().addProduct(product(4));
        // The discount was given as a percentage but is kept as an amount fixed when it was added,
        // so another product leaves it unchanged.
        QCOMPARE(cart().discounts().first().amount, tenPercent);

        QFrame *card = discountCardsOf(tools()).first();
        // Removing the card's discount has to reach the cart first; the card then disappears
        // because the panel follows the cart.
        card->findChild<QAbstractButton *>(u"removeDiscountButton"_s)->click();
        QTRY_VERIFY(cart().discounts().isEmpty());
        QTRY_VERIFY(discountCardsOf(tools()).isEmpty());
    }

    // Without a printer the drawer stays shut: an orange warning, the dialog open, nothing
    // recorded. With the stand-in network printer the pulse goes out and the opening is recorded,
    // also when the dialog was closed while the drawer opened.
    void openingTheDrawer()
    {
        const Shift shift = openShift();
        // Recording is switched on before the first try, so the empty list after the failed
        // opening means that a failure isn't recorded, and not that recording was off.
        setShopSetting(u"log_dubious"_s, u"enabled"_s);
        auto *drawerButton = testseam::named<QPushButton>(tools(), u"openDrawerButton"_s);
        QVERIFY(drawerButton);
        QTRY_VERIFY(drawerButton->isEnabled());
        drawerButton->click();
        auto *dialog = waitForChild<OpenDrawerDialog>();
        QVERIFY(dialog);
        auto *reason = testseam::named<QPlainTextEdit>(dialog, u"drawerReasonField"_s);
        auto *reasonError = testseam::named<QLabel>(dialog, u"drawerReasonError"_s);
        auto *openButton = testseam::named<QPushButton>(dialog, u"openDrawerButton"_s);
        QVERIFY(reason && reasonError && openButton);
        // Three spaces count as no reason. The dialog asks for one and does not try the drawer.
        QTest::keyClicks(reason, u"   "_s);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QCOMPARE(reasonError->text(), u"กรุณาระบุเหตุผล"_s);
        // The spaces around the reason are deliberate: the record expected further down has the
        // text without them.
        reason->setPlainText(u" นับเงิน "_s);
        saveDialog(dialog, u"counter-open-drawer-dialog"_s);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snack(),
            u"⚠️ ไม่สามารถเปิดลิ้นชักได้ กรุณาตรวจสอบการเชื่อมต่อ Printer"_s,
            15000);
        // The dialog goes back to its idle state after the failure and keeps the reason, so the
        // same dialog can be used for the second try once a printer is there.
        QTRY_VERIFY(!dialog->isOpening());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dubiousRecords(u"open_drawer"_s), QStringList());

        standin::EscPosPrinterOptions printerOptions;
        printerOptions.folder = m_files.filePath(u"printed"_s);
        standin::EscPosPrinterServer printer(printerOptions);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        ChannelFixture host(PrinterSdk::create());
        // The connection is made by a service of the test's own, and the dialog's next try
        // succeeds over it. The printer, the channel host and this service are locals that have to
        // live until the drawer steps are over.
        PrinterService service;
        QCOMPARE(
            run(service.connectPrinter(u"127.0.0.1:"_s + QString::number(printer.port()), PrinterConnectionType::lan),
                15000)
                .value,
            std::optional<bool>(true));
        QPointer<OpenDrawerDialog> alive(dialog);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
        QTRY_COMPARE(snack(), u"✅ เปิดลิ้นชักสำเร็จ"_s);
        const QString expected = u"เปิดลิ้นชัก: นับเงิน | "_s + QString::number(shift.id);
        // The reason comes back trimmed, after the fixed prefix and before the shift's id. The
        // list holds this one record only, so the failed try left none.
        QTRY_COMPARE_WITH_TIMEOUT(dubiousRecords(u"open_drawer"_s), QStringList { expected }, 15000);

        // Closed while the drawer opens: the opening is still recorded, and nothing is shown.
        drawerButton->click();
        dialog = waitForChild<OpenDrawerDialog>();
        QVERIFY(dialog);
        reason = testseam::named<QPlainTextEdit>(dialog, u"drawerReasonField"_s);
        openButton = testseam::named<QPushButton>(dialog, u"openDrawerButton"_s);
        QVERIFY(reason && openButton);
        reason->setPlainText(u"ทอนเงิน"_s);
        alive = dialog;
        QTest::mouseClick(openButton, Qt::LeftButton);

        // Checked straight after the click, before the event loop gets to finish the opening. Only
        // in this state does the reject below test a dialog that is closed halfway.
        QVERIFY(dialog->isOpening());
        dialog->reject();
        QTRY_VERIFY(!alive);
        // The dialog is already deleted when the second record arrives, so the work of recording
        // must not depend on the widget.
        QTRY_COMPARE_WITH_TIMEOUT(dubiousRecords(u"open_drawer"_s).size(), 2, 15000);
        QCOMPARE(dubiousRecords(u"open_drawer"_s).last(), u"เปิดลิ้นชัก: ทอนเงิน | "_s + QString::number(shift.id));
        // The printer writes what it received once the connection ends: the two drawer pulses.
        printer.stop();
        // The pulses are added up over all jobs, so it doesn't matter whether both openings ended
        // up in one job or in two. Two are expected, because the first try had no printer to
        // reach.
        qsizetype pulses = 0;
        for (const standin::PrintedJob &job : printer.jobs())
            pulses += job.job.log.count(u"drawer pin 0 on 25 off 25"_s);
        QCOMPARE(pulses, qsizetype(2));
    }

    // A serial product asks for one serial number; the line editor changes the list, and the
    // quantity follows it.
    void serialNumbersWhenAddingAndEditing()
    {
        Product serial = product(0);
        // Only this local copy is marked as a serial product; the product in the list and in the
        // shop stays as it is.
        serial.isSerial = true;
        // Calls the handler with the changed copy, since clicking a tile on the screen would pass
        // the product from the list without the mark.
        m_screen->onProductTap(serial);
        auto *dialog = waitForChild<SerialNumberInputDialog>();
        QVERIFY(dialog);
        auto *input = testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s);
        QVERIFY(input);
        QCOMPARE(input->countText(), u"จำนวน Serial: 0 / 1"_s);
        auto *confirmButton = testseam::named<QPushButton>(dialog, u"confirmButton"_s);
        QVERIFY(confirmButton);
        // The caption tells whether the count fits: "ตรวจสอบ" while it doesn't, "ยืนยัน" as soon
        // as one number is in the field.
        QCOMPARE(confirmButton->text(), u"ตรวจสอบ"_s);
        QTest::keyClicks(
            testseam::named<QPlainTextEdit>(
                testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            u" SN-1 "_s);
        QCOMPARE(confirmButton->text(), u"ยืนยัน"_s);
        QTest::keyClick(testseam::named<QPlainTextEdit>(
                            testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            Qt::Key_Return);
        QTest::keyClicks(
            testseam::named<QPlainTextEdit>(
                testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            u"SN-2"_s);
        // Each line with text counts as one number. SN-1 and SN-2 make two where one is wanted, so
        // the note says one too many and the colour is the warning one; with no number at all it
        // is the danger colour.
        QCOMPARE(input->countNote(), u"เกินไป 1 serial"_s);
        QCOMPARE(SerialInputSeam::_countColor(*testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s)),
            QColor(AppTheme::kWarning));
        // The button can be pressed in spite of the wrong count. It then shows the message and
        // leaves the dialog open.
        confirmButton->click();
        QCOMPARE(testseam::named<QLabel>(
                     testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialError"_s)
                     ->text(),
            u"จำนวน Serial Number ต้องตรงกับจำนวนสินค้า (1 serial)"_s);
        saveDialog(dialog, u"counter-serial-dialog"_s);
        // The next change of the text takes the message away.
        QTest::keyClick(testseam::named<QPlainTextEdit>(
                            testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            Qt::Key_Backspace);
        QVERIFY(!testseam::named<QLabel>(
            testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialError"_s)
                     ->isVisible());
        testseam::named<QPushButton>(
            testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"clearSerialsButton"_s)
            ->click();
        QCOMPARE(input->count(), 0);
        QCOMPARE(SerialInputSeam::_countColor(*testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s)),
            QColor(AppTheme::kDanger));
        QTest::keyClicks(
            testseam::named<QPlainTextEdit>(
                testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            u"SN-1"_s);
        QPointer<SerialNumberInputDialog> alive(dialog);
        confirmButton->click();
        QTRY_VERIFY(!alive);
        QTRY_COMPARE_WITH_TIMEOUT(cart().items().size(), qsizetype(1), 15000);
        // The spaces and the second number typed before the clearing have left no trace: the line
        // has exactly the one number entered last.
        QCOMPARE(cart().items().first().serialNumbers, QStringList { u"SN-1"_s });

        // Cancelling adds nothing.
        m_screen->onProductTap(serial);
        // A number is entered before closing, so the test shows that a complete entry is also
        // dropped when the dialog is cancelled.
        dialog = waitForChild<SerialNumberInputDialog>();
        QTest::keyClicks(
            testseam::named<QPlainTextEdit>(
                testseam::named<SerialNumberInput>(dialog, u"serialNumberInput"_s), u"serialNumberField"_s),
            u"SN-9"_s);
        alive = dialog;
        auto *closeButton = testseam::named<QToolButton>(dialog, u"closeButton"_s);
        QVERIFY(closeButton);
        closeButton->click();
        QTRY_VERIFY(!alive);
        QCOMPARE(cart().items().size(), qsizetype(1));

        auto *cartPanel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(cartPanel);
        // The list on the screen is filled from the model, so its row must exist before the click
        // position can be worked out from it.
        QTRY_COMPARE_WITH_TIMEOUT(cartPanel->lineModel()->rowCount(), 1, 15000);
        auto *lines = testseam::named<QListView>(cartPanel, u"cartLines"_s);
        QVERIFY(lines);
        QTest::mouseClick(
            lines->viewport(), Qt::LeftButton, {}, lines->visualRect(cartPanel->lineModel()->index(0)).center());
        auto *editor = waitForChild<CartLineEditor>();
        QVERIFY(editor);
        auto *serialInput = testseam::named<SerialNumberInput>(editor, u"serialNumberInput"_s);
        auto *quantity = testseam::named<QLineEdit>(editor, u"quantityField"_s);
        auto *save = testseam::named<QPushButton>(editor, u"saveLineButton"_s);
        QVERIFY(serialInput && quantity && save);
        auto *field = testseam::named<QPlainTextEdit>(serialInput, u"serialNumberField"_s);
        QVERIFY(field);
        QCOMPARE(field->toPlainText(), u"SN-1"_s);
        // Moves to the end of the whole text, so that Return starts a new line after SN-1 and
        // doesn't split it.
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Return);
        // The text ends with a carriage return, and whatever it leaves after SN-2 must not count
        // as a third number. The quantity of the line follows the list, from 1 to 2, without being
        // typed.
        QTest::keyClicks(field, u"SN-2\r"_s);
        QCOMPARE(quantity->text(), u"2"_s);
        QCOMPARE(serialInput->countText(), u"จำนวน Serial: 2 / 2"_s);
        saveDialog(editor, u"counter-line-editor-serials"_s);
        save->click();

        // The inner parentheses are needed because the preprocessor doesn't treat braces as
        // grouping; the comma in the list would otherwise split the macro's arguments. The retry
        // covers the saving of the line, which may end after the click.
        QTRY_COMPARE_WITH_TIMEOUT(cart().items().first().serialNumbers, (QStringList { u"SN-1"_s, u"SN-2"_s }), 15000);
        QCOMPARE(cart().items().first().quantity, 2.0);
    }

    // The rules of the entry on their own: a quantity of 0 confirms empty; initial numbers fill it.
    void serialDialogEdges()
    {
        QPointer<SerialNumberInputDialog> none = new SerialNumberInputDialog(u"ชุด"_s, 0, {}, m_screen);
        none->open();
        // Zero numbers for a quantity of 0 is a match, so the dialog is valid without any entry,
        // and confirming accepts it exactly once.
        QVERIFY(SerialDialogSeam::_isValid(*none));
        QSignalSpy accepted(none.data(), &QDialog::accepted);
        none->confirm();
        QCOMPARE(accepted.size(), 1);
        // The same number is given twice on purpose: both are kept and both count. Two of three
        // wanted leaves a note asking for one more.
        QPointer<SerialNumberInputDialog> filled
            = new SerialNumberInputDialog(u"ชุด"_s, 3, { u"A"_s, u"A"_s }, m_screen);
        filled->open();
        QCOMPARE(testseam::named<QPlainTextEdit>(
                     testseam::named<SerialNumberInput>(filled, u"serialNumberInput"_s), u"serialNumberField"_s)
                     ->toPlainText(),
            u"A\nA"_s);
        auto *input = testseam::named<SerialNumberInput>(filled, u"serialNumberInput"_s);
        QVERIFY(input);
        QCOMPARE(input->count(), 2);
        QCOMPARE(input->countNote(), u"ต้องการอีก 1 serial"_s);
        testseam::named<QPushButton>(
            testseam::named<SerialNumberInput>(filled, u"serialNumberInput"_s), u"scanSerialButton"_s)
            ->click();
        auto *notice = waitForChild<QuestionDialog>(u"serialScannerNotice"_s);
        QVERIFY(notice);
        saveDialog(notice, u"counter-serial-scanner-notice"_s);
        notice->confirmButton()->click();
        // The scan button only shows a notice. It adds no number, so the count is still 2 after
        // the notice is closed.
        QCOMPARE(input->count(), 2);
        filled->reject();
    }

    // The stock view opens on the default location (not the first), lists its products, opens a
    // product's stock, shows the groups, and searches.
    void stockViewAgainstTheStandIn()
    {
        QSqlQuery locations(m_shop->database());
        // Takes the default mark from every location before adding one that has it. The only
        // default is then the newest entry, so a view that simply took the first location would
        // fail the check below.
        QVERIFY(locations.exec(u"UPDATE stock_locations SET is_default = 0"_s));
        QVERIFY(locations.exec(u"INSERT INTO stock_locations (name, description, is_default, created_at, updated_at)"
                               " VALUES ('คลังหลังร้าน', 'หลังร้าน', 1, '2024-01-01', '2024-01-01')"_s));
        const qint64 backRoom = locations.lastInsertId().toLongLong();
        // Drops the device's copy of the locations, so the view can't work from a list without the
        // new one.
        StorageService::clearStockLocations();

        QToolButton *button = m_screen->findChild<QToolButton *>(u"stockViewButton"_s);
        QVERIFY(button && button->isEnabled());
        button->click();
        auto *view = waitForChild<StockViewDialog>();
        QVERIFY(view);
        auto *locationBox = testseam::named<QComboBox>(view, u"stockLocationBox"_s);
        auto *categoryBox = testseam::named<QComboBox>(view, u"stockCategoryBox"_s);
        auto *productList = testseam::named<QListWidget>(view, u"stockProductList"_s);
        auto *search = testseam::named<QLineEdit>(view, u"stockSearchField"_s);
        auto *searchStatus = testseam::named<QLabel>(view, u"stockSearchStatus"_s);
        auto *tabBar = testseam::named<QTabBar>(view, u"stockTabs"_s);
        QVERIFY(locationBox && categoryBox && productList && search && searchStatus && tabBar);
        // The view gets its locations asynchronously. The report is awaited separately, because
        // the location can be chosen before its stock has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(view->selectedLocationId(), std::optional<qint64>(backRoom), 15000);
        QCOMPARE(locationBox->currentText(), u"คลังหลังร้าน"_s);
        StockReportProvider &report = m_scope->get<StockReportProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && report.currentLocationId() == backRoom, 15000);

        // Back to the shop floor: its products.
        const int front = locationBox->findData(1);
        QVERIFY(front >= 0);
        // Chosen through the view's state and not through the box, so the index check below shows
        // that the box follows the state.
        run(view->state().chooseLocation(1), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && !report.filteredProducts().isEmpty(), 15000);
        QCOMPARE(locationBox->currentIndex(), front);
        QCOMPARE(categoryBox->currentText(), u"ทั้งหมด"_s);
        QCOMPARE(productList->count(), report.filteredProducts().size());
        saveDialog(view, u"counter-stock-view"_s);

        const StockLocationProduct first = report.filteredProducts().first();
        // Row 0 of the list is taken to be the first product of the report, which the title of the
        // opened dialog confirms.
        QTest::mouseClick(
            productList->viewport(), Qt::LeftButton, {}, productList->visualItemRect(productList->item(0)).center());
        QDialog *alert = waitForChild<QDialog>(u"stockLevelsAlert"_s);
        QVERIFY(alert);
        QCOMPARE(alert->findChild<QLabel *>(u"stockLevelsTitle"_s)->text(), first.productName);
        QVERIFY(!alert->findChild<QLabel *>(u"stockLevelsLocations"_s)->text().isEmpty());
        saveDialog(alert, u"counter-stock-alert"_s);
        alert->findChild<QPushButton *>(u"closeButton"_s)->click();

        // One or two characters search nothing; three reload from the server.
        QTest::keyClicks(search, u"zz"_s);
        QCOMPARE(report.searchKeyword(), QString());
        QVERIFY(searchStatus->isHidden());
        search->setText(first.productName.left(3));
        // The keyword is set as soon as the third character is there, while the reload it starts
        // takes time; the status line is therefore awaited and the keyword is not.
        QCOMPARE(report.searchKeyword(), first.productName.left(3));
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && searchStatus->isVisible(), 15000);
        QVERIFY(searchStatus->text().startsWith(u"กำลังค้นหา: \""_s + first.productName.left(3) + u"\" ("_s));
        // Going back below three characters clears the keyword and doesn't keep the last search.
        search->setText(u"z"_s);
        QCOMPARE(report.searchKeyword(), QString());

        tabBar->setCurrentIndex(1);

        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && report.productGroupReport().has_value(), 15000);
        saveDialog(view, u"counter-stock-groups"_s);
        // The shop may have no product groups. The expansion is then skipped and the test has only
        // checked that the report loads.
        if (!report.filteredProductGroups().isEmpty()) {
            const qint64 group = report.filteredProductGroups().first().groupId;
            // Tapping works as a switch: the first tap opens the group, and a second tap on the
            // same group closes it.
            view->state().tapGroup(group);
            QCOMPARE(view->expandedGroupId(), std::optional<qint64>(group));
            view->state().tapGroup(group);
            QVERIFY(!view->expandedGroupId());
        }
        view->reject();
    }

    // The fuller view of one product's stock: a table for several locations, nothing for none.
    void productStockLevelsDialog()
    {
        // The first location has every field, while the second lacks the description and the time
        // of the last change. The table has to cope with both in the same list.
        const QJsonObject location1 { { u"location_name"_s, u"หน้าร้าน"_s }, { u"location_description"_s, u"ชั้น 1"_s },
            { u"quantity"_s, 3 }, { u"last_updated"_s, u"2024-03-05T14:30:00+07:00"_s } };
        const QJsonObject location2 { { u"location_name"_s, u"หลังร้าน"_s }, { u"quantity"_s, 1 } };
        auto *several = new ProductStockLevelsDialog(
            QJsonObject { { u"product_name"_s, u"น้ำดื่ม"_s }, { u"total_stock"_s, 4 }, { u"cost"_s, 12.5 },
                { u"stock_levels"_s, QJsonArray { location1, location2 } } },
            m_screen);
        several->show();
        auto *table = testseam::named<QTableWidget>(several, u"stockLocationTable"_s);
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        // Name and description share one cell on two lines. The time in the third column is given
        // as day, month and year, and a missing time becomes "-".
        QCOMPARE(table->item(0, 0)->text(), u"หน้าร้าน\nชั้น 1"_s);
        QCOMPARE(table->item(0, 2)->text(), u"05/03/2024 14:30"_s);
        QCOMPARE(table->item(1, 2)->text(), u"-"_s);
        saveDialog(several, u"counter-product-stock-levels"_s);
        several->close();
        // Without stock levels in the data the dialog builds no table at all, so the check is for
        // a missing widget and not for zero rows. This dialog lives on the stack, so it is
        // destroyed before its parent screen.
        ProductStockLevelsDialog none(QJsonObject { { u"product_name"_s, u"ว่าง"_s } }, m_screen);
        QVERIFY(none.findChildren<QTableWidget *>(u"stockLocationTable"_s).isEmpty());
    }
};

// Supplies the main function, which creates the application object and runs the private slots as
// tests. The moc file is included below because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TstCounterTools)
#include "tst_counter_tools.moc"
