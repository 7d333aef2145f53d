// Pictures of the projects with their form and detail, and of the requisitions with their
// form, pickers, details and the reports by project.
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "providers/projects/project_report_state.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_filter_dialog.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_items_report_screen.h"
#include "screens/projects/project_list_screen.h"
#include "screens/projects/project_report_page.h"
#include "screens/projects/project_requisition_report_screen.h"
#include "screens/projects/responsible_worker_dialog.h"
#include "screens/requisitions/choice_dialog.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_filter_dialog.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "screens/requisitions/requisition_list_screen.h"
#include "screens/requisitions/requisition_row_dialogs.h"
#include "widgets/tap_row.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Drives the real program window against a restarted demo shop and takes a picture at each stage,
// once for each language row. Each slot restarts the shop, signs in as the manager, opens pages
// through the navigator and waits for their data before shooting. Filters, selections and form
// contents are partly clicked and partly set straight on the screens' state objects, which keeps
// the pictures independent of what a picker would choose. The steps in a slot build on each other,
// because records taken from a list page are later handed to the form and detail screens.
class TestScreenshotsProjects final : public ScreenshotTest
{
    Q_OBJECT

private:
    // The demo project that has the requisitions.
    static Project approvedProject(const ProjectReportState &state)
    {
        // Looks the project up by id, so its position in the choices does not matter. With no id 1
        // among them the first choice is taken, and constFirst needs a list that is not empty:
        // callers wait for the choices to arrive before they call this.
        for (const Project &project : state.projectChoices())
            if (project.id == 1)
                return project;
        return state.projectChoices().constFirst();
    }

private Q_SLOTS:
    void projectPages_data() { languageRows(); }
    void projectPages()
    {
        // The slot runs again for each language row, so the shop is restarted before signing in.
        // The exact card counts awaited below depend on its starting data.
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/projects"_s);
        ProjectListScreen *list = nullptr;
        // The search for the page sits inside the condition because it is repeated at each poll.
        // Until the page is built the pointer is null and the && stops before it is used; after
        // that the two cards show that the rows have arrived.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ProjectListScreen *>()) && list->isVisible()
                && testseam::cardsIn(list, u"projectRows"_s).size() == 2,
            30000);
        shoot(program, u"project_list"_s);
        ProjectListState::Filters market;
        market.search = u"ตลาด"_s;
        // The filter is applied through the state and run to its end, but the cards are still
        // awaited afterwards, since the picture shows the widgets and not the state. The search
        // text has to leave one of the two projects.
        QVERIFY(tasktest::run(list->state().applyFilters(market)).done);
        QTRY_VERIFY_WITH_TIMEOUT(testseam::cardsIn(list, u"projectRows"_s).size() == 1, 30000);
        shoot(program, u"project_list_filtered"_s);
        auto *filterButton = testseam::named<QToolButton>(list, u"projectFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        ProjectFilterDialog *filter = nullptr;
        // The dialog is searched for under the program's window, not under the list page.
        QTRY_VERIFY((filter = program.window.findChild<ProjectFilterDialog *>()) && filter->isVisible());
        shootDialog(filter, u"project_filter"_s);
        // The dialog has to be out of the way before the list is used again.
        QTRY_VERIFY(!filter->isVisible());

        // The filter must be lifted before a project is taken from the list, otherwise only the
        // one match would be there to choose from.
        QVERIFY(tasktest::run(list->state().clearFilters()).done);
        QTRY_VERIFY_WITH_TIMEOUT(testseam::cardsIn(list, u"projectRows"_s).size() == 2, 30000);
        // Despite its name this is the last project in the list's order. It is held by value and
        // serves both the edit form and the detail below.
        const Project first = list->state().projects().constLast();
        // An empty optional opens the form for a new project; the edit form further down gets the
        // project itself.
        auto *form = new ProjectFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // Being visible is not enough: the workers arrive separately, and the picker opened below
        // is to show them.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->state().workers().isEmpty(), 30000);
        shoot(program, u"project_form_new"_s);
        auto *workerField = testseam::named<TapRow>(form, u"projectWorkerField"_s);
        QVERIFY(workerField);
        QTest::mouseClick(workerField, Qt::LeftButton);
        ResponsibleWorkerDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<ResponsibleWorkerDialog *>()) && picker->isVisible());
        shootDialog(picker, u"project_worker_picker"_s);
        program.nav().pop();
        auto *edit = new ProjectFormScreen(program.scope(), first);
        program.nav().push(edit);
        // The edit form is a new screen with its own state, so its workers are awaited again.
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible() && !edit->state().workers().isEmpty(), 30000);
        shoot(program, u"project_form_edit"_s);
        program.nav().pop();

        auto *detail = new ProjectDetailScreen(program.scope(), first);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isLoading(), 30000);
        shoot(program, u"project_detail"_s);
        program.nav().pop();
        reportFaults();
    }

    void requisitionPages_data() { languageRows(); }
    void requisitionPages()
    {
        // Restarted here as well, so that this slot does not depend on what the project slot did
        // before it.
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/requisitions"_s);
        RequisitionListScreen *list = nullptr;
        // The project choices are awaited together with the two cards, so the filter dialog is not
        // opened before they are there.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<RequisitionListScreen *>()) && list->isVisible()
                && testseam::cardsIn(list, u"requisitionRows"_s).size() == 2
                && !list->state().projectChoices().isEmpty(),
            30000);
        shoot(program, u"requisition_list"_s);
        auto *filterButton = testseam::named<QToolButton>(list, u"requisitionFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        RequisitionFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<RequisitionFilterDialog *>()) && filter->isVisible());
        shootDialog(filter, u"requisition_filter"_s);
        QTRY_VERIFY(!filter->isVisible());
        // The list is expected to have the draft last and the approved requisition first. Both are
        // kept by value because the list page is replaced by the report pages before the detail
        // pictures at the end use them.
        const Requisition draft = list->state().requisitions().constLast();
        const Requisition approved = list->state().requisitions().constFirst();

        auto *form = new RequisitionFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // Products, locations and workers are separate lists, and each must hold something before
        // the pickers are opened. The first location is also taken with constFirst further down,
        // which needs a list that is not empty.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->state().productChoices().isEmpty()
                && !form->state().locationChoices().isEmpty() && !form->state().workerChoices().isEmpty(),
            30000);
        shoot(program, u"requisition_form_empty"_s);
        auto *projectField = testseam::named<TapRow>(form, u"requisitionProjectField"_s);
        QVERIFY(projectField);
        auto *workerField = testseam::named<TapRow>(form, u"requisitionWorkerField"_s);
        QVERIFY(workerField);
        auto *locationField = testseam::named<TapRow>(form, u"requisitionLocationField"_s);
        QVERIFY(locationField);
        // Each field is paired with the object name of the picker it opens. The three pickers
        // share one class, so the name is what tells them apart.
        for (const auto &[field, name] : { std::pair { projectField, u"requisitionProjectPicker"_s },
                 std::pair { workerField, u"requisitionWorkerPicker"_s },
                 std::pair { locationField, u"requisitionLocationPicker"_s } }) {
            QTest::mouseClick(field, Qt::LeftButton);
            ChoiceDialog *picker = nullptr;
            QTRY_VERIFY((picker = program.window.findChild<ChoiceDialog *>(name)) && picker->isVisible());
            // Derives the picture's name from the picker's: mid(11) drops the 11 letters of
            // "requisition", so "requisitionProjectPicker" becomes "ProjectPicker", then
            // "projectpicker", and ends as "requisition_projectpicker".
            shootDialog(picker, name.mid(11).toLower().prepend(u"requisition_"_s));
            // The next field is clicked only after this picker has gone.
            QTRY_VERIFY(!picker->isVisible());
        }
        auto *addButton = testseam::named<QPushButton>(form, u"requisitionAddRow"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        RequisitionProductDialog *products = nullptr;
        QTRY_VERIFY((products = program.window.findChild<RequisitionProductDialog *>()) && products->isVisible());
        shootDialog(products, u"requisition_product_picker"_s);
        QTRY_VERIFY(!products->isVisible());
        // Built directly instead of by choosing a product, so the row's product is fixed. It
        // deletes itself on close, and open() returns at once, which lets the test fill it in
        // while it is shown.
        auto *rowDialog = new RequisitionRowDialog(1, u"น้ำดื่ม 600 มล."_s, std::nullopt, &program.window);
        rowDialog->setAttribute(Qt::WA_DeleteOnClose);
        rowDialog->open();
        QTRY_VERIFY(rowDialog->isVisible());
        auto *quantityField = testseam::named<QLineEdit>(rowDialog, u"requisitionQuantity"_s);
        QVERIFY(quantityField);
        quantityField->setText(u"2"_s);
        // The second unit is chosen only when there is more than one chip, which keeps at(1)
        // within the list.
        if (rowDialog->findChildren<QPushButton *>(u"requisitionUnitChip"_s).size() > 1)
            QTest::mouseClick(rowDialog->findChildren<QPushButton *>(u"requisitionUnitChip"_s).at(1), Qt::LeftButton);
        shootDialog(rowDialog, u"requisition_row_dialog"_s);
        // The form is filled through its state, because the pickers above were only pictured. The
        // two rows cover both shapes: one with a unit and its 6.0, one with neither.
        form->state().setType(2);
        form->state().setProject(form->state().projectChoices().constFirst());
        form->state().setLocation(form->state().locationChoices().constFirst());
        form->state().addRow(RequisitionRow { 1, u"น้ำดื่ม 600 มล."_s, 2, u"แพ็ค 6"_s, 6.0 });
        form->state().addRow(RequisitionRow { 9, u"Dishwashing Liquid 500 ml"_s, 1, std::nullopt, std::nullopt });
        shoot(program, u"requisition_form_rows"_s);
        program.nav().pop();
        auto *edit = new RequisitionFormScreen(program.scope(), draft);
        program.nav().push(edit);
        // The draft's rows are loaded after the screen opens, so an idle form without rows is not
        // yet ready to be pictured.
        QTRY_VERIFY_WITH_TIMEOUT(
            edit->isVisible() && !edit->state().isBusy() && !edit->state().rows().isEmpty(), 30000);
        shoot(program, u"requisition_form_edit"_s);
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/project-requisition-report"_s);
        ProjectRequisitionReportScreen *byProject = nullptr;
        // Taken before a project is selected. The choices must be there already, for the picker
        // and for approvedProject.
        QTRY_VERIFY_WITH_TIMEOUT((byProject = program.page()->findChild<ProjectRequisitionReportScreen *>())
                && !byProject->state().isBusy() && !byProject->state().projectChoices().isEmpty(),
            30000);
        shoot(program, u"project_requisition_report_empty"_s);
        auto *projectSelector = testseam::named<TapRow>(byProject, u"projectRequisitionReportProject"_s);
        QVERIFY(projectSelector);
        QTest::mouseClick(projectSelector, Qt::LeftButton);
        ChoiceDialog *reportPicker = nullptr;
        QTRY_VERIFY((reportPicker = program.window.findChild<ChoiceDialog *>(u"reportProjectPicker"_s))
            && reportPicker->isVisible());
        shootDialog(reportPicker, u"project_report_picker"_s);
        QTRY_VERIFY(!reportPicker->isVisible());
        // Selects by id through the state, so the report does not depend on the picker. The rows
        // face awaited next requires a project that has requisitions.
        QVERIFY(tasktest::run(byProject->state().selectProject(approvedProject(byProject->state()))).done);
        QTRY_VERIFY_WITH_TIMEOUT(byProject->state().face() == ProjectReportState::Face::rows, 30000);
        shoot(program, u"project_requisition_report"_s);
        program.nav().pushReplacementNamed(u"/project-items-report"_s);
        ProjectItemsReportScreen *goods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((goods = program.page()->findChild<ProjectItemsReportScreen *>())
                && !goods->state().isBusy() && !goods->state().projectChoices().isEmpty(),
            30000);
        QVERIFY(tasktest::run(goods->state().selectProject(approvedProject(goods->state()))).done);
        QTRY_VERIFY_WITH_TIMEOUT(goods->state().face() == ProjectReportState::Face::rows, 30000);
        // A group head is clicked when the report has one. Without one the step is skipped and the
        // picture is still taken.
        if (TapRow *head = goods->findChild<TapRow *>(u"projectItemGroupHead"_s))
            QTest::mouseClick(head, Qt::LeftButton);
        shoot(program, u"project_items_report"_s);

        // Uses the two requisitions kept from the list page. Each detail is popped before the next
        // is pushed, so they do not pile up.
        for (const auto &[shown, name] : { std::pair { draft, u"requisition_detail_draft"_s },
                 std::pair { approved, u"requisition_detail_approved"_s } }) {
            auto *detail = new RequisitionDetailScreen(program.scope(), shown);
            program.nav().push(detail);
            QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isBusy(), 30000);
            shoot(program, name);
            program.nav().pop();
        }
        reportFaults();
    }
};

// Supplies the main function that runs the slots. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestScreenshotsProjects)
#include "tst_screenshots_projects.moc"
