// The expense screens in the whole program's window against the stand-in shop: a manager records
// an expense with a receipt picture, finds it by category and period, opens its receipt at full
// size, edits it (its day kept) and deletes it, then reports the period by category, day and
// month, shows its category summary and saves the workbook.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "providers/expenses/expense_provider.h"
#include "screens/expenses/expense_detail_screen.h"
#include "screens/expenses/expense_form_screen.h"
#include "screens/expenses/expense_list_screen.h"
#include "screens/expenses/expense_report_screen.h"
#include "standin_server.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/question_dialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::shownDialog;
using programtest::textOf;

namespace {

// A receipt photo larger than the form keeps: 2400 x 1200.
QByteArray bigReceipt()
{
    // RGB32 has no alpha channel, so the picture is fully opaque. The dark lines drawn below, at y
    // = 100, 180 and on to 1060, give it some content besides the plain paper colour.
    QImage image(2400, 1200, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 240));
    for (int y = 100; y < 1100; y += 80)
        for (int x = 200; x < 2200; ++x)
            image.setPixel(x, y, qRgb(40, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix from which QImage could work
    // it out.
    image.save(&buffer, "PNG");
    return bytes;
}

// Shows what was built last (new children are shown from the event loop) and saves the window.
void shot(programtest::Program &program, const QString &name)
{
    // Handling one round of events can post more, for example when a newly shown child asks for
    // layout and then paint, so a few rounds run before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    program.screenshot(name);
}

// Waits for the question to appear over the window and presses its confirm button. The pointer is
// looked up again on each try of QTRY_VERIFY, because the dialog may open some time after the
// action that asks for it.
void confirmQuestion(QWidget &window)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = shownDialog<QuestionDialog>(window)));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
}

} // namespace

class TstExpenseScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // Made anew for each test, so the expected card counts start from a shop without expenses
    // recorded by an earlier test.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Reads one value straight from the shop's database, so a check sees what the server stored
    // and not what a screen shows.
    QVariant cell(const QString &sql) { return standintest::cell(*m_shop, sql); }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    // A test that fails early can leave a picture answer unused. It is cleared here so that the
    // next test's picker doesn't take it.
    void cleanup()
    {
        PicturePicker::clearNextAnswer();
        m_shop.reset();
    }

    void recordFindEditDeleteAndReport()
    {
        // Declared before the program so that it outlives it, as locals are destroyed in reverse
        // order. The record with the shop's address is also written before the program is built
        // and logs in.
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn() returns from that helper alone, so the test has to ask for
        // itself whether to go on.
        if (QTest::currentTestFailed())
            return;
        // The program's own provider, taken after the login, so expenses created through it belong
        // to the same session that the screens use.
        ExpenseProvider &holder = program.scope().get<ExpenseProvider>();
        // Another expense, of another category and day, that the filter leaves out.
        QVERIFY(tasktest::run(
            holder.createExpense(ExpenseInput { u"rent"_s, u"ค่าเช่าร้าน"_s, QDate(2025, 3, 1), std::nullopt, 1, 9000 }))
                    .value.value_or(false));

        program.app->navigator().pushNamed(u"/expenses"_s);
        ExpenseListScreen *list = nullptr;
        // The whole condition is evaluated again on each try, so the list pointer is refreshed
        // until the screen exists, and && keeps the later parts from using a null pointer. The
        // single card is the rent expense made above.
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = program.page()->findChild<ExpenseListScreen *>()) && list->isVisible() && list->cards().size() == 1,
            15000);

        // Recorded with a receipt picture.
        auto *addButton = testseam::named<QPushButton>(list, u"expenseAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ExpenseFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<ExpenseFormScreen *>(program.page())) && form->isVisible(), 15000);
        // The test never picks a payment method; the form sets one itself some time after it
        // opens. Filling in and saving wait for that.
        QTRY_VERIFY_WITH_TIMEOUT(form->state().paymentMethodId().has_value(), 15000);
        QCOMPARE(form->state().category(), u"other"_s);
        auto *categoryBox = testseam::named<QComboBox>(form, u"expenseCategory"_s);
        QVERIFY(categoryBox);
        // Changing the index from code doesn't emit activated(), which Qt keeps for a user's
        // choice, so the signal is emitted by hand to make the form take the new category.
        categoryBox->setCurrentIndex(categoryBox->findData(u"utilities"_s));
        categoryBox->activated(categoryBox->currentIndex());
        auto *descriptionField = testseam::named<QPlainTextEdit>(form, u"expenseDescription"_s);
        QVERIFY(descriptionField);
        descriptionField->setPlainText(u"ค่าไฟเดือนมีนาคม"_s);
        auto *amountField = testseam::named<QLineEdit>(form, u"expenseAmount"_s);
        QVERIFY(amountField);
        // Typed key by key so that the field's input limits apply, which setText() would pass by.
        // The final 7 would be a third decimal and is refused, leaving 1234.56.
        QTest::keyClicks(amountField, u"1234.567"_s);
        QCOMPARE(amountField->text(), u"1234.56"_s);
        // The answer has to be in place before the click, because the click is what asks the
        // picker for a date. The picture and range answers below follow the same order.
        DatePickerDialog::setNextAnswer(QDate(2025, 3, 5));
        auto *dateButton = testseam::named<QPushButton>(form, u"expenseDate"_s);
        QVERIFY(dateButton);
        QTest::mouseClick(dateButton, Qt::LeftButton);
        QTRY_COMPARE(dateButton->text(), u"05/03/2025"_s);
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"bill.png"_s, bigReceipt()));
        auto *addPictureButton = testseam::named<QPushButton>(form, u"expenseAddPicture"_s);
        QVERIFY(addPictureButton);
        QTest::mouseClick(addPictureButton, Qt::LeftButton);
        QDialog *source = nullptr;
        // The form first asks where the picture comes from. Choosing the gallery there leads to
        // the picture picker, which takes the prepared answer.
        QTRY_VERIFY((source = shownDialog<QDialog>(program.window, u"expenseImageSourceDialog"_s)));
        QTest::mouseClick(source->findChild<QPushButton *>(u"expenseImageGallery"_s), Qt::LeftButton);
        QTRY_VERIFY(form->state().receipt().has_value());
        QImage kept;
        // If the receipt has no bytes, the empty array fails to load and the check reports it,
        // with no access to an empty optional.
        QVERIFY(kept.loadFromData(form->state().receipt()->bytes.value_or(QByteArray())));
        // The longer side is brought down to 1920 and the proportions stay: 2400 x 1200 times 0.8
        // is 1920 x 960.
        QCOMPARE(kept.size(), QSize(1920, 960));
        shot(program, u"expense_form_new"_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"expenseSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"บันทึกรายจ่ายสำเร็จ"_s, 15000);
        // Saving must lead back to the same list screen, not to a new one, and the second card
        // shows that the list has taken in the new expense.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page()->findChild<ExpenseListScreen *>() == list && list->cards().size() == 2, 15000);
        // The stored value is the bare day that was picked, with no time and no shift to the day
        // before.
        QCOMPARE(cell(u"SELECT expense_date FROM expenses WHERE category = 'utilities'"_s).toString(), u"2025-03-05"_s);
        QVERIFY(!cell(u"SELECT receipt_image FROM expenses WHERE category = 'utilities'"_s).isNull());

        // Found by category and period.
        auto *filterButton = testseam::named<QToolButton>(list, u"expenseFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        QDialog *filter = nullptr;
        QTRY_VERIFY((filter = shownDialog<QDialog>(program.window, u"expenseFilterDialog"_s)));
        auto *category = filter->findChild<QComboBox *>(u"expenseFilterCategory"_s);
        category->setCurrentIndex(category->findData(u"utilities"_s));
        // Both ends are the same day, so the search finds the expense only if the period includes
        // its first and last day.
        DateRangePickerDialog::setNextAnswer(DateRange { QDate(2025, 3, 5), QDate(2025, 3, 5) });
        QTest::mouseClick(filter->findChild<QPushButton *>(u"expenseFilterRange"_s), Qt::LeftButton);
        QTRY_COMPARE(filter->findChild<QPushButton *>(u"expenseFilterRange"_s)->text(), u"05/03/2025 - 05/03/2025"_s);
        // The dialog is grabbed by itself, so the picture holds the dialog without the window
        // around it.
        filter->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/expense_filter_dialog.png"_s);
        QTest::mouseClick(filter->findChild<QPushButton *>(u"expenseFilterSearch"_s), Qt::LeftButton);
        // The card count is checked together with the end of loading, so the card taken next comes
        // from a settled list.
        QTRY_VERIFY_WITH_TIMEOUT(list->cards().size() == 1 && !holder.isLoading(), 15000);
        QFrame *card = list->cards().first();
        QCOMPARE(textOf(card, u"expenseCardDate"_s), u"05/03/2025"_s);
        QCOMPARE(textOf(card, u"expenseCardAmount"_s), u"฿1,234.56"_s);
        QVERIFY(card->findChild<QLabel *>(u"expenseCardReceipt"_s));
        // The chip writes the year with two digits, whereas the dialog's button above uses four.
        QCOMPARE(list->findChild<QPushButton *>(u"expenseRangeChip"_s)->text(), u"05/03/25 - 05/03/25"_s);
        QCOMPARE(textOf(list, u"expenseCount"_s), u"1"_s);
        shot(program, u"expense_list_filtered"_s);

        // Its receipt at full size.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 3, 12));
        ExpenseDetailScreen *detail = nullptr;
        // The detail is ready in stages: the page opens, the expense is loaded, the receipt label
        // is built and then its picture arrives. The receiptShown property marks that last stage,
        // so the screenshot and the click on the receipt wait for it.
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<ExpenseDetailScreen *>(program.page()))
                && detail->state().face() == ExpenseDetailState::Face::shown
                && testseam::named<QLabel>(detail, u"expenseDetailReceipt"_s)
                && testseam::named<QLabel>(detail, u"expenseDetailReceipt"_s)->property("receiptShown").toBool(),
            15000);
        QCOMPARE(textOf(detail, u"expenseDetailAmount"_s), u"฿1,234.56"_s);
        QString shownDay;
        // Several labels share the object name detailValue, so the one for the date is found by
        // its accessible name, and hidden ones are passed over. With no match shownDay stays empty
        // and the comparison below fails.
        for (QLabel *value : detail->findChildren<QLabel *>(u"detailValue"_s))
            if (value->accessibleName() == u"วันที่" && value->isVisibleTo(detail))
                shownDay = value->text();
        QCOMPARE(shownDay, u"05/03/2025"_s);
        shot(program, u"expense_detail"_s);
        auto *receiptButton = testseam::named<QLabel>(detail, u"expenseDetailReceipt"_s);
        QVERIFY(receiptButton);
        QTest::mouseClick(receiptButton, Qt::LeftButton);
        ReceiptViewerDialog *viewer = nullptr;
        QTRY_VERIFY((viewer = shownDialog<ReceiptViewerDialog>(program.window)));
        viewer->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/expense_receipt_full.png"_s);
        auto *closeButton = testseam::named<QToolButton>(viewer, u"expenseReceiptClose"_s);
        QVERIFY(closeButton);
        QTest::mouseClick(closeButton, Qt::LeftButton);
        // The viewer has to be gone before the detail's edit button is clicked, since an open
        // dialog could take the click.
        QTRY_VERIFY(!shownDialog<ReceiptViewerDialog>(program.window));

        // Edited without a new picture: the day stays 5 March, the receipt stays.
        auto *editButton = testseam::named<QPushButton>(detail, u"expenseDetailEditButton"_s);
        QVERIFY(editButton);
        QTest::mouseClick(editButton, Qt::LeftButton);
        // While the detail is still the current page the cast gives null, so this waits for the
        // new form and drops the pointer to the one used for recording.
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = qobject_cast<ExpenseFormScreen *>(program.page())) && form->isVisible(), 15000);
        QVERIFY(form->findChild<QLabel *>(u"expenseUploadedReceipt"_s)->isVisible());
        // This is a second form, so its field and buttons are looked up again; the pointers from
        // the first form must not be used here.
        amountField = testseam::named<QLineEdit>(form, u"expenseAmount"_s);
        QVERIFY(amountField);
        QCOMPARE(amountField->text(), u"1234.56"_s);
        dateButton = testseam::named<QPushButton>(form, u"expenseDate"_s);
        QVERIFY(dateButton);
        QCOMPARE(dateButton->text(), u"05/03/2025"_s);
        shot(program, u"expense_form_edit"_s);
        // Typing adds to the text that is there, so the old amount is cleared first.
        amountField->clear();
        QTest::keyClicks(amountField, u"1300"_s);
        saveButton = testseam::named<QPushButton>(form, u"expenseSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"อัพเดทรายจ่ายสำเร็จ"_s, 15000);
        // Saving returns to the same detail object, which must show the new amount without being
        // opened again.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page() == detail && textOf(detail, u"expenseDetailAmount"_s) == u"฿1,300.00"_s, 15000);
        QCOMPARE(cell(u"SELECT expense_date FROM expenses WHERE category = 'utilities'"_s).toString(), u"2025-03-05"_s);
        QVERIFY(!cell(u"SELECT receipt_image FROM expenses WHERE category = 'utilities'"_s).isNull());

        // Deleted from its detail.
        auto *menuButton = testseam::named<QToolButton>(detail, u"expenseDetailMenu"_s);
        QVERIFY(menuButton);
        QMenu *menu = menuButton->menu();
        QAction *remove = menu->findChild<QAction *>(u"expenseDetailDelete"_s);
        QVERIFY(remove);
        // The action is triggered directly, so no popup menu has to be opened and closed in the
        // test.
        remove->trigger();
        confirmQuestion(program.window);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบรายจ่ายสำเร็จ"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ExpenseListScreen *>() == list, 15000);
        // The rent expense of 1 March still exists, yet the list is empty: the filter for
        // utilities on 5 March stays in force after the visit to the detail.
        QTRY_VERIFY_WITH_TIMEOUT(list->state().face() == ExpenseListState::Face::empty, 15000);
        // Deleting marks the row with deleted_at and leaves it in the table.
        QVERIFY(!cell(u"SELECT deleted_at FROM expenses WHERE category = 'utilities'"_s).isNull());
    }

    void aPeriodIsReportedAndSaved()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        ExpenseProvider &holder = program.scope().get<ExpenseProvider>();
        // Chosen so that the groupings overlap in different ways. The amounts add up to 13,000.50.
        // By category the two utilities share a bar, by day the two 5 Marches do, and by month the
        // two expenses of March 2025 do, which gives three bars each time.
        const QList<ExpenseInput> recorded {
            { u"utilities"_s, u"ค่าไฟ"_s, QDate(2025, 3, 5), std::nullopt, 1, 1200 },
            { u"utilities"_s, u"ค่าน้ำ"_s, QDate(2024, 3, 5), std::nullopt, 1, 300 },
            { u"rent"_s, u"ค่าเช่าร้าน"_s, QDate(2025, 3, 1), std::nullopt, 1, 9000 },
            { u"marketing"_s, u"ป้ายโฆษณา"_s, QDate(2025, 2, 14), u"หน้าร้าน"_s, 1, 2500.5 },
        };
        for (const ExpenseInput &expense : recorded)
            QVERIFY(tasktest::run(holder.createExpense(expense)).value.value_or(false));

        program.app->navigator().pushNamed(u"/expense-report"_s);
        ExpenseReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<ExpenseReportScreen *>()) && report->isVisible()
                && report->state().face() == ExpenseReportState::Face::shown,
            15000);
        DateRangePickerDialog::setNextAnswer(DateRange { QDate(2024, 3, 1), QDate(2025, 3, 31) });
        QTest::mouseClick(report->findChild<QPushButton *>(u"expenseReportChangePeriod"_s), Qt::LeftButton);
        // The face was already "shown" for the period the screen opened with, so the count of 4 is
        // what tells that the new period has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(report->state().face() == ExpenseReportState::Face::shown
                && report->state().count() == 4 && testseam::named<BarChart>(report, u"expenseChart"_s),
            15000);
        QCOMPARE(textOf(report, u"expenseReportTotal"_s), u"฿13,000.50"_s);
        QCOMPARE(textOf(report, u"expenseReportCount"_s), u"4"_s);
        QCOMPARE(textOf(report, u"expenseReportPeriod"_s), u"01/03/2024 - 31/03/2025"_s);
        auto *chart = testseam::named<BarChart>(report, u"expenseChart"_s);
        QVERIFY(chart);
        QCOMPARE(chart->groupCount(), 3);
        shot(program, u"expense_report_category"_s);
        for (const auto &[grouping, bars] : { std::pair { u"date"_s, 3 }, std::pair { u"month"_s, 3 } }) {
            // The combo box and the chart are looked up afresh on each pass, so nothing relies on
            // a widget from before the grouping changed.
            QComboBox *box = testseam::named<QComboBox>(report, u"expenseChartGrouping"_s);
            QVERIFY(box);
            box->setCurrentIndex(box->findData(grouping));
            box->activated(box->currentIndex());
            // The state's grouping is part of the wait, because the chart of the previous grouping
            // also satisfies the search by name.
            QTRY_VERIFY(testseam::named<BarChart>(report, u"expenseChart"_s) && report->state().grouping() == grouping);
            chart = testseam::named<BarChart>(report, u"expenseChart"_s);
            QVERIFY(chart);
            QCOMPARE(chart->groupCount(), bars);
            shot(program, u"expense_report_"_s + grouping);
        }
        // 5 March of 2024 and 2025 share the day's bar.
        QCOMPARE(ExpenseReportState::groupedData(*report->state().report(), u"date"_s).first().first, u"05/03"_s);
        auto *viewButton = testseam::named<QToolButton>(report, u"expenseReportView"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        QTRY_VERIFY(report->findChild<QWidget *>(u"expenseCategorySummary"_s));
        // Looked up again after the switch of view. Its tooltip now offers the chart, the view
        // that one more click would bring back.
        viewButton = testseam::named<QToolButton>(report, u"expenseReportView"_s);
        QVERIFY(viewButton);
        QCOMPARE(viewButton->toolTip(), u"แสดงกราฟ"_s);
        shot(program, u"expense_report_summary"_s);

        auto *exportButton = testseam::named<QToolButton>(report, u"expenseReportExport"_s);
        QVERIFY(exportButton);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ: "_s));
        // The message is the fixed text followed by the file's path, so cutting off the text
        // leaves the path to check.
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ: ").size());
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The program chose the folder, not the test, so no temporary folder cleans up after it
        // and the file is removed by hand.
        QFile::remove(path);
    }

    // More than one page of matching expenses: every one has its card, and the sum and count agree.
    void everyMatchingExpenseIsListed()
    {
        {
            // The block ends the query's life before the program starts and the shop begins to
            // answer its requests. Writing rows directly also spares 120 separate create requests.
            QSqlQuery insert(m_shop->database());
            QVERIFY(insert.prepare(u"INSERT INTO expenses (expense_number, category, description, amount, expense_date,"
                                   " payment_method_id, created_by, created_at, updated_at)"
                                   " VALUES (?, 'rent', 'ค่าเช่า', 10.5, '2025-03-05', 1, 1, ?, ?)"_s));
            // The number differs from row to row while day, category and amount stay the same. The
            // three values are bound in the order of the question marks, and binding starts over
            // at the first one after each exec().
            for (int i = 1; i <= 120; ++i) {
                insert.addBindValue(u"EXP-%1"_s.arg(i));
                insert.addBindValue(u"2025-03-05T01:00:00.000Z"_s);
                insert.addBindValue(u"2025-03-05T01:00:00.000Z"_s);
                QVERIFY(insert.exec());
            }
        }
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/expenses"_s);
        ExpenseListScreen *list = nullptr;
        // Given twice the time of the other waits, because several pages have to be fetched and
        // 120 cards built.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ExpenseListScreen *>()) && list->isVisible()
                && list->cards().size() == 120,
            30000);
        QCOMPARE(textOf(list, u"expenseCount"_s), u"120"_s);
        // 120 expenses of 10.50 make 1,260.00, so a sum over the first page alone would fall
        // short.
        QCOMPARE(textOf(list, u"expenseSum"_s), u"฿1,260.00"_s);
    }
};

// These tests show real widgets, so they need the full QApplication that this main creates.
QTEST_MAIN(TstExpenseScreens)
#include "tst_expense_screens.moc"
