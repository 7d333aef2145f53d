// The dashboard and the two reports in the whole program's window against the stand-in shop with
// a month of demo sales and purchases: a manager sees the six tabs filled, changes a tab's period,
// opens both reports, changes their grouping and period, switches to the table and exports each
// workbook to Downloads; a cashier has the dashboard but not the reports. Screenshots go to
// build/tests/screenshots.
#include "../common/named_widget.h"
#include "../common/whole_program.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/login/auth_provider.h"
#include "screens/login/login_screen.h"
#include "screens/reports/cost_profit_report_screen.h"
#include "screens/reports/dashboard_screen.h"
#include "screens/reports/dubious_log_report_screen.h"
#include "screens/reports/purchase_expense_report_screen.h"
#include "services/reports/cost_profit_report_service.h"
#include "services/settings/database_management_service.h"
#include "shell/my_app.h"
#include "standin_server.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/pie_chart.h"
#include "widgets/dialogs/date_range_picker_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::logIn;

class TstReportScreens final : public QObject
{
    Q_OBJECT

private:
    // Adds to the shared program a way to go to a route and get the screen found there.
    struct Program : programtest::Program
    {
        // Returns null when the screen has not appeared within ten seconds. QVERIFY cannot be used
        // here, since it returns without a value, so the callers check the pointer.
        template <typename Screen> Screen *open(const QString &route)
        {
            app->navigator().pushNamed(route);
            Screen *screen = nullptr;
            // The condition also stores what it finds, so the screen is set once the wait
            // succeeds. page() may be null for a while and is asked again on each try.
            if (!QTest::qWaitFor(
                    [&] { return (screen = page() ? page()->findChild<Screen *>() : nullptr) != nullptr; }, 10000))
                return nullptr;
            return screen;
        }
    };

    // A tab whose load failed has no answer and never counts as loaded, so a failing call shows up
    // in the tests as a timeout of this wait.
    static bool allLoaded(DashboardState &state)
    {
        for (int tab = 0; tab < DashboardState::kTabCount; ++tab)
            if (state.isLoading(DashboardState::Tab(tab)) || !state.answer(DashboardState::Tab(tab)))
                return false;
        return true;
    }

    // A widget of the filter card on the report page shown: the card is made afresh with each
    // report, and the page on its way out has lost its name.
    template <class W> static W *onReportPage(const QWidget *screen, const QString &name)
    {
        return testseam::named<W>(testseam::named<QScrollArea>(screen, u"reportPage"_s), name);
    }

    // Serves both report screens, which offer the same state calls and widget names. The steps
    // build on one another: chart first, then grouping, period, table and at last the export of
    // what the table shows.
    template <typename Screen> void changeGroupingAndPeriod(Screen *screen, const QString &name, Program &program)
    {
        // These two buttons are looked up once and used to the end, whereas the widgets of the
        // filter card must be found again after each reload.
        auto *download = testseam::named<QToolButton>(screen, u"reportDownloadButton"_s);
        auto *view = testseam::named<QToolButton>(screen, u"reportViewButton"_s);
        QVERIFY(download && view);
        QTRY_VERIFY_WITH_TIMEOUT(screen->state().report() && !screen->state().isLoading(), 15000);
        QVERIFY(!screen->state().report()->data.isEmpty());
        QVERIFY(screen->template findChild<BarChart *>(u"reportChart"_s));
        // The download is offered only beside the table; it becomes visible below, after the view
        // has been switched.
        QVERIFY(!download->isVisible());
        program.screenshot(name + u"_chart"_s);

        // By product.
        auto *grouping = onReportPage<QComboBox>(screen, u"reportGroupingBox"_s);
        QVERIFY(grouping);
        grouping->setCurrentIndex(3);
        // Setting the index from code does not send activated, which Qt sends only for a user's
        // choice, so the test sends it by hand.
        Q_EMIT grouping->activated(3);
        // The grouping is read from the report, not from the filter, so the wait ends only when
        // the new answer is in.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->state().isLoading() && screen->state().report()
                && screen->state().report()->groupBy == u"product"_s,
            15000);

        // The last ten days through the range picker.
        const QDate today = QDate::currentDate();
        // The answer must be laid ready before the click, as the picker then returns it without
        // anyone choosing. Both ends count: from nine days back up to today makes ten days.
        DateRangePickerDialog::setNextAnswer(DateRange { today.addDays(-9), today });
        auto *period = onReportPage<QPushButton>(screen, u"reportPeriodButton"_s);
        QVERIFY(period);
        QTest::mouseClick(period, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !screen->state().isLoading() && screen->state().startDate().date() == today.addDays(-9), 15000);
        // The button is looked up again on each try, because the card is replaced when the new
        // report arrives.
        QTRY_COMPARE(onReportPage<QPushButton>(screen, u"reportPeriodButton"_s)->text(),
            today.addDays(-9).toString(u"dd/MM/yyyy"_s) + u" - "_s + today.toString(u"dd/MM/yyyy"_s));
        // The start date here comes from the report's own period, which shows that the chosen
        // range reached the shop and not just the button.
        QCOMPARE(screen->state().report()->period.startDate, today.addDays(-9).toString(Qt::ISODate));

        // The table, and its workbook in Downloads.
        QTest::mouseClick(view, Qt::LeftButton);
        QTRY_VERIFY(screen->template findChild<QTableView *>(u"reportTable"_s));
        QTRY_VERIFY(download->isVisible());
        // One table row for each entry of the report, with no extra row for totals.
        QCOMPARE(screen->template findChild<QTableView *>(u"reportTable"_s)->model()->rowCount(),
            screen->state().report()->data.size());
        program.screenshot(name + u"_table"_s);
        QTest::mouseClick(download, Qt::LeftButton);
        QTRY_VERIFY(program.snackText().startsWith(u"บันทึกไฟล์สำเร็จ: "_s));
        // What follows the fixed Thai beginning of the message is the path of the saved file; the
        // next checks use it to find the workbook.
        const QString path = program.snackText().mid(QStringLiteral("บันทึกไฟล์สำเร็จ: ").size());
        // The file must lie in the temporary folder, which shows that the export used the folder
        // set in initTestCase() and not the user's own Downloads.
        QVERIFY2(path.startsWith(m_downloads.path() + u'/'), qPrintable(path));
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(QFileInfo(path).fileName().endsWith(today.toString(Qt::ISODate) + u".xlsx"_s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        QVERIFY(m_downloads.isValid());
        // Set once for all tests. The function keeps its own copy of the path, and the folder
        // itself lasts as long as the test object.
        DatabaseManagementService::setDownloadsFolderProvider([path = m_downloads.path()] { return path; });
    }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        standin::StandinOptions options;
        // Thirty days, because the summary test below expects thirty daily entries.
        options.demoSalesDays = 30;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // The shop's address is known only after start(), and the record has to be in place before
        // a test builds its Program and logs in.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // By now the test's Program is gone, being a local of the test, so nothing is still
        // talking to the shop when it stops.
        m_shop.reset();
        m_device.reset();
    }

    void managerSeesTheDashboardAndBothReports()
    {
        Program program;
        logIn(program, u"manager"_s, u"manager1234"_s);

        auto *dashboard = program.open<DashboardScreen>(u"/dashboard"_s);
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(dashboard->state()), 20000);
        // Thirty days of demo sales: this week's summary, weekday and staff figures are there.
        // (Today's are not before the demo shop opens at 08:00.)
        dashboard->state().choosePeriod(DashboardState::summary, u"30days"_s);
        dashboard->state().choosePeriod(DashboardState::byStaff, u"7days"_s);
        // Choosing a period marks the tab as loading at once, so this wait cannot pass on the old
        // answers.
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->state().isLoading(DashboardState::summary)
                && !dashboard->state().isLoading(DashboardState::byStaff),
            15000);
        QCOMPARE(dashboard->state().body(DashboardState::summary), DashboardState::Body::content);
        QVERIFY(dashboard->state().summaryFigures().bills.toInt() > 30);
        QCOMPARE(dashboard->state().summaryFigures().daily.size(), 30);
        QVERIFY(dashboard->findChild<BarChart *>(u"dashboardBarChart"_s));
        program.screenshot(u"dashboard_summary"_s);
        // The names follow the order of the tabs, as the loop picks them by tab number. The first
        // is not used there, since the summary already has its picture.
        const QStringList shots { u"summary"_s, u"low_stock"_s, u"by_hour"_s, u"by_weekday"_s, u"best_sellers"_s,
            u"by_staff"_s };
        for (int tab = 1; tab < DashboardState::kTabCount; ++tab) {
            auto *tabs = testseam::named<QTabWidget>(dashboard, u"dashboardTabs"_s);
            QVERIFY(tabs);
            tabs->setCurrentIndex(tab);
            // Checked directly after the switch, without waiting: a loaded tab must not start a
            // new load when it is shown.
            QVERIFY(!dashboard->state().isLoading(DashboardState::Tab(tab)));
            program.screenshot(u"dashboard_"_s + shots.at(tab));
        }
        QCOMPARE(dashboard->state().body(DashboardState::byWeekday), DashboardState::Body::content);
        QCOMPARE(dashboard->state().weekdaySlices().size(), 7);
        QCOMPARE(dashboard->state().body(DashboardState::byStaff), DashboardState::Body::content);
        // One bar for each of the two staff members who have sales in the last seven days.
        QCOMPARE(dashboard->state().staffBars().size(), 2);
        QVERIFY(dashboard->findChild<PieChart *>(u"dashboardPie"_s));

        // A chip of the hour tab reloads that tab alone.
        auto *tabs2 = testseam::named<QTabWidget>(dashboard, u"dashboardTabs"_s);
        QVERIFY(tabs2);
        tabs2->setCurrentIndex(DashboardState::byHour);
        auto *chip = dashboard->findChild<QPushButton *>(u"periodChip_7days"_s);
        QVERIFY(chip);
        // A copy of the best sellers' answer, compared after the click to show that another tab's
        // reload left it untouched.
        const auto before = dashboard->state().answer(DashboardState::bestSellers);
        // Chips of the same name may stand on several tabs, so the search is limited to the hour
        // tab's own page, where exactly one must be found.
        QList<QPushButton *> hourChips
            = tabs2->widget(DashboardState::byHour)->findChildren<QPushButton *>(u"periodChip_7days"_s);
        QCOMPARE(hourChips.size(), 1);
        QTest::mouseClick(hourChips.first(), Qt::LeftButton);
        // The period changes during the click itself, before the new answer, so it is checked
        // without waiting. The best sellers stay at today.
        QCOMPARE(dashboard->state().period(DashboardState::byHour), u"7days"_s);
        QCOMPARE(dashboard->state().period(DashboardState::bestSellers), u"today"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->state().isLoading(DashboardState::byHour), 15000);
        QVERIFY(dashboard->state().hourBars().size() >= 6);
        QCOMPARE(dashboard->state().answer(DashboardState::bestSellers), before);

        // The low-stock settings: the threshold typed in the dialog is asked for.
        // The dialog opens without blocking: the click returns while it is shown.
        QTest::mouseClick(dashboard->findChild<QPushButton *>(u"lowStockSettingsButton"_s), Qt::LeftButton);
        QDialog *settings = nullptr;
        QTRY_VERIFY(
            (settings = program.window.findChild<QDialog *>(u"lowStockSettingsDialog"_s)) && settings->isVisible());
        auto *threshold = settings->findChild<QLineEdit *>(u"lowStockThresholdField"_s);
        // Selects the old threshold so that the typed figure replaces it. Otherwise 500 would be
        // added to the digits already there.
        threshold->selectAll();
        QTest::keyClicks(threshold, u"500"_s);
        QTest::mouseClick(settings->findChild<QPushButton *>(u"lowStockOk"_s), Qt::LeftButton);
        // Waits for both, since the new threshold alone does not show that the list for it has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(
            dashboard->state().lowStockThreshold() == 500 && !dashboard->state().isLoading(DashboardState::lowStock),
            15000);
        QTRY_COMPARE(dashboard->findChild<QLabel *>(u"lowStockCaption"_s)->text(), u"แสดงสินค้าที่มีสต็อก ≤ 500 ชิ้น"_s);
        // Every demo product holds at most 500 pieces: all are listed once the new answer is in.
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->state().lowStockFigures().rows.size() == 12, 15000);

        auto *costProfit = program.open<CostProfitReportScreen>(u"/cost-profit-report"_s);
        QVERIFY(costProfit);
        changeGroupingAndPeriod(costProfit, u"cost_profit"_s, program);

        auto *purchases = program.open<PurchaseExpenseReportScreen>(u"/purchase-expense-report"_s);
        QVERIFY(purchases);
        changeGroupingAndPeriod(purchases, u"purchase_expense"_s, program);
        QVERIFY(purchases->state().report()->summary.totalPurchases > 0);
    }

    // Logged counter operations written through the counter's door: the table, "พบ … รายการ" and
    // the summary count the same records.
    void adminSeesTheDubiousLogReport()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        auto *screen = program.open<DubiousLogReportScreen>(u"/dubious-log-report"_s);
        QVERIFY(screen);
        DubiousLogReportState &state = screen->state();
        // Waiting for the users too keeps this from passing before the first load has brought
        // anything.
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading() && !state.users().isEmpty(), 20000);
        // Compares three counts from different places: the text, the sum over the summary and the
        // table's rows. A missing table counts as zero rows, which fits the empty report, but a
        // missing text fails.
        const auto countsAgree = [&](int expected) {
            auto *found = screen->findChild<QLabel *>(u"dubiousFoundText"_s);
            auto *table = screen->findChild<QTableView *>(u"dubiousLogTable"_s);
            qint64 summed = 0;
            for (const DubiousLogSummary &entry : state.summary())
                summed += entry.count;
            return found && found->text() == u"พบ %1 รายการ"_s.arg(expected) && summed == expected
                && (table ? table->model()->rowCount() : 0) == expected;
        };
        QVERIFY(countsAgree(0));
        QVERIFY(screen->findChild<QLabel *>(u"dubiousEmptyText"_s));

        // Taken from the running program's own scope, so the entries are written under the
        // logged-in admin's session.
        DubiousLogProvider &logs = program.scope().get<DubiousLogProvider>();
        QSignalSpy written(&logs, &DubiousLogProvider::changed);
        // Five entries of four kinds, cash_in twice. The summary then has four lines, which the
        // checks below expect as two columns of two, while the counts add up to five.
        const QStringList types { u"cash_in"_s, u"cash_out"_s, u"cancel_bill"_s, u"open_drawer"_s, u"cash_in"_s };
        // The writes run without being awaited; the spy counts one changed signal for each, and
        // the report is refreshed only after all five.
        for (const QString &type : types)
            core::runDetached(logs.createLog(u"หมายเหตุ "_s + type, type, std::nullopt, 50.0), u"test"_s);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), int(types.size()), 10000);
        screen->findChild<QToolButton *>(u"reportRefreshButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading() && countsAgree(5), 20000);
        QCOMPARE(state.summaryColumns().first.size(), 2);
        QCOMPARE(state.summaryColumns().second.size(), 2);
        QVERIFY(screen->findChild<QLabel *>(u"dubiousPeriodText"_s)->text().startsWith(u"ช่วงเวลา: "_s));
        program.screenshot(u"dubious_log_report"_s);
    }

    void cashierHasTheDashboardButNotTheReports()
    {
        Program program;
        logIn(program, u"cashier"_s, u"cashier1234"_s);
        auto *dashboard = program.open<DashboardScreen>(u"/dashboard"_s);
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(dashboard->state()), 20000);
        // The shop refuses the management's reports to a cashier, whatever the client asks.
        const auto refused
            = tasktest::run(CostProfitReportService().getCostProfitReport(u"2025-03-01"_s, u"2025-03-07"_s, u"date"_s));
        QVERIFY(!refused.value);
        // Pushes the route itself and does not use open(), which would wait ten seconds for a
        // screen that must not come.
        program.app->navigator().pushNamed(u"/cost-profit-report"_s);
        QTRY_COMPARE(program.route(), u"/cost-profit-report"_s);
        // Lets pending events run, so that a report screen still about to be built would be there
        // for the next check to find.
        QCoreApplication::processEvents();
        QVERIFY(!program.page()->findChild<CostProfitReportScreen *>());
    }

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Shared by all tests of the class and removed with its workbooks when the test object is
    // destroyed.
    QTemporaryDir m_downloads;
};

// Needs the full application with widgets, since the tests click through the program's real
// window.
QTEST_MAIN(TstReportScreens)
#include "tst_report_screens.moc"
