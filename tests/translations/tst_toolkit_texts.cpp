// Qt's own dialog texts and the calendars follow the program's language: Thai texts for the
// standard buttons, the file dialog and the fields' context menu while Thai is on, Qt's English
// again when English is chosen; calendars with Thai month and day names.
#include "../common/named_widget.h"
#include "providers/sales/sales_history.h"
#include "utils/qt_own_texts.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/dialogs/date_range_picker_dialog.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds a new box for each call, so the text is the one in force at that moment and not one kept
// from an earlier language. The button exists because the box was created with it.
QString buttonText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

// The context menu's entries without their shortcut part.
QStringList contextMenuTexts()
{
    // The caller owns the menu that createStandardContextMenu() returns. Declared after the field,
    // the menu is deleted first, so the field does not delete it a second time as its parent.
    QLineEdit field(u"abc"_s);
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    // Separators carry no entry text and are left out. For the others the part before the tab is
    // kept, so "&Undo\tCtrl+Z" gives "&Undo".
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    return texts;
}

// Gathers the texts of all labels and then of the buttons, without showing the dialog.
QStringList fileDialogTexts(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog;
    // A native dialog offers no child widgets to search, so Qt's own one is forced before anything
    // is looked up.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The mode decides the accept button, Open or Save, so it is set before the texts are read.
    dialog.setAcceptMode(mode);
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    for (const QAbstractButton *button : buttons->buttons())
        texts << button->text();
    return texts;
}

// The weekday names a calendar shows in its header row, Sunday first.
QStringList headerDays(QCalendarWidget *calendar)
{
    // This is the name Qt gives the grid inside QCalendarWidget; the calendar has no public
    // accessor for it.
    const auto *view = calendar->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
    QStringList days;
    // The week-number column, when the calendar shows one, comes before the days.
    const int first = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    // Row 0 of the grid's model holds the day names. With week numbers it has eight columns and 1
    // to 7 are read; without them it has seven and 0 to 6 are read, so seven names come back
    // either way.
    for (int column = first; column < view->model()->columnCount(); ++column)
        days << view->model()->index(0, column).data().toString();
    return days;
}

} // namespace

// The language applied here holds for the whole process, so each test that depends on it applies
// it first, and cleanup() puts English back.
class TestToolkitTexts final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, failed ones included, so Thai texts do not
    // leak into the next one.
    void cleanup() { QtOwnTexts::apply(u"en"_s); }

    // The English texts keep Qt's "&" for Yes and No, while the Thai ones must have none.
    void standardButtons_data()
    {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<QString>("thai");
        QTest::addColumn<QString>("english");
        QTest::newRow("ok") << QDialogButtonBox::Ok << u"ตกลง"_s << u"OK"_s;
        QTest::newRow("cancel") << QDialogButtonBox::Cancel << u"ยกเลิก"_s << u"Cancel"_s;
        QTest::newRow("save") << QDialogButtonBox::Save << u"บันทึก"_s << u"Save"_s;
        QTest::newRow("open") << QDialogButtonBox::Open << u"เปิด"_s << u"Open"_s;
        QTest::newRow("close") << QDialogButtonBox::Close << u"ปิด"_s << u"Close"_s;
        QTest::newRow("yes, mnemonic dropped") << QDialogButtonBox::Yes << u"ใช่"_s << u"&Yes"_s;
        QTest::newRow("no, mnemonic dropped") << QDialogButtonBox::No << u"ไม่"_s << u"&No"_s;
    }
    void standardButtons()
    {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(QString, thai);
        QFETCH(QString, english);
        // Going to Thai and back to English in one row shows that the Thai texts are taken away
        // again, not only added.
        QtOwnTexts::apply(u"th"_s);
        QCOMPARE(buttonText(button), thai);
        QtOwnTexts::apply(u"en"_s);
        QCOMPARE(buttonText(button), english);
    }

    void messageBoxDetailsButton()
    {
        QtOwnTexts::apply(u"th"_s);
        QMessageBox box(QMessageBox::Warning, u"t"_s, u"x"_s, QMessageBox::Ok);
        // The details button exists only once the box has a detailed text, so this has to come
        // before the buttons are listed.
        box.setDetailedText(u"d"_s);
        QStringList texts;
        for (const QAbstractButton *button : box.buttons())
            texts << button->text();
        QVERIFY2(texts.contains(u"แสดงรายละเอียด..."_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY2(texts.contains(u"ตกลง"_s), qPrintable(texts.join(u" | "_s)));
    }

    void contextMenu()
    {
        // In the menu's order: undo, redo, cut, copy, paste, delete, select all. The whole list is
        // compared, so a missing, extra or moved entry fails.
        const QStringList thai { u"เลิกทำ"_s, u"ทำซ้ำ"_s, u"ตัด"_s, u"คัดลอก"_s, u"วาง"_s, u"ลบ"_s, u"เลือกทั้งหมด"_s };
        QtOwnTexts::apply(u"th"_s);
        QCOMPARE(contextMenuTexts(), thai);
        QtOwnTexts::apply(u"en"_s);
        // One entry is enough to show the return to English; its "&" shows that it is Qt's own
        // text again.
        QCOMPARE(contextMenuTexts().first(), u"&Undo"_s);
    }

    void fileDialog_data()
    {
        QTest::addColumn<QFileDialog::AcceptMode>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("open") << QFileDialog::AcceptOpen
                              << QStringList { u"ค้นหาใน:"_s, u"ชื่อไฟล์:"_s, u"ชนิดไฟล์:"_s, u"เปิด"_s, u"ยกเลิก"_s };
        // The save row names only the two buttons, so its labels are checked for nothing but a
        // stray "&".
        QTest::newRow("save") << QFileDialog::AcceptSave << QStringList { u"บันทึก"_s, u"ยกเลิก"_s };
    }
    void fileDialog()
    {
        QFETCH(QFileDialog::AcceptMode, mode);
        QFETCH(QStringList, expected);
        QtOwnTexts::apply(u"th"_s);
        const QStringList shown = fileDialogTexts(mode);
        // The expected texts need only be among those shown; the dialog may have others.
        for (const QString &text : expected)
            QVERIFY2(shown.contains(text), qPrintable(text + u" not in: "_s + shown.join(u" | "_s)));
        // This check covers each text found, including those not named in the row.
        for (const QString &text : shown)
            QVERIFY2(!text.contains(u"&"_s), qPrintable(text));
    }

    // A default-constructed QLocale is the program's default locale, so these checks show that
    // apply() sets it along with the texts.
    void defaultLocaleFollowsTheLanguage()
    {
        QtOwnTexts::apply(u"th"_s);
        QCOMPARE(QLocale().language(), QLocale::Thai);
        QCOMPARE(QLocale().toString(QTime(14, 5), QLocale::ShortFormat), u"14:05"_s);
        QtOwnTexts::apply(u"en"_s);
        QCOMPARE(QLocale().language(), QLocale::English);
    }

    // The sale detail's time takes its month name from the default locale, so from the language.
    void saleDetailTimeNamesTheMonthInTheLanguage()
    {
        // Only the month name differs between the two results. The year stays 2026 in Thai as
        // well, not the Buddhist 2569.
        const QDateTime time(QDate(2026, 12, 17), QTime(10, 54));
        QtOwnTexts::apply(u"th"_s);
        QCOMPARE(saleshistory::detailTimeText(time), u"ธ.ค. 17, 2026 at 10:54"_s);
        QtOwnTexts::apply(u"en"_s);
        QCOMPARE(saleshistory::detailTimeText(time), u"Dec 17, 2026 at 10:54"_s);
    }

    // With no language holder the program is Thai, so the pickers' calendars are too.
    void calendarsNameMonthsAndDaysInThai()
    {
        // All the chosen dates lie in December 2024, so the three calendars open on the same month
        // and share one set of expectations. Nothing is applied here, and cleanup() leaves English
        // after earlier tests, so the Thai names cannot come from a leftover apply().
        CalendarDialog single(QDate(2024, 12, 17), QDate(2024, 1, 1), QDate(2025, 12, 31), nullptr);
        DateRangeDialog range(
            { QDate(2024, 12, 1), QDate(2024, 12, 17) }, QDate(2024, 1, 1), QDate(2025, 12, 31), nullptr);
        // Sunday comes first, matching the first day of the week checked in the loop.
        const QStringList thaiDays { u"อา."_s, u"จ."_s, u"อ."_s, u"พ."_s, u"พฤ."_s, u"ศ."_s, u"ส."_s };
        auto *rangeStart = testseam::named<QCalendarWidget>(&range, u"rangeStartCalendar"_s);
        auto *rangeEnd = testseam::named<QCalendarWidget>(&range, u"rangeEndCalendar"_s);
        // Both look-ups are checked here because the loop uses the pointers directly.
        QVERIFY(rangeStart && rangeEnd);
        for (QCalendarWidget *calendar : { single.calendar(), rangeStart, rangeEnd }) {
            QCOMPARE(calendar->locale().language(), QLocale::Thai);
            QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
            // Like the grid, the month and year buttons are reached by the names Qt gives them
            // inside the calendar.
            const auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
            QCOMPARE(month->text(), u"ธันวาคม"_s);
            // The year is the Gregorian one even with Thai month names.
            const auto *year = calendar->findChild<QToolButton *>(u"qt_calendar_yearbutton"_s);
            QCOMPARE(year->text(), u"2024"_s);
            QCOMPARE(headerDays(calendar), thaiDays);
        }
        // The summary is written day/month/year with leading zeros: 1 December 2024 becomes
        // "01/12/2024".
        QCOMPARE(range.findChild<QLabel *>(u"rangeSummary"_s)->text(), u"01/12/2024 - 17/12/2024"_s);
    }
};

// The dialogs and buttons are widgets, so the test needs a full QApplication.
QTEST_MAIN(TestToolkitTexts)
#include "tst_toolkit_texts.moc"
