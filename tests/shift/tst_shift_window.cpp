// A cashier's shift in the whole program's window against the stand-in shop: the opening page after
// the login, cash in and out of the drawer through its dialog (logged as dubious when the shop asks),
// and the close page with its expected cash and count, which ends on the opening page with nothing
// to go back to; amounts typed at scanner speed into the cash fields never count as scans.
#include "../common/named_widget.h"
#include "../common/whole_program.h"

#include "core/ui/snack_bar_host.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/login/login_screen.h"
#include "screens/selling/auto_product_creation_dialog.h"
#include "screens/selling/pos_screen.h"
#include "screens/shifts/shift_open_screen.h"
#include "screens/shifts/shift_summary_screen.h"
#include "services/settings/telegram_service.h"
#include "shell/my_app.h"
#include "standin_server.h"
#include "wait_for.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/drawer_cash_dialog.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstShiftWindow final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    // Fills and submits the drawer dialog; the dialog, gone once it closed with a recording.
    static QPointer<DrawerCashDialog> moveCash(
        Program &program, const QString &operation, const QString &amount, const QString &reason)
    {
        // A QPointer turns null by itself when the dialog is deleted, which is how the callers
        // notice that it has closed.
        QPointer<DrawerCashDialog> dialog = DrawerCashDialog::show(program.scope(), program.page());
        // Anything other than "in" selects cash out.
        auto *choice
            = testseam::named<QRadioButton>(dialog, operation == u"in" ? u"cashInChoice"_s : u"cashOutChoice"_s);
        auto *amountField = testseam::named<FormField>(dialog, u"drawerAmountField"_s);
        auto *reasonField = testseam::named<QPlainTextEdit>(dialog, u"drawerReasonField"_s);
        auto *submit = testseam::named<QPushButton>(dialog, u"submitButton"_s);
        // QVERIFY returns without a value and so cannot be used in a function that returns one.
        // qFail records the failure but does not stop the caller, which goes on with the untouched
        // dialog.
        if (!choice || !amountField || !reasonField || !submit) {
            QTest::qFail("the drawer dialog lacks one of its named parts", __FILE__, __LINE__);
            return dialog;
        }
        choice->click();
        amountField->setText(amount);
        reasonField->setPlainText(reason);
        // The click is delivered before this call returns, so refusal texts and the submitting
        // state can be checked right after moveCash().
        QTest::mouseClick(submit, Qt::LeftButton);
        return dialog;
    }

    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // The shop's address is known once it has started, and it has to be stored before a test
    // builds its Program, which then finds this shop.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // openMoveCashAndClose points this service at its own shop. The setting is static, so it
        // is cleared before that shop goes away.
        TelegramService::setForTests(QString());
        m_shop.reset();
        m_device.reset();
    }

    // One long story whose figures build on each other: opening 1,000, in 500, out 200, so 1,300
    // is expected; 1,290 is counted, which leaves a shortage of 10. A changed amount in an early
    // step changes the checks on the close page, in the database and in the chat report.
    void openMoveCashAndClose()
    {
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-open"_s, 30000);
        ShiftOpenScreen *open = nullptr;
        // The search is repeated on each poll, since the page may not exist yet when the route has
        // changed, and it may show another body before the form.
        QTRY_VERIFY_WITH_TIMEOUT((open = program.page()->findChild<ShiftOpenScreen *>()) && open->isVisible()
                && open->body() == ShiftOpenScreen::Body::form,
            30000);
        // The picture is saved next to the test program for people to look at; no check depends on
        // it.
        program.window.grab().save(QCoreApplication::applicationDirPath() + u"/shift_open.png"_s);

        // The opening amount is checked on submission only.
        const struct
        {
            QString text;
            QString message;
        } refused[] = { { QString(), u"กรุณากรอกยอดเงินเปิดกะ"_s }, { u"-5"_s, u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s },
            { u"12a"_s, u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s } };
        // An empty field has its own message, while "-5" and "12a" share the one for an invalid
        // amount. The message is compared without waiting, so these refusals must not depend on an
        // answer from the shop.
        for (const auto &row : refused) {
            QVERIFY(testseam::named<FormField>(open, u"openingAmountField"_s));
            testseam::named<FormField>(open, u"openingAmountField"_s)->setText(row.text);
            QVERIFY(testseam::named<QPushButton>(open, u"openShiftButton"_s));
            QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
            QCOMPARE(testseam::named<FormField>(open, u"openingAmountField"_s)->errorText(),
                std::optional<QString>(row.message));
        }
        testseam::named<FormField>(open, u"openingAmountField"_s)->setText(u"1000"_s);
        QVERIFY(testseam::named<QPlainTextEdit>(open, u"openingNotesField"_s));
        // Notes made of blanks count as none: the opened shift must have no notes at all, not
        // three spaces.
        testseam::named<QPlainTextEdit>(open, u"openingNotesField"_s)->setPlainText(u"   "_s);
        QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 30000);
        ShiftProvider &shifts = program.scope().get<ShiftProvider>();
        QVERIFY(shifts.currentShift());
        // This is a copy on purpose: the provider's shift is gone after the close, but its id is
        // still needed for the database and report checks.
        const Shift shift = *shifts.currentShift();
        QCOMPARE(shift.openingBalance, 1000.0);
        QVERIFY(!shift.notes);
        // The shop asks for dubious operations to be logged.
        QSqlQuery enable(m_shop->database());
        // This goes straight into the shop's database, past the program, so the settings have to
        // be loaded again before the program knows of it.
        QVERIFY(
            enable.exec(u"UPDATE shop_settings SET variable_value = 'enabled' WHERE variable_name = 'log_dubious'"_s));
        // ... and has its Telegram chat set up on the stand-in's Bot API.
        TelegramService::setForTests(m_shop->baseUrl().toString());
        QSqlQuery telegram(m_shop->database());
        // The chat id 9 stored here is the one the shift report has to arrive with at the end.
        QVERIFY(
            telegram.exec(u"INSERT INTO shop_settings (variable_name, user_interface_label, variable_value)"
                          " VALUES ('telegram_config', 'Telegram', '{\"token\":\"123:abc\",\"chat_id\":\"9\"}')"_s));
        SettingsProvider &settings = program.scope().get<SettingsProvider>();
        // Lets a load that is already running finish first, so that the values checked below come
        // from the load started here.
        QTRY_VERIFY_WITH_TIMEOUT(!settings.isLoading(), 10000);
        tasktest::run(settings.loadSettings(true));
        QCOMPARE(settings.getSettingValue(u"log_dubious"_s), std::optional<QString>(u"enabled"_s));

        // The drawer: refusals stay in the dialog; a recording closes it with its message.
        QPointer<DrawerCashDialog> refusedDialog = moveCash(program, u"in"_s, u"0"_s, u"abcd"_s);
        QVERIFY(refusedDialog);
        auto *refusedAmount = testseam::named<FormField>(refusedDialog, u"drawerAmountField"_s);
        auto *refusedReason = testseam::named<QLabel>(refusedDialog, u"drawerReasonError"_s);
        QVERIFY(refusedAmount && refusedReason);
        QCOMPARE(refusedAmount->errorText(), std::optional<QString>(u"กรุณากรอกจำนวนที่ถูกต้อง"_s));
        QCOMPARE(refusedReason->text(), u"เหตุผลต้องมีอย่างน้อย 5 ตัวอักษร"_s);
        refusedDialog->reject();
        // The dialog is deleted later by the event loop, so its end has to be waited for even
        // after reject().
        QTRY_VERIFY(!refusedDialog);

        // The blanks around the reason are there to be removed: the database check further down
        // expects the text without them.
        QPointer<DrawerCashDialog> in = moveCash(program, u"in"_s, u"500"_s, u"  เติมเงินทอน  "_s);
        QTRY_VERIFY_WITH_TIMEOUT(!in, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ บันทึกเงินเข้าลิ้นชัก 500.00 บาท สำเร็จ"_s, 15000);
        // Escape and the close button while it records are refused: the recording still ends
        // with its message, once.
        QPointer<DrawerCashDialog> out = moveCash(program, u"out"_s, u"200"_s, u"นำเงินไปฝาก"_s);
        // Nothing has waited since the click, so the recording is still under way when Escape and
        // close() are tried.
        QVERIFY(out && out->isSubmitting());
        QTest::keyClick(out, Qt::Key_Escape);
        QVERIFY(out);
        out->close();
        QVERIFY(out && out->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!out, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ บันทึกเงินออกจากลิ้นชัก 200.00 บาท สำเร็จ"_s, 15000);
        QSqlQuery movements(m_shop->database());
        QVERIFY(movements.exec(u"SELECT COUNT(*) FROM drawer_cash"_s) && movements.next());
        // Exactly two rows: the refused dialog left nothing behind, and the attempts to close the
        // second one neither cancelled the recording nor repeated it.
        QCOMPARE(movements.value(0).toInt(), 2);
        QSqlQuery logs(m_shop->database());
        QVERIFY(logs.exec(u"SELECT operation_type, amount, notes, shift_id FROM dubious_logs ORDER BY id"_s));
        QVERIFY(logs.next());
        // The columns are numbered as in the SELECT: 0 the operation, 1 the amount, 2 the notes, 3
        // the shift. Sorting by id puts the cash in before the cash out.
        QCOMPARE(logs.value(0).toString(), u"cash_in"_s);
        QCOMPARE(logs.value(2).toString(), u"จำนวนเงิน 500.00 บาท"_s);
        QCOMPARE(logs.value(3).toLongLong(), shift.id);
        QVERIFY(logs.next());
        QCOMPARE(logs.value(0).toString(), u"cash_out"_s);
        QCOMPARE(logs.value(1).toDouble(), 200.0);
        QSqlQuery reasons(m_shop->database());
        QVERIFY(reasons.exec(u"SELECT reason FROM drawer_cash ORDER BY id"_s) && reasons.next());
        QCOMPARE(reasons.value(0).toString(), u"เติมเงินทอน"_s);

        // The close page: 1,000 opening + 500 in − 200 out, no cash sales.
        ShiftSummaryScreen *summary = ShiftSummaryScreen::openForCurrentShift(program.scope(), program.page());
        QVERIFY(summary);
        // The expected cash includes the drawer movements, so the end of loading is not enough;
        // the drawer report must be there too.
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isLoading() && summary->reports().drawerReport, 10000);
        QVERIFY(testseam::named<QWidget>(summary, u"drawerCashCard"_s));
        QVERIFY(testseam::named<QLabel>(summary, u"expectedCashValue"_s));
        QCOMPARE(testseam::named<QLabel>(summary, u"expectedCashValue"_s)->text(), u"1,300.00 บาท"_s);
        QVERIFY(testseam::named<QWidget>(summary, u"drawerNetRow"_s)->isVisibleTo(summary));
        QVERIFY(testseam::named<QWidget>(summary, u"differencePanel"_s));
        // isVisibleTo() asks whether the panel would show if the page were shown. The panel exists
        // from the start but stays hidden until a count is entered.
        QVERIFY(!testseam::named<QWidget>(summary, u"differencePanel"_s)->isVisibleTo(summary));
        QVERIFY(testseam::named<FormField>(summary, u"countedCashField"_s));
        // The difference follows the text without a button or a wait: 1,290 counted against 1,300
        // expected is 10.00 short.
        testseam::named<FormField>(summary, u"countedCashField"_s)->lineEdit()->setText(u"1290"_s);
        QVERIFY(testseam::named<QLabel>(summary, u"differenceText"_s));
        QCOMPARE(testseam::named<QLabel>(summary, u"differenceText"_s)->text(), u"📉 เงินขาด: 10.00 บาท"_s);
        // 1300.004 differs from the expected cash by 0.004, less than the two decimals shown, and
        // has to count as a match.
        testseam::named<FormField>(summary, u"countedCashField"_s)->lineEdit()->setText(u"1300.004"_s);
        QCOMPARE(testseam::named<QLabel>(summary, u"differenceText"_s)->text(), u"✅ ยอดเงินตรงกัน"_s);
        summary->grab().save(QCoreApplication::applicationDirPath() + u"/shift_summary.png"_s);
        // Back to the short count, so that the close, the database and the report have a
        // difference to carry.
        testseam::named<FormField>(summary, u"countedCashField"_s)->lineEdit()->setText(u"1290"_s);
        QVERIFY(testseam::named<QPushButton>(summary, u"closeShiftButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(summary, u"closeShiftButton"_s), Qt::LeftButton);
        // The route changes after the shop has accepted the close, so the provider and the
        // database can be checked straight away.
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-open"_s, 10000);
        QCOMPARE(program.app->navigator().depth(), 1);
        QVERIFY(!shifts.currentShift());
        QSqlQuery closed(m_shop->database());
        QVERIFY(closed.exec(u"SELECT status, closing_balance FROM shifts WHERE id = "_s + QString::number(shift.id))
            && closed.next());
        QCOMPARE(closed.value(0).toString(), u"closed"_s);
        // The counted 1,290 is stored, not the expected 1,300.
        QCOMPARE(closed.value(1).toDouble(), 1290.0);
        // The shift report reaches the shop's chat after the page has moved on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_shop->telegram().messages().isEmpty(), 10000);
        const standin::TelegramMessage report = m_shop->telegram().messages().first();
        QCOMPARE(report.chatId, u"9"_s);
        QCOMPARE(report.parseMode, u"HTML"_s);
        // The message is sent in HTML mode, so the bold tags are part of the text that is
        // compared.
        QVERIFY2(
            report.text.startsWith(u"<b>===== รายงานยอดกะ =====</b>\n\n<b>กะที่:</b> "_s + QString::number(shift.id)),
            qPrintable(report.text));
        // Both figures carry their sign: 1,290 − 1,300 gives -10.00, and the drawer's 500 − 200
        // gives +300.00.
        QVERIFY(report.text.contains(u"  • ยอดเงินสดนับได้จริง: 1,290.00 บาท\n  • ยอดเงินสดคลาดเคลื่อน: -10.00 บาท\n"_s));
        QVERIFY(report.text.contains(u"  • เงินเข้าออกลิ้นชัก: +300.00 บาท\n"_s));

        // With the shift gone the drawer refuses at once.
        QPointer<DrawerCashDialog> late = moveCash(program, u"in"_s, u"10"_s, u"เติมเงินทอน"_s);
        // Amount and reason are valid here, so the missing shift is the one thing left to refuse.
        // Unlike a wrong input, it closes the dialog and is told in the snack bar.
        QTRY_VERIFY(!late);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ไม่พบข้อมูลกะที่เปิดอยู่"_s, 15000);
    }

    // Money typed at scanner speed into the cash fields, with the selling screen's scanner listener
    // alive under them: the amounts land in their fields and none becomes a code, so no product is
    // looked up and no new-product form opens. The drawer's reason field still feeds the listener.
    void typedAmountsAreNoScans()
    {
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-open"_s, 30000);
        ShiftOpenScreen *open = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((open = program.page()->findChild<ShiftOpenScreen *>()) && open->isVisible()
                && open->body() == ShiftOpenScreen::Body::form,
            30000);
        QVERIFY(testseam::named<FormField>(open, u"openingAmountField"_s));
        // Real key events without a pause between them, like a scanner's. setText(), used in the
        // other tests, would send no keys and prove nothing about the listener.
        QTest::keyClicks(testseam::named<FormField>(open, u"openingAmountField"_s)->lineEdit(), u"1000"_s);
        QVERIFY(testseam::named<QPushButton>(open, u"openShiftButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 30000);
        POSScreen *pos = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pos = program.window.findChild<POSScreen *>()) != nullptr, 10000);
        auto *wedge = testseam::named<BarcodeKeyboardWidget>(pos, u"wedge"_s);
        QVERIFY(wedge);
        // The listener must be at work from here on, otherwise the idle checks below would pass
        // for the wrong reason.
        QVERIFY(testseam::named<BarcodeKeyboardWidget>(pos, u"wedge"_s) && wedge->isRegistered());
        // A reference into the selling page's widget: it is valid just as long as that page lives
        // beneath the dialog and the close page.
        BarcodeKeyboardListener &listener = wedge->listener();
        // Opened directly instead of through moveCash(), because the fields are to be typed into
        // and the dialog is never submitted.
        QPointer<DrawerCashDialog> drawer = DrawerCashDialog::show(program.scope(), program.page());
        auto *drawerAmount = testseam::named<FormField>(drawer, u"drawerAmountField"_s);
        auto *drawerReason = testseam::named<QPlainTextEdit>(drawer, u"drawerReasonField"_s);
        QVERIFY(drawerAmount && drawerReason);
        QLineEdit *amount = drawerAmount->lineEdit();
        amount->setFocus();
        QTest::keyClicks(amount, u"1000.00"_s);
        QCOMPARE(drawerAmount->value(), u"1000.00"_s);
        // Two things are needed: the field has the whole amount, and the listener has collected
        // none of its keys.
        QVERIFY(listener.isIdle());
        // The reason is no money field: its keys still reach the listener (and are dropped here).
        drawerReason->setFocus();
        QTest::keyClicks(drawerReason, u"8850999"_s);
        // The counter-check: the same kind of fast typing does reach the listener from a field
        // that is not for money, so the idle result above is no accident.
        QVERIFY(!listener.isIdle());
        // Drops the collected digits before they can be taken for a code, and lets the idle checks
        // on the close page start from an empty listener.
        listener.dispose();
        drawer->reject();
        QTRY_VERIFY(!drawer);

        ShiftSummaryScreen *summary = ShiftSummaryScreen::openForCurrentShift(program.scope(), program.page());
        QVERIFY(summary);
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isLoading(), 10000);
        QVERIFY(testseam::named<FormField>(summary, u"countedCashField"_s));
        QLineEdit *counted = testseam::named<FormField>(summary, u"countedCashField"_s)->lineEdit();
        for (const QString &typed : { u"1269"_s, u"1100"_s }) {
            // Typed keys are added to the text already there, so without clearing the second
            // amount would follow the first in the field.
            counted->clear();
            counted->setFocus();
            QTest::keyClicks(counted, typed);
            QCOMPARE(testseam::named<FormField>(summary, u"countedCashField"_s)->value(), typed);
            QVERIFY(listener.isIdle());
        }
        // Still registered at the end, so the listener was idle because the keys were kept from it
        // and not because it had been switched off.
        QVERIFY(wedge->isRegistered());
        // A hidden dialog is accepted, and so is finding none; what must not happen is that one
        // has opened in front of the cashier.
        for (auto *dialog : program.window.findChildren<AutoProductCreationDialog *>())
            QVERIFY(!dialog->isVisible());
        QVERIFY(!program.snackText().contains(u"ไม่พบสินค้า"_s));
    }

    // What the close page does when things go wrong: reports that cannot be loaded leave the
    // shift's own figures; a close the server refuses keeps the page, its count and the shift.
    void failuresStayOnThePage()
    {
        // The opening amount of 750 is the figure the close page has to fall back on later.
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-open"_s, 30000);
        ShiftOpenScreen *open = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((open = program.page()->findChild<ShiftOpenScreen *>()) && open->isVisible()
                && open->body() == ShiftOpenScreen::Body::form,
            30000);
        QVERIFY(testseam::named<FormField>(open, u"openingAmountField"_s));
        testseam::named<FormField>(open, u"openingAmountField"_s)->setText(u"750"_s);
        QVERIFY(testseam::named<QPushButton>(open, u"openShiftButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(open, u"openShiftButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 30000);
        ShiftProvider &shifts = program.scope().get<ShiftProvider>();
        QVERIFY(shifts.currentShift());

        // A shift the server does not know: no reports, the shift's own opening amount.
        Shift unknown = *shifts.currentShift();
        unknown.id = 9999;
        auto *lost = new ShiftSummaryScreen(program.scope(), unknown);
        program.app->navigator().push(lost, core::RouteSettings { u"/shift-summary"_s, {} });
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ไม่สามารถโหลดข้อมูลได้: ไม่พบกะ"_s, 10000);
        // The failed load must also end the loading state, or the page would stay unusable.
        QVERIFY(!lost->isLoading() && !lost->reports().shiftReport);
        QVERIFY(testseam::named<QLabel>(lost, u"expectedCashValue"_s));
        // With no reports there are no drawer movements or sales to add, so the expected cash is
        // the opening 750 alone.
        QCOMPARE(testseam::named<QLabel>(lost, u"expectedCashValue"_s)->text(), u"750.00 บาท"_s);
        QVERIFY(testseam::named<QWidget>(lost, u"drawerNetRow"_s));
        // The two parts differ: the drawer card is not created at all, while the net row exists
        // and is merely hidden.
        QVERIFY(!testseam::named<QWidget>(lost, u"drawerCashCard"_s)
            && !testseam::named<QWidget>(lost, u"drawerNetRow"_s)->isVisibleTo(lost));

        // Its close is refused by the server: the page stays with its count, the shift stays open.
        QVERIFY(testseam::named<FormField>(lost, u"countedCashField"_s));
        // A count of 0 is a proper entry and passes the page's own check, so the refusal that
        // follows is the server's.
        testseam::named<FormField>(lost, u"countedCashField"_s)->lineEdit()->setText(u"0"_s);
        QVERIFY(testseam::named<QPushButton>(lost, u"closeShiftButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(lost, u"closeShiftButton"_s), Qt::LeftButton);
        // This text begins differently from the loading message above, so the wait cannot be
        // satisfied by the older one still showing.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ไม่สามารถปิดกะได้: ไม่พบกะ"_s, 10000);
        QCOMPARE(program.route(), u"/shift-summary"_s);
        // The button has to work again after the refusal, so that the cashier can retry without
        // leaving the page.
        QVERIFY(!lost->isClosing() && testseam::named<QPushButton>(lost, u"closeShiftButton"_s)->isEnabled());
        QCOMPARE(testseam::named<FormField>(lost, u"countedCashField"_s)->value(), u"0"_s);
        // A refused close must not clear the provider's shift, because the shop still holds it
        // open.
        QVERIFY(shifts.currentShift());
    }
};

// The tests build widgets and grab pictures of them, so this program needs the full QApplication.
QTEST_MAIN(TstShiftWindow)
#include "tst_shift_window.moc"
