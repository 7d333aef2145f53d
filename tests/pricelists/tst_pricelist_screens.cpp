// The price list and note screens in the whole program's window against the stand-in shop: a
// manager creates a price list (a blank description stays unsent), edits it (the description
// emptied is stored as none), switches it off (gone from the default view, shown with
// include-inactive ticked), sees a seeded list's prices and deletes the new list; the default
// list offers no delete. Then keeps the preset notes: a blank text is refused with the dialog
// left open, a sequence that is no number saves 0 and an edit keeps its number, and the cards
// follow sequence then id.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "screens/notes/product_note_management_screen.h"
#include "screens/pricelists/pricelist_detail_screen.h"
#include "screens/pricelists/pricelist_form_screen.h"
#include "screens/pricelists/pricelist_list_screen.h"
#include "standin_server.h"
#include "widgets/form_field.h"
#include "widgets/question_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::shownDialog;
using programtest::textOf;

namespace {

// Looks a card up by the exact text of its name label among the cards shown at this moment. Null
// means no such card is shown, and the test uses it both ways: it waits for a card after a create
// and, negated, for its absence after a switch-off or a delete.
QFrame *cardNamed(PricelistListScreen *list, const QString &name)
{
    for (QFrame *card : list->cards())
        if (textOf(card, u"pricelistCardName"_s) == name)
            return card;
    return nullptr;
}

// Finds a menu entry by its object name without opening the menu. A null card, a missing button, a
// button without a menu and an absent entry all give null, so a caller that expects null must
// prove in another way that the menu itself exists.
QAction *menuEntry(QWidget *card, const QString &button, const QString &entry)
{
    auto *more = card ? card->findChild<QToolButton *>(button) : nullptr;
    if (!more || !more->menu())
        return nullptr;
    for (QAction *action : more->menu()->actions())
        if (action->objectName() == entry)
            return action;
    return nullptr;
}

void confirmQuestion(QWidget &window)
{
    QuestionDialog *question = nullptr;
    // The assignment sits inside the polled condition, so the dialog is looked up again on each
    // try and the pointer that ended the wait is the one clicked below.
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
}

void shot(programtest::Program &program, const QString &name)
{
    // Handling one round of events can post more, such as a layout after a text change, so a few
    // rounds are run before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    program.screenshot(name);
}

} // namespace

// Each test function gets a shop of its own, so what one stores cannot reach the next. Expected
// counts are read from that shop's database at the start and later checks are made relative to
// them, which keeps the tests independent of how many rows are seeded.
class TstPricelistScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // Lives for one test function. Qt Test calls cleanup() after the function has returned, so the
    // program and the other locals are gone before the shop they talk to.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Asks the shop directly and not through the program, so a check built on it tells what was
    // stored and not what a screen shows. The values fill the question marks of the statement in
    // order.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        // A failure here makes Qt Test skip the test function, and the message carries the
        // server's own reason.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // One new list goes through its whole life here, and the steps lean on each other: the id read
    // after the create serves the later queries, and the include-inactive tick set halfway keeps
    // the switched-off card reachable for the delete at the end.
    void managerKeepsPricelists()
    {
        authtest::DeviceWorld office;
        // The record holds this shop's own address and is stored before the program is built and
        // the login made.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside a helper returns from the helper alone, so the flag is asked here
        // before the test goes on without a login.
        if (QTest::currentTestFailed())
            return;
        const int seeded = cell(u"SELECT COUNT(*) FROM pricelists"_s).toInt();
        // Two are needed: the default list, and another whose prices are opened further down.
        QVERIFY(seeded >= 2);

        program.app->navigator().pushNamed(u"/pricelists"_s);
        PricelistListScreen *list = nullptr;
        // The list screen is a child of the shown page, so it is searched for, whereas the form
        // and the detail below are the page itself and are cast. The rows face is part of the wait
        // because the cards are counted next.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<PricelistListScreen *>()) && list->isVisible()
                && list->state().face() == PricelistListState::Face::rows,
            15000);
        // Holds as long as no seeded list is switched off, since the default view leaves those
        // out.
        QCOMPARE(list->cards().size(), seeded);
        const QString standardName = cell(u"SELECT name FROM pricelists WHERE is_default = 1"_s).toString();
        QFrame *standard = cardNamed(list, standardName);
        QVERIFY(standard && standard->findChild<QLabel *>(u"pricelistDefaultBadge"_s));
        // Finding the toggle entry first proves that the card has a menu, so the null for the
        // delete entry on the next line can only mean that the entry is not offered.
        QVERIFY(menuEntry(standard, u"pricelistCardMenu"_s, u"pricelistToggle"_s));
        QVERIFY(!menuEntry(standard, u"pricelistCardMenu"_s, u"pricelistDelete"_s));

        // Created with a blank description: the server stores none.
        auto *addButton = testseam::named<QPushButton>(list, u"pricelistAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        PricelistFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<PricelistFormScreen *>(program.page())) && form->isVisible(), 15000);
        auto *saveButton = testseam::named<QPushButton>(form, u"pricelistFormSave"_s);
        QVERIFY(saveButton);
        // Saved while the name is still untouched: the form must show its error and stay open,
        // since the same fields are filled in below.
        QTest::mouseClick(saveButton, Qt::LeftButton);
        auto *nameField = testseam::named<FormField>(form, u"pricelistNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->errorText().value_or(QString()), u"กรุณาระบุชื่อรายการราคา"_s);
        // The spaces must be gone from what is stored, as the card and the query below look for
        // the bare name.
        nameField->lineEdit()->setText(u"  ราคา VIP  "_s);
        auto *descriptionField = testseam::named<QPlainTextEdit>(form, u"pricelistDescriptionField"_s);
        QVERIFY(descriptionField);
        descriptionField->setPlainText(u"   "_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"สร้างรายการราคาสำเร็จ"_s, 15000);
        // Comparing with the old pointer shows that the program went back to the same list screen,
        // so the pointer stays usable for the rest of the test. The card is awaited as well, since
        // the snack bar alone does not say that the list has been reloaded.
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PricelistListScreen *>() == list
                && list->state().face() == PricelistListState::Face::rows && cardNamed(list, u"ราคา VIP"_s),
            15000);
        const qint64 vipId = cell(u"SELECT id FROM pricelists WHERE name = ?"_s, { u"ราคา VIP"_s }).toLongLong();
        // An absent row would read as 0, so a positive id proves the list was stored under the
        // trimmed name.
        QVERIFY(vipId > 0);
        // The column must hold null and not an empty string or the three typed spaces.
        QVERIFY(cell(u"SELECT description FROM pricelists WHERE id = ?"_s, { vipId }).isNull());

        // Found by its description ignoring case, once it has one; then emptied: stored as none.
        menuEntry(cardNamed(list, u"ราคา VIP"_s), u"pricelistCardMenu"_s, u"pricelistEdit"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<PricelistFormScreen *>(program.page())) && form->isVisible(), 15000);
        // The earlier pointers belong to the form used for the create, so every field and the save
        // button are looked up again on each opening.
        nameField = testseam::named<FormField>(form, u"pricelistNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->value(), u"ราคา VIP"_s);
        descriptionField = testseam::named<QPlainTextEdit>(form, u"pricelistDescriptionField"_s);
        QVERIFY(descriptionField);
        descriptionField->setPlainText(u"Members Club"_s);
        saveButton = testseam::named<QPushButton>(form, u"pricelistFormSave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไขรายการราคาสำเร็จ"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PricelistListScreen *>() == list
                && list->state().face() == PricelistListState::Face::rows,
            15000);
        QCOMPARE(cell(u"SELECT description FROM pricelists WHERE id = ?"_s, { vipId }).toString(), u"Members Club"_s);
        auto *searchButton = testseam::named<QToolButton>(list, u"pricelistSearchButton"_s);
        QVERIFY(searchButton);
        QTest::mouseClick(searchButton, Qt::LeftButton);
        QDialog *search = nullptr;
        QTRY_VERIFY((search = shownDialog<QDialog>(program.window, u"pricelistSearchDialog"_s)));
        // The name "ราคา VIP" does not contain the word, so only the description "Members Club"
        // can bring the card up, and the small m also checks that case is ignored.
        QTest::keyClicks(search->findChild<QLineEdit *>(u"pricelistSearchField"_s), u"members"_s);
        QTRY_COMPARE(list->cards().size(), 1);
        QVERIFY(cardNamed(list, u"ราคา VIP"_s));
        QTest::mouseClick(search->findChild<QPushButton *>(u"pricelistSearchClear"_s), Qt::LeftButton);
        // With the search emptied, all seeded lists and the new one are back.
        QTRY_COMPARE(list->cards().size(), seeded + 1);

        menuEntry(cardNamed(list, u"ราคา VIP"_s), u"pricelistCardMenu"_s, u"pricelistEdit"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<PricelistFormScreen *>(program.page())) && form->isVisible(), 15000);
        descriptionField = testseam::named<QPlainTextEdit>(form, u"pricelistDescriptionField"_s);
        QVERIFY(descriptionField);
        descriptionField->setPlainText(u"  "_s);
        saveButton = testseam::named<QPushButton>(form, u"pricelistFormSave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไขรายการราคาสำเร็จ"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PricelistListScreen *>() == list, 15000);
        // Polled and not asked once: this edit's snack bar text is the same as that of the edit
        // before, so seeing it does not prove that the second save has landed.
        QTRY_VERIFY(cell(u"SELECT description FROM pricelists WHERE id = ?"_s, { vipId }).isNull());

        // Switched off: gone from the default view, shown as switched off with include-inactive.
        QTRY_VERIFY_WITH_TIMEOUT(
            list->state().face() == PricelistListState::Face::rows && cardNamed(list, u"ราคา VIP"_s), 15000);
        // The action is triggered directly, so no menu has to be opened.
        menuEntry(cardNamed(list, u"ราคา VIP"_s), u"pricelistCardMenu"_s, u"pricelistToggle"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ปิดใช้งานรายการราคาสำเร็จ"_s, 15000);
        // The rows face is required together with the missing card, because a view that is still
        // loading or has failed could lack the card as well.
        QTRY_VERIFY_WITH_TIMEOUT(
            list->state().face() == PricelistListState::Face::rows && !cardNamed(list, u"ราคา VIP"_s), 15000);
        // The row is kept and only flagged, which is why the card can come back below.
        QCOMPARE(cell(u"SELECT is_active FROM pricelists WHERE id = ?"_s, { vipId }).toInt(), 0);
        QTest::mouseClick(searchButton, Qt::LeftButton);
        QTRY_VERIFY((search = shownDialog<QDialog>(program.window, u"pricelistSearchDialog"_s)));
        search->findChild<QCheckBox *>(u"pricelistIncludeInactive"_s)->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            list->state().face() == PricelistListState::Face::rows && cardNamed(list, u"ราคา VIP"_s), 15000);
        QCOMPARE(textOf(cardNamed(list, u"ราคา VIP"_s), u"pricelistStatusText"_s), u"ปิดใช้งาน"_s);
        QTest::mouseClick(search->findChild<QPushButton *>(u"pricelistSearchClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog<QDialog>(program.window, u"pricelistSearchDialog"_s));
        // The tick must outlive the dialog, because the steps below still look for the
        // switched-off list.
        QVERIFY(list->state().includeInactive());

        // A seeded list's prices in its detail.
        const QString wholesaleName
            = cell(u"SELECT name FROM pricelists WHERE is_default = 0 AND id <> ? ORDER BY id"_s, { vipId }).toString();
        // The new list is not the default either, so the query above leaves it out by id. Taking
        // the lowest remaining id makes the choice the same on every run.
        const qint64 wholesaleId = cell(u"SELECT id FROM pricelists WHERE name = ?"_s, { wholesaleName }).toLongLong();
        const int priceCount
            = cell(u"SELECT COUNT(*) FROM product_pricelist_prices WHERE pricelist_id = ?"_s, { wholesaleId }).toInt();
        // The detail shows no count sentence for a list without prices, so an empty one would be
        // no use here.
        QVERIFY(priceCount > 0);
        QTest::mouseClick(
            cardNamed(list, wholesaleName)->findChild<QPushButton *>(u"pricelistCardDetails"_s), Qt::LeftButton);
        PricelistDetailScreen *detail = nullptr;
        // The prices are optional in the record, so the wait asks for them as well as for the
        // shown face.
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<PricelistDetailScreen *>(program.page()))
                && detail->state().face() == PricelistDetailState::Face::shown && detail->state().pricelist().prices,
            15000);
        // The view follows its state on the next turn of the event loop.
        QTRY_COMPARE(textOf(detail, u"pricelistPriceCount"_s),
            u"มีสินค้า "_s + QString::number(priceCount) + u" รายการในรายการราคานี้"_s);
        // Hidden rows are found by findChildren too, so only those not hidden within the detail
        // are counted. A list of 8 prices must show 5 rows and a list of 3 must show 3.
        int rows = 0;
        for (QWidget *row : detail->findChildren<QWidget *>(u"pricelistPriceRow"_s))
            rows += row->isVisibleTo(detail) ? 1 : 0;
        QCOMPARE(rows, std::min(priceCount, 5));
        program.app->navigator().pop();
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PricelistListScreen *>() == list
                && list->state().face() == PricelistListState::Face::rows && cardNamed(list, u"ราคา VIP"_s),
            15000);

        // Deleted from its card after the question.
        menuEntry(cardNamed(list, u"ราคา VIP"_s), u"pricelistCardMenu"_s, u"pricelistDelete"_s)->trigger();
        confirmQuestion(program.window);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบรายการราคาสำเร็จ"_s, 15000);
        // Switched-off lists are still included in this view, so a missing card now means deleted
        // and not merely filtered out.
        QTRY_VERIFY_WITH_TIMEOUT(
            list->state().face() == PricelistListState::Face::rows && !cardNamed(list, u"ราคา VIP"_s), 15000);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM pricelists WHERE id = ?"_s, { vipId }).toInt(), 0);
    }
    // Starts from a new shop whose seeded notes include the sequences 1, 2 and 3. The steps change
    // these numbers one after another, and the order checked near the end depends on all the
    // changes before it.
    void managerKeepsNotes()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        const int seeded = cell(u"SELECT COUNT(*) FROM product_notes"_s).toInt();
        QVERIFY(seeded >= 3);
        program.app->navigator().pushNamed(u"/product-note-management"_s);
        ProductNoteManagementScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<ProductNoteManagementScreen *>())
                && screen->isVisible() && screen->state().face() == NoteManagementState::Face::rows,
            15000);
        // The note cards, by their object name, in the order they are shown.
        const auto noteCards = [screen] { return screen->findChildren<QFrame *>(u"noteCard"_s); };
        QCOMPARE(noteCards().size(), seeded);
        // Reads the texts from the cards present at the time of the call, so a polled comparison
        // sees the screen after each reload.
        const auto cardTexts = [noteCards] {
            QStringList texts;
            for (QFrame *card : noteCards())
                texts << textOf(card, u"noteCardText"_s);
            return texts;
        };
        // Gives null while no card has that text, which is awaited after the delete.
        const auto cardOf = [noteCards](const QString &text) -> QFrame * {
            for (QFrame *card : noteCards())
                if (textOf(card, u"noteCardText"_s) == text)
                    return card;
            return nullptr;
        };

        // A blank text is refused and the dialog stays; a sequence that is no number saves 0.
        auto *addButton = testseam::named<QPushButton>(screen, u"noteAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>(program.window, u"noteDialog"_s)));
        auto *text = dialog->findChild<QLineEdit *>(u"noteTextField"_s);
        auto *sequence = dialog->findChild<QLineEdit *>(u"noteSequenceField"_s);
        // A new note is offered 0, which is also what an unreadable sequence falls back to.
        QCOMPARE(sequence->text(), u"0"_s);
        QCOMPARE(text->maxLength(), 200);
        text->setText(u"   "_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"noteDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"กรุณาใส่ข้อความหมายเหตุ"_s);
        QVERIFY(dialog->isVisible());
        // The refusal must come before anything is stored, so the count has not moved.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM product_notes"_s).toInt(), seeded);
        // The refused dialog is still open and is corrected in place. The spaces around the text
        // are dropped before it is stored.
        text->setText(u" น้ำแข็งน้อย "_s);
        sequence->setText(u"abc"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"noteDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"เพิ่มหมายเหตุสำเร็จ"_s, 15000);
        QCOMPARE(cell(u"SELECT sequence FROM product_notes WHERE note_message = ?"_s, { u"น้ำแข็งน้อย"_s }).toInt(), 0);
        // With 0 the new note comes before the seeded 1, 2 and 3, although it was added last.
        QTRY_COMPARE(cardTexts().value(0), u"น้ำแข็งน้อย"_s);

        // An edit whose sequence is no number keeps the note's own.
        const QString second = cell(u"SELECT note_message FROM product_notes WHERE sequence = 2"_s).toString();
        QTest::mouseClick(cardOf(second)->findChild<QToolButton *>(u"noteCardEdit"_s), Qt::LeftButton);
        QTRY_VERIFY((dialog = shownDialog<QDialog>(program.window, u"noteDialog"_s)));
        dialog->findChild<QLineEdit *>(u"noteTextField"_s)->setText(u"หวานน้อยมาก"_s);
        // Unreadable as a number, so the note must keep its 2 and not fall to the 0 of a new note.
        dialog->findChild<QLineEdit *>(u"noteSequenceField"_s)->setText(u"x"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"noteDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไขหมายเหตุสำเร็จ"_s, 15000);
        QCOMPARE(cell(u"SELECT sequence FROM product_notes WHERE note_message = ?"_s, { u"หวานน้อยมาก"_s }).toInt(), 2);

        // Equal numbers are listed by id.
        const QString third = cell(u"SELECT note_message FROM product_notes WHERE sequence = 3"_s).toString();
        const QString first = cell(u"SELECT note_message FROM product_notes WHERE sequence = 1"_s).toString();
        // The reload after the last edit may still be under way, so the card is awaited before it
        // is clicked.
        QTRY_VERIFY(cardOf(third));
        QTest::mouseClick(cardOf(third)->findChild<QToolButton *>(u"noteCardEdit"_s), Qt::LeftButton);
        QTRY_VERIFY((dialog = shownDialog<QDialog>(program.window, u"noteDialog"_s)));
        // Only the number changes, from 3 to 1, which gives this note the same sequence as the
        // first one.
        dialog->findChild<QLineEdit *>(u"noteSequenceField"_s)->setText(u"1"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"noteDialogSave"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"แก้ไขหมายเหตุสำเร็จ"_s, 15000);
        // The sequences are now 0, 1, 1 and 2, and the two equal ones stand by id. The comparison
        // is polled because the snack bar text matches the previous edit's, and it stops at four
        // because more seeded notes may follow.
        QTRY_COMPARE(cardTexts().mid(0, 4), (QStringList { u"น้ำแข็งน้อย"_s, first, third, u"หวานน้อยมาก"_s }));
        shot(program, u"note_management"_s);

        // Deleted after a question naming the whole text.
        QTest::mouseClick(cardOf(third)->findChild<QToolButton *>(u"noteCardDelete"_s), Qt::LeftButton);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window)));
        // The text may stand in any label of the dialog, but it must be there whole and in
        // quotation marks.
        bool named = false;
        for (QLabel *label : question->findChildren<QLabel *>())
            named = named || label->text().contains(u"\""_s + third + u"\""_s);
        QVERIFY(named);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบหมายเหตุสำเร็จ"_s, 15000);
        QTRY_VERIFY(!cardOf(third));
        // One note was added and one deleted, so the count is back at the seeded number.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM product_notes"_s).toInt(), seeded);
    }
};

// Real widgets are shown and clicked, so the test needs the full widget application.
QTEST_MAIN(TstPricelistScreens)
#include "tst_pricelist_screens.moc"
