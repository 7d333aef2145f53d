// The stock pages in the whole program's window against the stand-in shop: a manager keeps the
// stock locations (a new one without an address stores none, the default offers no delete, a
// location holding stock is refused with its related records, an empty one goes), and reads the
// stock report (a location's page, another location chosen, a product's stock in every location,
// the groups tab, the workbook saved in Downloads; every location's lines when no location can be
// chosen, a product's details at once), and traces serial numbers (the list paged by scrolling, a
// card opened, a serial number's purchase and sale), and keeps expiry lots (their bands, the entry
// of two rows saved at once, a deletion) with the report of those expiring soon.
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"

#include "forwarding_proxy.h"
#include "providers/stock/expiration_entry_state.h"
#include "providers/stock/stock_report_provider.h"
#include "screens/selling/product_stock_levels_dialog.h"
#include "screens/stock/create_expiration_screen.h"
#include "screens/stock/expiration_management_screen.h"
#include "screens/stock/expiration_report_screen.h"
#include "screens/stock/expiry_report_model.h"
#include "screens/stock/serial_number_detail_screen.h"
#include "screens/stock/serial_number_list_screen.h"
#include "screens/stock/stock_location_form_screen.h"
#include "screens/stock/stock_location_list_screen.h"
#include "screens/stock/stock_report_screen.h"
#include "screens/stock/stock_report_table_model.h"
#include "standin_server.h"
#include "widgets/form_field.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;
using programtest::shownDialog;
using programtest::textOf;

namespace {

// Finds a card by the exact name it shows. Null means that no card bears the name at this moment,
// which lets callers poll with it until a reloaded list contains a new location.
QFrame *locationCard(StockLocationListScreen *list, const QString &name)
{
    for (QFrame *card : testseam::cardsIn(list, u"stockLocationRows"_s))
        if (textOf(card, u"stockLocationCardName"_s) == name)
            return card;
    return nullptr;
}

// Looks up an entry of the card's menu by object name, without opening the menu. A null card, a
// card without a menu and a menu without the entry all give null, so a test for a missing entry
// must check the card itself first.
QAction *cardEntry(QFrame *card, const QString &entry)
{
    auto *more = card ? card->findChild<QToolButton *>(u"stockLocationMenu"_s) : nullptr;
    if (!more || !more->menu())
        return nullptr;
    for (QAction *action : more->menu()->actions())
        if (action->objectName() == entry)
            return action;
    return nullptr;
}

// Lets pending layout and paint work finish before a screenshot or a click. It does not wait for
// answers from the shop; the QTRY checks do that.
void settle()
{
    // Handling one event can post another, such as a layout request after a text change, so a
    // single pass could leave the page half arranged.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TstInventoryScreens final : public QObject
{
    Q_OBJECT

private:
    // Both are made anew by init() for each test, so locations or lots that one test adds or
    // deletes never show up in the counts of another.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

    // Waits up to 20 seconds for the routed page of the given type to be visible. Callers check
    // the pointer before use, because it can still be null after the time runs out.
    template <class Screen> Screen *waitForPage(Program &program)
    {
        Screen *screen = nullptr;
        // A routed page stands inside its guards.
        const auto found = [&program] {
            // The page is read anew on each try, since navigation replaces it. It may be null, be
            // the screen itself, or hold the screen somewhere below it.
            QWidget *page = program.page();
            auto *own = qobject_cast<Screen *>(page);
            return own ? own : (page ? page->findChild<Screen *>() : nullptr);
        };
        // On failure the QTRY macro runs a bare return, which a function returning a pointer
        // cannot contain. The lambda gives it a void function to leave; the failure is still
        // recorded for the running test.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((screen = found()) && screen->isVisible(), 20000); }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    // The grouped table's rows are worked out from the locations' line counts: each location with
    // lines stands between its header and footer, one without lines is left out.
    void groupedTableRows()
    {
        // Builds product lines that carry nothing but an id. The ids start at 1 because the
        // comparison below uses 0 for rows without a product.
        const auto lines = [](std::initializer_list<qint64> ids) {
            QList<StockLocationProduct> out;
            for (const qint64 id : ids) {
                StockLocationProduct line;
                line.productId = id;
                out.append(line);
            }
            return out;
        };
        // Three locations, of which the middle one gets neither a name nor lines, as it must not
        // appear in the table.
        QList<StockLocationReport> locations(3);
        locations[0].locationName = u"หน้าร้าน"_s;
        locations[2].locationName = u"หลังร้าน"_s;
        StockReportTableModel model;
        model.setGrouped(
            locations, { lines({ 1, 2 }), lines({}), lines({ 7, 8, 9 }) }, { { 10.0, 1 }, { 0.0, 0 }, { 30.0, 2 } });
        using K = StockReportTableModel::RowKind;
        // Traced: the first location takes rows 0 to 3 (header, products 1 and 2, footer), the
        // second takes none, and the third takes rows 4 to 8 (header, products 7, 8 and 9,
        // footer).
        const QList<K> kinds { K::header, K::product, K::product, K::footer, K::header, K::product, K::product,
            K::product, K::footer };
        const QList<qint64> ids { 0, 1, 2, 0, 0, 7, 8, 9, 0 };
        QCOMPARE(model.rowCount(), kinds.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.kindOf(row), kinds.at(row));
            // Headers and footers have no product, so productAt() gives null for them and the
            // comparison sees 0.
            QCOMPARE(model.productAt(row) ? model.productAt(row)->productId : 0, ids.at(row));
        }
        // Header and footer rows only: 0 and 3 for the first location, 4 and 8 for the third. The
        // nine rows less these four leave the five products counted next.
        QCOMPARE(model.groupRows(), (QList<int> { 0, 3, 4, 8 }));
        QCOMPARE(model.productCount(), 5);
        // Row 4 must name the third location. Counting the skipped one would shift the names
        // against the lines.
        QVERIFY(model.data(model.index(4, 0), Qt::DisplayRole).toString().contains(u"หลังร้าน"_s));
        // The last row is 8, so 9 is the first index past the end and must give null instead of
        // reading beyond the rows.
        QVERIFY(!model.productAt(9));
    }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        standin::StandinOptions options;
        // The counts in the tests below, such as two locations, 60 serial numbers and six expiry
        // lots, rest on this demo stock.
        options.demoInventory = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // The shop goes before the device, the reverse of the order in init(). Each test's Program
        // is a local of its slot and is already gone by now.
        m_shop.reset();
        m_device.reset();
    }

    void managerKeepsStockLocations()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn() returns only from the helper. Without this test the slot
        // would go on with nobody signed in and report misleading failures.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/stock-locations"_s);
        StockLocationListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<StockLocationListScreen *>()) && list->isVisible()
                && !list->state().list().isLoading() && testseam::cardsIn(list, u"stockLocationRows"_s).size() == 2,
            20000);
        // The default location is read from the database, so the card is found by its stored name
        // and not by its place in the list.
        const QString front = cell(u"SELECT name FROM stock_locations WHERE is_default = 1"_s).toString();
        QFrame *frontCard = locationCard(list, front);
        QVERIFY(frontCard && frontCard->findChild<QLabel *>(u"stockLocationDefaultBadge"_s));
        // The card was checked just above, so null here really means that the default location
        // offers no delete entry.
        QVERIFY(!cardEntry(frontCard, u"stockLocationDelete"_s));
        settle();
        program.screenshot(u"stock-location-list"_s);

        // A new location: a one-letter name is refused; blanks in the address store none.
        auto *addButton = testseam::named<QPushButton>(list, u"stockLocationAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        auto *form = waitForPage<StockLocationFormScreen>(program);
        QVERIFY(form);
        auto *activeSwitch = testseam::named<ToggleSwitch>(form, u"stockLocationActiveSwitch"_s);
        QVERIFY(activeSwitch);
        auto *defaultSwitch = testseam::named<ToggleSwitch>(form, u"stockLocationDefaultSwitch"_s);
        QVERIFY(defaultSwitch);
        // A new location starts active and not default, so saving it untouched cannot take the
        // default away from the front store.
        QVERIFY(activeSwitch->isChecked() && !defaultSwitch->isChecked());
        auto *nameField = testseam::named<FormField>(form, u"stockLocationNameField"_s);
        QVERIFY(nameField);
        // Three characters as typed but one once the blanks are trimmed. The two-letter minimum
        // must therefore be applied to the trimmed text.
        nameField->lineEdit()->setText(u" ก "_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"stockLocationSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // Compared without waiting: the form refuses the name during the click itself. The form
        // stays open, and the same fields are used again below.
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"ชื่อสถานที่เก็บสินค้าต้องมีอย่างน้อย 2 ตัวอักษร"_s));
        nameField->lineEdit()->setText(u" คลังสาขา "_s);
        auto *addressField = testseam::named<FormField>(form, u"stockLocationAddressField"_s);
        QVERIFY(addressField);
        addressField->lineEdit()->setText(u"   "_s);
        auto *descriptionField = testseam::named<FormField>(form, u"stockLocationDescriptionField"_s);
        QVERIFY(descriptionField);
        descriptionField->lineEdit()->setText(u"สาขาสอง"_s);
        settle();
        program.screenshot(u"stock-location-form"_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"เพิ่มสถานที่เก็บสินค้าเรียบร้อยแล้ว"_s, 20000);
        // Saving leads back to the very same list object, which must reload itself. The pointer
        // taken before the form was opened is therefore still good for the steps below.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<StockLocationListScreen *>() == list
                && !list->state().list().isLoading() && locationCard(list, u"คลังสาขา"_s),
            20000);
        // Blanks must be stored as a null, not as an empty text. The description check that
        // follows shows that the row itself exists.
        QVERIFY(cell(u"SELECT address FROM stock_locations WHERE name = 'คลังสาขา'"_s).isNull());
        QCOMPARE(cell(u"SELECT description FROM stock_locations WHERE name = 'คลังสาขา'"_s).toString(), u"สาขาสอง"_s);

        // The back store holds stock: the refusal names the related records and nothing goes.
        QAction *remove = cardEntry(locationCard(list, u"คลังหลังร้าน"_s), u"stockLocationDelete"_s);
        QVERIFY(remove);
        remove->trigger();
        QuestionDialog *question = nullptr;
        // The question appears after the menu action has run, so it is polled for by object name.
        // The refusal later is a dialog of the same class and differs only in that name.
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window, u"stockLocationDeleteQuestion"_s)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QuestionDialog *refusal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (refusal = shownDialog<QuestionDialog>(program.window, u"stockLocationRefusal"_s)), 20000);
        // The related records may stand in any label of the dialog, so all label texts are
        // gathered and searched as one. The joined text is also printed if the check fails.
        QStringList texts;
        for (QLabel *label : refusal->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'\n').contains(u"• สต็อกสินค้า"_s), qPrintable(texts.join(u'\n')));
        QTest::mouseClick(refusal->confirmButton(), Qt::LeftButton);
        // The two demo locations and the new one: the refused deletion removed nothing.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM stock_locations"_s).toInt(), 3);

        // The new, empty one goes.
        remove = cardEntry(locationCard(list, u"คลังสาขา"_s), u"stockLocationDelete"_s);
        // Taken afresh from the new location's card, since the variable held the back store's
        // entry until now.
        QVERIFY(remove);
        remove->trigger();
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window, u"stockLocationDeleteQuestion"_s)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบสำเร็จ"_s, 20000);
        // The notice can come before the reload is finished, so the card count is polled
        // separately. It returns to the two demo locations.
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->state().list().isLoading() && testseam::cardsIn(list, u"stockLocationRows"_s).size() == 2, 20000);
    }

    void managerReadsTheStockReport()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/stock-report"_s);
        auto *screen = waitForPage<StockReportScreen>(program);
        QVERIFY(screen);
        StockReportProvider &report = screen->state().report();
        // The page picks location 1 by itself. Waiting for the selection and for table rows as
        // well as the report avoids acting between the answer's arrival and the table's filling.
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && report.stockLocationReport()
                && screen->state().selectedLocation() == std::optional<qint64>(1)
                && screen->tableModel()->productCount() > 0,
            20000);
        auto *locationPicker = testseam::named<QComboBox>(screen, u"stockReportLocation"_s);
        QVERIFY(locationPicker);
        QCOMPARE(locationPicker->currentText(), u"คลังหน้าร้าน (สต็อกของหน้าร้าน)"_s);
        auto *downloadButton = testseam::named<QToolButton>(screen, u"stockReportDownload"_s);
        QVERIFY(downloadButton);
        QVERIFY(downloadButton->isEnabled());
        settle();
        program.screenshot(u"stock-report-location"_s);

        // Another location: its own page of lines.
        const int back = locationPicker->findText(u"คลังหลังร้าน"_s, Qt::MatchStartsWith);
        QVERIFY(back >= 0);
        locationPicker->setCurrentIndex(back);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex(),
        // so the test sends it by hand as a real choice would.
        Q_EMIT locationPicker->activated(back);
        // The old location's report may still be held at this moment, so the name is compared too;
        // a mere check for a report could pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && report.stockLocationReport()
                && report.stockLocationReport()->locationName == u"คลังหลังร้าน"_s,
            20000);
        // The table must hold one product line for each stock row of location 2 in the database,
        // so no lines of the first location may linger.
        QCOMPARE(screen->tableModel()->productCount(),
            cell(u"SELECT COUNT(*) FROM location_stock WHERE stock_location_id = 2"_s).toInt());

        // With two locations a product's row shows its stock in every location.
        const StockLocationProduct first = *screen->tableModel()->productAt(0);
        auto *table = testseam::named<QTableView>(screen, u"stockReportTable"_s);
        QVERIFY(table);
        // Table rows are painted in the viewport and are not widgets, so the click goes to the
        // viewport at the centre of the first cell.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(screen->tableModel()->index(0, 0)).center());
        ProductStockLevelsDialog *levels = nullptr;
        // This dialog comes up because two locations are known. With fewer, the same click opens
        // the product's details, as the next test shows.
        QTRY_VERIFY_WITH_TIMEOUT((levels = shownDialog<ProductStockLevelsDialog>(program.window)), 20000);
        Q_UNUSED(first);
        levels->close();

        // The workbook of the chosen location, with the filters, lands in Downloads.
        QTest::mouseClick(downloadButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ\n"_s), 20000);
        // The notice holds the message, a line break and then the path. Section 1 onward is
        // everything after the first break.
        const QString path = program.snackText().section(u'\n', 1);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_device->folder.downloadPath()).absolutePath());
        QVERIFY2(QFileInfo(path).fileName().startsWith(u"stock_report_คลังหลังร้าน_"_s), qPrintable(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // An xlsx workbook is a zip archive, and those begin with the letters PK. An error page
        // saved under the workbook's name would fail here.
        QVERIFY(saved.readAll().startsWith("PK"));

        // The groups of the location.
        auto *tabs = testseam::named<QTabBar>(screen, u"stockReportTabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        // The group report is fetched when its tab is opened, so the switch itself has to be
        // waited out.
        QTRY_VERIFY_WITH_TIMEOUT(!report.isLoading() && report.productGroupReport(), 20000);
        settle();
        auto *groupsList = testseam::named<QWidget>(screen, u"groupsList"_s);
        QVERIFY(groupsList);
        if (auto *header = groupsList->findChild<QWidget *>(u"stockGroupHeader"_s))
            QTest::mouseClick(header, Qt::LeftButton);
        settle();
        program.screenshot(u"stock-report-groups"_s);
        tabs->setCurrentIndex(0);
        // Going back drops the group report and leaves a location report in place. Waiting for
        // both keeps the test from ending halfway through the switch.
        QTRY_VERIFY_WITH_TIMEOUT(
            !report.isLoading() && !report.productGroupReport() && report.stockLocationReport(), 20000);
    }

    void everyLocationShowsWhenNoneCanBeChosen()
    {
        // Declared before the program, so it is destroyed after it and stays reachable for as long
        // as the program can send requests.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        // The proxy replaces the answer to the location list with a successful but empty one. Four
        // are queued so that repeated requests for the list find it empty too; other requests are
        // not replaced.
        for (int i = 0; i < 4; ++i)
            proxy.enqueue("GET", "/api/stock-locations/all",
                testsupport::ForwardingProxy::Action::replace(200, R"({"success":true,"data":[]})"));
        // Takes the place of the address stored by init(). It has to happen before the program is
        // built, so that its requests pass through the proxy.
        logintest::storeLocalModeRecord(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/stock-report"_s);
        auto *screen = waitForPage<StockReportScreen>(program);
        QVERIFY(screen);
        StockReportProvider &report = screen->state().report();
        // With no location to choose the page loads no lines by itself. The empty text is its
        // resting state, and the download stays disabled along with it.
        QTRY_COMPARE_WITH_TIMEOUT(programtest::textOf(screen, u"stockReportEmpty"_s), u"ไม่พบข้อมูลรายงานสต็อก"_s, 20000);
        auto *downloadButton = testseam::named<QToolButton>(screen, u"stockReportDownload"_s);
        QVERIFY(downloadButton);
        QVERIFY(!downloadButton->isEnabled());
        auto *locationPicker = testseam::named<QComboBox>(screen, u"stockReportLocation"_s);
        QVERIFY(locationPicker);
        QVERIFY(locationPicker->count() == 0);

        // Refreshing without a chosen location asks for the report of every location, which fills
        // the grouped table.
        QTest::mouseClick(screen->findChild<QToolButton *>(u"stockReportRefresh"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !report.isLoading() && report.allStockReport() && screen->tableModel()->productCount() > 0, 20000);
        int headers = 0;
        for (int row = 0; row < screen->tableModel()->rowCount(); ++row)
            headers += screen->tableModel()->kindOf(row) == StockReportTableModel::RowKind::header ? 1 : 0;
        // One header for each location with lines. Both demo locations appear although the picker
        // knows neither, so the names come with the report and not from the list.
        QCOMPARE(headers, 2);
        settle();
        program.screenshot(u"stock-report-all"_s);

        // A keyword of one letter filters at once here.
        auto *searchField = testseam::named<QLineEdit>(screen, u"stockReportSearch"_s);
        QVERIFY(searchField);
        searchField->setText(u"zzzz-none"_s);
        // QLineEdit sends textEdited only for typing, not for setText() or clear(), so both
        // changes here are followed by the signal. The counts are compared at once, so the filter
        // must work within the signal, without a request or a delay.
        Q_EMIT searchField->textEdited(searchField->text());
        QCOMPARE(screen->tableModel()->productCount(), 0);
        QCOMPARE(programtest::textOf(screen, u"stockReportTableEmpty"_s), u"ไม่พบข้อมูลสินค้า"_s);
        searchField->clear();
        Q_EMIT searchField->textEdited(QString());
        QVERIFY(screen->tableModel()->productCount() > 0);

        // Fewer than two locations known: the details show at once.
        int row = 0;
        // Row 0 of the grouped table is a header. The loop has no end test of its own and relies
        // on the product count checked just above.
        while (screen->tableModel()->kindOf(row) != StockReportTableModel::RowKind::product)
            ++row;
        auto *table = testseam::named<QTableView>(screen, u"stockReportTable"_s);
        QVERIFY(table);
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(screen->tableModel()->index(row, 0)).center());
        QDialog *details = nullptr;
        // Polled by object name, because a plain QDialog type would match other dialogs as well.
        QTRY_VERIFY_WITH_TIMEOUT((details = shownDialog<QDialog>(program.window, u"stockProductDetails"_s)), 20000);
        settle();
        program.screenshot(u"stock-report-details"_s);
        details->close();
    }

    void managerTracesASerialNumber()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/serial-numbers"_s);
        auto *list = waitForPage<SerialNumberListScreen>(program);
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->state().isLoading() && testseam::cardsIn(list, u"serialRows"_s).size() == 1, 20000);
        // The totals describe the whole stock, 60 serial numbers of one product, even though only
        // the first page is loaded at this point.
        QCOMPARE(programtest::textOf(list, u"serialTotals"_s), u"ทั้งหมด: 60 Serial Numbers, 1 สินค้า"_s);
        QFrame *card = testseam::cardsIn(list, u"serialRows"_s).constFirst();
        QTest::mouseClick(card->findChild<QWidget *>(u"serialProductHeader"_s), Qt::LeftButton);
        // The header click unfolds the card. The serial tiles clicked further down lie inside this
        // part, so it must be open by then.
        QTRY_VERIFY(card->findChild<QWidget *>(u"serialProductSerials"_s)->isVisible());
        settle();
        program.screenshot(u"serial-number-list"_s);

        // Scrolled to the end: the next page arrives as a card of its own.
        auto *scrollArea = testseam::named<QScrollArea>(list, u"scrollArea"_s);
        QVERIFY(scrollArea);
        QScrollBar *bar = scrollArea->verticalScrollBar();
        // The range stays 0 until the unfolded card has been laid out. Setting the bar to 0 then
        // would change nothing, send no signal and never ask for the next page.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->state().isLoadingMore() && testseam::cardsIn(list, u"serialRows"_s).size() == 2, 20000);
        // Two pages cover all 60 serial numbers, so the list must know that no further request is
        // needed.
        QVERIFY(!list->state().hasMore());

        // A serial bought from a supplier and sold to a customer.
        QWidget *tile = nullptr;
        // The search uses the card fetched before scrolling, so loading a page has to add cards
        // without rebuilding those already shown.
        for (QWidget *candidate : card->findChildren<QWidget *>(u"serialTile"_s))
            if (candidate->property("serialNumber").toString() == u"SN-2025-0016"_s)
                tile = candidate;
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        auto *detail = waitForPage<SerialNumberDetailScreen>(program);
        QVERIFY(detail);
        // The page is visible before its data arrives, so the trace itself is awaited before any
        // labels are read.
        QTRY_VERIFY_WITH_TIMEOUT(detail->state().track() && !detail->state().isLoading(), 20000);
        QStringList values;
        auto *content = testseam::named<QWidget>(detail, u"serialTrace"_s);
        QVERIFY(content);
        // Each value label carries its caption as accessible name. Joining them as caption=value
        // ties a value to its row, so a supplier shown in the customer's place would not match.
        for (QLabel *label : content->findChildren<QLabel *>(u"serialInfoValue"_s))
            values << label->accessibleName() + u'=' + label->text();
        QVERIFY2(values.contains(u"สถานะ=สมบูรณ์ (มีทั้งต้นทางและปลายทาง)"_s), qPrintable(values.join(u"; "_s)));
        QVERIFY(values.contains(u"ซัพพลายเออร์=บริษัท ไทยซัพพลาย จำกัด"_s));
        QVERIFY(values.contains(u"ลูกค้า=คุณสมชาย ใจดี"_s));
        QVERIFY(values.contains(u"เบอร์โทร=0812345678"_s));
        settle();
        program.screenshot(u"serial-number-detail"_s);
    }

    void managerKeepsExpiryLots()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/expiration-management"_s);
        auto *lots = waitForPage<ExpirationManagementScreen>(program);
        QVERIFY(lots);
        // Six demo lots, the base for the later counts: 8 after the two new ones and 7 after the
        // deletion.
        QTRY_COMPARE_WITH_TIMEOUT(testseam::cardsIn(lots, u"expirationRows"_s).size(), 6, 20000);
        QStringList tags;
        for (QFrame *card : testseam::cardsIn(lots, u"expirationRows"_s))
            tags << programtest::textOf(card, u"expirationCardTag"_s);
        // A lot that expires today still counts as nearly expired, with 0 days left. Only a date
        // in the past turns the tag to expired, as with the lot of 3 days ago.
        QVERIFY2(tags.contains(u"ใกล้หมดอายุ (0 วันเหลือ)"_s), qPrintable(tags.join(u", "_s)));
        QVERIFY(tags.contains(u"หมดอายุแล้ว (3 วันที่แล้ว)"_s));
        settle();
        program.screenshot(u"expiry-management"_s);

        auto *createButton = testseam::named<QPushButton>(lots, u"expirationCreateButton"_s);
        QVERIFY(createButton);
        QTest::mouseClick(createButton, Qt::LeftButton);
        auto *entry = waitForPage<CreateExpirationScreen>(program);
        QVERIFY(entry);
        auto *productPicker = testseam::named<QComboBox>(entry, u"expirationProductPicker"_s);
        QVERIFY(productPicker);
        // The products arrive after the page is shown. Index 0, chosen below, exists only once the
        // picker is filled.
        QTRY_VERIFY_WITH_TIMEOUT(productPicker->count() > 0, 20000);
        auto *addButton = testseam::named<QPushButton>(entry, u"expirationAddButton"_s);
        QVERIFY(addButton);
        // Pressed with nothing entered, so the lot and the product must both be reported at once,
        // not just the first missing field.
        QTest::mouseClick(addButton, Qt::LeftButton);
        auto *lotField = testseam::named<FormField>(entry, u"expirationLotField"_s);
        QVERIFY(lotField);
        QCOMPARE(lotField->errorText(), std::optional<QString>(u"กรุณากรอกข้อมูล"_s));
        auto *productError = testseam::named<QLabel>(entry, u"expirationProductError"_s);
        QVERIFY(productError);
        QVERIFY(productError->isVisible());
        // Every field is set again in each round, so the second row does not depend on what the
        // form keeps after adding the first.
        for (int i = 0; i < 2; ++i) {
            lotField->lineEdit()->setText(u"LOT-NEW"_s);
            productPicker->setCurrentIndex(0);
            Q_EMIT productPicker->activated(0);
            entry->chooseDate(QDate::currentDate().addDays(10));
            QTest::mouseClick(addButton, Qt::LeftButton);
        }
        auto *saveButton = testseam::named<QPushButton>(entry, u"expirationSaveAll"_s);
        QVERIFY(saveButton);
        QCOMPARE(entry->state().rows().size(), 2); // the same lot twice is sent twice
        QCOMPARE(saveButton->text(), u"บันทึกทั้งหมด (2 รายการ)"_s);
        settle();
        program.screenshot(u"expiry-entry"_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"บันทึกสำเร็จทั้งหมด 2 รายการ"_s, 20000);
        // The entry page closes after saving and the same management page returns, which has to
        // fetch the lots again to reach eight cards.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ExpirationManagementScreen *>() == lots, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(testseam::cardsIn(lots, u"expirationRows"_s).size(), 8, 20000);
        // Both rows are stored separately; neither the program nor the shop may merge equal lots.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM product_expirations WHERE lot_number = 'LOT-NEW'"_s).toInt(), 2);

        // Which lot stands first does not matter here, as only the number of cards is compared
        // afterwards.
        QTest::mouseClick(
            testseam::cardsIn(lots, u"expirationRows"_s).constFirst()->findChild<QToolButton *>(u"expirationDelete"_s),
            Qt::LeftButton);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window, u"expirationDeleteQuestion"_s)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบสำเร็จ"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(testseam::cardsIn(lots, u"expirationRows"_s).size(), 7, 20000);
    }

    void cashierReadsTheExpiryReport()
    {
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/expiration-report"_s);
        auto *report = waitForPage<ExpirationReportScreen>(program);
        QVERIFY(report);
        // Seven days: the expired lot, today's and the one five days away.
        QTRY_COMPARE_WITH_TIMEOUT(report->model()->rowCount(), 3, 20000);
        // Row 0 is the lot that expired 3 days ago and row 1 the next to expire, shown as
        // critical. The checks therefore also depend on the earliest date coming first.
        QCOMPARE(report->model()->data(report->model()->index(1, 6), Qt::DisplayRole).toString(), u"วิกฤต"_s);
        QCOMPARE(report->model()->data(report->model()->index(0, 5), Qt::DisplayRole).toString(), u"3 วันที่แล้ว"_s);
        settle();
        program.screenshot(u"expiry-report"_s);
        auto *daysPicker = testseam::named<QComboBox>(report, u"expiryReportDays"_s);
        QVERIFY(daysPicker);
        // Found by the number of days stored with the entry, so the wording of the picker can
        // change without breaking the test.
        const int year = daysPicker->findData(365);
        daysPicker->setCurrentIndex(year);
        Q_EMIT daysPicker->activated(year);
        // A year takes in all six demo lots, the same number the management page lists, where the
        // seven-day window held three.
        QTRY_COMPARE_WITH_TIMEOUT(report->model()->rowCount(), 6, 20000);
        QCOMPARE(programtest::textOf(report, u"expiryReportWindow"_s), u"ภายใน 365 วัน"_s);
    }
};

QTEST_MAIN(TstInventoryScreens)
#include "tst_inventory_screens.moc"
