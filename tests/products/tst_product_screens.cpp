// The product, category and import pages over the stand-in shop, driven through their widgets:
// the list's search pause, filters, picks across pages and bulk deactivation, switching one
// product and the workbook download; the product form's checks, a created product found again
// by its barcode, the server's field message, the stock dialog and the deletion; the category
// list and form; and the import's row count, upload and tally.
#include "../common/named_widget.h"
#include "answers_out_of_order.h"
#include "products_world.h"
#include "workbook_fixture.h"

#include "models/shared/import_result.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_detail_lookup.h"
#include "providers/products/product_form_rules.h"
#include "providers/products/product_import_provider.h"
#include "providers/products/product_provider.h"
#include "screens/products/category_form_screen.h"
#include "screens/products/category_list_screen.h"
#include "screens/products/product_detail_screen.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_import_screen.h"
#include "screens/products/product_list_model.h"
#include "screens/products/product_list_screen.h"
#include "services/products/product_service.h"
#include "services/storage/storage_service.h"
#include "utils/workbook_rows.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/form_field.h"
#include "widgets/pagination_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

// Milliseconds, used as the upper limit of the polling waits below. Qt's QTRY macros and qWaitFor
// return as soon as their condition holds, so a passing run doesn't spend this time; it is reached
// when something is already wrong.
constexpr int kWait = 20000;

// Ticks a row by writing the check state into the model, with no mouse position to work out. The
// row counts within the page now loaded, so callers wait for the page they mean before picking
// from it.
void pick(ProductListScreen *list, int row)
{
    auto *view = testseam::named<QTableView>(list, u"productListView"_s);
    QVERIFY(view);
    QAbstractItemModel *model = view->model();
    model->setData(model->index(row, ProductListModel::SelectColumn), Qt::Checked, Qt::CheckStateRole);
}

// Answers a question dialog. The dialog may open after the click that asked for it, so its pointer
// is fetched again on each poll and is non-null once the wait has passed. The default button
// agrees; pass "cancelButton" to decline.
void confirm(World &world, const QString &dialog, const QString &button = u"confirmButton"_s)
{
    QDialog *open = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((open = world.openDialog(dialog)), kWait);
    QTest::mouseClick(open->findChild<QPushButton *>(button), Qt::LeftButton);
}

// Types a code as the scanner does and waits until the pause after it has passed.
void scan(ProductDetailScreen *screen, const QString &code)
{
    // The keys go to the screen itself and not to an input field, since the listener under test
    // gathers a code from the page's key events.
    QTest::keyClicks(screen, code);
    auto *wedge = testseam::named<BarcodeKeyboardWidget>(screen, u"wedge"_s);
    QVERIFY(wedge);
    QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
}

QString labelText(const QWidget *page, const QString &name)
{
    const auto *label = page->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// Asks the server through a service of its own, so the answer doesn't depend on what a page holds
// or filters. It reads one page of up to 100 products; a failed request gives an empty list, which
// callers expecting products notice as a mismatch.
QList<Product> serverProducts(std::optional<bool> isActive, const QString &search = {})
{
    const ProductService service;
    const auto page = tasktest::run(service.getProducts(1, 100, std::nullopt, isActive, search));
    return page.value ? page.value->data() : QList<Product>();
}

} // namespace

// Qt Test runs the private slots as separate tests, with init before and cleanup after each of
// them. Helpers such as openList stay outside the slots section, or they would be taken for tests
// too.
class TstProductScreens final : public QObject
{
    Q_OBJECT

private:
    // Built anew in init and destroyed in cleanup, so products that one test switches off or
    // deletes are back for the next, and counts such as "exactly three inactive" can be exact.
    std::unique_ptr<World> m_world;

    // Puts a list page straight into the host and waits for its first load. Both conditions
    // matter: before the load has begun isLoading() may still be false, and loadCount() tells that
    // case from a finished load. A timeout only warns, because QVERIFY can't be used in a function
    // that returns a value; the caller's own checks then fail.
    ProductListScreen *openList()
    {
        auto *list = new ProductListScreen(m_world->scope);
        m_world->host->show(list, u"/products"_s);
        if (!QTest::qWaitFor([list] { return list->loadCount() > 0 && !list->isLoading(); }, kWait))
            qWarning("the product list did not load");
        return list;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        // An object freed while its pointer bookkeeping says otherwise: the heap is already damaged.
        QTest::failOnWarning(QRegularExpression(u"shared QObject was deleted directly"_s));
        m_world = std::make_unique<World>();
        // A failure in init makes Qt Test skip the test function, so no test runs against a shop
        // that didn't start or without a signed-in user. The start is checked first because
        // signing in needs the running shop.
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn());
    }
    void cleanup() { m_world.reset(); }

    // Changes one control after another on a single page and waits for each reload before the next
    // change. The steps build on each other: the load counts are relative to one starting value,
    // and a filter left set narrows what later steps see.
    void listSearchPauseAndFilters()
    {
        ProductListScreen *list = openList();
        QVERIFY(!list->products().isEmpty());
        // With no filter touched the list holds active products and no components. The check for
        // an empty list comes first because all_of is true for an empty range.
        QVERIFY(std::all_of(list->products().cbegin(), list->products().cend(),
            [](const Product &p) { return p.isActive && p.productType != Product::kComponent; }));
        auto *paging = testseam::named<PaginationControls>(list, u"productPaging"_s);
        QVERIFY(paging);
        QVERIFY(paging->isVisibleTo(list));

        // Typing "D", "DR" and back to "D" within the pause loads twice, each time with "D".
        const int before = list->loadCount();
        auto *searchField = testseam::named<QLineEdit>(list, u"productSearchField"_s);
        QVERIFY(searchField);
        QTest::keyClicks(searchField, u"DR"_s);
        QTest::keyClick(searchField, Qt::Key_Backspace);
        // Counted from the value taken before the typing, so the loads of opening the page don't
        // matter. The wait ends on exactly two more loads, and the search text then shows that the
        // passing "DR" was not what remained applied.
        QTRY_COMPARE_WITH_TIMEOUT(list->loadCount(), before + 2, kWait);
        QCOMPARE(list->searchText(), u"D"_s);

        searchField->setText(u"   "_s); // only blanks: no search is sent
        QTRY_COMPARE_WITH_TIMEOUT(list->loadCount(), before + 3, kWait);
        QCOMPARE(list->searchText(), QString());

        searchField->setText(u"DRK-002"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->products().size() == 1, kWait);
        QCOMPARE(list->products().constFirst().name, u"Green Tea 500 ml"_s);
        searchField->clear(); // the clear button applies the empty search at once
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->products().size() > 1, kWait);

        // The status "inactive" shows the empty view until a product is switched off.
        auto *statusBox = testseam::named<QComboBox>(list, u"productStatusFilter"_s);
        QVERIFY(statusBox);
        // The entry is found by the filter value stored with it, so neither its place in the box
        // nor its visible text matters.
        const int status = statusBox->findData(int(ProductFilter::inactive));
        statusBox->setCurrentIndex(status);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test
        // emits it by hand. Without this line the box would show the new status with no such
        // signal sent.
        Q_EMIT statusBox->activated(status);
        // The threshold adds up the earlier steps: two loads for the typing, a third for the
        // blanks, a fourth for DRK-002 and a fifth for clearing. Going beyond before + 5 therefore
        // means the load for the new status is in; isLoading() alone could be false before it
        // starts.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->loadCount() > before + 5, kWait);
        for (const Product &p : list->products())
            QVERIFY(!p.isActive);

        // The category filter names the server's categories and narrows the page to one of them.
        auto *categoryBox = testseam::named<QComboBox>(list, u"productCategoryFilter"_s);
        QVERIFY(categoryBox);
        // Entry 1 is the one chosen further down, and its item data is the category id compared
        // with the products. The wait makes sure it exists, as the names come from the server.
        QTRY_VERIFY_WITH_TIMEOUT(categoryBox->count() > 1, kWait);
        // The status goes back to "all" first. With "inactive" still set the category would have
        // no products to show, and the wait below, which wants a non-empty page, would run out.
        const int all = statusBox->findData(int(ProductFilter::all));
        statusBox->setCurrentIndex(all);
        Q_EMIT statusBox->activated(all);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), kWait);
        categoryBox->setCurrentIndex(1);
        Q_EMIT categoryBox->activated(1);
        const qint64 category = categoryBox->itemData(1).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && !list->products().isEmpty()
                && std::all_of(list->products().cbegin(), list->products().cend(),
                    [category](const Product &p) { return p.categoryId == category; }),
            kWait);
    }

    // Two searches answered out of order: the list keeps what the newer one found.
    void aSlowerOlderSearchDoesNotReplaceTheNewer()
    {
        ProductListScreen *list = openList();
        testsupport::ForwardingProxy proxy(m_world->shop->baseUrl());
        // Set after the list has opened, so its first load went straight to the shop and the
        // requests made from here on go through the proxy, where their answers can be held and
        // reordered. The proxy's address needs the same "/api" ending.
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // Takes the request to watch for, the action that starts the older search, the action that
        // starts the newer one, and the state the page must end in. It returns an empty text on
        // success and otherwise the reason, which the next check prints.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/products",
                [list] { testseam::named<QLineEdit>(list, u"productSearchField"_s)->setText(u"DRK-001"_s); },
                [list] { testseam::named<QLineEdit>(list, u"productSearchField"_s)->setText(u"DRK-002"_s); },
                [list] {
                    // The name is compared as well as the size, since one product alone would not
                    // tell the newer search's result from an older search that also found one.
                    return !list->isLoading() && list->products().size() == 1
                        && list->products().constFirst().name == u"Green Tea 500 ml"_s;
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        auto *view = testseam::named<QTableView>(list, u"productListView"_s);
        QVERIFY(view);
        // The table's model is checked besides products(), so that the rows on view and the page's
        // own data agree on the newer answer.
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(list->searchText(), u"DRK-002"_s);
    }

    // The selection must survive a page change and a cancelled question, and must be emptied by a
    // successful deactivation. The test picks two products on page one and one on page two, then
    // compares the ids the server reports as inactive.
    void picksAcrossPagesAndBulkDeactivation()
    {
        ProductListScreen *list = openList();
        auto *paging = testseam::named<PaginationControls>(list, u"productPaging"_s);
        QVERIFY(paging);
        // Five per page leaves enough products for a second page. The wait checks the page size
        // and the number of rows, so the picks below land on the new page one and not on the
        // larger page that was there before.
        Q_EMIT paging->itemsPerPageChanged(5);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->pageSize() == 5 && list->products().size() == 5, kWait);
        pick(list, 0);
        pick(list, 1);
        // The ids are read now because products() holds another page after the page change. Rows
        // are numbered per page, so row 0 here and row 0 on page two are different products.
        const QList<qint64> firstPage { list->products().at(0).id, list->products().at(1).id };
        auto *bulkButton = testseam::named<QPushButton>(list, u"productBulkDeactivate"_s);
        QVERIFY(bulkButton);
        QVERIFY(bulkButton->isVisibleTo(list));
        Q_EMIT paging->pageChanged(2);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->currentPage() == 2, kWait);
        auto *selectAllBox = testseam::named<QCheckBox>(list, u"productSelectAll"_s);
        QVERIFY(selectAllBox);
        // The box is about the rows on view, none of which is picked on page two, while its text
        // counts the picks of all pages: still 2.
        QVERIFY(!selectAllBox->isChecked());
        QCOMPARE(selectAllBox->text(), u"เลือกแล้ว 2 รายการ"_s);
        pick(list, 0);
        const qint64 third = list->products().at(0).id;
        QCOMPARE(list->selection().ids(), (QList<qint64> { firstPage.at(0), firstPage.at(1), third }));

        // Cancelling the question sends nothing and keeps the picks.
        QTest::mouseClick(bulkButton, Qt::LeftButton);
        confirm(*m_world, u"productBulkDialog"_s, u"cancelButton"_s);
        // The dialog closes through the event loop, so its disappearance is waited for. The same
        // dialog name is looked up again below, and an old one still open could be mistaken for
        // the new question.
        QTRY_VERIFY(!m_world->openDialog(u"productBulkDialog"_s));
        QCOMPARE(list->selection().size(), 3);

        QTest::mouseClick(bulkButton, Qt::LeftButton);
        confirm(*m_world, u"productBulkDialog"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ปิดใช้งานสินค้าสำเร็จ 3 รายการ"_s, kWait);
        QVERIFY(list->selection().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && !list->isBulkProcessing(), kWait);
        // The server is asked for its inactive products and must name exactly the three picked
        // ones, so a product switched off by mistake fails too. Both lists are sorted because the
        // server's order need not be the order of picking.
        QList<qint64> inactive;
        for (const Product &p : serverProducts(false))
            inactive.append(p.id);
        std::sort(inactive.begin(), inactive.end());
        QList<qint64> expected { firstPage.at(0), firstPage.at(1), third };
        std::sort(expected.begin(), expected.end());
        QCOMPARE(inactive, expected);
    }

    // Switches a product off through the row's action and its question, then saves the catalogue
    // as a workbook. Both end in a message on the same snack bar, so waiting for the second text
    // also waits until the first has been replaced.
    void switchOneProductAndDownloadTheCatalogue()
    {
        ProductListScreen *list = openList();
        // A copy, not a reference: the list reloads after the switch and the product is then gone
        // from products(), yet its id is needed for the last check.
        const Product first = list->products().constFirst();
        QCOMPARE(list->rowActions(first), (QStringList { u"edit"_s, u"toggle"_s }));
        list->runRowAction(first, u"toggle"_s);
        confirm(*m_world, u"productToggleDialog"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ปิดใช้งานสินค้าเรียบร้อยแล้ว"_s, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), kWait);
        // The status filter still shows active products, so the one just switched off must have
        // left the page.
        QVERIFY(std::none_of(list->products().cbegin(), list->products().cend(),
            [&first](const Product &p) { return p.id == first.id; }));

        auto *downloadButton = testseam::named<QToolButton>(list, u"productDownloadButton"_s);
        QVERIFY(downloadButton);
        QTest::mouseClick(downloadButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ดาวน์โหลดไฟล์สำเร็จ: products_export.xlsx"_s, kWait);
        QVERIFY(!list->isDownloading());
        QFile saved(m_world->folder.downloadPath() + u"/products_export.xlsx"_s);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // An .xlsx file is a zip package and zip files begin with the letters PK. A text or JSON
        // answer saved under the workbook's name would fail here.
        QVERIFY(saved.read(2) == "PK");
    }

    // A product made in the form is on the server and found by its barcode; the same barcode
    // again is refused by the server under the barcode field.
    void formChecksCreatesAndFindsByBarcode()
    {
        ProductListScreen *list = openList();
        auto *addButton = testseam::named<QPushButton>(list, u"productAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ProductFormScreen *form = nullptr;
        // The pointer is assigned inside the condition: qobject_cast gives null while the list is
        // still the current page, and && then stops before using it. Pricelists and categories
        // must also have arrived, because the steps below use the first of each.
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<ProductFormScreen *>(m_world->host->page()))
                && form->pricelistsReady()
                && testseam::named<FormField>(form, u"productCategoryField"_s)->comboBox()->count() > 0,
            kWait);
        auto *submitButton = testseam::named<QPushButton>(form, u"productSubmitButton"_s);
        QVERIFY(submitButton);
        QVERIFY(!testseam::named<QToolButton>(form, u"productStockButton"_s)); // no side actions for a new product
        // The empty form is submitted on purpose. The errors are read right after the click with
        // no wait, so these checks are made on the device, and the three fields report together
        // rather than one at a time.
        QTest::mouseClick(submitButton, Qt::LeftButton);
        auto *nameField = testseam::named<FormField>(form, u"productNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"Please enter product name"_s));
        auto *priceField = testseam::named<FormField>(form, u"productPriceField"_s);
        QVERIFY(priceField);
        QCOMPARE(priceField->errorText(), std::optional<QString>(u"Please enter price"_s));
        auto *categoryField = testseam::named<FormField>(form, u"productCategoryField"_s);
        QVERIFY(categoryField);
        QCOMPARE(categoryField->errorText(), std::optional<QString>(u"Please select a category"_s));

        typeInto(nameField->lineEdit(), u"ชาไทยเย็น"_s);
        auto *barcodeField = testseam::named<FormField>(form, u"productBarcodeField"_s);
        QVERIFY(barcodeField);
        typeInto(barcodeField->lineEdit(), u"TEA-7788"_s);
        typeInto(priceField->lineEdit(), u"100"_s);
        auto *costField = testseam::named<FormField>(form, u"productCostField"_s);
        QVERIFY(costField);
        // A cost of 120 against a price of 100 is refused while typing, before any submit, and the
        // message quotes the price. The price therefore has to be typed before the cost; 40 then
        // brings the cost below it.
        typeInto(costField->lineEdit(), u"120"_s);
        QCOMPARE(costField->errorText(), std::optional<QString>(u"ต้นทุนต้องไม่สูงกว่าราคาขาย (฿100.00)"_s));
        typeInto(costField->lineEdit(), u"40"_s);
        auto *maxStockField = testseam::named<FormField>(form, u"productMaxStockField"_s);
        QVERIFY(maxStockField);
        typeInto(maxStockField->lineEdit(), u"5"_s);
        auto *minStockField = testseam::named<FormField>(form, u"productMinStockField"_s);
        QVERIFY(minStockField);
        typeInto(minStockField->lineEdit(), u"10"_s);
        // The minimum of 10 is above the maximum of 5. The message appears under the maximum
        // field, and raising that to 50 resolves it.
        QVERIFY(!form->validateForm());
        QCOMPARE(maxStockField->errorText(), std::optional<QString>(u"Must be ≥ min stock"_s));
        typeInto(maxStockField->lineEdit(), u"50"_s);
        QVERIFY(!form->activePricelists().isEmpty());
        const Pricelist wholesale = form->activePricelists().constFirst();
        // The form names each pricelist's field after the pricelist id, so the name is put
        // together from the first active one.
        auto *wholesaleField = testseam::named<FormField>(form, u"pricelistField_"_s + QString::number(wholesale.id));
        QVERIFY(wholesaleField);
        typeInto(wholesaleField->lineEdit(), u"90"_s);
        categoryField->comboBox()->setCurrentIndex(0);
        // Read before the submit, as the form is closed by a successful save. The id is compared
        // with the stored product's category further down.
        const qint64 category = categoryField->comboBox()->currentData().toLongLong();
        // The money fields keep at most two decimals as they are typed.
        priceField->lineEdit()->setFocus();
        // The field holds "100"; the point, the 5 and the 0 are taken, giving "100.50", and the
        // last 5 would be a third decimal and is refused. The product is later expected with a
        // price of 100.5.
        QTest::keyClicks(priceField->lineEdit(), u".505"_s);
        QCOMPARE(priceField->lineEdit()->text(), u"100.50"_s);

        // The list had already loaded before the form opened, so this count is what tells the
        // reload after the save from that earlier load.
        const int loadsBefore = list->loadCount();
        QTest::mouseClick(submitButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->host->page(), static_cast<QWidget *>(list), kWait);
        QCOMPARE(m_world->snackText(), u"Product created successfully!"_s);
        QTRY_VERIFY_WITH_TIMEOUT(list->loadCount() > loadsBefore && !list->isLoading(), kWait);

        const auto found = run(ProductService().getProductsByBarcode(u"TEA-7788"_s));
        QVERIFY(found.value && found.value->size() == 1);
        const Product saved = found.value->constFirst();
        QCOMPARE(saved.name, u"ชาไทยเย็น"_s);
        QCOMPARE(saved.price, 100.5);
        QCOMPARE(saved.cost, 40.0);
        QCOMPARE(saved.minStock, 10);
        QCOMPARE(saved.maxStock, std::optional<qint64>(50));
        QCOMPARE(saved.categoryId, category);
        QVERIFY(!saved.useTax); // the VAT switch was left off
        QCOMPARE(saved.getPriceFromPricelist(wholesale.id), std::optional<double>(90.0));
        // Looks the product up a second way, through the provider. The answer is a JSON object
        // with the product nested under "product", not the list of products the service returned
        // above.
        const auto counter = run(m_world->scope.get<ProductProvider>().findProductByBarcodeDetailed(u"TEA-7788"_s));
        QVERIFY(counter.value);
        QCOMPARE(counter.value->value(u"product"_s).toObject().value(u"name"_s).toString(), u"ชาไทยเย็น"_s);

        // The same barcode again: the server's message shows under the barcode until it is edited.
        QTest::mouseClick(addButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<ProductFormScreen *>(m_world->host->page()))
                && form->pricelistsReady()
                && testseam::named<FormField>(form, u"productCategoryField"_s)->comboBox()->count() > 0,
            kWait);
        // The field pointers are fetched again because the earlier ones belong to the first form.
        // Using them here would type into a page that has been closed.
        nameField = testseam::named<FormField>(form, u"productNameField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"ชาไทยร้อน"_s);
        barcodeField = testseam::named<FormField>(form, u"productBarcodeField"_s);
        QVERIFY(barcodeField);
        typeInto(barcodeField->lineEdit(), u"TEA-7788"_s);
        priceField = testseam::named<FormField>(form, u"productPriceField"_s);
        QVERIFY(priceField);
        typeInto(priceField->lineEdit(), u"45"_s);
        categoryField = testseam::named<FormField>(form, u"productCategoryField"_s);
        QVERIFY(categoryField);
        categoryField->comboBox()->setCurrentIndex(0);
        submitButton = testseam::named<QPushButton>(form, u"productSubmitButton"_s);
        QVERIFY(submitButton);
        QTest::mouseClick(submitButton, Qt::LeftButton);
        // Unlike the empty-field errors, this one comes from the server, so the test waits for the
        // request to end and for the text to arrive. The form must still be the current page, with
        // what was typed kept.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isLoading() && barcodeField->errorText().has_value(), kWait);
        QCOMPARE(barcodeField->errorText(), std::optional<QString>(u"barcode นี้มีอยู่แล้ว"_s));
        QCOMPARE(m_world->host->page(), static_cast<QWidget *>(form));
        // The key makes the code TEA-77889. The server's message belonged to the old code and must
        // go with the edit, or validateForm would keep refusing a form whose fields are otherwise
        // filled in properly.
        QTest::keyClick(barcodeField->lineEdit(), Qt::Key_9);
        QVERIFY(form->validateForm());
    }

    // Opens an existing product from the list, checks that the form is filled and offers its side
    // actions, looks at the stock dialog, then deletes the product. A product made for the purpose
    // is used so that the deletion isn't refused because of past sales.
    void editFormStockAndDeletion()
    {
        ProductListScreen *list = openList();
        // A product of its own, which no sale refers to.
        Product product = list->products().constFirst();
        product.id = 0;
        product.name = u"ทดสอบลบ"_s;
        product.barcode = u"DEL-0001"_s;
        product.packagings.clear();
        product.pricelistPrices.clear();
        const ProductService service;
        const auto created = run(service.createProduct(product));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        // Replaced by the server's copy, which carries the id it was given; the local one still
        // has id 0 and could not be edited or deleted.
        product = created.value->product;
        list->runRowAction(product, u"edit"_s);
        ProductFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<ProductFormScreen *>(m_world->host->page())), kWait);
        auto *nameField = testseam::named<FormField>(form, u"productNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->value(), product.name);
        auto *priceField = testseam::named<FormField>(form, u"productPriceField"_s);
        QVERIFY(priceField);
        QCOMPARE(priceField->value(), productform::amountText(product.price));
        QVERIFY(testseam::named<QToolButton>(form, u"productStockButton"_s)
            && testseam::named<QToolButton>(form, u"productDeleteButton"_s));
        auto *bomButton = testseam::named<QToolButton>(form, u"productBomButton"_s);
        QVERIFY(bomButton);
        // The button exists but is hidden for this product. isVisibleTo asks whether it would show
        // if the form were shown, so the answer doesn't depend on the window being on screen.
        QVERIFY(!bomButton->isVisibleTo(form));

        auto *stockButton = testseam::named<QToolButton>(form, u"productStockButton"_s);
        QVERIFY(stockButton);
        QTest::mouseClick(stockButton, Qt::LeftButton);
        QDialog *stock = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((stock = m_world->openDialog(u"stockLevelsDialog"_s)), kWait);
        QVERIFY(!stock->findChildren<QLabel *>(u"stockQuantity"_s).isEmpty());
        QVERIFY(stock->findChild<QLabel *>(u"stockTotal"_s));
        stock->reject();

        // Cancelling the deletion changes nothing; confirming removes the product and closes the form.
        auto *deleteButton = testseam::named<QToolButton>(form, u"productDeleteButton"_s);
        QVERIFY(deleteButton);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        confirm(*m_world, u"productDeleteDialog"_s, u"cancelButton"_s);
        QTRY_VERIFY(!m_world->openDialog(u"productDeleteDialog"_s));
        QCOMPARE(m_world->host->page(), static_cast<QWidget *>(form));
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        confirm(*m_world, u"productDeleteDialog"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->host->page(), static_cast<QWidget *>(list), kWait);
        QCOMPARE(m_world->snackText(), u"Product deleted successfully!"_s);
        const auto gone = run(ProductService().getProductsByBarcode(*product.barcode));
        // Both parts are needed: a value means the request succeeded, and the empty list means the
        // barcode is no longer found. A failed request alone must not pass for a deletion.
        QVERIFY(gone.value && gone.value->isEmpty());
    }

    // Follows the rule that a category with products can't be deleted, in the list's menu and in
    // the form. In between, a new category is created, searched for and deleted, which is allowed
    // because it has no products.
    void categoriesListFormAndDeletion()
    {
        auto *list = new CategoryListScreen(m_world->scope);
        m_world->host->show(list, u"/categories"_s);
        QTRY_VERIFY_WITH_TIMEOUT(list->state().list().loadCount() > 0 && !list->state().list().isLoading()
                && !list->state().list().records().isEmpty(),
            kWait);
        const Category used = list->state().list().records().constFirst();
        QVERIFY(used.productCount > 0);
        auto *menu = list->findChild<QToolButton *>(u"category_menu_%1"_s.arg(used.id));
        QVERIFY(menu);
        QStringList entries;
        for (QAction *action : menu->menu()->actions())
            entries << action->objectName();
        // The menu of a category with products offers editing and nothing else. The new category
        // further down, with a product count of 0, does have the delete entry.
        QCOMPARE(entries, QStringList { u"category_edit_menu_item"_s });

        // A new category from the form; its name is refused when too short.
        auto saved = m_world->push(new CategoryFormScreen(m_world->scope, std::nullopt));
        auto *form = qobject_cast<CategoryFormScreen *>(m_world->host->page());
        QVERIFY(form);
        auto *nameField = testseam::named<FormField>(form, u"categoryNameFormField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"x"_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"category_save_button"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"Category name must be at least 2 characters"_s));
        // The blanks around the name must be dropped on saving: the search below expects the
        // stored name to equal the text without them.
        typeInto(nameField->lineEdit(), u"  เครื่องเขียน  "_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // push returns a result that is finished when the form closes. Waiting for it makes sure
        // the category is stored before the list is searched, and its value true tells that the
        // form was saved and not just left.
        QVERIFY(tasktest::finish(saved));
        QCOMPARE(saved->value, std::optional<QVariant>(true));

        auto *searchField = testseam::named<QLineEdit>(list, u"category_search_field"_s);
        QVERIFY(searchField);
        typeInto(searchField, u"เครื่องเขียน"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && list->state().list().records().size() == 1
                && list->state().list().records().constFirst().name == u"เครื่องเขียน"_s,
            kWait);
        const Category fresh = list->state().list().records().constFirst();
        QCOMPARE(fresh.productCount, 0);
        auto *freshMenu = list->findChild<QToolButton *>(u"category_menu_%1"_s.arg(fresh.id));
        QAction *remove = nullptr;
        for (QAction *action : freshMenu->menu()->actions())
            if (action->objectName() == u"category_delete_menu_item")
                remove = action;
        QVERIFY(remove);
        remove->trigger();
        confirm(*m_world, u"categoryListDeleteDialog"_s, u"category_list_delete_confirm_button"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ลบหมวดหมู่เรียบร้อยแล้ว"_s, kWait);
        // The search text still names the deleted category, so the reloaded list must be empty;
        // the other categories don't match it.
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && list->state().list().records().isEmpty(), kWait);

        // The form of a category with products refuses its deletion without asking.
        auto *usedForm = new CategoryFormScreen(m_world->scope, used);
        m_world->push(usedForm);
        QVERIFY(usedForm->findChild<QLabel *>(u"categoryDeleteRule"_s));
        auto *deleteButton = testseam::named<QToolButton>(usedForm, u"categoryDeleteButton"_s);
        QVERIFY(deleteButton);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"Cannot delete category that contains products"_s, 10000);
        QVERIFY(!m_world->openDialog(u"categoryFormDeleteDialog"_s));
    }

    // Takes the detail page through its states in turn: prompt, product shown, same code again,
    // cleared, unknown code, and no server. Each scan depends on what the one before left on the
    // page, so the order of the steps matters.
    void detailScreenScansShowsStockAndClears()
    {
        // Loading the products also stores them on the device as JSON. The test reads that store
        // to find the barcode it will scan.
        QVERIFY(run(m_world->scope.get<ProductProvider>().loadProducts()).value);
        QVERIFY(!StorageService::loadProductsJson().isEmpty());
        auto *screen = new ProductDetailScreen(m_world->scope);
        m_world->host->show(screen, u"/product-detail"_s);
        auto *pages = screen->findChild<QStackedWidget *>();
        QCOMPARE(pages->currentWidget()->objectName(), u"productDetailPrompt"_s);
        auto *clearButton = testseam::named<QToolButton>(screen, u"productDetailClearButton"_s);
        QVERIFY(clearButton);
        QVERIFY(!clearButton->isVisibleTo(screen));
        ProductDetailLookup &lookup = screen->lookup();
        QSignalSpy snacks(&lookup, &ProductDetailLookup::snack);
        // Reads the text of the last message the lookup sent, or an empty string if there was
        // none. This is the lookup's own signal; m_world->snackText() is what the user sees, and
        // the two are compared further down.
        const auto lastSnack = [&snacks] { return snacks.isEmpty() ? QString() : snacks.last().at(0).toString(); };

        QString tea;
        for (const QJsonValue &cached : StorageService::loadProductsJson())
            if (cached[u"name"_s].toString() == u"Green Tea 500 ml"_s)
                tea = cached[u"barcode"_s].toString();
        QVERIFY(!tea.isEmpty());
        scan(screen, tea);
        QTRY_VERIFY_WITH_TIMEOUT(!lookup.isLoading(), kWait);
        QVERIFY2(lookup.product(), qPrintable(lookup.message().value_or(QString())));
        QCOMPARE(lastSnack(), u"โหลดข้อมูลสินค้า: Green Tea 500 ml"_s);
        QCOMPARE(pages->currentWidget()->objectName(), u"productDetailPage"_s);
        // The detail page is a scroll area, so its labels sit in the widget inside it. The object
        // name checked just above makes the static_cast valid.
        QWidget *page = static_cast<QScrollArea *>(pages->currentWidget())->widget();
        QCOMPARE(labelText(page, u"detailName"_s), u"Green Tea 500 ml"_s);
        QCOMPARE(labelText(page, u"detailBarcode"_s), tea);
        QCOMPARE(labelText(page, u"detailPrice"_s), u"20.00 บาท"_s);
        QCOMPARE(labelText(page, u"detailCost"_s), u"13.00 บาท"_s);
        QCOMPARE(labelText(page, u"detailType"_s), u"สินค้าทั่วไป"_s);
        QCOMPARE(labelText(page, u"detailTotalStock"_s), u"60.00 หน่วย"_s);
        // One location holds the whole stock, so its quantity and the total are both 60.00.
        QCOMPARE(page->findChildren<QFrame *>(u"detailLocation"_s).size(), 1);
        QCOMPARE(labelText(page, u"detailQuantity"_s), u"60.00 หน่วย"_s);
        QVERIFY(labelText(page, u"detailUpdated"_s).startsWith(u"อัพเดท: "_s));
        QVERIFY(clearButton->isVisibleTo(screen));

        // The product shown, scanned again: nothing happens.
        QSignalSpy changes(&lookup, &ProductDetailLookup::changed);
        scan(screen, tea);
        // scan returns after the pause that ends a code, so a lookup started by it would already
        // have been signalled. The spy is created after the first lookup and therefore starts from
        // zero.
        QCOMPARE(changes.size(), 0);

        // Cleared, the same code is looked up again.
        QTest::mouseClick(clearButton, Qt::LeftButton);
        QVERIFY(!lookup.product());
        QCOMPARE(pages->currentWidget()->objectName(), u"productDetailPrompt"_s);
        scan(screen, tea);
        QTRY_VERIFY_WITH_TIMEOUT(lookup.product() && !lookup.isLoading(), kWait);

        // An unknown code: the warning, the product gone; the same code again is looked up again.
        scan(screen, u"NOPE-404"_s);
        QTRY_COMPARE_WITH_TIMEOUT(lookup.message(), std::optional<QString>(u"ไม่พบสินค้าบาร์โค้ด: NOPE-404"_s), kWait);
        QVERIFY(!lookup.product() && !lookup.stockLevels());
        QCOMPARE(lastSnack(), u"ไม่พบสินค้าบาร์โค้ด: NOPE-404"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), lastSnack(), kWait); // shown by the page
        QCOMPARE(labelText(screen, u"productDetailMessage"_s), u"ไม่พบสินค้าบาร์โค้ด: NOPE-404"_s);
        QVERIFY(screen->findChild<QLabel *>(u"productDetailMessage"_s)->isVisibleTo(screen));
        changes.clear();
        scan(screen, u"NOPE-404"_s);
        // An unknown code leaves no product on the page, so the same code again must start a new
        // lookup. The spy was emptied before the scan, and signals in it now can only come from
        // this one.
        QVERIFY(changes.size() > 0);

        // The stock cannot be fetched: the failure text, nothing shown, the page still usable.
        m_world->shop.reset();
        scan(screen, tea);
        QTRY_VERIFY_WITH_TIMEOUT(!lookup.isLoading() && lookup.message(), kWait);
        // Only the fixed beginning is compared, since the rest describes the connection failure
        // and can differ between systems.
        QVERIFY2(lookup.message()->startsWith(u"เกิดข้อผิดพลาด: "_s), qPrintable(*lookup.message()));
        QVERIFY(!lookup.product());
        QCOMPARE(lastSnack(), *lookup.message());
    }

    // Follows an import from the template to the tally. The upload button is the thread through
    // it: disabled without a file, disabled again with too many rows, and enabled for a workbook
    // of three rows.
    void importCountsUploadsAndShowsTheTally()
    {
        auto *screen = new ProductImportScreen(m_world->scope);
        m_world->host->show(screen, u"/product-import"_s);
        QVERIFY(testseam::named<QPushButton>(screen, u"importUploadButton"_s));
        QVERIFY(!testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QVERIFY(testseam::named<QPushButton>(screen, u"importTemplateButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"importTemplateButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ดาวน์โหลด product_import_template.xlsx สำเร็จ"_s, kWait);
        QTRY_VERIFY(!m_world->scope.get<ProductImportProvider>().isDownloading());
        // The template has headings but no data, and heading rows aren't counted, hence 0.
        QCOMPARE(workbook::countDataRows(m_world->folder.downloadPath() + u"/product_import_template.xlsx"_s), 0);

        // Too many rows: counted, shown and the upload refused on the device.
        const QString big = m_world->folder.filePath(u"big.xlsx"_s);
        // The count runs over all sheets: two of 599 rows give 1198. A count of the first sheet
        // alone would stop at 599.
        QVERIFY(workbooktest::writeWorkbook(big, { workbooktest::productSheet(599), workbooktest::productSheet(599) }));
        screen->chooseFile(big);
        QTRY_COMPARE_WITH_TIMEOUT(screen->countedRows(), std::optional<int>(1198), kWait);
        QVERIFY(!testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QVERIFY(screen->findChild<QLabel *>(u"importRowWarning"_s)->isVisibleTo(screen));

        // An old .xls file is chosen but cannot be counted: the choice is cleared.
        const QString old = m_world->folder.filePath(u"old.xls"_s);
        QFile legacy(old);
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write("not a workbook");
        legacy.close();
        screen->chooseFile(old);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->chosenPath(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->snackText().startsWith(u"ไม่สามารถอ่านไฟล์ Excel ได้: "_s), 10000);

        // A new product, a known barcode and a row without a price.
        const QString known = serverProducts(true).constFirst().barcode.value_or(QString());
        QVERIFY(!known.isEmpty());
        const QString good = m_world->folder.filePath(u"products.xlsx"_s);
        QVERIFY(workbooktest::writeWorkbook(good,
            { { { u"name"_s, u"barcode"_s, u"price"_s }, { u"ปากกา"_s, u"IMP-1"_s, u"12"_s },
                { u"สินค้าเดิมชื่อใหม่"_s, known, u"8"_s }, { u"ยางลบ"_s, u"IMP-2"_s, QString() } } }));
        screen->chooseFile(good);
        QTRY_COMPARE_WITH_TIMEOUT(screen->countedRows(), std::optional<int>(3), kWait);
        QVERIFY(testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"importUploadButton"_s), Qt::LeftButton);
        auto &import = m_world->scope.get<ProductImportProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!import.isUploading() && import.lastResult(), kWait);
        // The three rows end in three ways: the new barcode is imported, the known one updated and
        // the row without a price fails with one error. Imported and updated both count as
        // success, so the rate shown is 2 of 3, or 66.7%.
        QCOMPARE(import.lastResult()->imported, 1);
        QCOMPARE(import.lastResult()->updated, 1);
        QCOMPARE(import.lastResult()->failed, 1);
        QCOMPARE(import.lastResult()->errors.size(), 1);
        // Progress measures the upload, so it reaches 1.0 although one row failed.
        QCOMPARE(import.uploadProgress(), 1.0);
        QVERIFY(testseam::named<QWidget>(screen, u"importResultCard"_s)->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>(u"importResultStatus"_s)->text(), u"นำเข้าบางส่วน"_s);
        QCOMPARE(screen->findChild<QLabel *>(u"importResultRate"_s)->text(), u"ความสำเร็จ 66.7%"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"นำเข้าสินค้าสำเร็จ และอัพเดทข้อมูลแล้ว"_s, kWait);
        QCOMPARE(serverProducts(std::nullopt, u"IMP-1"_s).size(), 1);
    }
};

// Supplies main() and the application object for the test class. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file, and its generated code has to be
// compiled along with it.
QTEST_MAIN(TstProductScreens)
#include "tst_product_screens.moc"
