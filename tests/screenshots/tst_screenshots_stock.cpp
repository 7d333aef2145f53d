// Pictures of the stock pages: locations, the stock report, serial numbers and expiry lots;
// the adjustment and transfer documents with their dialogs; and the countings with the
// documents they are compared with.
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "core/coro.h"
#include "core/ui/navigator.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "routes/counting_routes.h"
#include "routes/document_routes.h"
#include "screens/counting/counting_comparison_dialog.h"
#include "screens/counting/counting_form_screen.h"
#include "screens/counting/counting_list_screen.h"
#include "screens/counting/counting_quantity_dialog.h"
#include "screens/counting/document_detail_screen.h"
#include "screens/counting/document_list_screen.h"
#include "screens/counting/document_selection_dialog.h"
#include "screens/stock/create_expiration_screen.h"
#include "screens/stock/expiration_management_screen.h"
#include "screens/stock/expiration_report_screen.h"
#include "screens/stock/expiry_report_model.h"
#include "screens/stock/serial_number_detail_screen.h"
#include "screens/stock/serial_number_list_screen.h"
#include "screens/stock/stock_adjustment_dialogs.h"
#include "screens/stock/stock_adjustment_form_screen.h"
#include "screens/stock/stock_adjustment_list_screen.h"
#include "screens/stock/stock_location_form_screen.h"
#include "screens/stock/stock_location_list_screen.h"
#include "screens/stock/stock_report_screen.h"
#include "screens/stock/stock_report_table_model.h"
#include "screens/stock/stock_transfer_dialogs.h"
#include "screens/stock/stock_transfer_form_screen.h"
#include "screens/stock/stock_transfer_list_screen.h"

#include <QFrame>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Three walks through the stock pages, each with a Program of its own. Their data comes in
// different ways: the inventory pages use the shop's demo stock, the documents are created through
// the program's own providers after sign-in, and the countings are seeded straight into the
// database. The waits count cards against that data, so a change in what is seeded has to be
// matched here. Pages opened by route are searched for inside the current page, while forms pushed
// directly are the current page themselves.
class TestScreenshotsStock final : public ScreenshotTest
{
    Q_OBJECT

private:
    // A stock page pushed on the navigator and shot once its state has loaded.
    // `opened` tells a page whose load starts only after it is first shown (so it is not loading
    // yet right after the push) that its load has ended.
    template <class Page, class Opened = bool (*)(Page *)>
    Page *shootStockPage(
        Program &program, Page *page, const QString &name, Opened opened = [](Page *) { return true; })
    {
        // Works for any page whose state() offers isLoading(). The page stays on the navigator
        // afterwards, so the caller pops it, or goes on using the returned pointer until it does.
        program.nav().push(page);
        // The QTRY macros leave the enclosing function with a bare return, which a function
        // returning a pointer does not allow, so the wait sits in a lambda of its own. On a
        // timeout only the lambda is left: the test is marked as failed, but the picture is still
        // taken.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && !page->state().isLoading() && opened(page), 30000); }();
        shoot(program, name);
        return page;
    }

private Q_SLOTS:
    void inventoryPages_data() { languageRows(); }
    void inventoryPages()
    {
        // The shop is started anew with demo stock, because the waits below expect exactly its two
        // locations and six expiry lots.
        standin::StandinOptions withStock;
        withStock.demoInventory = true;
        QVERIFY2(restartShop(withStock), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/stock-locations"_s);
        StockLocationListScreen *locations = nullptr;
        // The state finishes loading before the rows need to be built, so the cards are counted as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT((locations = program.page()->findChild<StockLocationListScreen *>())
                && !locations->state().list().isLoading()
                && testseam::cardsIn(locations, u"stockLocationRows"_s).size() == 2,
            30000);
        shoot(program, u"stock_location_list"_s);
        auto *addButton = testseam::named<QPushButton>(locations, u"stockLocationAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        // The button pushes the form as the current page, so a cast of the page is enough to tell
        // that it has opened.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<StockLocationFormScreen *>(program.page()), 30000);
        shoot(program, u"stock_location_form"_s);

        program.nav().pushReplacementNamed(u"/stock-report"_s);
        StockReportScreen *report = nullptr;
        // The report depends on a chosen location, so the wait covers the choice, the load that
        // follows it and at least one product in the table.
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<StockReportScreen *>())
                && report->state().selectedLocation() && !report->state().report().isLoading()
                && report->tableModel()->productCount() > 0,
            30000);
        shoot(program, u"stock_report_location"_s);
        auto *tabs = testseam::named<QTabBar>(report, u"stockReportTabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        // Just after the tab changes, isLoading() may still be false because the new load has not
        // begun. The presence of the group report is what proves that the switch is complete.
        QTRY_VERIFY_WITH_TIMEOUT(
            !report->state().report().isLoading() && report->state().report().productGroupReport(), 30000);
        shoot(program, u"stock_report_groups"_s);
        // Returning to the first tab drops the group report again. Waiting for that lets the load
        // end before the page is replaced.
        tabs->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            !report->state().report().isLoading() && !report->state().report().productGroupReport(), 30000);

        program.nav().pushReplacementNamed(u"/serial-numbers"_s);
        SerialNumberListScreen *serials = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((serials = program.page()->findChild<SerialNumberListScreen *>())
                && !serials->state().isLoading() && !testseam::cardsIn(serials, u"serialRows"_s).isEmpty(),
            30000);
        // The first product's card is clicked on its header, so the picture shows the list after
        // that card has reacted. The wait above has made sure there is a first card.
        QTest::mouseClick(
            testseam::cardsIn(serials, u"serialRows"_s).constFirst()->findChild<QWidget *>(u"serialProductHeader"_s),
            Qt::LeftButton);
        shoot(program, u"serial_number_list"_s);
        // Opened directly by a serial number from the demo stock, without going through the list.
        // The page counts as ready when its track has arrived.
        program.nav().push(new SerialNumberDetailScreen(program.scope(), u"SN-2025-0016"_s));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SerialNumberDetailScreen *>(program.page())
                && qobject_cast<SerialNumberDetailScreen *>(program.page())->state().track(),
            30000);
        shoot(program, u"serial_number_detail"_s);

        program.nav().pushReplacementNamed(u"/expiration-management"_s);
        ExpirationManagementScreen *lots = nullptr;
        // All six demo lots must have their cards before the picture is taken.
        QTRY_VERIFY_WITH_TIMEOUT((lots = program.page()->findChild<ExpirationManagementScreen *>())
                && testseam::cardsIn(lots, u"expirationRows"_s).size() == 6,
            30000);
        shoot(program, u"expiration_management"_s);
        auto *createButton = testseam::named<QPushButton>(lots, u"expirationCreateButton"_s);
        QVERIFY(createButton);
        QTest::mouseClick(createButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CreateExpirationScreen *>(program.page()), 30000);
        shoot(program, u"expiration_entry"_s);
        program.nav().pushReplacementNamed(u"/expiration-report"_s);
        ExpirationReportScreen *expiring = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (expiring = program.page()->findChild<ExpirationReportScreen *>()) && expiring->model()->rowCount() > 0,
            30000);
        shoot(program, u"expiration_report"_s);
        reportFaults();
    }

    void stockDocumentPages_data() { languageRows(); }
    void stockDocumentPages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, QString()));

        // A confirmed sheet and a draft of the shop's first products.
        auto &sheets = program.scope().get<StockAdjustmentProvider>();
        // A failed call leaves no value, and value_or() turns that into an empty list, so the
        // check below catches both a failure and a shop without locations.
        const QList<StockLocation> locations
            = tasktest::run(program.scope().get<StockLocationProvider>().getAllStockLocations())
                  .value.value_or(QList<StockLocation>());
        QVERIFY(!locations.isEmpty());
        StockAdjustment sheet;
        sheet.stockLocationId = locations.constFirst().id;
        for (const qint64 product : { 1, 2, 3 }) {
            const auto stock = tasktest::run(sheets.getProductStock(sheet.stockLocationId, product)).value;
            // Two levels are checked: the outer value is missing when the call failed, the inner
            // one when the product has no stock record.
            QVERIFY(stock && *stock);
            StockAdjustmentItem line;
            line.productId = product;
            line.productName = (*stock)->productName;
            line.systemQuantity = (*stock)->currentQuantity;
            // Gives one line of each kind: product 1 is counted one short (1 - 2 = -1), product 2
            // matches the system quantity, and product 3 is one over (3 - 2 = +1).
            line.countedQuantity = (*stock)->currentQuantity + double(product) - 2;
            sheet.items.append(line);
        }
        sheet.notes = u"นับประจำเดือน"_s;
        QVERIFY(tasktest::run(sheets.createAdjustment(sheet)).value.value_or(false));
        // The provider's current adjustment is the one just created. The id has to be read now,
        // because the second createAdjustment() below puts the draft in its place.
        const qint64 confirmedId = *sheets.currentAdjustment()->id;
        QVERIFY(tasktest::run(sheets.confirmAdjustment(confirmedId)).value.value_or(false));
        // The same sheet is sent again for the draft, so its system quantities are those read
        // before the first sheet was confirmed.
        QVERIFY(tasktest::run(sheets.createAdjustment(sheet)).value.value_or(false));
        const qint64 draftId = *sheets.currentAdjustment()->id;

        program.nav().pushReplacementNamed(u"/stock-adjustments"_s);
        StockAdjustmentListScreen *sheetList = nullptr;
        // The two cards are the confirmed sheet and the draft made above.
        QTRY_VERIFY_WITH_TIMEOUT((sheetList = program.page()->findChild<StockAdjustmentListScreen *>())
                && sheetList->isVisible() && testseam::cardsIn(sheetList, u"adjustmentRows"_s).size() == 2,
            30000);
        shoot(program, u"stock_adjustment_list"_s);
        // The same form is shown three ways: without an id it starts a new sheet, with the
        // confirmed id it shows a finished one, and with the draft's id one that can still be
        // edited. Each is popped before the next is pushed, except the draft, which the dialogs
        // below need.
        shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), std::nullopt), u"stock_adjustment_form_new"_s);
        program.nav().pop();
        shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), confirmedId), u"stock_adjustment_form_confirmed"_s);
        program.nav().pop();
        auto *draft = shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), draftId), u"stock_adjustment_form_draft"_s);
        // editCount() waits for its dialog to be answered, so running it to the end here would
        // block the test. Detached, it opens the dialog for the first line and leaves the test
        // free to find and shoot it.
        core::runDetached(draft->editCount(0), u"screenshots"_s);
        AdjustmentCountDialog *count = nullptr;
        // The dialog is created by the detached call, so it is looked up again on each try until
        // it exists and is visible.
        QTRY_VERIFY((count = program.window.findChild<AdjustmentCountDialog *>()) && count->isVisible());
        shootDialog(count, u"stock_adjustment_count"_s);
        core::runDetached(draft->showProductSearch(), u"screenshots"_s);
        AdjustmentProductSearchDialog *search = nullptr;
        QTRY_VERIFY((search = program.window.findChild<AdjustmentProductSearchDialog *>()) && search->isVisible());
        shootDialog(search, u"stock_adjustment_search"_s);
        program.nav().pop();

        // Transfers to a second location: a draft with a line in packs, and a completed one.
        auto &transfers = program.scope().get<StockTransferProvider>();
        // The id 0 stands for a location not yet stored. If the call fails, the fallback is a
        // default StockLocation, and the check for a positive id is there to catch that.
        const StockLocation second = tasktest::run(
            program.scope().get<StockLocationProvider>().createStockLocation(StockLocation { 0, u"คลังหลังร้าน"_s, {}, {},
                true, false, {}, {} })).value.value_or(StockLocation {});
        QVERIFY(second.id > 0);
        // The first line carries a packaging with its name and numbers. The second leaves the
        // packaging fields unset and has a note instead, so the form is shown with both kinds of
        // line.
        QList<StockTransferItemRequest> moved { { 1, 12, std::nullopt, u"แพ็ค 6"_s, 90, 6 },
            { 2, 3, u"ฝากชั้นบน"_s, std::nullopt, std::nullopt, std::nullopt } };
        std::optional<StockTransfer> completed;
        // The first pass creates a transfer and confirms it, the second leaves its transfer as a
        // draft.
        for (int i = 0; i < 2; ++i) {
            // Asked for on each pass, after the earlier transfer has been stored. value_or() folds
            // a failed call and a missing number into one empty optional, so a single check covers
            // both.
            const std::optional<QString> number
                = tasktest::run(transfers.getNextTransferNumber()).value.value_or(std::nullopt);
            QVERIFY(number);
            // The lines are copied into the request, which is then moved into the call, so the
            // list is intact for the second pass.
            CreateStockTransferRequest request { *number, sheet.stockLocationId, second.id, u"เติมของ"_s, moved };
            const auto created
                = tasktest::run(transfers.createStockTransfer(std::move(request))).value.value_or(std::nullopt);
            QVERIFY(created);
            if (i == 0) {
                QVERIFY(tasktest::run(transfers.confirmStockTransfer(created->id)).value.value_or(false));
                completed = created;
            }
        }
        // The form shows a Thai "loading..." in place of its number until its load has ended, and
        // right after the push it may not report loading yet. This text has to stay equal to the
        // form's own: if they differ, the check passes at once and the picture may be taken too
        // early.
        const auto transferOpened
            = [](StockTransferFormScreen *form) { return form->state().numberText() != u"กำลังโหลด..."_s; };
        program.nav().pushReplacementNamed(u"/stock-transfers"_s);
        StockTransferListScreen *transferList = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((transferList = program.page()->findChild<StockTransferListScreen *>())
                && transferList->isVisible() && testseam::cardsIn(transferList, u"transferRows"_s).size() == 2
                && !transferList->holder().isLoading(),
            30000);
        shoot(program, u"stock_transfer_list"_s);
        // The draft was created second and is taken from the front, so this relies on the list
        // giving the newest transfer first. The wait for two cards makes sure that the first and
        // the last are different transfers. Both are copied, and the forms below are built from
        // the copies.
        const StockTransfer draftTransfer = transferList->holder().transfers().constFirst();
        const StockTransfer doneTransfer = transferList->holder().transfers().constLast();
        shootStockPage(program, new StockTransferFormScreen(program.scope(), std::nullopt),
            u"stock_transfer_form_new"_s, transferOpened);
        program.nav().pop();
        shootStockPage(program, new StockTransferFormScreen(program.scope(), doneTransfer),
            u"stock_transfer_form_completed"_s, transferOpened);
        program.nav().pop();
        auto *transferForm = shootStockPage(program, new StockTransferFormScreen(program.scope(), draftTransfer),
            u"stock_transfer_form_draft"_s, transferOpened);
        QVERIFY(transferForm->state().lines().size() == 2);
        core::runDetached(transferForm->editItem(0), u"screenshots"_s);
        TransferLineDialog *lineDialog = nullptr;
        QTRY_VERIFY((lineDialog = program.window.findChild<TransferLineDialog *>()) && lineDialog->isVisible());
        shootDialog(lineDialog, u"stock_transfer_edit_line"_s);
        // Like the line editor, addItem() waits for its dialog, so it runs detached while the test
        // takes the picture.
        core::runDetached(transferForm->addItem(), u"screenshots"_s);
        TransferProductDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = program.window.findChild<TransferProductDialog *>()) && picker->isVisible(), 30000);
        shootDialog(picker, u"stock_transfer_product"_s);
        // The form's wait for the picker ends (and lets the dialog go) before the program does.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<TransferProductDialog *>(), 30000);
        program.nav().pop();
        reportFaults();
    }

    void countingPages_data() { languageRows(); }
    void countingPages()
    {
        // A freshly started shop, so that the counts of two countings and two documents below are
        // not upset by what an earlier test left behind.
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        // Taken after the restart, because the connection belongs to the shop that is now running.
        QSqlDatabase db = m_shop->database();
        QString seedError;
        // Both seeds get the same fixed time instead of the current one, so the dates on the pages
        // do not change from run to run.
        QVERIFY2(
            standin::CountingRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        QVERIFY2(
            standin::DocumentRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/countings"_s);
        CountingListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<CountingListScreen *>()) && list->isVisible()
                && list->findChildren<QFrame *>(u"countingCard"_s).size() == 2,
            30000);
        shoot(program, u"counting_list"_s);

        QSqlQuery query(db);
        // The id is looked up instead of assumed. The check fails both when the query is refused
        // and when no counting has status 1.
        QVERIFY(query.exec(u"SELECT id FROM stock_counts WHERE status = 1"_s) && query.next());
        const qint64 draft = query.value(0).toLongLong();
        // The route receives the counting's id as an argument, and the form loads that counting by
        // itself. Its save button becoming visible is taken as the sign that it is ready.
        program.nav().pushReplacementNamed(u"/counting_form"_s, QVariantMap { { u"counting_id"_s, draft } });
        CountingFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = program.page()->findChild<CountingFormScreen *>()) && form->isVisible()
                && testseam::named<QPushButton>(form, u"countingSaveButton"_s)->isVisible(),
            30000);
        shoot(program, u"counting_form"_s);
        // The provider's cache is filled by the form opened just above, so it must not be read
        // earlier. The line is copied and handed to the quantity dialog.
        CountingProvider &counting = program.scope().get<CountingProvider>();
        const CountingCacheItem line = counting.cache()->items.first();
        // A packaging made up for the picture: a box of 12 tied to the line's own product, so the
        // dialog has a package to offer beside the single unit. It is never stored in the shop.
        ProductPackaging box;
        box.id = 1;
        box.productId = line.productId;
        box.name = u"ลัง"_s;
        box.quantityPerPackage = 12;
        auto *quantity
            = new CountingQuantityDialog(line.productName, u"8850000000010"_s, { box }, line, true, &program.window);
        // open() returns at once, whereas exec() would hold the test until somebody closed the
        // dialog.
        quantity->open();
        shootDialog(quantity, u"dialog_counting_quantity"_s);
        quantity->reject();
        // Deleted directly, as the window that is its parent would otherwise keep it alive under
        // the dialogs that follow.
        delete quantity;

        DocumentProvider &documents = program.scope().get<DocumentProvider>();
        auto *selection = new DocumentSelectionDialog(documents, &program.window);
        selection->open();
        // Both the provider's load and the two cards are awaited, since the document id below is
        // taken from what the dialog offers.
        QTRY_VERIFY_WITH_TIMEOUT(
            !selection->isLoading() && selection->findChildren<QFrame *>(u"documentSelectionCard"_s).size() == 2,
            30000);
        shootDialog(selection, u"dialog_document_selection"_s);
        // Read before the dialog is deleted, because the list belongs to it. The id is used twice
        // more: for the comparison and for the document's detail page.
        const qint64 receipt = selection->offered().constLast().id;
        selection->reject();
        delete selection;
        // Sets the chosen document against the draft counting. The confirm button appears once the
        // comparison is ready, and it serves as that sign only: the test never presses it and
        // rejects the dialog, so the draft is not changed through it.
        auto *comparison = new CountingComparisonDialog(documents, counting, receipt, draft, &program.window);
        comparison->open();
        auto *confirmButton = testseam::named<QPushButton>(comparison, u"comparisonConfirm"_s);
        QVERIFY(confirmButton);
        QTRY_VERIFY_WITH_TIMEOUT(confirmButton->isVisible(), 30000);
        shootDialog(comparison, u"dialog_counting_comparison"_s);
        comparison->reject();
        delete comparison;

        program.nav().pushReplacementNamed(u"/documents"_s);
        DocumentListScreen *documentList = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((documentList = program.page()->findChild<DocumentListScreen *>())
                && documentList->isVisible() && documentList->findChildren<QFrame *>(u"documentCard"_s).size() == 2,
            30000);
        shoot(program, u"document_list"_s);
        // The same document as in the comparison, passed by id. The page may be visible before its
        // document has arrived, hence the extra check of isShowingDocument().
        program.nav().pushReplacementNamed(u"/document_detail"_s, QVariantMap { { u"document_id"_s, receipt } });
        DocumentDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->isShowingDocument(),
            30000);
        shoot(program, u"document_detail"_s);
        reportFaults();
    }
};

// As the test class is declared in this .cpp file, its moc output is included after it; without
// that the Q_OBJECT parts would be missing when linking.
QTEST_MAIN(TestScreenshotsStock)
#include "tst_screenshots_stock.moc"
