// The requisition screens in the whole program's window against the stand-in shop: a manager
// requisitions two packs of six for a project from the default location, saves the draft,
// approves it while it was already approved elsewhere (the refusal is shown and the screen then
// shows the approved requisition), returns the goods, and the location's stock goes down by the
// twelve pieces and back.
#include "../auth/auth_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "screens/projects/project_items_report_screen.h"
#include "screens/projects/project_report_page.h"
#include "screens/projects/project_requisition_report_screen.h"
#include "screens/requisitions/choice_dialog.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "screens/requisitions/requisition_list_screen.h"
#include "screens/requisitions/requisition_row_dialogs.h"
#include "screens/selling/stock_view_dialog.h"
#include "services/requisitions/requisition_service.h"
#include "standin_server.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using programtest::shownDialog;
using programtest::textOf;

namespace {

// The status card's action (approve a draft, give back a returnable one), while one is shown; a
// card being replaced is hidden with its button.
QPushButton *shownAction(const QWidget *detail)
{
    // Several buttons of one name can exist while a card is being replaced, so all are searched
    // and the first one visible within the detail screen is taken. Visibility is judged relative
    // to detail.
    for (const QString &name : { u"requisitionApprove"_s, u"requisitionReturn"_s })
        for (QPushButton *button : detail->findChildren<QPushButton *>(name))
            if (button->isVisibleTo(detail))
                return button;
    // Null means that no action is on offer. The end of the long test relies on this for a
    // returned requisition.
    return nullptr;
}

// Answers the question that follows an approve or return click. The dialog may appear a moment
// after the click, and QTRY_VERIFY evaluates its expression again on each try, so the pointer is
// looked up anew until it is set.
void confirmRequisitionQuestion(QWidget &window)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
}

// Waits for the picker with the given object name and clicks its first visible row. The caller
// then waits for the choice to arrive in the form or report, as this function does not check it.
void pickFirst(QWidget &window, const QString &name)
{
    ChoiceDialog *picker = nullptr;
    QTRY_VERIFY((picker = shownDialog<ChoiceDialog>(window, name)));
    QVERIFY(!testseam::shownNamed(picker, u"choiceRow"_s).isEmpty());
    QTest::mouseClick(testseam::shownNamed(picker, u"choiceRow"_s).constFirst(), Qt::LeftButton);
}

} // namespace

// Each test gets its own shop, so stock levels and row counts start from the seeded data whatever
// the other test changed.
class TstRequisitionScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql) { return standintest::cell(*m_shop, sql); }
    // The stock of product 1 at the default location, read from the shop's tables. If several
    // locations are marked as default, the lowest id counts.
    double waterStock()
    {
        return cell(u"SELECT quantity FROM location_stock WHERE product_id = 1 AND stock_location_id ="
                    " (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1)"_s)
            .toDouble();
    }
    // The counter's stock view lists the water at the product's whole stock as the server holds it.
    void counterShowsWaterStock(programtest::Program &program)
    {
        // The column is read as a number with decimals and cut to a whole one, because the
        // counter's row shows the quantity without decimals.
        const qint64 total = qint64(cell(u"SELECT stock_quantity FROM products WHERE id = 1"_s).toDouble());
        StockViewDialog *view = StockViewDialog::show(program.scope(), &program.window);
        // The row's text is the product name, a line break and the quantity, so the lookup below
        // has to contain all of it.
        const QString expected = u"น้ำดื่ม 600 มล.\nจำนวน: "_s + QString::number(total);
        auto *stockProducts = testseam::named<QListWidget>(view, u"stockProductList"_s);
        QVERIFY(stockProducts);
        // The exact match makes a row with an older quantity fail, so this waits until the list
        // shows the present figure. It allows 15 seconds for it to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!stockProducts->findItems(expected, Qt::MatchExactly).isEmpty(), 15000);

        // Closed so that the view does not stay over the screens the test goes on clicking, and so
        // that the second call opens a view of its own.
        view->close();
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // Starts the shop only; the test that needs it stores its address in the device itself. The
    // row editor test runs without using it.
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // Edits a row whose package is unknown to the product and confirms it untouched. The dialog
    // must offer the row's own unit, keep it chosen and give back the same row, or opening and
    // closing the editor would change what was requisitioned.
    void rowEditorKeepsAUnitTheProductLacks()
    {
        authtest::DeviceWorld office;
        QWidget window;
        window.resize(800, 600);
        window.show();
        // A carton the product's units (none in the device copy here) do not hold.
        const RequisitionRow carton { 1, u"น้ำดื่ม 600 มล."_s, 3, u"ลัง 24"_s, 24.0 };
        // The dialog gets the existing row, so it opens in edit form with the row's quantity and
        // unit filled in.
        auto *editor = new RequisitionRowDialog(carton.productId, carton.productName, carton, &window);
        editor->open();
        QTRY_VERIFY(editor->isVisible());
        QVERIFY(editor->findChildren<QPushButton *>(u"requisitionUnitChip"_s).size() >= 2);
        // The row's own unit is the second chip, and it must already be chosen without a click.
        QVERIFY(editor->findChildren<QPushButton *>(u"requisitionUnitChip"_s).at(1)->isChecked());
        auto *summary = testseam::named<QLabel>(editor, u"requisitionRowSummary"_s);
        QVERIFY(summary);
        // 3 cartons of 24 make 72 pieces. Had the dialog fallen back to single pieces, the text
        // would show 3.0.
        QCOMPARE(summary->text(), u"จำนวนรวม: 72.0 ชิ้น"_s);
        auto *confirmButton = testseam::named<QPushButton>(editor, u"requisitionRowConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY(!editor->isVisible());
        // The answer is read after the dialog has closed, so the dialog must still exist here and
        // the test deletes it itself further down.
        const std::optional<RequisitionRow> saved = editor->answer();
        QVERIFY(saved);
        QCOMPARE(*saved, carton);
        // Deleting the dialog also takes it out of the window's children, so the window does not
        // delete it a second time.
        delete editor;
    }

    // Follows one requisition through the program by clicks: create, approve, return and report.
    // Each step is checked twice, on the screen and in the shop's tables, and later steps depend
    // on the id and stock figures taken earlier.
    void requisitionApproveAndReturn()
    {
        authtest::DeviceWorld office;
        // The shop's address goes into the device before the program is built, so it is already in
        // place when the program starts and logs in.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn returns from that helper alone, so the test has to stop
        // itself before it uses a program that is not logged in.
        if (QTest::currentTestFailed())
            return;
        // Taken before anything is requisitioned; the later checks compare against this figure, so
        // the seeded quantity can change without breaking them.
        const double before = waterStock();
        program.app->navigator().pushNamed(u"/requisitions"_s);
        RequisitionListScreen *list = nullptr;
        // Waits for the screen and also for its rows, since the 2 seeded requisitions arrive from
        // the shop after the screen is shown.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<RequisitionListScreen *>()) && list->isVisible()
                && testseam::cardsIn(list, u"requisitionRows"_s).size() == 2,
            15000);

        auto *addButton = testseam::named<QPushButton>(list, u"requisitionAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        RequisitionFormScreen *form = nullptr;
        // The form fetches its products, locations and projects after it opens. Clicking before
        // all three have arrived could open a picker with no rows.
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<RequisitionFormScreen *>(program.page())) && form->isVisible()
                && !form->state().productChoices().isEmpty() && !form->state().locationChoices().isEmpty()
                && !form->state().projectChoices().isEmpty(),
            15000);
        // Nothing to save yet.
        auto *saveButton = testseam::named<QToolButton>(form, u"requisitionSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // Saving without rows is answered with a message, and the form stays open for the steps
        // below.
        QTRY_COMPARE(program.snackText(), u"กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ"_s);
        auto *returnable = testseam::named<QRadioButton>(form, u"requisitionTypeReturnable"_s);
        QVERIFY(returnable);
        QTest::mouseClick(returnable, Qt::LeftButton);
        // Type 2 is the returnable kind. With type 1 an approved requisition could not be given
        // back and the second half of the test would have no button to click.
        QCOMPARE(form->state().type(), 2);
        auto *projectField = testseam::named<TapRow>(form, u"requisitionProjectField"_s);
        QVERIFY(projectField);
        QTest::mouseClick(projectField, Qt::LeftButton);
        pickFirst(program.window, u"requisitionProjectPicker"_s);
        QTRY_VERIFY(form->state().project());
        auto *locationField = testseam::named<TapRow>(form, u"requisitionLocationField"_s);
        QVERIFY(locationField);
        QTest::mouseClick(locationField, Qt::LeftButton);
        pickFirst(program.window, u"requisitionLocationPicker"_s);
        QTRY_VERIFY(form->state().location());

        auto *formAddButton = testseam::named<QPushButton>(form, u"requisitionAddRow"_s);
        QVERIFY(formAddButton);
        QTest::mouseClick(formAddButton, Qt::LeftButton);
        RequisitionProductDialog *products = nullptr;
        QTRY_VERIFY((products = shownDialog<RequisitionProductDialog>(program.window)));
        auto *searchField = testseam::named<QLineEdit>(products, u"requisitionProductSearch"_s);
        QVERIFY(searchField);
        searchField->setText(u"น้ำดื่ม"_s);
        // The search has to narrow the list to a single product before the click, so that the
        // first choice is certain to be the water.
        QTRY_COMPARE(testseam::shownNamed(products, u"productChoice"_s).size(), 1);
        QTest::mouseClick(testseam::shownNamed(products, u"productChoice"_s).constFirst(), Qt::LeftButton);
        RequisitionRowDialog *row = nullptr;
        // Choosing a product leads straight to the row dialog for its quantity and unit.
        QTRY_VERIFY((row = shownDialog<RequisitionRowDialog>(program.window)));
        auto *quantityField = testseam::named<QLineEdit>(row, u"requisitionQuantity"_s);
        QVERIFY(quantityField);
        quantityField->setText(u"2"_s);
        QVERIFY(row->findChildren<QPushButton *>(u"requisitionUnitChip"_s).size() >= 2);
        // The second chip is the pack of six, so the quantity of 2 now counts packs.
        QTest::mouseClick(row->findChildren<QPushButton *>(u"requisitionUnitChip"_s).at(1), Qt::LeftButton);
        auto *summary = testseam::named<QLabel>(row, u"requisitionRowSummary"_s);
        QVERIFY(summary);
        // 2 packs of 6 give 12.0 in the dialog. The form's row shows the same amount without
        // decimals.
        QTRY_COMPARE(summary->text(), u"จำนวนรวม: 12.0 ชิ้น"_s);
        auto *confirmButton = testseam::named<QPushButton>(row, u"requisitionRowConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_COMPARE(testseam::cardsIn(form, u"requisitionRowList"_s).size(), 1);
        QCOMPARE(textOf(form, u"requisitionRowBase"_s), u"(12 ชิ้นรวม)"_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The program must come back to the same list object, not to a new one, and that list must
        // have loaded again: 2 seeded requisitions and the new one make 3.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<RequisitionListScreen *>() == list
                && testseam::cardsIn(list, u"requisitionRows"_s).size() == 3,
            15000);
        QTRY_COMPARE(program.snackText(), u"สร้างการเบิกสำเร็จ"_s);
        // The highest id is the one just saved, as nothing else adds requisitions to this shop.
        const qint64 id = cell(u"SELECT MAX(id) FROM requisitions"_s).toLongLong();
        QCOMPARE(cell(u"SELECT type FROM requisitions WHERE id = " + QString::number(id)).toInt(), 2);

        // The newest requisition is expected at the top; the id comparison below proves that the
        // right card was opened.
        QTest::mouseClick(testseam::cardsIn(list, u"requisitionRows"_s).constFirst(), Qt::LeftButton);
        RequisitionDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<RequisitionDetailScreen *>(program.page()))
                && !detail->state().isBusy() && shownAction(detail),
            15000);
        QCOMPARE(detail->state().requisition().id, id);
        QCOMPARE(textOf(detail, u"requisitionStatus"_s), u"ร่าง"_s);
        // Approved meanwhile from another device: this approve is refused, and the screen then
        // shows what the server holds.
        const double totalBefore = cell(u"SELECT stock_quantity FROM products WHERE id = 1"_s).toDouble();
        // A separate service goes past the program's own holder, so the open screen knows nothing
        // of this approval and still offers its approve button.
        RequisitionService other;
        QVERIFY(!authtest::run(other.approveRequisition(id)).failure);
        QCOMPARE(waterStock(), before - 12);
        // The button is looked up again for each click because a card, and the button on it, is
        // replaced when the status changes.
        QTest::mouseClick(shownAction(detail), Qt::LeftButton);
        confirmRequisitionQuestion(program.window);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"ไม่สามารถอนุมัติการเบิกสินค้าได้: "_s), 15000);
        QTRY_COMPARE(textOf(detail, u"requisitionStatus"_s), u"อนุมัติแล้ว"_s);
        // The refused approve must not take the goods again: 12 pieces are gone, not 24.
        QCOMPARE(waterStock(), before - 12);
        const double totalApproved = cell(u"SELECT stock_quantity FROM products WHERE id = 1"_s).toDouble();
        // Approving lowers the product's overall stock as well as the location's, by the same 12.
        QCOMPARE(totalApproved, totalBefore - 12);
        counterShowsWaterStock(program);

        // The first half guards the second: while the cards change there may be no action, and
        // objectName() must not be called on null.
        QTRY_VERIFY(shownAction(detail) && shownAction(detail)->objectName() == u"requisitionReturn"_s);
        QTest::mouseClick(shownAction(detail), Qt::LeftButton);
        confirmRequisitionQuestion(program.window);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(detail, u"requisitionStatus"_s), u"คืนแล้ว"_s, 15000);
        QTRY_COMPARE(program.snackText(), u"คืนสินค้าสำเร็จ"_s);
        // The return puts back the full 12, so the location is where it was before the
        // requisition.
        QCOMPARE(waterStock(), before);
        QVERIFY(!shownAction(detail));
        QCOMPARE(cell(u"SELECT stock_quantity FROM products WHERE id = 1"_s).toDouble(), totalApproved + 12);
        counterShowsWaterStock(program);

        // Both reports of the project find the requisition and its goods.
        const qint64 project
            = cell(u"SELECT project_id FROM requisitions WHERE id = " + QString::number(id)).toLongLong();
        program.app->navigator().pushNamed(u"/project-requisition-report"_s);
        ProjectRequisitionReportScreen *byProject = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((byProject = program.page()->findChild<ProjectRequisitionReportScreen *>())
                && !byProject->state().isBusy() && !byProject->state().projectChoices().isEmpty(),
            15000);
        // The project choices are loaded but none is chosen yet, which the report shows as a state
        // of its own and not as an empty result.
        QCOMPARE(byProject->state().face(), ProjectReportState::Face::noProject);
        auto *projectSelector = testseam::named<TapRow>(byProject, u"projectRequisitionReportProject"_s);
        QVERIFY(projectSelector);
        QTest::mouseClick(projectSelector, Qt::LeftButton);
        pickFirst(program.window, u"reportProjectPicker"_s);
        QTRY_VERIFY_WITH_TIMEOUT(byProject->state().face() == ProjectReportState::Face::rows, 15000);
        // The form and the report both took the first row of their pickers, so the report must
        // show the project that the table holds for this requisition.
        QCOMPARE(byProject->state().project()->id, project);
        // The project may have other requisitions, so the new one is searched for by id and not
        // expected at a fixed place.
        QVERIFY(std::any_of(byProject->state().requisitions().cbegin(), byProject->state().requisitions().cend(),
            [id](const Requisition &r) { return r.id == id; }));
        program.app->navigator().pushNamed(u"/project-items-report"_s);
        ProjectItemsReportScreen *goods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((goods = program.page()->findChild<ProjectItemsReportScreen *>())
                && !goods->state().isBusy() && !goods->state().projectChoices().isEmpty(),
            15000);
        // The goods report keeps its own state, so the project has to be picked again here.
        auto *goodsProjectSelector = testseam::named<TapRow>(goods, u"projectItemsReportProject"_s);
        QVERIFY(goodsProjectSelector);
        QTest::mouseClick(goodsProjectSelector, Qt::LeftButton);
        pickFirst(program.window, u"reportProjectPicker"_s);
        QTRY_VERIFY_WITH_TIMEOUT(goods->state().face() == ProjectReportState::Face::rows, 15000);
        QTRY_COMPARE(textOf(goods, u"projectItemGroupTitle"_s), u"น้ำดื่ม 600 มล."_s);
        // The total is counted in the product's base unit, so two packs of six read as 12.
        QCOMPARE(textOf(goods, u"projectItemGroupTotal"_s), u"12 ขวด"_s);
    }
};

// Supplies main() for the class above. The moc file follows because Q_OBJECT is used in this
// source file.
QTEST_MAIN(TstRequisitionScreens)
#include "tst_requisition_screens.moc"
