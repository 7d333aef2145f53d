// The quotation screens in the program's own tree of holders against the stand-in shop: a cart
// turned into a quotation through the dialog, found in the list, opened, printed as A4 PDF and
// loaded back into the cart; the dialog's refusals; the list's paging and filter dialog.
#include "../api/api_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "json_reply.h"
#include "providers/login/auth_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/quotations/create_quotation_dialog.h"
#include "screens/quotations/quotation_detail_screen.h"
#include "screens/quotations/quotation_list_screen.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/special_tool_panel.h"
#include "services/quotations/quotation_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Reads the records straight from the shop's database, in the order they were created, so a test
// sees what was stored and not what a screen shows.
QList<QJsonObject> storedQuotations(standin::StandinServer &shop)
{
    QList<QJsonObject> records;
    QSqlQuery query(shop.database());
    query.exec(u"SELECT record FROM quotations ORDER BY id"_s);
    while (query.next())
        records << QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
    return records;
}

// A missing widget fails the test here instead of crashing it. QVERIFY leaves just this function,
// though, so the caller runs on to its next check.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void clickRow(QListView *view, int row)
{
    // The rectangle is in the coordinates of the viewport, so the click goes to the viewport and
    // not to the view itself. The row has to be scrolled into sight already.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Each test starts a shop, registers the program's providers and logs in, then works the screens
// with clicks. Dialog, list, detail and test share the providers in the scope, so the cart a test
// fills is the one the dialog sends and the detail loads into. What was stored is checked in the
// shop's database.
class TestQuotationScreens final : public QObject
{
    Q_OBJECT

private:
    // The members are released in the order cleanup gives, which is not simply the reverse of this
    // list.
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    // Hands out the cart registered in the scope, the same one the screens use, so a change made
    // through it is seen by them at once.
    CartProvider &cart() const { return m_scope->get<CartProvider>(); }

    CreateQuotationDialog *openDialog()
    {
        // A plain label stands in for the counter, which is enough for tests that are about the
        // dialog alone.
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        // The dialog is started without waiting for it to finish, so the test can go on and click
        // in it.
        core::runDetached(CreateQuotationDialog::open(*m_scope, &m_host->window), u"test"_s);
        CreateQuotationDialog *dialog = nullptr;
        // The checking macros leave with a bare return, which a function returning a pointer does
        // not allow. The lambda gives them a void function to leave, and after a failure the code
        // below it still runs.
        [&] {
            QTRY_VERIFY((dialog = m_host->window.findChild<CreateQuotationDialog *>()) && dialog->isVisible()
                && !dialog->isLoadingCustomers());
        }();
        return dialog;
    }

    // The counter as the program shows it, with the shop using quotations: its tool panel's
    // button opens the dialog.
    CreateQuotationDialog *openDialogFromTheCounter()
    {
        SettingsProvider &settings = m_scope->get<SettingsProvider>();
        QSqlQuery sql(m_shop->database());
        [&] {
            // The stand-in makes its settings table on the first read.
            QVERIFY(tasktest::run(settings.loadSettings(true), 15000).value);
            // The settings row is changed behind the provider's back, between two loads: the first
            // makes the table, the second brings the new value into the provider.
            QVERIFY(sql.exec(
                u"UPDATE shop_settings SET variable_value = 'enabled' WHERE variable_name = 'use_quotation'"_s));
            // An UPDATE that finds no row still succeeds in SQL, so the row count is what proves
            // that the setting was there to change.
            QCOMPARE(sql.numRowsAffected(), 1);
            QVERIFY(tasktest::run(settings.loadSettings(true), 15000).value);
        }();
        auto *counter = new POSScreen(*m_scope);
        m_host->show(counter, u"/pos"_s);
        // The tool column is made a few turns after the counter opens.
        SpecialToolPanel *toolPanel = nullptr;
        // When the wait fails, just the lambda is left. The check that follows keeps the null
        // panel from being used.
        [&] { QTRY_VERIFY((toolPanel = counter->findChild<SpecialToolPanel *>(u"toolColumn"_s))); }();
        if (!toolPanel)
            return nullptr;
        QPushButton *button = testseam::named<QPushButton>(toolPanel, u"createQuotationButton"_s);
        CreateQuotationDialog *dialog = nullptr;
        [&] {
            // The products come from the shop after the counter has opened, so the test waits for
            // them before it touches the button.
            QTRY_VERIFY_WITH_TIMEOUT(!m_scope->get<ProductProvider>().products().isEmpty(), 15000);
            // The button's state follows the shop's settings, so the test waits until it can
            // really be clicked.
            QTRY_VERIFY(!button->isHidden() && button->isEnabled());
            click(button);
            // The same state as in openDialog is awaited: visible, with the customers loaded.
            // Before that, choosing a customer in the box could find nothing.
            QTRY_VERIFY_WITH_TIMEOUT((dialog = m_host->window.findChild<CreateQuotationDialog *>())
                    && dialog->isVisible() && !dialog->isLoadingCustomers(),
                15000);
        }();
        return dialog;
    }

    QuotationListScreen *openList()
    {
        // The route has to be known before it is pushed by name.
        m_host->routes[u"/quotations"_s]
            = [this](const core::RouteSettings &) -> QWidget * { return new QuotationListScreen(*m_scope); };
        m_host->nav.pushNamed(u"/quotations"_s);
        QuotationListScreen *list = nullptr;
        [&] {
            // The page counts as open once its first load has ended. A failed load counts too,
            // which the test of the retry button relies on.
            QTRY_VERIFY_WITH_TIMEOUT(
                (list = qobject_cast<QuotationListScreen *>(m_host->page())) && list->loadCount() > 0, 15000);
        }();
        return list;
    }

    void createQuotations(int count)
    {
        // The quotations go through the real service and the shop one after another, so in a fresh
        // shop their ids run from 1 upwards. The paging test counts on id 1.
        const QuotationService service;
        const QJsonObject line { { u"product_id"_s, 1 }, { u"product_name"_s, u"น้ำ"_s }, { u"quantity"_s, 1 },
            { u"price"_s, 10 } };
        for (int i = 0; i < count; ++i)
            QVERIFY(tasktest::run(
                service.createQuotation(std::nullopt, false, { line }, {}, std::nullopt, std::nullopt, std::nullopt))
                        .value);
    }

private Q_SLOTS:
    // The look is applied once for the whole run; everything else is built anew for each test.
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        // The steps build on each other: the stores and the running shop come first, then the
        // providers are registered, then the host is made, and the login comes last because it
        // needs both the provider and the shop.
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
    }
    void cleanup()
    {
        // The widgets go first, because they hold references to providers in the scope. The scope
        // goes before the cache it was registered with, and the shop and the stores go last.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        m_stores.reset();
    }

    void aCartBecomesAQuotationAndComesBack()
    {
        // Three waters, a crate of twelve of the same water, and one other product.
        cart().addItem(1, u"น้ำดื่ม"_s, true, 10);
        cart().updateItemQuantity(1, 3);
        // Copying the first line keeps the product and its name, so the crate differs from the
        // three waters in price, quantity and packaging. The cart totals 3 x 10 + 110 + 25 = 165.
        CartItem crate = cart().items().first();
        crate.packagingId = 3;
        crate.packagingName = u"ลัง"_s;
        crate.price = 110;
        crate.pricePerPackage = 110;
        crate.quantityPerPackage = 12;
        crate.quantity = 1;
        // The crate is put straight into the list as a line of its own, next to the line of single
        // waters with the same product id.
        cart().items().append(crate);
        cart().addItem(2, u"ขนม"_s, true, 25);

        CreateQuotationDialog *dialog = openDialogFromTheCounter();
        QVERIFY(dialog);
        auto *customers = testseam::named<QComboBox>(dialog, u"createQuotationCustomer"_s);
        auto *weekChip = testseam::named<QPushButton>(dialog, u"createQuotationPreset7"_s);
        auto *notes = testseam::named<QPlainTextEdit>(dialog, u"createQuotationNotes"_s);
        QVERIFY(customers && weekChip && notes);
        const int index = customers->findData(2);
        // findData gives -1 when customer 2 is not offered, so this also proves that the customers
        // were loaded.
        QVERIFY(index > 0);
        customers->setCurrentIndex(index);
        // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so
        // the test sends the signal itself.
        emit customers->activated(index);
        click(weekChip);
        QVERIFY(weekChip->isChecked());
        // The spaces around the text are there to be trimmed: the stored note is compared without
        // them.
        notes->setPlainText(u"  ส่งด่วน  "_s);
        click(testseam::named<QPushButton>(dialog, u"createQuotationSubmit"_s));
        // Escape and the close button while it creates are refused: the counter still clears
        // the cart and says so.
        QVERIFY(dialog->isCreating());
        // The guarded pointer turns null when the dialog is deleted, so both the refused closing
        // and the later end can be checked without using a dead pointer.
        QPointer<CreateQuotationDialog> creating(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(creating && creating->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().isEmpty(), 15000);
        // The dialog goes away by itself once the quotation has been created.
        QTRY_VERIFY(!creating);
        QTRY_VERIFY_WITH_TIMEOUT(m_host->snackBars->currentText().startsWith(u"✅ สร้างใบเสนอราคา QT"_s), 15000);

        const QList<QJsonObject> stored = storedQuotations(*m_shop);
        QCOMPARE(stored.size(), 1);
        const QJsonObject record = stored.first();
        QCOMPARE(record.value(u"customer_id"_s).toInteger(), 2);
        QCOMPARE(record.value(u"notes"_s).toString(), u"ส่งด่วน"_s);
        // The chip's seven days are counted from the program's clock, and the shop receives a date
        // without a time.
        QCOMPARE(record.value(u"valid_until"_s).toString(), core::Clock::now().addDays(7).date().toString(Qt::ISODate));
        QCOMPARE(record.value(u"items"_s).toArray().size(), 3);
        // The crate is the second line, as in the cart, and its packaging id was sent along.
        QCOMPARE(record.value(u"items"_s).toArray().at(1)[u"packaging_id"].toInteger(), 3);

        QuotationListScreen *list = openList();
        QVERIFY(list);
        QCOMPARE(list->quotations().size(), 1);
        auto *pagingBar = testseam::named<QWidget>(list, u"quotationPagingBar"_s);
        auto *listView = testseam::named<QListView>(list, u"quotationList"_s);
        QVERIFY(pagingBar && listView);
        // One quotation fits on one page, so there is nothing to page through.
        QVERIFY(!pagingBar->isVisible());
        // Kept from before the detail opens, so that the reload at the end of the test can be told
        // from this first load.
        const int loadsBefore = list->loadCount();
        clickRow(listView, 0);
        QuotationDetailScreen *detail = nullptr;
        // The detail page may be on top before its record has arrived, so both are awaited; the
        // steps below read the quotation without a further check.
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = qobject_cast<QuotationDetailScreen *>(m_host->page())) && detail->quotation(), 15000);
        auto *scaffold = testseam::named<PageScaffold>(detail, u"quotationDetailScaffold"_s);
        QVERIFY(scaffold);
        QCOMPARE(scaffold->title(), *detail->quotation()->quotationNumber);

        QTemporaryDir folder;
        const QString path = folder.filePath(quotationFile(*detail->quotation()));
        // The answer has to be in place before the click, as it replaces the dialog that would ask
        // for a file.
        PdfSaveDialog::setNextAnswer(path);
        QPushButton *print = nullptr;
        QTRY_VERIFY((print = testseam::named<QPushButton>(detail, u"quotationPrintPdf"_s)));
        click(print);
        // Not printing is also true before the print has begun, so the file's existence is needed
        // as the second half of the condition.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isPrinting() && QFile::exists(path), 30000);
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"✅ สร้าง PDF สำเร็จ"_s, 15000);

        // This line must be gone after the load: three lines are expected below, not four.
        cart().addItem(9, u"ของเดิม"_s, false, 1);
        QPushButton *load = nullptr;
        QTRY_VERIFY((load = testseam::named<QPushButton>(detail, u"quotationLoadToPos"_s)));
        click(load);
        // Loading ends by opening the counter on top, so the route name tells that the cart has
        // been filled.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->routeName(), u"/pos"_s, 15000);
        // Each quoted line comes back as it was quoted: three waters, one crate of twelve at the
        // crate's price, the other product; the total is the quotation's 165.
        QCOMPARE(cart().items().size(), 3);
        QCOMPARE(cart().items().at(0).productId, 1);
        QCOMPARE(cart().items().at(0).quantity, 3.0);
        QCOMPARE(cart().items().at(0).price, 10.0);
        QCOMPARE(cart().items().at(0).packagingId, 0);
        QCOMPARE(cart().items().at(1).productId, 1);
        // The crate has the same product as the line before it but another price and unit, so the
        // two are not joined. One crate counts as 12 pieces of stock.
        QCOMPARE(cart().items().at(1).quantity, 1.0);
        QCOMPARE(cart().items().at(1).price, 110.0);
        QCOMPARE(cart().items().at(1).packagingId, 3);
        QCOMPARE(cart().items().at(1).actualStockDeduction(), 12.0);
        QCOMPARE(cart().items().at(2).productId, 2);
        QCOMPARE(cart().total(), 165.0);
        QCOMPARE(cart().selectedCustomer()->id, 2);
        // The list under the counter loaded its page again.
        QCOMPARE(m_host->nav.routeNames(), (QStringList { u"/pos"_s, u"/quotations"_s, u"/pos"_s }));
        // The list stayed in the stack below the new counter, so the pointer to it is still good.
        QTRY_VERIFY(list->loadCount() > loadsBefore);
    }

    void theDialogRefusesAnEmptyCartAndKeepsEverythingOnAFailure()
    {
        CreateQuotationDialog *dialog = openDialog();
        auto *create = testseam::named<QPushButton>(dialog, u"createQuotationSubmit"_s);
        auto *cancel = testseam::named<QPushButton>(dialog, u"createQuotationCancel"_s);
        auto *date = testseam::named<QPushButton>(dialog, u"createQuotationDate"_s);
        QVERIFY(create && cancel && date);
        // The cart is empty at this point, so the click must end in a message, and nothing may
        // reach the shop.
        click(create);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"กรุณาเลือกสินค้าก่อน"_s, 15000);
        QVERIFY(storedQuotations(*m_shop).isEmpty());

        cart().addItem(424242, u"ไม่มีในร้าน"_s, true, 10); // the server refuses an unknown product
        const QDate inThreeDays = core::Clock::now().date().addDays(3);
        // The date is answered ahead of the click, which then goes through without the picker
        // waiting for a person.
        DatePickerDialog::setNextAnswer(inThreeDays);
        click(date);
        QTRY_COMPARE(date->text(), inThreeDays.toString(u"dd/MM/yyyy"_s));
        click(create);
        // After the refusal the dialog stays open with its button enabled and the cart keeps its
        // line, so the user can correct something and try again.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->snackBars->currentText().startsWith(u"❌ เกิดข้อผิดพลาด: "_s), 15000);
        QVERIFY(dialog->isVisible());
        QVERIFY(create->isEnabled());
        QCOMPARE(cart().items().size(), 1);
        QPointer<CreateQuotationDialog> alive(dialog);
        // Cancelling closes the dialog and leaves the cart alone; a successful creation is what
        // empties it.
        click(cancel);
        QTRY_VERIFY(!alive);
        QCOMPARE(cart().items().size(), 1);
    }

    // The title and the buttons stay whole: the dialog is as tall as its fields need, and on a
    // low window only the fields scroll.
    void theDialogFitsItsWindow()
    {
        // Called again and again while waiting, so it answers false for a button that is missing
        // or not laid out yet and does not fail at once.
        const auto buttonsInside = [](CreateQuotationDialog *dialog) {
            for (const QString &name : { u"createQuotationSubmit"_s, u"createQuotationCancel"_s }) {
                auto *button = testseam::named<QPushButton>(dialog, name);
                if (!button)
                    return false;
                // The button's position is mapped into the dialog's coordinates, because its own
                // are relative to its parent. The whole rectangle must fit, so a button cut off at
                // the edge counts as outside.
                const QRect place(button->mapTo(dialog, QPoint(0, 0)), button->size());
                if (!button->isVisible() || !dialog->rect().contains(place))
                    return false;
            }
            return true;
        };
        CreateQuotationDialog *dialog = openDialog();
        QTRY_VERIFY(buttonsInside(dialog));
        QVERIFY(!dialog->findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
        dialog->reject();
        // The first dialog must be gone before the second opens, or the search by type in
        // openDialog could find the old one.
        QTRY_VERIFY(!m_host->window.findChild<CreateQuotationDialog *>());

        // The window is made low before the dialog opens. The fields then no longer fit, and the
        // scroll bar that was hidden above has to appear while the buttons stay inside.
        m_host->window.resize(1280, 360);
        dialog = openDialog();
        QTRY_VERIFY(buttonsInside(dialog));
        QVERIFY(dialog->height() <= 360);
        QTRY_VERIFY(dialog->findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
    }

    void theListPagesAndFilters()
    {
        // One more than the 50 that a page holds, so the second page has exactly one quotation.
        createQuotations(51);
        QSqlQuery sql(m_shop->database());
        // The status is kept twice, in its own column and inside the JSON record, so both are
        // changed together.
        QVERIFY(sql.exec(
            u"UPDATE quotations SET status = 'sent', record = json_set(record, '$.status', 'sent') WHERE id = 1"_s));
        QuotationListScreen *list = openList();
        QCOMPARE(list->quotations().size(), 50);
        QCOMPARE(list->totalRecords(), 51);
        auto *pagingBar = testseam::named<QWidget>(list, u"quotationPagingBar"_s);
        auto *previous = testseam::named<QToolButton>(list, u"quotationPrevious"_s);
        auto *next = testseam::named<QToolButton>(list, u"quotationNext"_s);
        auto *filterButton = testseam::named<QToolButton>(list, u"quotationFilterButton"_s);
        auto *refreshButton = testseam::named<QToolButton>(list, u"quotationRefreshButton"_s);
        QVERIFY(pagingBar && previous && next && filterButton && refreshButton);
        QVERIFY(pagingBar->isVisible());
        // On page 1 there is nothing before, so the button for going back is disabled.
        QVERIFY(!previous->isEnabled());
        click(next);
        // Waits for the page number as well as the end of loading, since the list is not loading
        // in the moment before the click takes effect.
        QTRY_VERIFY(!list->isLoading() && list->currentPage() == 2);
        QCOMPARE(list->quotations().size(), 1);

        // A status chosen and then cancelled changes nothing until the next load.
        click(filterButton);
        QDialog *filter = nullptr;
        QTRY_VERIFY((filter = list->findChild<QDialog *>(u"quotationFilterDialog"_s)) && filter->isVisible());
        auto *status = filter->findChild<QComboBox *>(u"quotationFilterStatus"_s);
        const int sent = status->findData(u"sent"_s);
        status->setCurrentIndex(sent);
        // As with the customer box, the signal of a user's choice has to be sent by hand.
        emit status->activated(sent);
        const int loads = list->loadCount();
        click(filter->findChild<QPushButton *>(u"quotationFilterCancel"_s));
        // The closed filter dialog must be gone before it is opened again, because the next search
        // uses the same object name.
        QTRY_VERIFY(!list->findChild<QDialog *>(u"quotationFilterDialog"_s));
        QCOMPARE(list->loadCount(), loads);
        QCOMPARE(list->quotations().size(), 1);
        // Refreshing on page 2 with the status: an empty page, shown without a paging bar.
        click(refreshButton);
        // The cancelled choice was kept and is used by this load. The single sent quotation
        // belongs on page 1, so page 2 of the filtered list is empty.
        QTRY_VERIFY(list->loadCount() > loads && !list->isLoading());
        QVERIFY(list->quotations().isEmpty());
        QVERIFY(!pagingBar->isVisible());

        // "ค้นหา" goes back to page 1.
        click(filterButton);
        QTRY_VERIFY((filter = list->findChild<QDialog *>(u"quotationFilterDialog"_s)) && filter->isVisible());
        click(filter->findChild<QPushButton *>(u"quotationFilterSearch"_s));
        // A search starts from page 1, where the one sent quotation is found; staying on page 2
        // would have shown nothing.
        QTRY_VERIFY(!list->isLoading() && list->currentPage() == 1 && list->quotations().size() == 1);
        QCOMPARE(list->quotations().first().status, QuotationStatus::Sent);

        // "ล้างตัวกรอง" keeps the page: page 2 of the whole list.
        list->filters().status.reset();
        // The filter was changed directly in the list's state, which loads nothing by itself. The
        // refresh applies it and shows the 50 of the first page.
        click(refreshButton);
        QTRY_VERIFY(!list->isLoading() && list->quotations().size() == 50);
        click(next);
        QTRY_VERIFY(!list->isLoading() && list->currentPage() == 2);
        // The status is set without a load, so the list still shows page 2 of everything while the
        // dialog opens with a filter to clear.
        list->filters().status = u"sent"_s;
        click(filterButton);
        QTRY_VERIFY((filter = list->findChild<QDialog *>(u"quotationFilterDialog"_s)) && filter->isVisible());
        const int beforeClear = list->loadCount();
        click(filter->findChild<QPushButton *>(u"quotationFilterClear"_s));
        QTRY_VERIFY(list->loadCount() > beforeClear && !list->isLoading());
        // Clearing removes the status and loads page 2 again, which holds the one quotation beyond
        // the first 50.
        QCOMPARE(list->currentPage(), 2);
        QCOMPARE(list->quotations().size(), 1);
        QVERIFY(!list->filters().status);
    }

    // A failed page shows the failure and its retry button; the retry shows the list again.
    void aFailedPageOffersARetry()
    {
        // The record is stored before the route is replaced, so the retry has something to show.
        createQuotations(1);
        const auto pattern = u"/api/quotations"_s;
        // The shop's own handler is taken before the new one is put in its place, as the new one
        // passes requests on to it once the failure is over.
        const auto previous = m_shop->router().handler(standin::HttpMethod::Get, pattern);
        // The flag is shared between the test and the handler that the router keeps, so the test
        // can end the failure without changing the route again.
        auto failing = std::make_shared<bool>(true);
        m_shop->router().addRoute(standin::HttpMethod::Get, pattern,
            [previous, failing](const standin::RequestContext &context) -> QHttpServerResponse {
                // The shop's own message has to come through to the screen, behind the list's
                // fixed opening words.
                if (*failing)
                    return standin::JsonReply::failure(standin::HttpStatus::InternalServerError, u"ฐานข้อมูลไม่ตอบ"_s);
                return previous(context);
            });
        QuotationListScreen *list = openList();
        auto *error = list->findChild<QLabel *>(u"quotationListError"_s);
        QTRY_VERIFY(error && error->isVisible());
        QVERIFY(error->text().startsWith(u"ไม่สามารถโหลดข้อมูลได้: "_s));
        QVERIFY2(error->text().contains(u"ฐานข้อมูลไม่ตอบ"_s), qPrintable(error->text()));
        QVERIFY(list->quotations().isEmpty());
        auto *pagingBar = testseam::named<QWidget>(list, u"quotationPagingBar"_s);
        auto *listView = testseam::named<QListView>(list, u"quotationList"_s);
        QVERIFY(pagingBar && listView);
        QVERIFY(!pagingBar->isVisible());

        *failing = false;
        // The shop answers properly from here on, but the list does not load again by itself; the
        // click does that.
        click(list->findChild<QPushButton *>(u"quotationListRetry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(listView->isVisible() && list->quotations().size() == 1, 15000);

        QVERIFY(!error->isVisible());
        // The stored message is cleared too, not just its label hidden, so the old failure is not
        // left in the screen's state.
        QVERIFY(!list->errorMessage());
    }

private:
    // Builds the same name as quotationdocs::a4FileName, for example quotation_Q-0001.pdf. The
    // number has to be set, as it is read without a check.
    static QString quotationFile(const Quotation &q) { return u"quotation_"_s + *q.quotationNumber + u".pdf"_s; }
};

// These tests show real widgets, so this main function sets up the full application object and not
// the one without a GUI.
QTEST_MAIN(TestQuotationScreens)
#include "tst_quotation_screens.moc"
