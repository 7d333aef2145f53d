// Pictures of the reports: the dashboard, cost and profit, purchases, sales, payment methods,
// terminals, staff, tax and the dubious-operation log over a month of demo sales; and the
// expenses with their form, receipt and report.
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "providers/cctv/dubious_log_provider.h"
#include "providers/expenses/expense_provider.h"
#include "providers/reports/payment_method_report_provider.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "screens/expenses/expense_detail_screen.h"
#include "screens/expenses/expense_form_screen.h"
#include "screens/expenses/expense_list_screen.h"
#include "screens/expenses/expense_report_screen.h"
#include "screens/reports/cost_profit_report_screen.h"
#include "screens/reports/dashboard_screen.h"
#include "screens/reports/dubious_log_report_screen.h"
#include "screens/reports/payment_method_report_screen.h"
#include "screens/reports/pos_terminal_sales_report_screen.h"
#include "screens/reports/purchase_expense_report_screen.h"
#include "screens/reports/sales_report_screen.h"
#include "screens/reports/tax_report_screen.h"
#include "screens/reports/worker_sales_report_screen.h"
#include "services/storage/pending_write_store.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/dialogs/date_range_picker_dialog.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Walks the signed-in program through its report and expense pages and takes a picture at each
// stage. Each test restarts the demo shop, signs in, moves on through program.nav() and waits for
// a page's state to finish loading before it calls shoot or shootDialog. The order of steps
// matters: a period, grouping or view set for one picture stays in force until a later step
// changes it. Pages opened by route are found by type under program.page() after the navigation,
// while forms and details are created here and pushed. Data comes from the demo options, the
// providers and direct SQL.
class TestScreenshotsReports final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot named after a test plus _data first, then runs the test once for each
    // row it added. The shop restart, the sign-in and all the pictures below are therefore
    // repeated for each row.
    void reportPages_data() { languageRows(); }
    void reportPages()
    {
        // A shop with a month of demo sales and purchases.
        standin::StandinOptions options;
        // Later steps lean on this amount of data: both product groupings wait for more than ten
        // groups, and the purchase report asks for a thirty-day period.
        options.demoSalesDays = 30;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, QString(), 15000));

        program.nav().pushNamed(u"/dashboard"_s);
        DashboardScreen *dashboard = nullptr;
        // Both conditions are needed, since a tab whose request has not started is not loading
        // either. The lambda reads the dashboard pointer by reference, so it may run only once
        // that is set; the && in the first wait sees to it.
        const auto loaded = [&dashboard] {
            for (int tab = 0; tab < DashboardState::kTabCount; ++tab)
                if (dashboard->state().isLoading(DashboardState::Tab(tab))
                    || !dashboard->state().answer(DashboardState::Tab(tab)))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = program.page()->findChild<DashboardScreen *>()) && loaded(), 30000);
        dashboard->state().choosePeriod(DashboardState::summary, u"7days"_s);
        dashboard->state().choosePeriod(DashboardState::byHour, u"30days"_s);
        dashboard->state().choosePeriod(DashboardState::bestSellers, u"30days"_s);
        dashboard->state().choosePeriod(DashboardState::byStaff, u"7days"_s);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 30000);
        // Listed in the order of the tabs, because names.at(tab) takes the loop's index. A tab
        // added or moved needs its name at the same position here.
        const QStringList names { u"summary"_s, u"low_stock"_s, u"by_hour"_s, u"by_weekday"_s, u"best_sellers"_s,
            u"by_staff"_s };
        for (int tab = 0; tab < DashboardState::kTabCount; ++tab) {
            auto *tabs = testseam::named<QTabWidget>(dashboard, u"dashboardTabs"_s);
            QVERIFY(tabs);
            tabs->setCurrentIndex(tab);
            shoot(program, u"dashboard_"_s + names.at(tab));
        }
        auto *tabs2 = testseam::named<QTabWidget>(dashboard, u"dashboardTabs"_s);
        QVERIFY(tabs2);
        // The loop leaves the last tab in front, so this one is brought back before its button is
        // clicked. The enum value serves as the tab index, so the enum and the tab widget must
        // keep the same order.
        tabs2->setCurrentIndex(DashboardState::lowStock);
        QTest::mouseClick(dashboard->findChild<QPushButton *>(u"lowStockSettingsButton"_s), Qt::LeftButton);
        QDialog *settings = nullptr;
        QTRY_VERIFY((settings = program.window.findChild<QDialog *>(u"lowStockSettingsDialog"_s)));
        shootDialog(settings, u"dashboard_low_stock_settings"_s);

        // A report page scrolled to its chart or table, kept there through the window's resizes.
        const auto toBottom = [&program] {
            settle();
            auto *area = program.page()->findChild<QScrollArea *>(u"reportPage"_s);
            QVERIFY(area);
            QScrollBar *bar = area->verticalScrollBar();
            // The maximum moves with each change of height, so setting the value once would leave
            // the view short of the end after a resize. The bar is also the context object, which
            // drops the connection when the bar is destroyed.
            QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
            bar->setValue(bar->maximum());
        };
        program.nav().pushNamed(u"/cost-profit-report"_s);
        CostProfitReportScreen *costProfit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((costProfit = program.page()->findChild<CostProfitReportScreen *>())
                && costProfit->state().report() && !costProfit->state().isLoading(),
            30000);
        toBottom();
        shoot(program, u"cost_profit_chart"_s);
        // Over ten groups by product, the profit series off.
        costProfit->state().setGroupBy(u"product"_s);
        // The group count is part of the wait, so the picture shows a crowded chart. With ten
        // groups or fewer the test fails here after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            !costProfit->state().isLoading() && costProfit->state().report()->data.size() > 10, 30000);
        costProfit->state().setShowProfit(false);
        settle();
        toBottom();
        shoot(program, u"cost_profit_chart_products_cost_only"_s);
        // The profit series is turned on again before the view changes, so the table is pictured
        // with the setting the page had at first.
        costProfit->state().setShowProfit(true);
        costProfit->state().toggleView();
        toBottom();
        shoot(program, u"cost_profit_table"_s);

        auto *range = new DateRangeDialog(
            { QDate(2025, 3, 1), QDate(2025, 3, 7) }, QDate(2020, 1, 1), QDate(2025, 12, 31), &program.window);
        // open() returns at once, where exec() would block until the dialog closed and leave no
        // moment for the picture. With WA_DeleteOnClose the dialog deletes itself on closing, so
        // the pointer is not used after the shot.
        range->setAttribute(Qt::WA_DeleteOnClose);
        range->open();
        shootDialog(range, u"report_range_picker"_s);

        program.nav().pushNamed(u"/purchase-expense-report"_s);
        PurchaseExpenseReportScreen *purchases = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((purchases = program.page()->findChild<PurchaseExpenseReportScreen *>())
                && purchases->state().report() && !purchases->state().isLoading(),
            30000);
        toBottom();
        shoot(program, u"purchase_expense_chart"_s);
        // The whole month by product: more than ten products were bought.
        purchases->state().setPeriod(QDate::currentDate().addDays(-29), QDate::currentDate());
        // From 29 days ago to today is 30 days counting both ends, which matches demoSalesDays.
        // This load is waited out before the grouping changes, so the next wait concerns that
        // change alone.
        QTRY_VERIFY_WITH_TIMEOUT(!purchases->state().isLoading(), 30000);
        purchases->state().setGroupBy(u"product"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            !purchases->state().isLoading() && purchases->state().report()->data.size() > 10, 30000);
        toBottom();
        shoot(program, u"purchase_expense_chart_products"_s);
        purchases->state().toggleView();
        toBottom();
        shoot(program, u"purchase_expense_table"_s);
        reportFaults();
    }

    void salesReportPages_data() { languageRows(); }
    void salesReportPages()
    {
        // A shop with a month of demo sales.
        standin::StandinOptions options;
        options.demoSalesDays = 30;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, QString(), 15000));
        const QDate today = QDate::currentDate();

        program.nav().pushNamed(u"/sales-report"_s);
        SalesReportScreen *sales = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sales = program.page()->findChild<SalesReportScreen *>()) && sales->state().report()
                && !sales->state().isLoading(),
            30000);
        sales->state().setPeriod(today.addDays(-13), today);
        QTRY_VERIFY_WITH_TIMEOUT(!sales->state().isLoading(), 30000);
        shoot(program, u"sales_report_chart"_s);
        sales->findChild<QPushButton *>(u"reportPeriodButton"_s)->click();
        QDialog *range = nullptr;
        QTRY_VERIFY((range = program.window.findChild<QDialog *>(u"dateRangeDialog"_s)) && range->isVisible());
        shootDialog(range, u"dialog_date_range"_s);
        sales->state().setGroupBy(u"product"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!sales->state().isLoading(), 30000);
        sales->state().toggleView();
        shoot(program, u"sales_report_table_products"_s);

        program.nav().pushNamed(u"/payment-method-report"_s);
        PaymentMethodReportScreen *methods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((methods = program.page()->findChild<PaymentMethodReportScreen *>())
                && methods->provider().report() && !methods->provider().isLoading(),
            30000);
        // The step below calls first(), which is not allowed on an empty list, so an empty summary
        // has to end the test here.
        QVERIFY(!methods->provider().report()->summary.paymentMethodsSummary.isEmpty());
        // The first method hidden from the chart.
        methods->provider().togglePaymentMethodVisibility(
            methods->provider().report()->summary.paymentMethodsSummary.first().methodId);
        shoot(program, u"payment_method_report_chart_hidden_method"_s);
        methods->provider().toggleViewMode();
        shoot(program, u"payment_method_report_table"_s);
        // Every cell shows its whole text, on the small screens too: no column narrower and no
        // row lower than its contents.
        QAbstractItemView *table = methods->findChild<QTableView *>(u"reportTable"_s);
        QVERIFY(table && table->model()->rowCount() > 0);
        // Two pointers to one table: columnWidth and rowHeight belong to QTableView, but
        // QTableView makes sizeHintForColumn and sizeHintForRow protected, so these are called
        // through the QAbstractItemView base, where they are public.
        auto *grid = static_cast<QTableView *>(table);
        // The check is repeated after each resize, since a new window size can change the widths
        // and heights. A failure prints the number of the column or row, counted from 0.
        for (const QSize size : { QSize(1280, 720), QSize(1366, 768) }) {
            program.window.resize(size);
            settle();
            for (int c = 0; c < table->model()->columnCount(); ++c)
                QVERIFY2(grid->columnWidth(c) >= table->sizeHintForColumn(c), qPrintable(QString::number(c)));
            for (int r = 0; r < table->model()->rowCount(); ++r)
                QVERIFY2(grid->rowHeight(r) >= table->sizeHintForRow(r), qPrintable(QString::number(r)));
        }
        methods->provider().toggleViewMode();

        // The demo's bills sold in two terminals' shifts, every other one on each (the two shifts
        // added after the demo's own).
        {
            QSqlDatabase db = m_shop->database();
            QSqlQuery query(db);
            QVERIFY(query.exec(u"INSERT INTO pos_terminals (name, description, stock_location_id, is_active,"
                               " created_at, updated_at) VALUES ('POS-หลังร้าน', '', 1, 1, '', '')"_s));
            // Each string is a subquery pasted into the INSERT as SQL, not a bound value. The
            // terminal just added has the highest id, so the first shift goes to the shop's
            // earliest terminal and the second to the new one.
            for (const QString &terminal :
                { u"(SELECT MIN(id) FROM pos_terminals)"_s, u"(SELECT MAX(id) FROM pos_terminals)"_s })
                QVERIFY(query.exec(u"INSERT INTO shifts (pos_terminal_id, user_id, start_time, status, created_at,"
                                   " updated_at) VALUES ("_s
                    + terminal + u", 1, '2020-01-01T00:00:00.000Z', 'closed', '', '')"_s));
            // This needs the two new shifts to have consecutive ids. If they are 7 and 8, the base
            // is 8 - 1 = 7: sale 4 gets 7 + 0 = 7 and sale 5 gets 7 + 1 = 8. Even sales thus go to
            // the earliest terminal and odd ones to the new one.
            QVERIFY(query.exec(u"UPDATE sales SET shift_id = (SELECT MAX(id) - 1 FROM shifts) + (id % 2)"_s));
        }
        program.nav().pushNamed(u"/pos-terminal-sales-report"_s);
        PosTerminalSalesReportScreen *terminals = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((terminals = program.page()->findChild<PosTerminalSalesReportScreen *>())
                && terminals->state().report() && !terminals->state().isLoading(),
            30000);
        // Checks that the sales were really split over both terminals, and makes the first() below
        // valid.
        QCOMPARE(terminals->state().report()->data.size(), 2);
        shoot(program, u"pos_terminal_report_chart"_s);
        terminals->state().setSelected(terminals->state().report()->data.first().terminalId, false);
        shoot(program, u"pos_terminal_report_chart_unticked"_s);
        terminals->state().toggleView();
        shoot(program, u"pos_terminal_report_table"_s);

        program.nav().pushNamed(u"/worker-sales-report"_s);
        WorkerSalesReportScreen *workers = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((workers = program.page()->findChild<WorkerSalesReportScreen *>())
                && workers->provider().report() && !workers->provider().isLoading(),
            30000);
        shoot(program, u"worker_sales_report_chart"_s);
        auto *viewButton = testseam::named<QToolButton>(workers, u"reportViewButton"_s);
        QVERIFY(viewButton);
        QTest::mouseClick(viewButton, Qt::LeftButton);
        shoot(program, u"worker_sales_report_table"_s);

        // Both routes show the same screen type, so the type cannot tell them apart. The search
        // starts at program.page(), asked anew on each try.
        for (const QString &route : { u"/tax-report"_s, u"/purchase-tax-report"_s }) {
            program.nav().pushNamed(route);
            TaxReportScreen *tax = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((tax = program.page()->findChild<TaxReportScreen *>()) && !tax->state().isLoading()
                    && tax->state().summary(),
                30000);
            // mid returns a copy, so replace leaves the route alone: "/purchase-tax-report" gives
            // the picture name "purchase_tax_report".
            shoot(program, route.mid(1).replace(u'-', u'_'));
        }

        DubiousLogProvider &dubious = program.scope().get<DubiousLogProvider>();
        // Created before the writes start, because a spy records only the signals emitted after it
        // was set up.
        QSignalSpy written(&dubious, &DubiousLogProvider::changed);
        const QStringList types { u"cash_in"_s, u"cash_out"_s, u"clear_bill_items"_s, u"cancel_bill"_s,
            u"open_drawer"_s };
        // The five writes are started without waiting for their results. Four carry the amount 120
        // that their text names; open_drawer passes no amount.
        for (const QString &type : types)
            core::runDetached(dubious.createLog(u"จำนวนเงิน 120.00 บาท"_s, type, std::nullopt,
                                  type == u"open_drawer"_s ? std::nullopt : std::optional<double>(120.0)),
                u"screenshots"_s);
        // The wait is for exactly five signals, so it counts on one changed for each log. The
        // report is opened only after that and must then list these five and no others.
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), int(types.size()), 15000);
        program.nav().pushNamed(u"/dubious-log-report"_s);
        DubiousLogReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<DubiousLogReportScreen *>())
                && !report->state().isLoading() && report->state().logs().size() == types.size(),
            30000);
        shoot(program, u"dubious_log_report"_s);
        reportFaults();
    }

    void expensePages_data() { languageRows(); }
    void expensePages()
    {
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        // A receipt photo, and a month of expenses, one of them with it.
        QImage photo(900, 1200, QImage::Format_RGB32);
        photo.fill(QColor(252, 250, 240));
        QPainter pen(&photo);
        pen.setPen(QColor(60, 60, 60));
        for (int y = 120; y < 1100; y += 70)
            pen.drawLine(90, y, 810, y);
        pen.end();
        QByteArray png;
        // The buffer writes into png through its address, so png has to outlive it. The bytes are
        // used twice: sent with the first expense and set as the receipt in the new form.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        ExpenseProvider &expenses = program.scope().get<ExpenseProvider>();
        const QDate today = QDate::currentDate();
        // The task is run to its end before the test goes on. value_or(false) makes a task that
        // ended without a value fail the check just like an answer of false.
        QVERIFY(tasktest::run(expenses.createExpenseWithReceipt(ExpenseInput { u"utilities"_s, u"ค่าไฟฟ้าประจำเดือน"_s,
                                                                    today.addDays(-2), u"มิเตอร์หน้าร้าน"_s, 1, 3456.75 },
                                  PickedFile { u"bill.png"_s, QString(), png }))
                    .value.value_or(false));
        const QList<ExpenseInput> more { { u"rent"_s, u"ค่าเช่าร้าน"_s, today.addDays(-10), std::nullopt, 1, 15000 },
            { u"salary"_s, u"เงินเดือนพนักงาน"_s, today.addDays(-5), std::nullopt, 1, 12000 },
            { u"supplies"_s, u"ถุงและกล่อง"_s, today.addDays(-2), std::nullopt, 1, 850.5 },
            { u"marketing"_s, u"ป้ายโฆษณา"_s, today.addDays(-40), std::nullopt, 1, 2500 } };
        for (const ExpenseInput &expense : more)
            QVERIFY(tasktest::run(expenses.createExpense(expense)).value.value_or(false));

        program.nav().pushReplacementNamed(u"/expenses"_s);
        ExpenseListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = program.page()->findChild<ExpenseListScreen *>()) && list->isVisible() && list->cards().size() == 5,
            30000);
        shoot(program, u"expense_list"_s);
        // The kept write brings up the banner and is ended right after the picture, so the
        // filtered list and the new-expense form are not pictured with it.
        PendingWriteStore::keep(u"expense:new"_s, u"k-2"_s, QJsonObject { { u"expense"_s, QJsonObject() } },
            u"ค่าใช้จ่าย ค่าน้ำแข็ง 555.00 บาท"_s);
        QTRY_VERIFY(testseam::named<QWidget>(list, u"expenseKeptBanner"_s)->isVisible());
        shoot(program, u"expense_list_kept_expense"_s);
        PendingWriteStore::end(u"expense:new"_s);
        QVERIFY(tasktest::run(
            list->state().applyFilters(u"utilities"_s, ExpenseListState::Range { today.addDays(-7), today }))
                    .done);
        // The category alone rules out rent, salary, supplies and marketing. The utilities bill,
        // dated two days ago, also lies within the seven-day range, so one card of the five is
        // left.
        QTRY_VERIFY_WITH_TIMEOUT(list->cards().size() == 1, 30000);
        shoot(program, u"expense_list_filtered"_s);
        auto *filterButton = testseam::named<QToolButton>(list, u"expenseFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        QDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<QDialog *>(u"expenseFilterDialog"_s)) && filter->isVisible());
        shootDialog(filter, u"expense_filter"_s);
        QTRY_VERIFY(!filter->isVisible());

        // Read while the filter is still on, so the first expense is the utilities bill, the one
        // created with a receipt. It is a copy and stays usable when the provider's list changes.
        const Expense withReceipt = expenses.expenses().constFirst();
        auto *form = new ExpenseFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && form->state().paymentMethodId(), 30000);
        auto *descriptionField = testseam::named<QPlainTextEdit>(form, u"expenseDescription"_s);
        QVERIFY(descriptionField);
        descriptionField->setPlainText(u"ค่าน้ำประปา"_s);
        form->state().setReceipt(PickedFile { u"bill.png"_s, QString(), png });
        shoot(program, u"expense_form_new"_s);
        program.nav().pop();
        shootPushed(program, new ExpenseFormScreen(program.scope(), withReceipt), u"expense_form_edit"_s);

        auto *detail = new ExpenseDetailScreen(program.scope(), withReceipt.id);
        program.nav().push(detail);
        // The expense and its receipt report their progress separately, so both are waited for;
        // otherwise the picture could be taken before the receipt is there.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == ExpenseDetailState::Face::shown
                && detail->state().receiptFace() == ExpenseDetailState::Receipt::loaded,
            30000);
        shoot(program, u"expense_detail"_s);
        auto *viewer = new ReceiptViewerDialog(QPixmap::fromImage(photo), &program.window);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->open();
        shootDialog(viewer, u"expense_receipt"_s);
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/expense-report"_s);
        ExpenseReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<ExpenseReportScreen *>()) && report->isVisible()
                && report->state().face() == ExpenseReportState::Face::shown
                && testseam::named<BarChart>(report, u"expenseChart"_s),
            30000);
        shoot(program, u"expense_report_category"_s);
        // The category picture above uses the grouping the report opens with. The chart is looked
        // up by name after each change and no pointer to it is kept, so it does not matter whether
        // the screen builds a new one.
        for (const QString &grouping : { u"date"_s, u"month"_s }) {
            report->state().setGrouping(grouping);
            QTRY_VERIFY(testseam::named<BarChart>(report, u"expenseChart"_s));
            shoot(program, u"expense_report_"_s + grouping);
        }
        report->state().toggleView();
        QTRY_VERIFY(report->findChild<QWidget *>(u"expenseCategorySummary"_s));
        shoot(program, u"expense_report_summary"_s);
        reportFaults();
    }
};

// Supplies main(), which runs the private slots as tests in the order of their declaration. Since
// the Q_OBJECT class is defined in a .cpp file, the moc output has to be included after it, or the
// program would not link.
QTEST_MAIN(TestScreenshotsReports)
#include "tst_screenshots_reports.moc"
