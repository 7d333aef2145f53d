// The sales reports in the whole program's window against the stand-in shop, on sales posted as
// the counter posts them and moved to chosen Bangkok times: a sale at 23:59 on 31 January and one
// at 00:01 on 1 February fall in their own shop days, the groups add up to the summary, the VAT
// is what the sales recorded, and a manager picks the period, switches to the table and exports.
// Screenshots go to build/tests/screenshots.
#include "../common/named_widget.h"
#include "../common/whole_program.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/reports/payment_method_report_provider.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "report_sales.h"
#include "routes/tax_report_routes.h"
#include "screens/reports/payment_method_report_screen.h"
#include "screens/reports/pos_terminal_sales_report_screen.h"
#include "screens/reports/purchase_tax_report_screen.h"
#include "screens/reports/sales_report_screen.h"
#include "screens/reports/special_reports_screen.h"
#include "screens/reports/tax_report_screen.h"
#include "screens/reports/worker_sales_report_screen.h"
#include "services/purchasing/purchase_order_service.h"
#include "services/reports/payment_method_report_service.h"
#include "services/reports/pos_terminal_report_service.h"
#include "services/reports/sales_report_service.h"
#include "services/settings/database_management_service.h"
#include "standin_server.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/line_chart.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "workbook_readback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::logIn;
using workbooktest::cell;

class TstSalesReports final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    // Two days' sales across midnight: two methods, a discount.
    void postMidnightSales()
    {
        using reporttest::Line;
        // One bill with two pieces of product 1, paid by method 1 without a discount. The two
        // empty places are the shift and the worker, which other tests fill in.
        const auto a = reporttest::post(
            *m_shop, { { Line { 1, 2 } }, 1, 0, {}, {}, QDateTime(QDate(2024, 1, 31), QTime(23, 59)) });
        // Two minutes later comes a bill with one piece each of products 2 and 1, paid by method 2
        // with a discount of 10. Product 1 is on both bills on purpose, so that a grouping by
        // product has to merge 2 + 1 pieces into one row.
        const auto b = reporttest::post(
            *m_shop, { { Line { 2, 1 }, Line { 1, 1 } }, 2, 10, {}, {}, QDateTime(QDate(2024, 2, 1), QTime(0, 1)) });
        // On failure this returns from the helper alone, not from the test that called it. That is
        // why each caller checks currentTestFailed() next, before it reads m_sales.
        QVERIFY(a && b);
        m_sales = { *a, *b };
    }

    // Runs the service's task to its end and hands back the report itself. It needs a logged-in
    // Program, because the service is given no user and the shop answers by role. Both dates are
    // shop days as yyyy-MM-dd, and both ends are included.
    static SalesReport summaryOf(const QString &groupBy, const QString &first, const QString &last)
    {
        const auto outcome = tasktest::run(SalesReportService().getSalesSummary(groupBy, first, last));
        // A failed request becomes a warning and an empty report. The caller's next comparison
        // then fails with the reason in the log, instead of the test reading a value that isn't
        // there.
        if (!outcome.value)
            qWarning("%s", qPrintable(outcome.failureText()));
        return outcome.value.value_or(SalesReport());
    }

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        QVERIFY(m_downloads.isValid());
        // The folder path is captured by value, so the provider holds its own copy and doesn't
        // depend on this object. The sales, method, terminal, worker and tax workbooks are looked
        // for here, while the special reports go to the Downloads folder of the user profile.
        DatabaseManagementService::setDownloadsFolderProvider([path = m_downloads.path()] { return path; });
    }
    void init()
    {
        // The order matters: the device world has to stand before anything is stored on it, and
        // the shop's address is read after start() has succeeded. The stored record is what points
        // the program at this server.
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>(standin::StandinOptions());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // The reverse of init(): the server goes first, the device world it was set up in goes
        // last.
        m_shop.reset();
        m_device.reset();
    }

    void salesFallInTheirShopDays()
    {
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        postMidnightSales();
        // Without this check a failed posting would run on into m_sales.at(0), on a list that is
        // empty or still holds an earlier test's sales.
        QVERIFY(!QTest::currentTestFailed());
        const reporttest::Posted &late = m_sales.at(0);
        const reporttest::Posted &early = m_sales.at(1);

        // In UTC both bills fall on 31 January, since 23:59 in Bangkok is 16:59 UTC and 00:01 on 1
        // February is 17:01 UTC on 31 January. A report that cut its days by UTC would give
        // January two bills and February none, and these two queries would show it.
        const SalesReport january = summaryOf(u"date"_s, u"2024-01-31"_s, u"2024-01-31"_s);
        QCOMPARE(january.data.size(), 1);
        QCOMPARE(january.summary.totalSales, late.total);
        const SalesReport february = summaryOf(u"date"_s, u"2024-02-01"_s, u"2024-02-01"_s);
        QCOMPARE(february.data.size(), 1);
        QCOMPARE(february.summary.totalSales, early.total);
        QCOMPARE(february.summary.totalTransactions, 1);

        // Both days, in every grouping: the groups add up to the summary, the VAT is the sales' own.
        for (const QString &groupBy : salesreport::groupings()) {
            const SalesReport both = summaryOf(groupBy, u"2024-01-31"_s, u"2024-02-01"_s);
            QCOMPARE(both.summary.totalTransactions, 2);
            // Amounts are compared in whole satang because they are sums of doubles, where adding
            // the same prices in another order can differ in the last bits.
            QCOMPARE(numfmt::toSatang(both.summary.totalSales), numfmt::toSatang(late.total + early.total));
            // The tax is optional in the report, so its presence is checked before it is
            // dereferenced here and in the loop's last check.
            QVERIFY(both.summary.totalTax);
            QCOMPARE(numfmt::toSatang(*both.summary.totalTax), numfmt::toSatang(late.tax + early.tax));
            qint64 satang = 0;
            qint64 taxSatang = 0;
            for (const SalesReportDataItem &item : both.data) {
                satang += numfmt::toSatang(item.totalSales);
                taxSatang += numfmt::toSatang(item.totalTax.value_or(0));
            }
            // Each group may be off by one satang from rounding, so the tolerance grows with the
            // number of groups: two groups allow a difference of two satang, one group allows one.
            // The grouping is printed on failure, as the loop runs the same checks for each of
            // them.
            QVERIFY2(
                std::abs(satang - numfmt::toSatang(both.summary.totalSales)) <= both.data.size(), qPrintable(groupBy));
            QVERIFY2(std::abs(taxSatang - numfmt::toSatang(*both.summary.totalTax)) <= both.data.size(),
                qPrintable(groupBy));
        }
        const SalesReport byDay = summaryOf(u"date"_s, u"2024-01-31"_s, u"2024-02-01"_s);
        // The days are asked for as yyyy-MM-dd but labelled dd/MM/yyyy, and the rows come with the
        // earlier day first.
        QCOMPARE(byDay.data.size(), 2);
        QCOMPARE(byDay.data.at(0).label, u"31/01/2024"_s);
        QCOMPARE(byDay.data.at(1).label, u"01/02/2024"_s);
        const SalesReport byProduct = summaryOf(u"product"_s, u"2024-01-31"_s, u"2024-02-01"_s);
        // The two bills have three lines but two different products, so the lines of product 1
        // must have been merged.
        QCOMPARE(byProduct.data.size(), 2);
        for (const SalesReportDataItem &item : byProduct.data) {
            QVERIFY(item.barcode);
            QVERIFY(item.totalQuantity);
        }
        // Product 1 sold three pieces over the two bills.
        const auto one = std::find_if(byProduct.data.cbegin(), byProduct.data.cend(),
            [](const SalesReportDataItem &item) { return item.groupKey == u"1"_s; });
        // The iterator is checked before the next lines read through it; a missing product 1 would
        // leave it at the end of the list.
        QVERIFY(one != byProduct.data.cend());
        QCOMPARE(*one->totalQuantity, 3.0);
        // This counts bills per product, not pieces. The second bill holds both products and
        // counts for each, so these counts can't be added up to the summary's two transactions.
        QCOMPARE(one->transactionCount, 2);
    }

    void managerPicksThePeriodAndExports()
    {
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        postMidnightSales();
        QVERIFY(!QTest::currentTestFailed());
        auto *screen = programtest::openScreen<SalesReportScreen>(program, u"/sales-report"_s);
        QVERIFY(screen);
        // The screen loads its first report by itself. The wait asks for a report as well as for
        // the end of loading, since a screen that hasn't begun to load isn't loading either.
        QTRY_VERIFY_WITH_TIMEOUT(screen->state().report() && !screen->state().isLoading(), 15000);
        auto *periodButton = testseam::named<QPushButton>(screen, u"reportPeriodButton"_s);
        QVERIFY(periodButton);
        QCOMPARE(periodButton->text(), u"เลือกช่วงวันที่"_s);
        // No period: the shop counts every sale.
        QCOMPARE(screen->state().report()->summary.totalTransactions, 2);
        auto *exportButton = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        QVERIFY(exportButton);
        // Export belongs to the table view: the button is hidden while the chart shows and is
        // expected to appear after the switch further down.
        QVERIFY(!exportButton->isVisible());
        QVERIFY(screen->findChild<BarChart *>(u"reportChart"_s));

        // The answer is set before the click because the click is what asks the dialog for it. The
        // end date is the last day of a leap-year February, so the period takes in the whole
        // month.
        DateRangePickerDialog::setNextAnswer(DateRange { QDate(2024, 2, 1), QDate(2024, 2, 29) });
        QTest::mouseClick(periodButton, Qt::LeftButton);
        // The button's text shows that the picked period has arrived. Waiting for the end of
        // loading alone could pass at once, on the report from before the click.
        QTRY_COMPARE(periodButton->text(), u"01/02/2024 - 29/02/2024"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->state().isLoading(), 15000);
        // The 23:59 bill has dropped out, which leaves the one posted second, m_sales.at(1).
        QCOMPARE(screen->state().report()->summary.totalTransactions, 1);
        QCOMPARE(programtest::textOf(screen, u"salesBillsText"_s), u"1 บิล"_s);
        QCOMPARE(programtest::textOf(screen, u"salesTotalText"_s), numfmt::formatBaht(m_sales.at(1).total));
        program.screenshot(u"sales_report_chart"_s);

        QComboBox *grouping = testseam::named<QComboBox>(screen, u"reportGroupingBox"_s);
        QVERIFY(grouping);
        // Setting the index from code doesn't emit activated(), which QComboBox keeps for a choice
        // by the user, so the signal is sent by hand. The wait after it confirms that entry 4 is
        // the grouping by product.
        grouping->setCurrentIndex(4);
        Q_EMIT grouping->activated(4);
        QTRY_VERIFY_WITH_TIMEOUT(
            !screen->state().isLoading() && screen->state().reportGroupBy() == u"product"_s, 15000);
        auto *viewButton = testseam::named<QToolButton>(screen, u"reportViewButton"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        QTRY_VERIFY(screen->findChild<QTableView *>(u"reportTable"_s));
        QTRY_VERIFY(exportButton->isVisible());
        auto *table = screen->findChild<QTableView *>(u"reportTable"_s);
        // The February bill has one line for each of the two products, hence two rows.
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), u"บาร์โค้ด"_s);
        program.screenshot(u"sales_report_table"_s);

        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ: "_s));
        // The message is a fixed prefix followed by the full path, so cutting off the prefix by
        // its length leaves the path to compare and to open.
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ: ").size());
        // The name carries the picked period, up to 29 February, and not the day of the last sale.
        QCOMPARE(path, m_downloads.path() + u"/sales_report_2024-02-01_2024-02-29.xlsx"_s);
        auto *bar = program.window.findChild<core::SnackBarHost *>();
        QCOMPARE(bar->currentActionLabel(), u"เปิด"_s); // it only closes the bar
        QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!bar->isShowing());
        const QJsonObject book = workbooktest::readBack(path);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: 01/02/2024 - 29/02/2024"_s);
        // The total's row depends on how many groups stand above it; row 9 holds for the two
        // products of this period.
        QCOMPARE(cell(book, u"A9"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"E9"_s), numfmt::formatGrouped(m_sales.at(1).total));
        // One bill, although both product rows count it. Adding up the rows would give 2, so the
        // total must come from the summary.
        QCOMPARE(cell(book, u"F9"_s), u"1"_s);
    }

    void managerSplitsTheTakingsByMethod()
    {
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        postMidnightSales();
        QVERIFY(!QTest::currentTestFailed());
        auto *screen = programtest::openScreen<PaymentMethodReportScreen>(program, u"/payment-method-report"_s);
        QVERIFY(screen);
        PaymentMethodReportProvider &provider = screen->provider();
        QTRY_VERIFY_WITH_TIMEOUT(provider.report() && !provider.isLoading(), 15000);

        // The two days through the pickers, then the search.
        DatePickerDialog::setNextAnswer(QDate(2024, 1, 31));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"reportStartButton"_s), Qt::LeftButton);
        QTRY_COMPARE(provider.startDate().date(), QDate(2024, 1, 31));
        QVERIFY(!provider.isLoading()); // a picked day loads nothing by itself
        DatePickerDialog::setNextAnswer(QDate(2024, 2, 1));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"reportEndButton"_s), Qt::LeftButton);
        QTRY_COMPARE(provider.endDate().date(), QDate(2024, 2, 1));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"reportSearchButton"_s), Qt::LeftButton);
        // The report from the first load is still there after the click, so the wait also asks for
        // two entries, one for each day with sales.
        QTRY_VERIFY_WITH_TIMEOUT(!provider.isLoading() && provider.report()->data.size() == 2, 15000);
        // This refers to the report inside the provider and isn't a copy. It is read before the
        // next click, while that report is still the current one.
        const PaymentMethodReport &report = *provider.report();
        QCOMPARE(report.summary.totalTransactions, 2);
        QCOMPARE(
            numfmt::toSatang(report.summary.totalAmount), numfmt::toSatang(m_sales.at(0).total + m_sales.at(1).total));
        QCOMPARE(report.summary.paymentMethodsSummary.size(), 2);
        QCOMPARE(report.data.at(0).period, u"2024-01-31"_s);
        QCOMPARE(report.data.at(0).paymentMethods.size(), 1);
        QCOMPARE(report.data.at(0).paymentMethods.first().methodId, 1);
        // The second day's takings are the whole second bill, which was paid by method 2.
        QCOMPARE(numfmt::toSatang(report.data.at(1).periodTotalAmount), numfmt::toSatang(m_sales.at(1).total));
        auto *chart = screen->findChild<BarChart *>(u"reportChart"_s);
        QVERIFY(chart);
        QCOMPARE(chart->groups().at(0).label, u"31/01"_s);

        // Cash hidden: its bar goes from the chart, not from the table.
        QTest::mouseClick(screen->findChild<QPushButton *>(u"methodChip_1"_s), Qt::LeftButton);
        QTRY_VERIFY(provider.isPaymentMethodHidden(1));
        // The chart is looked up again on each try, so the check doesn't rest on a widget the
        // change may have replaced. The 31 January bill was paid by method 1 alone, so hiding that
        // method leaves the first group with no bars at all.
        QTRY_VERIFY(
            (chart = screen->findChild<BarChart *>(u"reportChart"_s)) && chart->groups().at(0).values.isEmpty());
        program.screenshot(u"payment_method_report_chart"_s);
        auto *viewButton = testseam::named<QToolButton>(screen, u"reportViewButton"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        QTableView *table = nullptr;
        // The assignment inside the check keeps the found table for the lines below. The extra
        // parentheses mark it as intended and not a mistyped comparison.
        QTRY_VERIFY((table = screen->findChild<QTableView *>(u"reportTable"_s)));
        QCOMPARE(table->model()->columnCount(), 4);
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"31/01"_s);
        program.screenshot(u"payment_method_report_table"_s);
        auto *exportButton = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        QVERIFY(exportButton);
        QTRY_VERIFY(exportButton->isVisible());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ: "_s));
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ: ").size());
        QCOMPARE(path, m_downloads.path() + u"/payment_method_report_2024-01-31_2024-02-01.xlsx"_s);
        const QJsonObject book = workbooktest::readBack(path);
        // The workbook names the day as the shop sends it, 2024-01-31, where the chart and the
        // table shorten it to 31/01. Row 7 then holds the day's one method, with its count and its
        // amount.
        QCOMPARE(cell(book, u"A5"_s), u"ช่วงเวลา: 2024-01-31"_s);
        QCOMPARE(cell(book, u"B7"_s), u"1"_s);
        QCOMPARE(cell(book, u"C7"_s), numfmt::formatGrouped(m_sales.at(0).total));
    }

    void cashierIsRefusedTheMethodReport()
    {
        Program program;
        logIn(program, u"cashier"_s, u"cashier1234"_s);
        const auto refused = tasktest::run(
            PaymentMethodReportService().getPaymentMethodReport(u"date"_s, u"2024-01-01"_s, u"2024-01-31"_s));
        // No value means that the shop turned the request down. The next check uses the same login
        // and gets its report, so the refusal comes from the role and not from a failed login or a
        // shop without sales.
        QVERIFY(!refused.value);
        // Every role has the sales report.
        QVERIFY(tasktest::run(SalesReportService().getSalesSummary(u"date"_s, {}, {})).value);
    }

    void adminComparesTerminalsOnOneAxis()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        // The shifts table comes with the first shift request; the report's own query makes it.
        QVERIFY(tasktest::run(SalesReportService().getSalesSummary(u"date"_s, {}, {})).value);
        // Each call makes a terminal and a shift on it. Passing the shift to the posting is what
        // ties a sale to its terminal.
        const auto front = reporttest::shiftOnNewTerminal(*m_shop, u"หน้าร้าน"_s);
        const auto back = reporttest::shiftOnNewTerminal(*m_shop, u"หลังร้าน"_s);
        QVERIFY(front && back);
        using reporttest::Line;
        // The back terminal sells nothing on 31 January.
        const auto a = reporttest::post(
            *m_shop, { { Line { 1, 2 } }, 1, 0, front, {}, QDateTime(QDate(2024, 1, 31), QTime(23, 59)) });
        const auto b = reporttest::post(
            *m_shop, { { Line { 2, 1 } }, 1, 0, front, {}, QDateTime(QDate(2024, 2, 1), QTime(0, 1)) });
        // That makes three sales on two terminals: the front one sells once on each day, the back
        // one once on 1 February at 9:00.
        const auto c = reporttest::post(
            *m_shop, { { Line { 1, 3 } }, 2, 0, back, {}, QDateTime(QDate(2024, 2, 1), QTime(9, 0)) });
        QVERIFY(a && b && c);

        auto *screen = programtest::openScreen<PosTerminalSalesReportScreen>(program, u"/pos-terminal-sales-report"_s);
        QVERIFY(screen);
        PosTerminalReportState &state = screen->state();
        QTRY_VERIFY_WITH_TIMEOUT(state.report() && !state.isLoading(), 15000);
        // The period goes straight to the state without a dialog; picking it by mouse is covered
        // by the sales report's test.
        state.setPeriod(QDate(2024, 1, 31), QDate(2024, 2, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading() && state.report()->data.size() == 2, 15000);
        QCOMPARE(state.report()->summary.totalTransactions, 3);
        QCOMPARE(state.report()->summary.totalTerminals, 2);
        // Both terminals share one list of days, and a point is a position in that list together
        // with that day's figures. Position 1 is therefore 1 February for either line.
        QCOMPARE(state.axisKeys(), (QStringList { u"2024-01-31"_s, u"2024-02-01"_s }));
        const QList<PosTerminalReportState::Line> lines = state.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).terminal->terminalName, u"หลังร้าน"_s);
        // Its one day stands on 1 February, not on the first position.
        QCOMPARE(lines.at(1).points.size(), 1);
        QCOMPARE(lines.at(1).points.first().first, 1);
        QCOMPARE(numfmt::toSatang(lines.at(1).points.first().second->totalSales), numfmt::toSatang(c->total));
        auto *chart = screen->findChild<LineChart *>(u"reportChart"_s);
        QVERIFY(chart);
        QCOMPARE(chart->positions(), (QStringList { u"31/01/2024"_s, u"01/02/2024"_s }));
        QCOMPARE(chart->width(), 800);
        program.screenshot(u"pos_terminal_report_chart"_s);

        // Unticking the front terminal: the back one takes the first colour; the summary stays.
        auto *chip
            = screen->findChild<QCheckBox *>(u"terminalChip_"_s + QString::number(lines.at(0).terminal->terminalId));
        // The tick box is named after the terminal's id, which the shop gave out during the test,
        // so the name is put together from the first line's terminal.
        QVERIFY(chip);
        chip->setChecked(false);
        // The state is asked for its lines again, because the list taken earlier is a copy and
        // still holds both terminals.
        QTRY_COMPARE(state.lines().size(), 1);
        QCOMPARE(state.lines().first().colorSlot, 0);
        QCOMPARE(state.report()->summary.totalTransactions, 3);
        program.screenshot(u"pos_terminal_report_one_unticked"_s);
        auto *viewButton = testseam::named<QToolButton>(screen, u"reportViewButton"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = screen->findChild<QTableView *>(u"reportTable"_s)));
        auto *exportButton = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        QVERIFY(exportButton);
        QCOMPARE(table->model()->rowCount(), 2); // the back terminal's total and its one day
        QTRY_VERIFY(exportButton->isVisible());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ: "_s));
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ: ").size());
        QCOMPARE(path, m_downloads.path() + u"/pos_terminal_report_2024-01-31_2024-02-01.xlsx"_s);
        // Every terminal is in the workbook: the front one's two days in rows 7 and 8.
        const QJsonObject book = workbooktest::readBack(path);
        QCOMPARE(cell(book, u"A5"_s), u"Terminal: หน้าร้าน"_s);
        QCOMPARE(cell(book, u"A7"_s), u"31/01/2024"_s);
        // The amounts are the first bill's own total and VAT, so row 7 has to be that bill's day
        // and nothing else.
        QCOMPARE(cell(book, u"E7"_s), numfmt::formatGrouped(a->total));
        QCOMPARE(cell(book, u"D7"_s), numfmt::formatGrouped(a->tax));
        QCOMPARE(cell(book, u"A9"_s), u"รวม หน้าร้าน"_s);
        QCOMPARE(cell(book, u"A11"_s), u"Terminal: หลังร้าน"_s);
        // The front block runs from its heading in row 5 over two days in rows 7 and 8 to its
        // total in row 9, and the next block starts at row 11. With a single day the back block
        // ends two rows earlier than that pattern, in row 14, which puts the grand total in row
        // 16.
        QCOMPARE(cell(book, u"A16"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"B16"_s), u"3"_s);
    }

    void managerRanksTheWorkers()
    {
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        auto *screen = programtest::openScreen<WorkerSalesReportScreen>(program, u"/worker-sales-report"_s);
        QVERIFY(screen);
        WorkerSalesReportProvider &provider = screen->provider();
        QTRY_VERIFY_WITH_TIMEOUT(provider.report() && !provider.isLoading(), 15000);
        const auto first = reporttest::sqlValue(*m_shop, u"SELECT MIN(id) FROM workers WHERE is_active = 1"_s);
        const auto second = reporttest::sqlValue(*m_shop, u"SELECT MAX(id) FROM workers WHERE is_active = 1"_s);
        // The ranking needs two different people. With a single active worker the lowest and the
        // highest id would be the same, and both sales would go to one person.
        QVERIFY(first && second && *first != *second);
        using reporttest::Line;
        const auto a = reporttest::post(
            *m_shop, { { Line { 1, 3 } }, 1, 0, {}, first, QDateTime(QDate(2024, 2, 1), QTime(10, 0)) });
        const auto b = reporttest::post(
            *m_shop, { { Line { 2, 1 } }, 1, 0, {}, second, QDateTime(QDate(2024, 2, 2), QTime(10, 0)) });
        QVERIFY(a && b);
        DatePickerDialog::setNextAnswer(QDate(2024, 2, 1));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"workerStartButton"_s), Qt::LeftButton);
        QTRY_COMPARE(provider.startDate().date(), QDate(2024, 2, 1));
        DatePickerDialog::setNextAnswer(QDate(2024, 2, 29));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"workerEndButton"_s), Qt::LeftButton);
        QTRY_COMPARE(provider.endDate().date(), QDate(2024, 2, 29));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"reportSearchButton"_s), Qt::LeftButton);
        // The screen had already loaded before the sales were posted. The wait for two
        // transactions makes sure that the figures below come from the search and not from that
        // first report.
        QTRY_VERIFY_WITH_TIMEOUT(
            !provider.isLoading() && provider.summary() && provider.summary()->totalTransactions == 2, 15000);
        const QList<QJsonObject> workers = provider.workers();
        QVERIFY(workers.size() >= 2);
        // The expected leader is worked out from the posted totals, so the test doesn't depend on
        // the shop's prices. Should both totals be equal, it expects the worker with the lower id.
        QCOMPARE(workers.first().value(u"worker_id"_s).toInteger(), a->total >= b->total ? *first : *second);
        QCOMPARE(numfmt::toSatang(provider.summary()->totalSales), numfmt::toSatang(a->total + b->total));
        QVERIFY(screen->findChild<BarChart *>(u"reportChart"_s));
        program.screenshot(u"worker_sales_report_chart"_s);
        auto *viewButton = testseam::named<QToolButton>(screen, u"reportViewButton"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        QTRY_VERIFY(screen->findChild<QTableView *>(u"reportTable"_s));
        program.screenshot(u"worker_sales_report_table"_s);
        auto *exportButton = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        QVERIFY(exportButton);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // This screen puts a line break between the message and the path, where the other reports
        // have a colon and a blank.
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ\n"_s));
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ\n").size());
        QCOMPARE(path, m_downloads.path() + u"/worker_sales_report_2024-02-01_2024-02-29.xlsx"_s);
        const QJsonObject book = workbooktest::readBack(path);
        QCOMPARE(cell(book, u"A6"_s), u"Worker"_s);
        // The list may hold more workers than the two who sold, so the total's row is computed
        // from its length: two workers put it in row 10, five in row 13.
        const int totals = 8 + int(workers.size());
        QCOMPARE(cell(book, u"A"_s + QString::number(totals)), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"C"_s + QString::number(totals)), u"2"_s);
        QCOMPARE(cell(book, u"F"_s + QString::number(totals)), u"100.00%"_s);
    }

    void adminDownloadsTheTaxWorkbooks()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        postMidnightSales();
        QVERIFY(!QTest::currentTestFailed());
        auto *screen = programtest::openScreen<TaxReportScreen>(program, u"/tax-report"_s);
        QVERIFY(screen);
        TaxReportState &state = screen->state();
        DateRangePickerDialog::setNextAnswer(DateRange { QDate(2024, 2, 1), QDate(2024, 2, 29) });
        auto *periodButton = testseam::named<QToolButton>(screen, u"taxPeriodButton"_s);
        QVERIFY(periodButton);
        QTest::mouseClick(periodButton, Qt::LeftButton);
        // The start date is part of the wait because the state may not be loading yet when the
        // click returns.
        QTRY_VERIFY_WITH_TIMEOUT(state.startDate() == QDate(2024, 2, 1) && !state.isLoading(), 15000);
        QTRY_COMPARE(programtest::textOf(screen, u"taxPeriodText"_s), u"วันที่ 01/02/2024 - 29/02/2024"_s);
        // The 00:01 sale of 1 February only; its VAT as the sale recorded it.
        QCOMPARE(state.rows().size(), 1);
        QCOMPARE(numfmt::toSatang(state.summary()->tax), numfmt::toSatang(m_sales.at(1).tax));
        QCOMPARE(numfmt::toSatang(state.summary()->subtotal), numfmt::toSatang(m_sales.at(1).subtotal));
        QCOMPARE(programtest::textOf(screen, u"taxCountText"_s), u"1 รายการ"_s);
        program.screenshot(u"tax_report"_s);
        auto *exportButton = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        QVERIFY(exportButton);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // The message gives the file's name without its folder, so the path is put together from
        // the download folder below. The dates in the name have no dashes here, unlike those of
        // the sales reports.
        QTRY_COMPARE(program.snackText(), u"ดาวน์โหลดสำเร็จ: tax_report_20240201_20240229.xlsx"_s);
        // The workbook's sums are the JSON's.
        const QJsonObject book = workbooktest::readBack(m_downloads.path() + u"/tax_report_20240201_20240229.xlsx"_s);
        QCOMPARE(cell(book, u"A4"_s), u"รวม"_s);
        QCOMPARE(cell(book, u"F4"_s).toDouble(), state.summary()->subtotal);
        QCOMPARE(cell(book, u"G4"_s).toDouble(), state.summary()->tax);

        QSqlDatabase db = m_shop->database();
        QVERIFY(standin::TaxReportRoutes::addPurchase(
            db, u"PO-1"_s, u"บริษัท ส่งของ จำกัด"_s, u"2024-02-10T03:00:00.000Z"_s, 1000, 70));
        QVERIFY(
            standin::TaxReportRoutes::addPurchase(db, u"PO-0"_s, u"ร้านอื่น"_s, u"2024-01-31T17:30:00.000Z"_s, 500, 35));
        auto *purchases = programtest::openScreen<PurchaseTaxReportScreen>(program, u"/purchase-tax-report"_s);
        QVERIFY(purchases);
        purchases->state().setPeriod(QDate(2024, 2, 1), QDate(2024, 2, 29));
        QTRY_VERIFY_WITH_TIMEOUT(!purchases->state().isLoading() && purchases->state().rows().size() == 2, 15000);
        // 17:30 UTC on 31 January is 00:30 on 1 February in the shop.
        QCOMPARE(purchases->state().summary()->count, 2);
        // 1000 + 70 and 500 + 35 make 1070 + 535 = 1605. Without the purchase of 17:30 UTC the sum
        // would stop at 1070.
        QCOMPARE(purchases->state().summary()->grandTotal, 1605.0);
        program.screenshot(u"purchase_tax_report"_s);
        auto *downloadButton = testseam::named<QToolButton>(purchases, u"reportDownloadButton"_s);
        QVERIFY(downloadButton);
        QTest::mouseClick(downloadButton, Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"ดาวน์โหลดสำเร็จ: purchase_tax_report_20240201_20240229.xlsx"_s);
    }

    void cashierIsRefusedTheTaxReports()
    {
        Program program;
        logIn(program, u"cashier"_s, u"cashier1234"_s);
        // Nothing is posted first: an empty period would still give a report with a value, so a
        // missing value stands for the refusal. The three calls cover the sales tax, the purchase
        // tax and the terminal report.
        QVERIFY(!tasktest::run(SaleService().getTaxReport(u"2024-02-01"_s, u"2024-02-29"_s)).value);
        QVERIFY(!tasktest::run(PurchaseOrderService().getPurchaseTaxReport(u"2024-02-01"_s, u"2024-02-29"_s)).value);
        QVERIFY(!tasktest::run(
            PosTerminalReportService().getPosTerminalsSalesReport(u"2024-02-01"_s, u"2024-02-29"_s, u"day"_s))
                     .value);
    }

    void managerDownloadsTheSpecialWorkbooks()
    {
        // A profile folder with a blank, "&" and "^" in its path.
        QTemporaryDir home;
        // A command shell reads "&" as the end of a command, "^" as an escape and a blank as the
        // end of an argument, so a path passed on as bare command text would break here. The Thai
        // letters test the encoding as well.
        const QString profile = home.filePath(u"คุณ a&b ^c"_s);
        QVERIFY(QDir().mkpath(profile + u"/Downloads"_s));
        // Set before the program starts, so that whatever looks up the profile during the test
        // finds this folder. It is unset again at the end, because the environment belongs to the
        // whole process and would reach later tests.
        qputenv("USERPROFILE", profile.toUtf8());
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        postMidnightSales();
        QVERIFY(!QTest::currentTestFailed());
        auto *screen = programtest::openScreen<SpecialReportsScreen>(program, u"/special-reports"_s);
        QVERIFY(screen);
        // Being static, the list can be used by the opener without a capture and outlives the
        // program that holds the opener. It also keeps its content between calls, hence the
        // clear().
        static QStringList opened;
        opened.clear();
        // The opener takes the place of starting a spreadsheet program and records the path it was
        // given.
        screen->state().setOpener([](const QString &path) { opened.append(path); });
        DatePickerDialog::setNextAnswer(QDate(2024, 1, 31));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"specialStartButton"_s), Qt::LeftButton);
        QTRY_COMPARE(screen->state().startDate().date(), QDate(2024, 1, 31));
        DatePickerDialog::setNextAnswer(QDate(2024, 2, 1));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"specialEndButton"_s), Qt::LeftButton);
        QTRY_COMPARE(screen->state().endDate().date(), QDate(2024, 2, 1));
        program.screenshot(u"special_reports"_s);
        QTest::mouseClick(screen->findChild<QPushButton *>(u"salesTransactionsDownload"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"✅ ดาวน์โหลดรายงาน Transaction การขายสำเร็จ"_s);
        const QString saved = profile + u"/Downloads/sales_transactions_2024-01-31_2024-02-01.xlsx"_s;
        // Comparing the whole list proves that the file was opened exactly once. The path is
        // expected with the platform's own separators, which are backslashes on Windows, while the
        // test builds it with slashes.
        QCOMPARE(opened, QStringList { QDir::toNativeSeparators(saved) });
        // The three sold lines of the two bills.
        const QJsonObject book = workbooktest::readBack(saved);
        // Row 1 is the heading, so the first bill's one line and the second bill's two lines fill
        // rows 2 to 4, and row 5 has to be empty.
        QCOMPARE(cell(book, u"B4"_s).isEmpty(), false);
        QVERIFY(cell(book, u"B5"_s).isEmpty());
        QTest::mouseClick(screen->findChild<QPushButton *>(u"discountsDownload"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"✅ ดาวน์โหลดรายงานการใช้ส่วนลดสำเร็จ"_s);
        const QJsonObject discounts
            = workbooktest::readBack(profile + u"/Downloads/discount_report_2024-01-31_2024-02-01.xlsx"_s);
        // The first bill had no discount, so the first row below the heading is the second bill
        // with its 10.
        QCOMPARE(cell(discounts, u"F2"_s), u"10"_s);
        qunsetenv("USERPROFILE");
    }

    // A desktop with no program for workbooks (here, the offscreen one) opens nothing: the saved
    // file still reads as a success, never as a failure of the download.
    void aDownloadNoProgramOpensStillSucceeds()
    {
        // A profile new to the machine has no Downloads folder yet.
        QTemporaryDir home;
        // The profile is the bare temporary folder, so the download has to create Downloads itself
        // before it can save.
        qputenv("USERPROFILE", home.path().toUtf8());
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);
        auto *screen = programtest::openScreen<SpecialReportsScreen>(program, u"/special-reports"_s);
        QVERIFY(screen);
        const QDate today = screen->state().startDate().date();
        // The expected name is built from the dates the screen holds and not from the clock, so a
        // run that passes midnight still looks for the right file.
        const QString saved = home.filePath(u"Downloads/discount_report_%1_%2.xlsx"_s.arg(
            today.toString(u"yyyy-MM-dd"_s), screen->state().endDate().date().toString(u"yyyy-MM-dd"_s)));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"discountsDownload"_s), Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"✅ ดาวน์โหลดรายงานการใช้ส่วนลดสำเร็จ"_s);
        QVERIFY(QFileInfo::exists(saved));
        // Checks the condition the test rests on: this desktop really can't open the file, so the
        // success message above was shown in spite of that. On a desktop that opens workbooks this
        // line would fail.
        QVERIFY(!QDesktopServices::openUrl(QUrl::fromLocalFile(saved)));
        qunsetenv("USERPROFILE");
    }

private:
    // Declared before the shop, so that even without cleanup() the members are destroyed in the
    // right order, the server first.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Made once with the test object and deleted with its content when that object goes.
    QTemporaryDir m_downloads;
    // The 23:59 bill is at index 0 and the 00:01 bill at index 1. The list is replaced by
    // postMidnightSales() and not cleared between tests, so it is valid only in a test that has
    // called that helper.
    QList<reporttest::Posted> m_sales;
};

// Supplies main() with the application object that widgets need. The moc output is included below
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstSalesReports)
#include "tst_sales_reports.moc"
