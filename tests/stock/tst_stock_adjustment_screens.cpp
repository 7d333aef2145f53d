// The count-sheet screens in the whole program's window against the stand-in shop: a manager
// scans a sheet (a repeated code counts again, a raw material is found ignoring case and blanks,
// a product whose name or barcode only holds the code is not), saves it, opens it, changes a count
// without saving and confirms: the location's stock and the product's total equal the count shown,
// and a second confirmation is refused with the stock kept. A save the server refuses confirms
// nothing, and a confirmation whose answer was lost is sent again without a save, once.
#include "../common/await_task.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "answers_out_of_order.h"
#include "config/local_mode_config.h"
#include "models/products/product.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "screens/stock/stock_adjustment_dialogs.h"
#include "screens/stock/stock_adjustment_form_screen.h"
#include "screens/stock/stock_adjustment_list_screen.h"
#include "stock_screen_support.h"

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstStockAdjustmentScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Id of the raw material that init() adds with 10 pieces at the default location. The expected
    // stocks in the tests are worked out from that 10.
    qint64 m_raw = 0;

    StockAdjustmentListScreen *openList(Program &program)
    {
        program.app->navigator().pushNamed(u"/stock-adjustments"_s);
        StockAdjustmentListScreen *list = nullptr;
        // The QTRY macros leave the enclosing function with a bare `return`, which does not
        // compile in a function that returns a pointer, so they run inside a lambda. A timeout
        // therefore ends only the lambda: the test is already marked as failed, and the caller
        // still gets whatever pointer was found last.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<StockAdjustmentListScreen *>())
                    && list->isVisible() && !list->holder().isLoading(),
                15000);
        }();
        return list;
    }

    StockAdjustmentFormScreen *shownForm(Program &program)
    {
        StockAdjustmentFormScreen *form = nullptr;
        [&] {
            // The cast gives null while another page is on top, so the wait covers the change of
            // page as well as the loading of the sheet itself.
            QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<StockAdjustmentFormScreen *>(program.page()))
                    && !form->state().isLoading() && form->state().adjustment(),
                15000);
            // The products load separately from the sheet. Waiting for a non-empty list keeps a
            // test from scanning a code before there are products to find it in.
            QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<ProductProvider>().isLoading()
                    && !program.scope().get<ProductProvider>().products().isEmpty(),
                15000);
        }();
        return form;
    }

    void logIn(Program &program)
    {
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_raw = stocktest::addProduct(*m_shop, u"แป้งสาลี"_s, u"RAW-777"_s, int(Product::kRawMaterial), 10);
        // The name and the barcode both contain RAW-888 but neither equals it. A scan must not
        // take this product, while a search by text must list it.
        stocktest::addProduct(*m_shop, u"กล่อง RAW-888 พิเศษ"_s, u"XRAW-888X"_s, int(Product::kGeneral), 4);
    }
    void cleanup() { m_shop.reset(); }

    void managerCountsAndConfirms()
    {
        authtest::DeviceWorld office;
        Program program;
        logIn(program);
        if (QTest::currentTestFailed())
            return;
        const qint64 location = stocktest::defaultLocation(*m_shop);
        const qint64 water = standintest::cell(*m_shop, u"SELECT id FROM products ORDER BY id LIMIT 1"_s).toLongLong();
        const QString waterCode
            = standintest::cell(*m_shop, u"SELECT barcode FROM products WHERE id = ?"_s, { water }).toString();
        // Both figures are kept because the product's total may cover more than this one location.
        // The later checks need the change at the location and not just its final stock.
        const double waterBefore = stocktest::stockAt(*m_shop, location, water);
        const double waterTotal = stocktest::totalOf(*m_shop, water);

        StockAdjustmentListScreen *list = openList(program);
        QVERIFY(list);
        QTest::mouseClick(list->findChild<QPushButton *>(u"adjustmentAddButton"_s), Qt::LeftButton);
        StockAdjustmentFormScreen *form = shownForm(program);
        QVERIFY(form);
        // The next document number is fetched from the server after the form is shown, so the
        // header can be checked only once it has arrived.
        QTRY_VERIFY(form->state().holder().nextNumber().has_value());
        QVERIFY(form->state().headerNumber().startsWith(u"เลขที่: ADJ"_s));

        // The sheet takes a scan as soon as it has loaded: the scanner's keys reach it untouched.
        auto *scannerField = testseam::named<QLineEdit>(form, u"adjustmentScanner"_s);
        QVERIFY(scannerField);
        QTRY_COMPARE(form->window()->focusWidget(), static_cast<QWidget *>(scannerField));
        // The keys go to whatever widget has the focus and not to the field directly, so this step
        // works only if the form itself put the focus on the scanner.
        QTest::keyClicks(form->window()->focusWidget(), waterCode);
        QTest::keyClick(form->window()->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(testseam::cardsIn(form, u"adjustmentLineRows"_s).size(), 1);
        // The same code again raises the count of the existing line from 1 to 2 and adds no second
        // line.
        stocktest::scanInto(scannerField, waterCode);
        QTRY_COMPARE(form->state().adjustment()->items.constFirst().countedQuantity, 2.0);
        stocktest::scanInto(scannerField, u"  raw-777 "_s);
        QTRY_COMPARE(testseam::cardsIn(form, u"adjustmentLineRows"_s).size(), 2);
        // A newly scanned product goes to the top, so the first line is now the raw material and
        // the water has moved to second place. The checks on the first line below depend on this
        // order.
        QCOMPARE(form->state().adjustment()->items.constFirst().productId, m_raw);
        QCOMPARE(form->state().adjustment()->items.constFirst().systemQuantity, 10.0);
        stocktest::scanInto(scannerField, u"RAW-888"_s);
        QTRY_COMPARE(program.snackText(), u"ไม่พบสินค้า"_s);
        QCOMPARE(testseam::cardsIn(form, u"adjustmentLineRows"_s).size(), 2);
        QVERIFY(form->state().hasUnsavedChanges());

        // The search dialog opens on the last scanned code (the box whose name holds it is listed,
        // though the scan did not take it); a name finds the raw material again.
        QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentSearch"_s), Qt::LeftButton);
        AdjustmentProductSearchDialog *search = nullptr;
        QTRY_VERIFY((search = programtest::shownDialog<AdjustmentProductSearchDialog>(program.window)));
        auto *searchList = testseam::named<QListView>(search, u"adjustmentSearchList"_s);
        QVERIFY(searchList);
        QCOMPARE(searchList->model()->rowCount(), 1);
        QCOMPARE(searchList->model()->index(0, 0).data().toString(), u"กล่อง RAW-888 พิเศษ"_s);
        auto *searchField = testseam::named<QLineEdit>(search, u"adjustmentSearchField"_s);
        QVERIFY(searchField);
        searchField->setText(u"แป้ง"_s);
        QTRY_COMPARE(searchList->model()->rowCount(), 1);
        // An item view takes its mouse events on the viewport, and visualRect() is given in
        // viewport coordinates, so the click goes there and not to the list widget.
        const QModelIndex first = searchList->model()->index(0, 0);
        QTest::mouseClick(searchList->viewport(), Qt::LeftButton, {}, searchList->visualRect(first).center());
        // The scan counted the raw material once and picking it in the dialog counts it once more,
        // which gives 2. This is also the count its stock must equal after the confirmation.
        QTRY_COMPARE(form->state().adjustment()->items.constFirst().countedQuantity, 2.0);
        QCOMPARE(form->state().adjustment()->items.constFirst().productId, m_raw);

        // A second press while the save runs makes no second sheet.
        auto *save = form->findChild<QPushButton *>(u"adjustmentSave"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(form->state().isBusy());
        // The signal is emitted by hand because a disabled button would swallow a mouse click.
        // This way the save handler itself has to turn the second press away.
        Q_EMIT save->clicked();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && !list->holder().isLoading(), 15000);
        QTRY_COMPARE(testseam::cardsIn(list, u"adjustmentRows"_s).size(), 1);
        QCOMPARE(standintest::cell(*m_shop, u"SELECT COUNT(*) FROM stock_adjustments"_s).toInt(), 1);
        const qint64 id
            = testseam::cardsIn(list, u"adjustmentRows"_s).constFirst()->property("adjustmentId").toLongLong();
        QCOMPARE(standintest::cell(*m_shop, u"SELECT status FROM stock_adjustments WHERE id = ?"_s, { id }).toString(),
            u"draft"_s);

        // Opened again, the water's count is set to 7 in the dialog and confirmed without a save.
        QTest::mouseClick(testseam::cardsIn(list, u"adjustmentRows"_s).constFirst(), Qt::LeftButton);
        form = shownForm(program);
        QVERIFY(form && form->state().isEditMode());
        // The line is looked up by its product and not by position, so the test does not depend on
        // the order in which the server returns the saved lines.
        QFrame *waterLine = nullptr;
        int waterIndex = -1;
        for (int i = 0; i < testseam::cardsIn(form, u"adjustmentLineRows"_s).size(); ++i)
            if (testseam::cardsIn(form, u"adjustmentLineRows"_s).at(i)->property("productId").toLongLong() == water) {
                waterLine = testseam::cardsIn(form, u"adjustmentLineRows"_s).at(i);
                waterIndex = i;
            }
        QVERIFY(waterLine);
        QTest::mouseClick(waterLine->findChild<QToolButton *>(u"adjustmentLineEdit"_s), Qt::LeftButton);
        AdjustmentCountDialog *count = nullptr;
        QTRY_VERIFY((count = programtest::shownDialog<AdjustmentCountDialog>(program.window)));
        auto *field = testseam::named<QLineEdit>(count, u"adjustmentCountField"_s);
        QVERIFY(field);
        // The saved count comes back as "2" with no decimals, which shows that both scans of the
        // water survived the save and the reload.
        QCOMPARE(field->text(), u"2"_s);
        field->setText(u"7"_s);
        QTest::mouseClick(count->findChild<QPushButton *>(u"adjustmentCountSave"_s), Qt::LeftButton);
        // An edited line moves to the top, so the water is read as the first line here wherever it
        // stood before.
        QTRY_COMPARE(form->state().adjustment()->items.constFirst().countedQuantity, 7.0);
        QVERIFY(waterIndex >= 0);
        QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentConfirm"_s), Qt::LeftButton);
        stocktest::answerQuestion(program.window, u"adjustmentConfirmQuestion"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ยืนยันการนับสต็อกสำเร็จ"_s, 10000);
        // The draft on the server still held a count of 2 when confirm was pressed. A stock of 7
        // therefore proves that the change was saved before the confirmation was sent.
        QCOMPARE(stocktest::stockAt(*m_shop, location, water), 7.0);
        // The total moves by the change at this location only. If the location held 50 of a total
        // of 60, a count of 7 would leave 60 + 7 - 50 = 17.
        QCOMPARE(stocktest::totalOf(*m_shop, water), waterTotal + 7.0 - waterBefore);
        QCOMPARE(stocktest::stockAt(*m_shop, location, m_raw), 2.0);
        QCOMPARE(standintest::cell(*m_shop, u"SELECT status FROM stock_adjustments WHERE id = ?"_s, { id }).toString(),
            u"confirmed"_s);

        // A second confirmation is refused and moves nothing.
        StockAdjustmentProvider &holder = program.scope().get<StockAdjustmentProvider>();
        // The provider is called directly because a confirmed sheet offers no confirm button. The
        // checks below keep three outcomes apart: the task finished, it gave an answer, and that
        // answer was false.
        const auto again = awaittest::finish(holder.confirmAdjustment(id));
        QVERIFY(again.done && again.value.has_value());
        QVERIFY(!*again.value);
        QVERIFY(holder.error()->startsWith(u"ไม่สามารถยืนยันเอกสารได้: "_s));
        QCOMPARE(stocktest::stockAt(*m_shop, location, water), 7.0);

        // The confirmed sheet opens read-only, and back leaves at once.
        QTest::mouseClick(list->findChild<QToolButton *>(u"adjustmentRefresh"_s), Qt::LeftButton);
        QTRY_VERIFY(!testseam::cardsIn(list, u"adjustmentRows"_s).isEmpty());
        QTest::mouseClick(testseam::cardsIn(list, u"adjustmentRows"_s).constFirst(), Qt::LeftButton);
        form = shownForm(program);
        QVERIFY(form && form->state().isConfirmed());
        QVERIFY(!form->findChild<QToolButton *>(u"adjustmentConfirm"_s)->isVisible());
        scannerField = testseam::named<QLineEdit>(form, u"adjustmentScanner"_s);
        QVERIFY(scannerField);
        QVERIFY(!scannerField->isVisible());
        // No question is answered here: the sheet has no unsaved changes, so the list must come
        // back without one.
        QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentBack"_s), Qt::LeftButton);
        QTRY_VERIFY(list->isVisible());
    }

    // The sheet is moved to a second location that then goes away: the save is refused, and the
    // draft stored for the first location is not confirmed.
    void refusedSaveConfirmsNothing()
    {
        authtest::DeviceWorld office;
        // The location is added before the program starts, so that it is among the choices when
        // the form fills its picker.
        const qint64 second = stocktest::addLocation(*m_shop, u"คลังหลังร้าน"_s);
        Program program;
        logIn(program);
        if (QTest::currentTestFailed())
            return;
        const qint64 location = stocktest::defaultLocation(*m_shop);
        StockAdjustmentListScreen *list = openList(program);
        QVERIFY(list);
        QTest::mouseClick(list->findChild<QPushButton *>(u"adjustmentAddButton"_s), Qt::LeftButton);
        StockAdjustmentFormScreen *form = shownForm(program);
        QVERIFY(form);
        QCOMPARE(form->state().chosenLocationId(), std::optional<qint64>(location));
        auto *scannerField = testseam::named<QLineEdit>(form, u"adjustmentScanner"_s);
        QVERIFY(scannerField);
        stocktest::scanInto(scannerField, u"RAW-777"_s);
        QTRY_COMPARE(testseam::cardsIn(form, u"adjustmentLineRows"_s).size(), 1);
        QTest::mouseClick(form->findChild<QPushButton *>(u"adjustmentSave"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && testseam::cardsIn(list, u"adjustmentRows"_s).size() == 1, 15000);
        const qint64 id
            = testseam::cardsIn(list, u"adjustmentRows"_s).constFirst()->property("adjustmentId").toLongLong();

        QTest::mouseClick(testseam::cardsIn(list, u"adjustmentRows"_s).constFirst(), Qt::LeftButton);
        form = shownForm(program);
        QVERIFY(form);
        auto *picker = form->findChild<QComboBox *>(u"adjustmentLocation"_s);
        const int secondIndex = picker->findData(second);
        QVERIFY(secondIndex >= 0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is emitted by hand on the next line.
        picker->setCurrentIndex(secondIndex);
        Q_EMIT picker->activated(secondIndex);
        // Choosing another location empties the sheet, since the system quantities on its lines
        // belong to the location they were read for.
        QTRY_VERIFY(form->state().adjustment()->items.isEmpty());
        scannerField = testseam::named<QLineEdit>(form, u"adjustmentScanner"_s);
        QVERIFY(scannerField);
        stocktest::scanInto(scannerField, u"RAW-777"_s);
        QTRY_COMPARE(testseam::cardsIn(form, u"adjustmentLineRows"_s).size(), 1);
        // The raw material has no stock row at the second location, so its system quantity is 0
        // here although the default location holds 10.
        QCOMPARE(form->state().adjustment()->items.constFirst().systemQuantity, 0.0);
        // The row is deleted behind the program's back. The form still offers the location, and
        // only the server can find out that it is gone.
        QVERIFY(stocktest::exec(*m_shop, u"DELETE FROM stock_locations WHERE id = ?"_s, { second }));

        QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentConfirm"_s), Qt::LeftButton);
        stocktest::answerQuestion(program.window, u"adjustmentConfirmQuestion"_s, true);
        // The message is the one for a failed change and not for a failed confirmation, so the run
        // stopped at the save and the confirmation was not reached.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"ไม่สามารถแก้ไขเอกสารได้: "_s), 15000);
        QCOMPARE(program.page(), form);
        QCOMPARE(form->state().adjustment()->items.size(), 1);
        QCOMPARE(standintest::cell(*m_shop, u"SELECT status FROM stock_adjustments WHERE id = ?"_s, { id }).toString(),
            u"draft"_s);
        QCOMPARE(stocktest::stockAt(*m_shop, location, m_raw), 10.0);

        // Back asks before the unsaved line is lost.
        QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentBack"_s), Qt::LeftButton);
        stocktest::answerQuestion(program.window, u"adjustmentLeaveQuestion"_s, true);
        QTRY_VERIFY(list->isVisible());
    }

    // The answer to a confirmation is lost after the server applied it: pressing confirm again sends
    // the kept key without saving the now confirmed sheet first, so it succeeds and moves the stock once.
    void aLostConfirmationAnswerIsSentAgainWithoutASave()
    {
        authtest::DeviceWorld office;
        Program program;
        logIn(program);
        if (QTest::currentTestFailed())
            return;
        const qint64 location = stocktest::defaultLocation(*m_shop);
        StockAdjustmentProvider &holder = program.scope().get<StockAdjustmentProvider>();
        // The draft is created through the provider because the form's own steps are not the
        // subject here. A count of 6 against 10 gives one known change of -4.
        StockAdjustment sheet;
        sheet.stockLocationId = location;
        StockAdjustmentItem line;
        line.productId = m_raw;
        line.systemQuantity = 10;
        line.countedQuantity = 6;
        sheet.items = { line };
        QVERIFY(awaittest::finish(holder.createAdjustment(sheet)).value.value_or(false));
        const qint64 id = *holder.currentAdjustment()->id;
        StockAdjustmentListScreen *list = openList(program);
        QVERIFY(list);
        QTRY_COMPARE(testseam::cardsIn(list, u"adjustmentRows"_s).size(), 1);
        QTest::mouseClick(testseam::cardsIn(list, u"adjustmentRows"_s).constFirst(), Qt::LeftButton);
        StockAdjustmentFormScreen *form = shownForm(program);
        QVERIFY(form);

        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        const QByteArray confirmPath = "/api/stock-adjustments/" + QByteArray::number(id) + "/confirm";
        // The server receives the request and applies it, but the program never gets the answer.
        // One action is queued, so the second confirmation gets its answer in the normal way.
        proxy.enqueue("POST", confirmPath, testsupport::ForwardingProxy::Action::dropAfterAnswer());
        const QByteArray savePath = "/api/stock-adjustments/" + QByteArray::number(id);
        const auto confirm = [&program, form] {
            QTest::mouseClick(form->findChild<QToolButton *>(u"adjustmentConfirm"_s), Qt::LeftButton);
            stocktest::answerQuestion(program.window, u"adjustmentConfirmQuestion"_s, true);
        };
        confirm();
        // Both conditions are needed: the first says the server has dealt with the request, the
        // second that the form has noticed the loss and can be pressed again.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.answeredCount("POST", confirmPath) == 1 && !form->state().isBusy(), 15000);
        QCOMPARE(program.page(), form);
        QCOMPARE(stocktest::stockAt(*m_shop, location, m_raw), 6.0);
        const int saves = proxy.answeredCount("PUT", savePath);

        confirm();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ยืนยันการนับสต็อกสำเร็จ"_s, 10000);
        QCOMPARE(proxy.answeredCount("PUT", savePath), saves);
        QCOMPARE(proxy.answeredCount("POST", confirmPath), 2);
        // Had the change of -4 been applied a second time, the stock would be 2 instead of 6.
        QCOMPARE(stocktest::stockAt(*m_shop, location, m_raw), 6.0);
        QCOMPARE(standintest::cell(*m_shop, u"SELECT status FROM stock_adjustments WHERE id = ?"_s, { id }).toString(),
            u"confirmed"_s);
    }

    // Two status chips answered out of order: the list keeps the sheets the newer one asked for.
    void aSlowerOlderFilterDoesNotReplaceTheNewer()
    {
        authtest::DeviceWorld office;
        Program program;
        logIn(program);
        if (QTest::currentTestFailed())
            return;
        StockAdjustmentProvider &holder = program.scope().get<StockAdjustmentProvider>();
        StockAdjustment sheet;
        sheet.stockLocationId = stocktest::defaultLocation(*m_shop);
        StockAdjustmentItem line;
        line.productId = m_raw;
        line.systemQuantity = 10;
        line.countedQuantity = 9;
        sheet.items = { line };
        QVERIFY(awaittest::finish(holder.createAdjustment(sheet)).value.value_or(false));
        QVERIFY(awaittest::finish(holder.confirmAdjustment(*holder.currentAdjustment()->id)).value.value_or(false));
        // The local `sheet` has no id, so sending it again makes a second document. The shop now
        // holds one confirmed sheet and one draft, and each status matches exactly one of them.
        QVERIFY(awaittest::finish(holder.createAdjustment(sheet)).value.value_or(false));
        StockAdjustmentListScreen *list = openList(program);
        QVERIFY(list);
        QTRY_COMPARE(testseam::cardsIn(list, u"adjustmentRows"_s).size(), 2);
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        const auto chip = [list](int index) {
            QTest::mouseClick(list->findChild<QPushButton *>(u"adjustmentChip%1"_s.arg(index)), Qt::LeftButton);
        };
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/stock-adjustments", [&chip] { chip(1); }, [&chip] { chip(2); },
                [list] {
                    // The number of cards alone proves little, since a list holding just the draft
                    // would also have one. The status text on the card tells which answer the list
                    // kept.
                    return !list->holder().isLoading() && testseam::cardsIn(list, u"adjustmentRows"_s).size() == 1
                        && programtest::textOf(
                               testseam::cardsIn(list, u"adjustmentRows"_s).constFirst(), u"adjustmentCardStatus"_s)
                        == u"ยืนยันแล้ว"_s;
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(list->holder().statusFilter(), std::optional<QString>(u"confirmed"_s));
    }
};

QTEST_MAIN(TstStockAdjustmentScreens)
#include "tst_stock_adjustment_screens.moc"
