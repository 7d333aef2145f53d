// The supplier and purchase order lists in the whole program's window against the stand-in shop:
// an admin adds a supplier, is shown the shop's refusal field by field, edits it, finds it by a
// search, is told why a supplier that orders use cannot be deleted, and filters the orders by
// status; the order list opens a new order's form, and a draft's detail opens it in the form;
// two searches answered out of order leave the newer one's page shown.
#include "../auth/auth_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "answers_out_of_order.h"
#include "core/coro.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "screens/purchasing/purchase_order_card.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/purchasing/purchase_order_filter_dialog.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/purchase_order_list_screen.h"
#include "screens/purchasing/supplier_form_screen.h"
#include "screens/purchasing/supplier_list_screen.h"
#include "standin_server.h"
#include "widgets/form_field.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using programtest::shownDialog;
using programtest::textOf;

namespace {

constexpr int kWait = 15000;

// Waits for the question to appear over the window, then clicks its confirm or its cancel button.
// A failed wait returns from this helper only: the test is marked failed, but the caller goes on
// to its next check.
void answerQuestion(QWidget &window, bool yes)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(yes ? question->confirmButton() : testseam::cancelOf(question), Qt::LeftButton);
}

// Typed as a user types, so the field forgets the shop's last message for it.
void typeField(SupplierFormScreen *form, const QString &key, const QString &text)
{
    // The field's object name is the prefix plus the key, so "email" looks up
    // "supplierField_email". A renamed field or a mistyped key stops at the check below instead of
    // at a null pointer.
    auto *field = testseam::named<FormField>(form, u"supplierField_"_s + key);
    QVERIFY(field);
    logintest::typeInto(field->lineEdit(), text);
}

} // namespace

// Each test gets its own shop and device world from init(), so suppliers added or orders cancelled
// in one test are not seen by the next. The tests drive the real screens and then compare three
// things: what the screen shows, what its state holds, and what the shop's tables contain, read
// through cell().
class TstPurchaseListScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // The device world is declared before the shop, so if cleanup() did not run, the members would
    // still go in the order cleanup() uses: the shop first.
    std::unique_ptr<authtest::DeviceWorld> m_office;
    std::unique_ptr<standin::StandinServer> m_shop;

    // Reads one value straight from the shop's tables, with `values` bound to the question marks
    // in order. It gives the tests a second source beside the screens, so a list that shows a
    // wrong but consistent picture is still caught.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

    // Signs in as the admin; false on a failure.
    static bool signIn(Program &program)
    {
        // The login helper reports through Qt Test's failure flag and not through a result, so the
        // flag is read here. It covers the whole running test: an earlier failure in the same test
        // also makes this false.
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        return !QTest::currentTestFailed();
    }

    // Signed in, the supplier list with its first page shown; null on a failure.
    SupplierListScreen *openSuppliers(Program &program)
    {
        if (!signIn(program))
            return nullptr;
        program.app->navigator().pushNamed(u"/suppliers"_s);
        SupplierListScreen *list = nullptr;
        // On a failure the QTRY macros run a plain `return;`, which does not compile in a function
        // that returns a pointer. The lambda gives them a void function to leave.
        [&] {
            // Rows are required as well as the end of loading, because "not loading" on its own
            // could also be true of a list that has not begun its first fetch.
            QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<SupplierListScreen *>()) && list->isVisible()
                    && !list->state().list().isLoading() && !testseam::cardsIn(list, u"supplierRows"_s).isEmpty(),
                kWait);
        }();
        return list;
    }

    SupplierFormScreen *formOnTop(Program &program)
    {
        // The form is itself the page on top, so the page is cast, while the lists are searched
        // for inside their page. The cast runs again on each poll and is null as long as another
        // page is on top. The lambda serves the same purpose as in openSuppliers().
        SupplierFormScreen *form = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<SupplierFormScreen *>(program.page())), kWait); }();
        return form;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // Runs before each test. The shop has to be started before its address goes into the stored
    // record, and the record has to be there before a test creates its Program. A failed start
    // keeps the test itself from running. The demo purchasing data supplies the suppliers and
    // orders that the tests count.
    void init()
    {
        standin::StandinOptions options;
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_office = std::make_unique<authtest::DeviceWorld>();
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    // Runs after each test, also after a failed one. Program is a local of the test, so the window
    // is already gone when the shop and then the device world are taken down.
    void cleanup()
    {
        m_shop.reset();
        m_office.reset();
    }

    // One long walk whose steps build on each other: the supplier added first is the one searched
    // for, edited and counted in `seeded + 1`, and the draft cancelled later explains `drafts -
    // 1`. Moving or removing a step changes what the later ones must expect.
    void addEditSearchAndFilter()
    {
        Program program;
        SupplierListScreen *list = openSuppliers(program);
        QVERIFY(list);
        // The expected totals are read from the shop and not written as numbers, so the demo data
        // can grow without breaking the test. The list's total counts all matching records, not
        // just the cards of the shown page.
        const int seeded = cell(u"SELECT COUNT(*) FROM suppliers"_s).toInt();
        QCOMPARE(list->state().list().totalRecords(), seeded);

        // A new supplier: the own checks stop the first save, the shop's refusal shows under its
        // field, the third save goes through.
        auto *addButton = testseam::named<QPushButton>(list, u"supplierAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        SupplierFormScreen *form = formOnTop(program);
        QVERIFY(form);
        QCOMPARE(testseam::named<FormField>(form, u"supplierField_credit_limit"_s)->value(), u"0.0"_s);
        // The name is still empty at this point, so a single save breaks two rules at once. Both
        // messages must appear together, which shows that the first failing check does not hide
        // the second.
        typeField(form, u"credit_limit"_s, u"-10"_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"supplierSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QCOMPARE(testseam::named<FormField>(form, u"supplierField_name"_s)->errorText(),
            std::optional<QString>(u"กรุณากรอกชื่อซัพพลายเออร์"_s));
        QCOMPARE(testseam::named<FormField>(form, u"supplierField_credit_limit"_s)->errorText(),
            std::optional<QString>(u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s));
        // The blanks around the name are deliberate: the rows are looked up below by the trimmed
        // name, so a save that kept the blanks would find nothing there.
        typeField(form, u"name"_s, u"  โรงงานน้ำดื่มใสสะอาด "_s);
        typeField(form, u"credit_limit"_s, u"2500.50"_s);
        // This text passes the form's own checks, so the request really goes out and the refusal
        // comes back from the shop.
        typeField(form, u"email"_s, u"not-an-address"_s);
        typeField(form, u"phone"_s, u"02-555-0199"_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The message under the email field is part of the wait, since it is what shows that the
        // shop has answered and that its answer reached the right field.
        QTRY_VERIFY_WITH_TIMEOUT(
            !form->state().isSaving() && testseam::named<FormField>(form, u"supplierField_email"_s)->errorText(),
            kWait);
        // A refused save leaves the same form open, puts no message under the name, and adds no
        // row.
        QCOMPARE(program.page(), form);
        QVERIFY(!testseam::named<FormField>(form, u"supplierField_name"_s)->errorText());
        QCOMPARE(cell(u"SELECT COUNT(*) FROM suppliers"_s).toInt(), seeded);
        // Typing takes the shop's message away at once, before any new save. The blanks then count
        // as no address, which the null email in the table confirms further down.
        typeField(form, u"email"_s, u"   "_s);
        QVERIFY(!testseam::named<FormField>(form, u"supplierField_email"_s)->errorText());
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The pointer comparison matters: closing the form must bring back the same list object,
        // not a new one, and the rest of the test goes on using `list`. The new total shows that
        // the list has also fetched again.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<SupplierListScreen *>() == list
                && !list->state().list().isLoading() && list->state().list().totalRecords() == seeded + 1,
            kWait);
        QTRY_COMPARE(program.snackText(), u"เพิ่มซัพพลายเออร์สำเร็จ"_s);
        const QString added = u"โรงงานน้ำดื่มใสสะอาด"_s;
        // The limit was typed as "2500.50" and is stored as a number, so it reads back as 2500.5
        // here and as the text "2500.5" when the form opens again.
        QCOMPARE(cell(u"SELECT credit_limit FROM suppliers WHERE name = ?"_s, { added }).toDouble(), 2500.5);
        QCOMPARE(cell(u"SELECT phone FROM suppliers WHERE name = ?"_s, { added }).toString(), u"02-555-0199"_s);
        QVERIFY(cell(u"SELECT email FROM suppliers WHERE name = ?"_s, { added }).isNull());

        // Found by a search, then edited from its card: a contact person, and off.
        auto *searchField = testseam::named<QLineEdit>(list, u"supplierSearchField"_s);
        QVERIFY(searchField);
        searchField->setText(u"ใสสะอาด"_s);
        // The applied search is checked along with the loading flag. Right after setText() the old
        // page may still be standing with nothing loading, and the wait would otherwise end on it.
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && list->state().list().search() == u"ใสสะอาด"
                && testseam::cardsIn(list, u"supplierRows"_s).size() == 1,
            kWait);
        QCOMPARE(textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardName"_s), added);
        QCOMPARE(textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardStatus"_s), u"ใช้งาน"_s);
        // QTest clicks the middle of a widget unless it is given a point; this one lies near the
        // card's top left corner.
        QTest::mouseClick(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), Qt::LeftButton, {}, QPoint(40, 10));
        form = formOnTop(program);
        QVERIFY(form);
        QVERIFY(form->state().isEditing());
        QCOMPARE(testseam::named<FormField>(form, u"supplierField_credit_limit"_s)->value(), u"2500.5"_s);
        // The earlier pointer belonged to the form that has closed, so the button is looked up
        // again in the new one. Any widget kept from a closed page needs the same care.
        saveButton = testseam::named<QPushButton>(form, u"supplierSaveButton"_s);
        QVERIFY(saveButton);
        QCOMPARE(saveButton->text(), u"บันทึกการแก้ไข"_s);
        typeField(form, u"contact_person"_s, u"คุณวิไล"_s);
        auto *activeSwitch = testseam::named<ToggleSwitch>(form, u"supplierActiveSwitch"_s);
        QVERIFY(activeSwitch);
        // The card showed the supplier as active, so one click turns the switch off; the table
        // must then hold 0 in is_active.
        activeSwitch->click();
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The search is still applied after the edit, so one card is expected. Its status text
        // changes only with freshly fetched data, which makes it the sign that the reload has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<SupplierListScreen *>() == list
                && !list->state().list().isLoading() && testseam::cardsIn(list, u"supplierRows"_s).size() == 1
                && textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardStatus"_s)
                    == u"ไม่ใช้งาน",
            kWait);
        QTRY_COMPARE(program.snackText(), u"อัปเดตซัพพลายเออร์สำเร็จ"_s);
        QCOMPARE(textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardContact"_s),
            u"ผู้ติดต่อ: คุณวิไล"_s);
        QCOMPARE(cell(u"SELECT is_active FROM suppliers WHERE name = ?"_s, { added }).toInt(), 0);

        // A search that finds nothing shows the hint; cleared, the whole first page is back.
        searchField->setText(u"ไม่มีร้านนี้"_s);
        // An empty list alone would not do, as rows may also be missing for other reasons; the
        // applied search ties the empty page to this text.
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading()
                && testseam::cardsIn(list, u"supplierRows"_s).isEmpty() && list->state().list().search() == u"ไม่มีร้านนี้",
            kWait);
        QCOMPARE(textOf(list, u"supplierEmptyHint"_s), u"ลองเปลี่ยนเงื่อนไขการค้นหา"_s);
        searchField->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && list->state().list().search().isEmpty()
                && list->state().list().totalRecords() == seeded + 1,
            kWait);

        // A supplier that orders use is refused, with the shop's reason and the related orders.
        const qint64 used
            = cell(u"SELECT supplier_id FROM purchase_orders WHERE supplier_id > 0 ORDER BY id LIMIT 1"_s).toLongLong();
        QVERIFY(used > 0);
        // Only the loaded page is searched, so the supplier must be among the first page's
        // records. If the demo data grows past one page, the check on `usedAt` is the one that
        // fails.
        const QList<Supplier> &page = list->state().list().records();
        const auto usedAt
            = std::find_if(page.cbegin(), page.cend(), [used](const Supplier &s) { return s.id == used; });
        QVERIFY(usedAt != page.cend());
        // The delete is called on the screen itself. It is a coroutine that stops at its question,
        // so it runs detached: waiting for its end here would block the test before it could give
        // the answer.
        core::runDetached(list->deleteSupplier(*usedAt), u"test"_s);
        answerQuestion(program.window, true);
        // The refusal arrives as a snack made of the general error prefix, the shop's reason and
        // the part about related data. The row must still be there afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), kWait);
        QVERIFY2(program.snackText().contains(u"ข้อมูลที่เกี่ยวข้อง: "_s), qPrintable(program.snackText()));
        QCOMPARE(cell(u"SELECT COUNT(*) FROM suppliers WHERE id = ?"_s, { used }).toInt(), 1);

        // The orders, then only the drafts through the filter dialog, then none filtered again.
        program.app->navigator().pushNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy()
                && !testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty(),
            kWait);
        const int allOrders = cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toInt();
        const int drafts = cell(u"SELECT COUNT(*) FROM purchase_orders WHERE status = 'draft'"_s).toInt();
        // There must be some drafts and some other orders. With none, or with nothing but drafts,
        // the filter below could do nothing and still give the expected count.
        QVERIFY(drafts > 0 && drafts < allOrders);
        QCOMPARE(orders->state().list().totalRecords(), allOrders);
        auto *filterBar = testseam::named<QFrame>(orders, u"purchaseOrderFilterBar"_s);
        QVERIFY(filterBar);
        QVERIFY(!filterBar->isVisible());
        auto *filterButton = testseam::named<QToolButton>(orders, u"purchaseOrderFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        PurchaseOrderFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = shownDialog<PurchaseOrderFilterDialog>(program.window)));
        auto *statusBox = testseam::named<QComboBox>(filter, u"purchaseOrderFilterStatus"_s);
        QVERIFY(statusBox);
        const int draftRow = statusBox->findData(u"draft"_s);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user. It is emitted by hand so that the dialog takes the status as picked.
        statusBox->setCurrentIndex(draftRow);
        Q_EMIT statusBox->activated(draftRow);
        auto *applyButton = testseam::named<QPushButton>(filter, u"purchaseOrderFilterApply"_s);
        QVERIFY(applyButton);
        QTest::mouseClick(applyButton, Qt::LeftButton);
        // Comparing the cards as well as the total means that all drafts have to fit on one page.
        QTRY_VERIFY_WITH_TIMEOUT(!orders->state().isBusy() && orders->state().list().totalRecords() == drafts
                && testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).size() == drafts,
            kWait);
        for (PurchaseOrderCard *card : testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s)) {
            QCOMPARE(textOf(card, u"purchaseOrderStatus"_s), u"ร่าง"_s);
            QVERIFY(testseam::named<QToolButton>(card, u"purchaseOrderCancel"_s));
        }
        QVERIFY(filterBar->isVisible());
        auto *filterBarText = testseam::named<QLabel>(orders, u"purchaseOrderFilterText"_s);
        QVERIFY(filterBarText);
        QCOMPARE(filterBarText->text(), u"กรองตาม: สถานะ \"ร่าง\""_s);
        auto *filterBadge = testseam::named<QLabel>(orders, u"purchaseOrderFilterBadge"_s);
        QVERIFY(filterBadge);
        // The badge gives its count as its accessible name: one filter, the status, is set.
        QCOMPARE(filterBadge->accessibleName(), u"1"_s);

        // A draft cancelled after the question leaves the drafts, and no longer offers the bin.
        const qint64 cancelled = orders->state().list().records().constFirst().id.value_or(0);
        auto *cancelButton = testseam::named<QToolButton>(
            testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).constFirst(),
            u"purchaseOrderCancel"_s);
        QVERIFY(cancelButton);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        answerQuestion(program.window, true);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ยกเลิกใบสั่งซื้อสำเร็จ"_s, kWait);
        // The draft filter is still on, so the cancelled order drops out of the list: with 3
        // drafts before, 2 cards remain.
        QTRY_VERIFY_WITH_TIMEOUT(!orders->state().isBusy()
                && testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).size() == drafts - 1,
            kWait);
        QCOMPARE(cell(u"SELECT status FROM purchase_orders WHERE id = ?"_s, { cancelled }).toString(), u"cancelled"_s);
        auto *clearFiltersButton = testseam::named<QToolButton>(orders, u"purchaseOrderClearFilters"_s);
        QVERIFY(clearFiltersButton);
        QTest::mouseClick(clearFiltersButton, Qt::LeftButton);
        // Cancelling changes an order's status and keeps its row, so without filters the total is
        // `allOrders` again and not one less.
        QTRY_VERIFY_WITH_TIMEOUT(
            !orders->state().isBusy() && orders->state().list().totalRecords() == allOrders, kWait);
        QVERIFY(!filterBar->isVisible());
        // Checks both directions: a draft must have the cancel button, and an order in another
        // status must not. A null result is therefore a valid answer here.
        for (PurchaseOrderCard *card : testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s))
            QCOMPARE(testseam::named<QToolButton>(card, u"purchaseOrderCancel"_s) != nullptr,
                textOf(card, u"purchaseOrderStatus"_s) == u"ร่าง");

        // A card opens the order's page, and the list loads again when it closes.
        const int loads = orders->state().list().loadCount();
        QTest::mouseClick(testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).constFirst(),
            Qt::LeftButton, {}, QPoint(60, 10));
        // The order's page is recognised here by the list no longer being inside the page on top.
        // Which page it is gets checked in the next test.
        QTRY_VERIFY_WITH_TIMEOUT(program.page() && !program.page()->findChild<PurchaseOrderListScreen *>(), kWait);
        program.app->navigator().pop();
        QTRY_VERIFY_WITH_TIMEOUT(orders->state().list().loadCount() > loads && !orders->state().isBusy(), kWait);
    }

    // The list's add button opens the form of a new order; a draft's card opens its detail, whose
    // edit opens that draft in the form; each closing takes the page below back.
    void theListOpensTheFormAndTheDetail()
    {
        Program program;
        QVERIFY(signIn(program));
        program.app->navigator().pushNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy()
                && !testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty(),
            kWait);
        // The form's loading flag, order number and items are read from this provider, which
        // belongs to the program and not to one form. The same object is checked for a new order
        // and then for an edited one, so each opening must set it up afresh.
        PurchaseOrderProvider &holder = program.scope().get<PurchaseOrderProvider>();

        auto *addButton = testseam::named<QPushButton>(orders, u"purchaseOrderAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        PurchaseOrderFormScreen *form = nullptr;
        // Waiting for the order number as well keeps the check from running on a form that has not
        // been filled yet.
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<PurchaseOrderFormScreen *>(program.page())) && form->isVisible()
                && !holder.isLoading() && !holder.orderNumber().isEmpty(),
            kWait);
        QVERIFY(!holder.isEditing());
        program.app->navigator().pop();
        QTRY_VERIFY_WITH_TIMEOUT(orders->isVisible() && !orders->state().isBusy(), kWait);

        // The loop has no break, so the last draft on the page is taken. Which one it is does not
        // matter: the id is read from the detail page and compared with the form's.
        PurchaseOrderCard *draftCard = nullptr;
        for (PurchaseOrderCard *card : testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s))
            if (textOf(card, u"purchaseOrderStatus"_s) == u"ร่าง"_s)
                draftCard = card;
        QVERIFY(draftCard);
        QTest::mouseClick(draftCard, Qt::LeftButton, {}, QPoint(60, 10));
        PurchaseOrderDetailScreen *detail = nullptr;
        // The edit button must be visible and enabled before the test goes on, as it is clicked
        // next.
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<PurchaseOrderDetailScreen *>(program.page()))
                && detail->isVisible() && testseam::named<QToolButton>(detail, u"purchaseOrderEdit"_s)->isVisible()
                && testseam::named<QToolButton>(detail, u"purchaseOrderEdit"_s)->isEnabled(),
            kWait);
        const qint64 draft = detail->state().order().id.value_or(0);
        QCOMPARE(cell(u"SELECT status FROM purchase_orders WHERE id = ?"_s, { draft }).toString(), u"draft"_s);
        auto *editAction = testseam::named<QToolButton>(detail, u"purchaseOrderEdit"_s);
        QVERIFY(editAction);
        QTest::mouseClick(editAction, Qt::LeftButton);
        // `form` still holds the address of the form closed earlier, so it is assigned again on
        // each poll. isEditing() tells this opening from the one for a new order.
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<PurchaseOrderFormScreen *>(program.page())) && form->isVisible()
                && !holder.isLoading() && holder.isEditing(),
            kWait);
        QCOMPARE(holder.editingOrderId(), std::optional<qint64>(draft));
        QVERIFY(!holder.items().isEmpty());
        program.app->navigator().pop();
        // Closing the form must bring back the same detail page; only the second pop leads to the
        // list.
        QTRY_COMPARE_WITH_TIMEOUT(program.page(), static_cast<QWidget *>(detail), kWait);
        program.app->navigator().pop();
        QTRY_VERIFY_WITH_TIMEOUT(orders->isVisible() && !orders->state().isBusy(), kWait);
    }

    // Two filters answered out of order: the list keeps the orders of the newer one.
    void aSlowerOlderFilterDoesNotReplaceTheNewer()
    {
        Program program;
        QVERIFY(signIn(program));
        program.app->navigator().pushNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy()
                && !testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty(),
            kWait);
        const int drafts = cell(u"SELECT COUNT(*) FROM purchase_orders WHERE status = 'draft'"_s).toInt();
        // The first load went straight to the shop. From here on the program talks to the proxy,
        // which passes requests on and can change the order in which the answers arrive.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // Starts the filter without waiting for it, so the second request can go out while the
        // first is still unanswered.
        const auto byStatus = [orders](const QString &status) {
            core::runDetached(orders->applyFilters(PurchaseOrderListState::Filters { status, {}, {}, {} }), u"test"_s);
        };
        // "confirmed" is asked for first and "draft" second. The last function describes the end
        // state to be reached, and an empty string means that it all went as planned.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/purchase-orders", [byStatus] { byStatus(u"confirmed"_s); },
                [byStatus] { byStatus(u"draft"_s); },
                [orders, drafts] {
                    // The status check alone would also pass on an empty list, because all_of is
                    // true when there is nothing to test. The count closes that gap.
                    const QList<PurchaseOrder> &shown = orders->state().list().records();
                    return !orders->state().isBusy() && shown.size() == drafts
                        && std::all_of(
                            shown.cbegin(), shown.cend(), [](const PurchaseOrder &o) { return o.isDraft(); });
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).size(), drafts);
    }

    // With the shop out of reach, a fetch shows why over the empty lists, with a retry that
    // fetches again once the shop answers.
    void aFailedFetchShowsItsErrorAndRetries()
    {
        Program program;
        // The supplier list loads while the shop can still be reached and stays below the orders.
        // The second half of the test returns to it.
        SupplierListScreen *list = openSuppliers(program);
        QVERIFY(list);
        program.app->navigator().pushNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy()
                && !testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty(),
            kWait);
        LocalModeConfig::setLocalMode(u"http://127.0.0.1:9/api"_s, u"demo"_s);
        QTest::mouseClick(orders->findChild<QToolButton *>(u"purchaseOrderRefreshButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->state().isBusy() && orders->state().list().error(), kWait);
        // A failed fetch takes the old rows away and hides the paging, so stale orders are not
        // left standing beside the error.
        QVERIFY(testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty());
        auto *paging = testseam::named<PaginationControls>(orders, u"purchaseOrderPaging"_s);
        QVERIFY(paging);
        QVERIFY(!paging->isVisible());
        QVERIFY(!textOf(orders, u"purchaseOrderListError"_s).isEmpty());

        program.app->navigator().pop();
        QTRY_COMPARE(program.page()->findChild<SupplierListScreen *>(), list);
        auto *errorBar = testseam::named<QFrame>(list, u"supplierErrorBar"_s);
        QVERIFY(errorBar);
        // The error belongs to the order list's fetch. The supplier list must not show one until
        // its own next fetch, started by the search below, has failed as well.
        QVERIFY(!errorBar->isVisible());
        auto *searchField = testseam::named<QLineEdit>(list, u"supplierSearchField"_s);
        QVERIFY(searchField);
        searchField->setText(u"ไทย"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && errorBar->isVisible(), kWait);
        QVERIFY(textOf(list, u"supplierErrorText"_s).startsWith(u"เกิดข้อผิดพลาดในการโหลดข้อมูล: "_s));
        // The empty text and the search hint are shown together with the error bar, since the
        // search counts as applied even though its fetch failed.
        QCOMPARE(textOf(list, u"supplierListEmpty"_s), u"ไม่พบซัพพลายเออร์"_s);
        QCOMPARE(textOf(list, u"supplierEmptyHint"_s), u"ลองเปลี่ยนเงื่อนไขการค้นหา"_s);
        auto *listPaging = testseam::named<PaginationControls>(list, u"supplierPaging"_s);
        QVERIFY(listPaging);
        QVERIFY(!listPaging->isVisible());

        standintest::pointAt(*m_shop, u"demo"_s);
        auto *retryButton = testseam::named<QPushButton>(list, u"supplierRetry"_s);
        QVERIFY(retryButton);
        QTest::mouseClick(retryButton, Qt::LeftButton);
        // The retry repeats the fetch with the search still in place. That is why exactly one card
        // is expected, and not the whole first page.
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && !errorBar->isVisible()
                && testseam::cardsIn(list, u"supplierRows"_s).size() == 1,
            kWait);
        QCOMPARE(textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardName"_s),
            u"บริษัท ไทยซัพพลาย จำกัด"_s);
    }

    // Two searches answered out of order: the list keeps what the newer one found.
    void aSlowerOlderSearchDoesNotReplaceTheNewer()
    {
        Program program;
        SupplierListScreen *list = openSuppliers(program);
        QVERIFY(list);
        // The first and the last supplier by id give two different searches. Each name is searched
        // in full, and the newer one must match a single supplier, as the end check asks for
        // exactly one record.
        const QString older = cell(u"SELECT name FROM suppliers ORDER BY id LIMIT 1"_s).toString();
        const QString newer = cell(u"SELECT name FROM suppliers ORDER BY id DESC LIMIT 1"_s).toString();
        QVERIFY(!older.isEmpty() && older != newer);
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/suppliers",
                [list, older] { testseam::named<QLineEdit>(list, u"supplierSearchField"_s)->setText(older); },
                [list, newer] { testseam::named<QLineEdit>(list, u"supplierSearchField"_s)->setText(newer); },
                [list, newer] {
                    const PagedList<Supplier> &shown = list->state().list();
                    return !shown.isLoading() && shown.records().size() == 1
                        && shown.records().constFirst().name == newer;
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The state was checked above; the cards are checked as well, in case the older answer had
        // redrawn them.
        QCOMPARE(testseam::cardsIn(list, u"supplierRows"_s).size(), 1);
        QCOMPARE(textOf(testseam::cardsIn(list, u"supplierRows"_s).constFirst(), u"supplierCardName"_s), newer);
    }
};

// Supplies main(). The .moc file is included below because the class with Q_OBJECT is declared in
// a .cpp file.
QTEST_MAIN(TstPurchaseListScreens)
#include "tst_purchase_list_screens.moc"
