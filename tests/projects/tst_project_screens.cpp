// The project screens in the whole program's window against the stand-in shop: a manager lists
// the demo projects, creates one with dates and a responsible worker picked in the worker picker,
// opens and deletes it, and is told when the shop refuses to delete a project in use.
#include "../auth/auth_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_list_screen.h"
#include "screens/projects/responsible_worker_dialog.h"
#include "standin_server.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using programtest::shownDialog;
using programtest::textOf;

namespace {

// Waits until the question dialog is shown in the window, then presses its confirm button. The
// pointer is assigned inside the polled condition, so every try looks the dialog up afresh.
void confirmQuestion(QWidget &window)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
}

} // namespace

class TstProjectScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // Made new in init and released in cleanup for each test, so projects created or deleted by
    // one test do not reach the next, and the expected counts start from the demo data.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Reads one value straight from the shop's database, so a check shows what was really stored
    // and not what a screen displays. It needs the shop that init has made.
    QVariant cell(const QString &sql) { return standintest::cell(*m_shop, sql); }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        // A shop that does not start fails the test here with its own error text, before the test
        // body runs.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // Follows the number of cards through the whole path: 2 demo projects, 3 after the save, 2
    // after the delete, and then a refused delete that leaves the project in place.
    void createOpenAndDelete()
    {
        // Declared before the program, so it is destroyed after it. The local mode record with the
        // shop's address is likewise stored before the program is built.
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn returns only from that helper, so this test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/projects"_s);
        ProjectListScreen *list = nullptr;
        // The condition is polled: findChild gives null until the list is on the page, and the &&
        // keeps isVisible from being called on null. Two cards mean that the demo projects have
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ProjectListScreen *>()) && list->isVisible()
                && testseam::cardsIn(list, u"projectRows"_s).size() == 2,
            15000);
        QCOMPARE(textOf(list, u"projectTotal"_s), u"ทั้งหมด 2 รายการ"_s);

        auto *addButton = testseam::named<QPushButton>(list, u"projectAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ProjectFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<ProjectFormScreen *>(program.page())) && form->isVisible(), 15000);
        // The workers may arrive after the form is visible, and both the picker and the reading of
        // the first worker below need a list that is not empty.
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().workers().isEmpty(), 15000);
        // A save without a name is stopped by the field's rule.
        auto *saveButton = testseam::named<QPushButton>(form, u"projectSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        auto *nameField = testseam::named<FormField>(form, u"projectNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"กรุณากรอกชื่อโครงการ"_s));
        nameField->lineEdit()->insert(u"ติดตั้งชั้นวางใหม่"_s);
        // The answer has to be set before the field is tapped, because the tap is what asks for
        // the date.
        DatePickerDialog::setNextAnswer(QDate(2026, 5, 1));
        auto *startField = testseam::named<TapRow>(form, u"projectStartField"_s);
        QVERIFY(startField);
        QTest::mouseClick(startField, Qt::LeftButton);
        // The field shows day, month and year, so 1 May 2026 reads 01/05/2026, while the database
        // check below expects the same day as 2026-05-01.
        QTRY_COMPARE(textOf(form, u"projectStartFieldValue"_s), u"01/05/2026"_s);
        auto *workerField = testseam::named<TapRow>(form, u"projectWorkerField"_s);
        QVERIFY(workerField);
        QTest::mouseClick(workerField, Qt::LeftButton);
        ResponsibleWorkerDialog *picker = nullptr;
        QTRY_VERIFY((picker = shownDialog<ResponsibleWorkerDialog>(program.window)));
        QVERIFY(!testseam::shownNamed(picker, u"workerChoice"_s).isEmpty());
        // Kept as a copy, because its id is compared with the stored row after the form has been
        // left. The picker's first choice must be this same worker, which the name shown in the
        // field confirms.
        const Worker first = form->state().workers().constFirst();
        QTest::mouseClick(testseam::shownNamed(picker, u"workerChoice"_s).constFirst(), Qt::LeftButton);
        QTRY_COMPARE(textOf(form, u"projectWorkerFieldValue"_s), first.name);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The pointer comparison asks for the same list screen as before, not a new one, and the
        // third card shows that it has taken in the new project.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProjectListScreen *>() == list
                && testseam::cardsIn(list, u"projectRows"_s).size() == 3,
            15000);
        QTRY_COMPARE(program.snackText(), u"สร้างโครงการสำเร็จ"_s);
        QCOMPARE(
            cell(u"SELECT responsible_worker_id FROM projects WHERE name = 'ติดตั้งชั้นวางใหม่'"_s).toLongLong(), first.id);
        QCOMPARE(cell(u"SELECT start_date FROM projects WHERE name = 'ติดตั้งชั้นวางใหม่'"_s).toString(), u"2026-05-01"_s);

        // The newest first: opened, then deleted after the question.
        QTest::mouseClick(testseam::cardsIn(list, u"projectRows"_s).constFirst(), Qt::LeftButton);
        ProjectDetailScreen *detail = nullptr;
        // A visible page is not enough: the project must have finished loading and the delete
        // button must be enabled, or the click would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<ProjectDetailScreen *>(program.page()))
                && !detail->state().isLoading()
                && testseam::named<QToolButton>(detail, u"projectDeleteButton"_s)->isEnabled(),
            15000);
        QCOMPARE(textOf(detail, u"projectDetailName"_s), u"ติดตั้งชั้นวางใหม่"_s);
        auto *deleteButton = testseam::named<QToolButton>(detail, u"projectDeleteButton"_s);
        QVERIFY(deleteButton);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        confirmQuestion(program.window);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProjectListScreen *>() == list
                && testseam::cardsIn(list, u"projectRows"_s).size() == 2,
            15000);
        QTRY_COMPARE(program.snackText(), u"ลบโครงการสำเร็จ"_s);

        // The demo project with requisitions stays, and the refusal is shown.
        QTest::mouseClick(testseam::cardsIn(list, u"projectRows"_s).constLast(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<ProjectDetailScreen *>(program.page()))
                && !detail->state().isLoading()
                && testseam::named<QToolButton>(detail, u"projectDeleteButton"_s)->isEnabled(),
            15000);
        // Makes sure that the last card opened the project whose row is counted at the end.
        QCOMPARE(detail->state().project().id, 1);
        // The button is looked up again because the earlier pointer belonged to the detail screen
        // of the deleted project.
        deleteButton = testseam::named<QToolButton>(detail, u"projectDeleteButton"_s);
        QVERIFY(deleteButton);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        confirmQuestion(program.window);
        // Only the start of the message is compared, as the reason for the refusal follows the
        // colon.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"ไม่สามารถลบโครงการได้: "_s), 15000);
        // After a refusal the same detail screen stays open with its button enabled again, and the
        // row with id 1 is still in the database.
        QCOMPARE(program.page(), detail);
        QVERIFY(deleteButton->isEnabled());
        QCOMPARE(cell(u"SELECT COUNT(*) FROM projects WHERE id = 1"_s).toInt(), 1);
    }
};

// This main creates a QApplication, which the widgets on these screens need.
QTEST_MAIN(TstProjectScreens)
#include "tst_project_screens.moc"
