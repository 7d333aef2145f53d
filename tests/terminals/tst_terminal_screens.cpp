// An administrator keeps the shop's POS terminals in the whole program against the stand-in shop:
// the list, a new terminal through the form (a name the server refuses blocks the next save until
// it is edited), the edit of one whose stock location is chosen once the locations arrive, and the
// removal after a question.
#include "../common/named_widget.h"
#include "../common/whole_program.h"

#include "providers/terminals/terminal_form_state.h"
#include "providers/terminals/terminal_list_state.h"
#include "screens/terminals/pos_terminal_form_screen.h"
#include "screens/terminals/pos_terminal_list_screen.h"
#include "standin_server.h"
#include "widgets/form_field.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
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

// Reads the names off the labels on screen, not from the list's state. isVisible() is true only
// when the parents are shown too, so the result is empty while the list screen is hidden.
QStringList terminalNames(const POSTerminalListScreen *screen)
{
    QStringList names;
    for (const QLabel *label : screen->findChildren<QLabel *>(u"terminalName"_s)) {
        if (label->isVisible())
            names.append(label->text());
    }
    return names;
}

// Picks an entry from the menu of the row with this id; the button's object name carries the id,
// as in "terminalMenu_7" for id 7. A failed check here leaves only this helper and is recorded for
// the running test.
void triggerTerminalItem(POSTerminalListScreen *screen, qint64 id, const QString &item)
{
    // After a save the list loads again and builds its rows anew: wait for the row to be back.
    QToolButton *menu = nullptr;
    // The look-up is part of the condition, so each try searches again and finds the button of a
    // row that was built since the last try.
    QTRY_VERIFY_WITH_TIMEOUT((menu = screen->findChild<QToolButton *>(u"terminalMenu_"_s + QString::number(id)))
            && menu->isVisible() && menu->menu(),
        20000);
    // The action is triggered directly, without opening the menu on screen.
    QAction *action = menu->menu()->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
}

} // namespace

class TstTerminalScreens final : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so m_shop goes before m_device, the same order as in
    // cleanup().
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    // Waits until the current page is the form and its location box has entries, because both the
    // add and the edit steps depend on the locations. After a timeout it returns the last value of
    // the cast, which is null when the page is some other screen, so callers check it.
    POSTerminalFormScreen *waitForForm(Program &program)
    {
        POSTerminalFormScreen *form = nullptr;
        // The QTRY macros leave their function with a plain return on failure, which does not
        // compile in a function that returns a pointer. The lambda returns void, so it can hold
        // the macro.
        [&] {
            // The order of the conditions matters: the location field is looked up only once the
            // form exists and is visible.
            QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<POSTerminalFormScreen *>(program.page())) && form->isVisible()
                    && testseam::named<FormField>(form, u"terminalLocationField"_s)->comboBox()->count() > 0,
                20000);
        }();
        return form;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // Runs before each test function, so each one starts with its own device and shop. The server
    // has to be started before its address goes into the local mode record.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        // A second location, for the edit.
        QSqlQuery second(m_shop->database());
        // The id is left to the database. The test finds this location by its name and learns its
        // id later from the saved terminal.
        QVERIFY(second.exec(u"INSERT INTO stock_locations (name, is_default, created_at, updated_at)"
                            " VALUES ('คลังหลังร้าน', 0, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s));
    }
    // Runs after a failed test too, and takes things down in the reverse order of init().
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    // One continuous story in which each step needs the one before: the terminal added first is
    // the one edited and then deleted, through the id read from the shop's database.
    void adminAddsEditsAndDeletesATerminal()
    {
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        // A failed check inside logIn() returns only from logIn(), so the test has to ask for the
        // result itself before going on.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/terminals"_s);
        POSTerminalListScreen *list = nullptr;
        // The loading flag is part of the wait because names read earlier could miss rows that
        // have yet to arrive.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<POSTerminalListScreen *>()) && list->isVisible()
                && !list->state().list().isLoading(),
            30000);
        const QStringList seeded = terminalNames(list);
        QVERIFY2(seeded.contains(u"POS-01"_s), qPrintable(seeded.join(u", "_s)));

        // A new terminal: a name the shop already has is refused by the server and blocks the next
        // save until the name is edited.
        QVERIFY(testseam::named<QPushButton>(list, u"terminalAddButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(list, u"terminalAddButton"_s), Qt::LeftButton);
        POSTerminalFormScreen *form = waitForForm(program);
        QVERIFY(form);
        QVERIFY(testseam::named<QPushButton>(form, u"terminalSaveButton"_s));
        // Saving the untouched form has to set both errors during the click itself, since the
        // comparisons that follow do not wait.
        QTest::mouseClick(testseam::named<QPushButton>(form, u"terminalSaveButton"_s), Qt::LeftButton);
        QVERIFY(testseam::named<FormField>(form, u"terminalNameField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"terminalNameField"_s)->errorText(),
            std::optional<QString>(u"กรุณากรอกชื่อจุดขาย"_s));
        QVERIFY(testseam::named<FormField>(form, u"terminalLocationField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"terminalLocationField"_s)->errorText(),
            std::optional<QString>(u"กรุณาเลือกคลังสินค้า"_s));
        // The blanks are deliberate: the name must still be refused as the existing POS-01.
        testseam::named<FormField>(form, u"terminalNameField"_s)->lineEdit()->setText(u"  POS-01 "_s);
        QComboBox *locations = testseam::named<FormField>(form, u"terminalLocationField"_s)->comboBox();
        const int back = locations->findText(u"คลังหลังร้าน"_s);
        QVERIFY(back >= 0);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it by hand.
        locations->setCurrentIndex(back);
        Q_EMIT locations->activated(back);
        testseam::named<ToggleSwitch>(form, u"terminalActiveSwitch"_s)->click(); // off
        QTest::mouseClick(testseam::named<QPushButton>(form, u"terminalSaveButton"_s), Qt::LeftButton);
        // This error comes with the server's answer, so unlike the two earlier ones it has to be
        // waited for.
        QTRY_VERIFY_WITH_TIMEOUT(
            testseam::named<FormField>(form, u"terminalNameField"_s)->errorText().has_value(), 20000);
        QTest::mouseClick(testseam::named<QPushButton>(form, u"terminalSaveButton"_s),
            Qt::LeftButton); // still refused: nothing is sent
        // Read straight after the click: a save that had started would show as busy.
        QVERIFY(!form->state().form().isBusy());
        QVERIFY(testseam::named<FormField>(form, u"terminalNameField"_s)->errorText().has_value());
        // Moves the cursor to the end without selecting. Backspace then removes the trailing blank
        // and "B" is typed, so "  POS-01 " becomes "  POS-01B", which is stored as "POS-01B"
        // without the leading blanks.
        testseam::named<FormField>(form, u"terminalNameField"_s)->lineEdit()->end(false);
        QTest::keyClick(testseam::named<FormField>(form, u"terminalNameField"_s)->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(testseam::named<FormField>(form, u"terminalNameField"_s)->lineEdit(), u"B"_s);
        // The edit alone clears the error, with no answer from the server needed.
        QVERIFY(!testseam::named<FormField>(form, u"terminalNameField"_s)->errorText());
        QTest::mouseClick(testseam::named<QPushButton>(form, u"terminalSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"เพิ่มจุดขายเรียบร้อยแล้ว"_s, 20000);
        // Comparing with the earlier pointer shows that the same list screen is back, so `list`
        // stays usable for the steps that follow.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page()->findChild<POSTerminalListScreen *>() == list && terminalNames(list).contains(u"POS-01B"_s),
            20000);
        QSqlQuery stored(m_shop->database());
        // next() has to succeed before any value is read, as a fresh result stands before its
        // first row.
        QVERIFY(stored.exec(u"SELECT id, description, printer_name, is_active, stock_location_id"
                            " FROM pos_terminals WHERE name = 'POS-01B'"_s)
            && stored.next());
        const qint64 id = stored.value(0).toLongLong();
        // The description and printer fields were left empty and must be stored as NULL, not as
        // empty text.
        QVERIFY(stored.value(1).isNull());
        QVERIFY(stored.value(2).isNull());
        QCOMPARE(stored.value(3).toInt(), 0);
        const qint64 backId = stored.value(4).toLongLong();

        // The edit: the form shows the terminal and chooses its location once the list arrives,
        // even when another one was picked meanwhile.
        triggerTerminalItem(list, id, u"terminalEditItem"_s);
        form = waitForForm(program);
        QVERIFY(form);
        // Both the chosen id and the text in the box are checked, so the form's state and its
        // display have to agree.
        QCOMPARE(form->chosenLocation(), std::optional<qint64>(backId));
        QCOMPARE(
            testseam::named<FormField>(form, u"terminalLocationField"_s)->comboBox()->currentText(), u"คลังหลังร้าน"_s);
        QVERIFY(testseam::named<ToggleSwitch>(form, u"terminalActiveSwitch"_s));
        QVERIFY(!testseam::named<ToggleSwitch>(form, u"terminalActiveSwitch"_s)->isChecked());
        QVERIFY(testseam::named<FormField>(form, u"terminalPrinterField"_s));
        // The blanks around the name must be gone in the database: " EPSON-TM " is stored as
        // "EPSON-TM".
        testseam::named<FormField>(form, u"terminalPrinterField"_s)->lineEdit()->setText(u" EPSON-TM "_s);
        QTest::mouseClick(testseam::named<QPushButton>(form, u"terminalSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไขจุดขายเรียบร้อยแล้ว"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<POSTerminalListScreen *>() == list, 20000);
        // Running the query object again drops its earlier result, so next() is needed once more.
        QVERIFY(stored.exec(u"SELECT printer_name FROM pos_terminals WHERE id = "_s + QString::number(id))
            && stored.next());
        QCOMPARE(stored.value(0).toString(), u"EPSON-TM"_s);

        // The removal asks first.
        triggerTerminalItem(list, id, u"terminalDeleteItem"_s);
        QDialog *question = nullptr;
        // The dialog is searched for from the window, not from the list screen.
        QTRY_VERIFY(
            (question = program.window.findChild<QDialog *>(u"terminalDeleteDialog"_s)) && question->isVisible());
        QTest::mouseClick(question->findChild<QPushButton *>(u"terminalDeleteConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบจุดขายสำเร็จ"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!terminalNames(list).contains(u"POS-01B"_s), 20000);

        // A terminal that users have as their default is refused, with the related records.
        triggerTerminalItem(list, 1, u"terminalDeleteItem"_s);
        // isVisible() keeps an earlier question that is closed but still exists from passing for
        // the new one.
        QTRY_VERIFY(
            (question = program.window.findChild<QDialog *>(u"terminalDeleteDialog"_s)) && question->isVisible());
        QTest::mouseClick(question->findChild<QPushButton *>(u"terminalDeleteConfirm"_s), Qt::LeftButton);
        // The message is a fixed error prefix followed by the reason, which has to mention the
        // users that hold the terminal back.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), 20000);
        QVERIFY2(program.snackText().contains(u"ผู้ใช้"_s), qPrintable(program.snackText()));
        QVERIFY(terminalNames(list).contains(u"POS-01"_s));
    }
};

// Creates a QApplication, which widgets need before they can be built.
QTEST_MAIN(TstTerminalScreens)
#include "tst_terminal_screens.moc"
