// The shift history in the whole program against the stand-in shop with its demo shifts: a
// manager sees the summary and the rows, filters them through the dialog (the badge and the status
// bar follow), clears the filters, and a row opens the shift's detail route.
#include "../common/named_widget.h"
#include "../common/whole_program.h"
#include "../runner/channel_fixture.h"
#include "devices/escpos_printer_server.h"
#include "printing/print_fonts.h"
#include "providers/printing/printer_provider.h"

#include "providers/shifts/shift_detail_state.h"
#include "providers/shifts/shift_history_state.h"
#include "routes/shift_report_routes.h"
#include "screens/shifts/shift_detail_screen.h"
#include "screens/shifts/shift_history_widgets.h"
#include "screens/shifts/shift_list_screen.h"
#include "standin_server.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;

class TstShiftHistoryWindow final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

private Q_SLOTS:
    // Runs once for the whole class, before the first init. The fonts are read from the directory
    // named in the ORDELO_DATA_DIR environment variable.
    void initTestCase()
    {
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
    }
    void init()
    {
        // The order matters: the device world comes first, the shop has to be started before its
        // address is stored for the program, and the demo shifts are seeded before a program
        // opens. A failed check in init makes Qt Test skip the test body.
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        QSqlDatabase db = m_shop->database();
        QVERIFY(standin::ShiftReportRoutes::seedDemo(db));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // Torn down in the reverse order of init.
        m_shop.reset();
        m_device.reset();
    }

    void managerFiltersTheHistory()
    {
        // Declared before the printer, so the folder that receives the printed pages is removed
        // only after the printer server has been destroyed.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        standin::EscPosPrinterOptions options;
        options.folder = temp.filePath(u"printed"_s);
        standin::EscPosPrinterServer printer(options);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        ChannelFixture host(PrinterSdk::create());
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn returns only from that helper, so the test has to ask for
        // the failure itself or it would go on without a login.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/shift-history"_s);
        ShiftListScreen *screen = nullptr;
        // The screen is looked up again on every poll because the route builds it later, and the
        // && chain keeps a null pointer from being used. The summary is awaited too, since the
        // labels below are read at once.
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<ShiftListScreen *>()) && screen->isVisible()
                && !screen->state().isLoading() && screen->state().summary(),
            30000);
        ShiftHistoryState &state = screen->state();
        QCOMPARE(state.rows().size(), 3);
        QCOMPARE(screen->findChild<QLabel *>(u"shiftSummaryValue0"_s)->text(), u"3"_s);
        // 350 + 120 + 890 + 250 + 1200 + 99
        QCOMPARE(screen->findChild<QLabel *>(u"shiftSummaryValue1"_s)->text(), u"2,909.00 บาท"_s);
        // The average over the three shifts: 2,909 / 3 = 969.67.
        QCOMPARE(screen->findChild<QLabel *>(u"shiftSummaryValue3"_s)->text(), u"969.67 บาท"_s);
        // The widget's existence is checked first, so a missing widget fails the test here instead
        // of being dereferenced as null in the visibility check.
        QVERIFY(testseam::named<QFrame>(screen, u"shiftFilterStatus"_s));
        QVERIFY(!testseam::named<QFrame>(screen, u"shiftFilterStatus"_s)->isVisible());
        QVERIFY(testseam::named<QLabel>(screen, u"shiftFilterBadge"_s));
        QVERIFY(!testseam::named<QLabel>(screen, u"shiftFilterBadge"_s)->isVisible());
        // The open shift's row has no end yet.
        QVERIFY(screen->findChild<QLabel *>(u"shiftTileTime"_s)->text().endsWith(u"กำลังทำงาน"_s));

        // The users and terminals arrive for the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!state.users().isEmpty() && state.terminals().size() >= 2, 20000);
        QVERIFY(testseam::named<QToolButton>(screen, u"shiftFilterButton"_s));
        QTest::mouseClick(testseam::named<QToolButton>(screen, u"shiftFilterButton"_s), Qt::LeftButton);
        FilterDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = program.window.findChild<FilterDialog *>()) && dialog->isVisible());
        QVERIFY(testseam::named<QComboBox>(dialog, u"shiftFilterUser"_s)); // the management choose a user
        QComboBox *terminals = testseam::named<QComboBox>(dialog, u"shiftFilterTerminal"_s);
        const int first = terminals->findText(u"POS-01"_s);
        // findText gives -1 when the name is absent. Requiring more than 0 also proves that
        // another entry stands before the terminals.
        QVERIFY(first > 0);
        terminals->setCurrentIndex(first);
        // setCurrentIndex does not emit activated, which Qt sends only when a user picks an entry,
        // so the test emits it by hand.
        Q_EMIT terminals->activated(first);
        QVERIFY(testseam::named<QPushButton>(dialog, u"shiftFilterApply"_s));
        QTest::mouseClick(testseam::named<QPushButton>(dialog, u"shiftFilterApply"_s), Qt::LeftButton);
        // Both conditions are needed: before the filtered load begins, the state is not loading
        // either, but it still holds three rows.
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading() && state.rows().size() == 1, 20000);
        QCOMPARE(state.rows().constFirst().posTerminalName, u"POS-01"_s);
        QVERIFY(testseam::named<QFrame>(screen, u"shiftFilterStatus"_s)->isVisible());
        QVERIFY(testseam::named<QLabel>(screen, u"shiftFilterStatusText"_s));
        // The terminal is shown by name because the terminal list was awaited above.
        QCOMPARE(
            testseam::named<QLabel>(screen, u"shiftFilterStatusText"_s)->text(), u"กรองตาม: Terminal \"POS-01\""_s);
        QVERIFY(testseam::named<QLabel>(screen, u"shiftFilterBadge"_s)->isVisible());
        QCOMPARE(testseam::named<QLabel>(screen, u"shiftFilterBadge"_s)->text(), u"1"_s);

        QVERIFY(testseam::named<QToolButton>(screen, u"shiftFilterStatusClear"_s));
        QTest::mouseClick(testseam::named<QToolButton>(screen, u"shiftFilterStatusClear"_s), Qt::LeftButton);
        // The return from one row to three shows that clearing also loads the history again, not
        // just that the bar is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading() && state.rows().size() == 3, 20000);
        QVERIFY(!testseam::named<QFrame>(screen, u"shiftFilterStatus"_s)->isVisible());

        // A row opens the shift's detail.
        const qint64 id = state.rows().constLast().id;
        // Each tile carries its shift's id in its object name, so the row is found by identity and
        // not by its position on the screen.
        auto *tile = screen->findChild<ShiftHistoryTile *>(u"shiftTile_"_s + QString::number(id));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-detail"_s, 20000);
        ShiftDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<ShiftDetailScreen *>()) && detail->isVisible()
                && !detail->state().isLoading(),
            20000);
        QVERIFY(!detail->state().error());
        // The cashier's shift: 1,000 opening, 350 + 120 in cash, 500 in and 200 out of the drawer,
        // 1,760 counted: the 10 short shown at its closing.
        const auto line = [detail](const QString &label) { return detail->lineValue(u"shiftBalanceCard"_s, label); };
        QCOMPARE(line(u"ยอดเงินเริ่มกะ"_s), u"฿1,000.00"_s);
        QCOMPARE(line(u"ยอดรับเงินสด"_s), u"฿470.00"_s);
        // Opening 1,000 + cash sales 470 + paid in 500 - taken out 200 = 1,770. The 1,760 counted
        // is 10 less, and the difference line shows that amount without a sign.
        QCOMPARE(line(u"ยอดเงินที่ควรจะเป็น"_s), u"฿1,770.00"_s);
        QCOMPARE(line(u"ยอดเงินปิดกะ"_s), u"฿1,760.00"_s);
        QCOMPARE(line(u"ยอดเงินคลาดเคลื่อน"_s), u"฿10.00"_s);
        // Sales of every kind, 350 + 120 + 890 = 1,360. The 890 is absent from the cash line
        // above, so it does not raise the expected drawer amount.
        QCOMPARE(detail->lineValue(u"shiftInfoCard"_s, u"ยอดขายรวม"_s), u"฿1,360.00"_s);
        QCOMPARE(detail->lineValue(u"shiftInfoCard"_s, u"ระยะเวลาดำเนินการ"_s), u"8 ชั่วโมง 5 นาที"_s);
        // Paid in minus taken out, 500 - 200, shown here with its sign.
        QCOMPARE(detail->lineValue(u"shiftDrawerCard"_s, u"ผลต่าง (เงินเข้า - เงินออก):"_s), u"+ ฿300.00"_s);

        // Its summary prints on the shop's network printer: one job, no drawer.
        QVERIFY(program.scope().get<PrinterProvider>().addPrinter(
            SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, u"127.0.0.1:"_s + QString::number(printer.port()))));
        QVERIFY(testseam::named<QToolButton>(detail, u"shiftDetailPrint"_s)->isVisible());
        QTest::mouseClick(testseam::named<QToolButton>(detail, u"shiftDetailPrint"_s), Qt::LeftButton);
        // The long limit covers drawing the summary, sending it and the printer server's handling
        // of the job.
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 60000);
        QVERIFY(!printer.jobs().constFirst().job.log.contains(u"drawer pin 0 on 25 off 25"_s));
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"พิมพ์สำเร็จ"_s, 30000);
        const QImage paper(printer.jobs().constFirst().pngPath);
        // An image that could not be read has width 0, so this check also proves that the printed
        // page was written and can be loaded.
        QCOMPARE(paper.width(), 608);
    }
};

// The test shows real widgets and clicks them, so it needs the main function that creates a
// QApplication.
QTEST_MAIN(TstShiftHistoryWindow)
#include "tst_shift_history_window.moc"
