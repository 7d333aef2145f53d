// A manager keeps the shop's workers in the whole program against the stand-in shop: the page
// lists the shop's workers, adds one through its dialog, switches it off, filters by status and
// deletes it, and the counter's worker choice follows each change. A cashier sees the list with no
// way to change it.
#include "../common/named_widget.h"
#include "../common/whole_program.h"

#include "providers/workers/worker_provider.h"
#include "screens/selling/worker_selection.h"
#include "screens/workers/worker_dialog.h"
#include "screens/workers/worker_management_screen.h"
#include "standin_server.h"
#include "widgets/form_field.h"
#include "widgets/toggle_switch.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;

namespace {

// Labels that are not on show are skipped, and a label counts as visible only when its parents are
// too, so a screen still hidden gives an empty list. openWorkers relies on that. The order is the
// one findChildren returns, and several checks compare the whole list with it.
QStringList shownNames(const WorkerManagementScreen *screen)
{
    QStringList names;
    for (const QLabel *label : screen->findChildren<QLabel *>(u"workerName"_s)) {
        if (label->isVisible())
            names.append(label->text());
    }
    return names;
}

// Each call makes its own dropdown and drops it on return, so calls before and after a change can
// be compared. When loading takes over ten seconds the answer is a single placeholder text, which
// matches no expected list, so the caller's comparison fails and shows why.
QStringList counterChoice(Program &program)
{
    // The selling screen's worker choice, as it reads the workers when it is made.
    WorkerSelectionDropdown choice(program.scope());
    if (!QTest::qWaitFor([&choice] { return !choice.isLoading(); }, 10000))
        return { u"(still loading)"_s };
    QStringList names;
    for (const Worker &worker : choice.workers())
        names.append(worker.name);
    return names;
}

// The name label must sit directly in the card's frame, because only its immediate parent is
// taken. The result is null when no visible label has the name or the parent is no QFrame; with
// equal names the first one wins. Look the card up again after a reload rather than keeping the
// pointer.
QFrame *cardNamed(const WorkerManagementScreen *screen, const QString &name)
{
    for (QLabel *label : screen->findChildren<QLabel *>(u"workerName"_s)) {
        if (label->isVisible() && label->text() == name)
            return qobject_cast<QFrame *>(label->parentWidget());
    }
    return nullptr;
}

// QVERIFY returns only from this helper, so after a failure here the caller still runs on; its own
// wait for the dialog is what stops it.
void triggerCardItem(QFrame *card, const QString &item)
{
    QToolButton *menu = nullptr;
    // Only the start of the button's object name is fixed, so the button is matched by prefix
    // among all the card's tool buttons.
    for (QToolButton *button : card->findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(u"workerMenu_"_s))
            menu = button;
    }
    QVERIFY(menu && menu->menu());
    // The action is looked up by object name and triggered directly, so the menu never pops up and
    // no popup has to be closed afterwards.
    QAction *action = menu->menu()->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
}

} // namespace

// Each test function gets a new device and a new shop from init(), so a worker added, changed or
// removed in one test is not there in the next.
class TstWorkerScreen final : public QObject
{
    Q_OBJECT

private:
    // Goes by the named route and waits until the rows are on show and the provider is idle, so
    // callers may read names and cards at once. The result is null if the screen was never found.
    WorkerManagementScreen *openWorkers(Program &program)
    {
        program.app->navigator().pushNamed(u"/workers"_s);
        WorkerManagementScreen *screen = nullptr;
        // The QTRY macros leave with a bare return, which a function returning a pointer cannot
        // contain, hence the lambda called on the spot.
        [&] {
            // The cards a refresh adds are shown at the event loop's next pass.
            QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<WorkerManagementScreen *>())
                    && screen->isVisible() && screen->face() == WorkerManagementScreen::Face::rows
                    && !program.scope().get<WorkerProvider>().isLoading() && !shownNames(screen).isEmpty(),
                30000);
        }();
        return screen;
    }

    // The dialog is found by its type alone, anywhere under the program's window, and must be
    // visible before it is returned. The lambda is there for the same reason as in openWorkers.
    template <class Dialog> Dialog *waitForDialog(Program &program)
    {
        Dialog *dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = program.window.findChild<Dialog *>()) && dialog->isVisible()); }();
        return dialog;
    }

    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // The order matters: the stored record holds the shop's address, so the shop must have started
    // first, and both must be done before a test makes its Program. A failed check here keeps the
    // test function from running.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    // Runs after each test function, when the Program local to it is already destroyed, so the
    // program is gone before the shop it talks to and the device it runs on.
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    // One worker is carried through the whole test, and "before" is the measure for the counter.
    // The page goes from 3 names to 4 on adding, 2 under the active filter, 4 again under all, and
    // 3 after the deletion; the counter goes from 2 to 3 and back to 2 once the worker is switched
    // off.
    void managerAddsEditsAndDeletesAWorker()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside a helper ends only that helper, so the test asks whether one was
        // recorded before going on.
        if (QTest::currentTestFailed())
            return;
        WorkerManagementScreen *screen = openWorkers(program);
        QVERIFY(screen);
        // The page lists all three workers, while the counter's choice just below leaves out the
        // third, which the active filter later drops as well.
        QCOMPARE(shownNames(screen), (QStringList { u"สมชาย ใจดี"_s, u"สมหญิง รักงาน"_s, u"ประยุทธ พักงาน"_s }));
        QVERIFY(testseam::named<QPushButton>(screen, u"workerAddButton"_s)->isVisible());
        const QStringList before = counterChoice(program);
        QCOMPARE(before, (QStringList { u"สมชาย ใจดี"_s, u"สมหญิง รักงาน"_s }));

        // Adding: both fields are required; what is typed is sent as typed.
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"workerAddButton"_s), Qt::LeftButton);
        auto *add = waitForDialog<WorkerDialog>(program);
        QVERIFY(add);
        // A new worker gets no active switch; the switch appears only when the dialog edits an
        // existing one, as checked further down.
        QVERIFY(!testseam::named<ToggleSwitch>(add, u"workerActiveSwitch"_s));
        QVERIFY(testseam::named<QPushButton>(add, u"workerDialogSave"_s));
        // Saving with both fields empty must leave the dialog open with an error on each field,
        // since the same dialog is then filled in and saved again.
        QTest::mouseClick(testseam::named<QPushButton>(add, u"workerDialogSave"_s), Qt::LeftButton);
        QVERIFY(testseam::named<FormField>(add, u"workerNameField"_s));
        QCOMPARE(
            testseam::named<FormField>(add, u"workerNameField"_s)->errorText(), std::optional<QString>(u"กรุณาใส่ชื่อ"_s));
        QVERIFY(testseam::named<FormField>(add, u"workerPhoneField"_s));
        QCOMPARE(testseam::named<FormField>(add, u"workerPhoneField"_s)->errorText(),
            std::optional<QString>(u"กรุณาใส่เบอร์โทร"_s));
        testseam::named<FormField>(add, u"workerNameField"_s)->lineEdit()->setText(u"มานี มีงาน"_s);
        testseam::named<FormField>(add, u"workerPhoneField"_s)->lineEdit()->setText(u"0899999999"_s);
        QTest::mouseClick(testseam::named<QPushButton>(add, u"workerDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"เพิ่ม Worker สำเร็จ"_s, 20000);
        // The message and the new card need not appear in the same pass of the event loop, so the
        // list gets a wait of its own.
        QTRY_VERIFY(shownNames(screen).contains(u"มานี มีงาน"_s));
        QCOMPARE(counterChoice(program), before + QStringList { u"มานี มีงาน"_s });

        // Switching it off takes it out of the counter's choice.
        QFrame *card = cardNamed(screen, u"มานี มีงาน"_s);
        QVERIFY(card);
        triggerCardItem(card, u"workerEditItem"_s);
        auto *edit = waitForDialog<WorkerDialog>(program);
        // The checks run left to right, so a missing dialog or switch fails here instead of being
        // dereferenced. The switch starts on because the worker was just added as active.
        QVERIFY(edit && testseam::named<ToggleSwitch>(edit, u"workerActiveSwitch"_s)
            && testseam::named<ToggleSwitch>(edit, u"workerActiveSwitch"_s)->isChecked());
        QVERIFY(testseam::named<FormField>(edit, u"workerNameField"_s));
        QCOMPARE(testseam::named<FormField>(edit, u"workerNameField"_s)->value(), u"มานี มีงาน"_s);
        testseam::named<ToggleSwitch>(edit, u"workerActiveSwitch"_s)->click();
        // Compared without waiting: the text beside the switch must change within the click
        // itself.
        QCOMPARE(edit->findChild<QLabel *>(u"workerActiveText"_s)->text(), u"❌ ปิดใช้งาน"_s);
        QVERIFY(testseam::named<QPushButton>(edit, u"workerDialogSave"_s));
        QTest::mouseClick(testseam::named<QPushButton>(edit, u"workerDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไข Worker สำเร็จ"_s, 20000);
        // The card is looked up again on each try, because the reload after saving may have
        // replaced the one found earlier.
        QTRY_VERIFY((card = cardNamed(screen, u"มานี มีงาน"_s))
            && card->findChild<QLabel *>(u"workerStatus"_s)->text() == u"❌ ปิดใช้งาน"_s);
        QCOMPARE(counterChoice(program), before);

        // The status filter asks the server for the active ones only, and for all again (a choice
        // made while a load runs would be dropped, so each waits for the last).
        WorkerProvider &holder = program.scope().get<WorkerProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading(), 20000);
        QVERIFY(testseam::named<QToolButton>(screen, u"workerFilterButton"_s));
        testseam::named<QToolButton>(screen, u"workerFilterButton"_s)
            ->menu()
            ->findChild<QAction *>(u"workerFilterActive"_s)
            ->trigger();
        // Both conditions are needed: an idle provider alone does not show that the filtered list
        // has arrived, and the names alone do not show that the load has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading() && shownNames(screen) == before, 20000);
        // The provider itself holds two workers, so the others were left out of the loaded list
        // and not merely hidden on the page.
        QCOMPARE(holder.workers().size(), 2);
        testseam::named<QToolButton>(screen, u"workerFilterButton"_s)
            ->menu()
            ->findChild<QAction *>(u"workerFilterAll"_s)
            ->trigger();
        // Four are the three from the start plus the added one, which is listed here although it
        // is switched off.
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading() && shownNames(screen).size() == 4, 20000);

        // Deleting asks first; the worker then leaves the list.
        card = cardNamed(screen, u"มานี มีงาน"_s);
        QVERIFY(card);
        triggerCardItem(card, u"workerDeleteItem"_s);
        QDialog *question = nullptr;
        // The question is a plain QDialog, so it is told apart by its object name, not its type.
        QTRY_VERIFY((question = program.window.findChild<QDialog *>(u"workerDeleteDialog"_s)) && question->isVisible());
        QVERIFY(question->findChild<QLabel *>() != nullptr);
        QTest::mouseClick(question->findChild<QPushButton *>(u"workerDeleteConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบ Worker สำเร็จ"_s, 20000);
        QTRY_COMPARE(shownNames(screen).size(), 3);
        QVERIFY(!shownNames(screen).contains(u"มานี มีงาน"_s));
        // Switching the worker off had already taken it from the counter, so deleting it must
        // change nothing there.
        QCOMPARE(counterChoice(program), before);
    }

    void searchAndARefusedChange()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        WorkerManagementScreen *screen = openWorkers(program);
        QVERIFY(screen);
        // Typing alone loads nothing; Enter searches the name or the phone.
        QVERIFY(testseam::named<QLineEdit>(screen, u"workerSearchField"_s));
        testseam::named<QLineEdit>(screen, u"workerSearchField"_s)->setText(u"0810000002"_s);
        // Checked right after the text is set, with no wait, so the three rows are those loaded
        // before.
        QCOMPARE(shownNames(screen).size(), 3);
        QTest::keyClick(testseam::named<QLineEdit>(screen, u"workerSearchField"_s), Qt::Key_Return);
        WorkerProvider &holder = program.scope().get<WorkerProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading() && shownNames(screen) == QStringList { u"สมหญิง รักงาน"_s }, 20000);
        screen->clearSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!holder.isLoading() && shownNames(screen).size() == 3, 20000);

        // A worker removed meanwhile: the server refuses the change, the page says so in red.
        QFrame *card = cardNamed(screen, u"สมชาย ใจดี"_s);
        QVERIFY(card);
        QSqlQuery gone(m_shop->database());
        // The row is changed directly in the shop's database, so the page hears nothing of it and
        // the card found above still offers its edit item. Id 1 has to be the worker that card
        // shows.
        QVERIFY(gone.exec(u"UPDATE workers SET deleted_at = '2025-01-01T00:00:00Z' WHERE id = 1"_s));
        triggerCardItem(card, u"workerEditItem"_s);
        auto *edit = waitForDialog<WorkerDialog>(program);
        QVERIFY(edit);
        QVERIFY(testseam::named<QPushButton>(edit, u"workerDialogSave"_s));
        // Nothing is edited before saving: the filled fields pass the dialog's own check, so the
        // request reaches the server and the refusal comes from there.
        QTest::mouseClick(testseam::named<QPushButton>(edit, u"workerDialogSave"_s), Qt::LeftButton);
        // Only the lead is compared, as the reason after it varies.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"ไม่สามารถแก้ไข Worker ได้: "_s), 20000);
    }

    void aCashierOnlyLooks()
    {
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        if (QTest::currentTestFailed())
            return;
        // The screen is made here and pushed directly instead of through the named route, so its
        // own canManage() is what the checks below look at.
        auto *screen = new WorkerManagementScreen(program.scope());
        program.app->navigator().push(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isVisible() && screen->face() == WorkerManagementScreen::Face::rows
                && !program.scope().get<WorkerProvider>().isLoading() && !shownNames(screen).isEmpty(),
            30000);
        QVERIFY(!screen->canManage());
        QVERIFY(testseam::named<QPushButton>(screen, u"workerAddButton"_s));
        // For a cashier the add button still exists but is hidden, whereas the loop below demands
        // that no card menu button exists at all, hidden ones included.
        QVERIFY(!testseam::named<QPushButton>(screen, u"workerAddButton"_s)->isVisible());
        QCOMPARE(shownNames(screen).size(), 3);
        for (const QToolButton *button : screen->findChildren<QToolButton *>())
            QVERIFY(!button->objectName().startsWith(u"workerMenu_"));
    }
};

QTEST_MAIN(TstWorkerScreen)
#include "tst_worker_screen.moc"
