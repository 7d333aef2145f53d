/*
 * Fills a GroupedReportPageOf page with the purchase expenses: a summary card followed by a bar
 * chart or a table, and a panel of its own for failures. fillPage() picks the view from m_state,
 * and both views read the same loaded report, which must exist by then. Each view replaces itself
 * with a notice if the report has no groups.
 */
#include "screens/reports/purchase_expense_report_screen.h"

#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

PurchaseExpenseReportScreen::PurchaseExpenseReportScreen(core::AppScope &scope, QWidget *parent)
    : GroupedReportPageOf(scope, QStringLiteral("รายงานค่าใช้จ่ายการจัดซื้อ"), parent)
{
    setObjectName(QStringLiteral("PurchaseExpenseReportScreen"));
    // Called here and not left to the base constructor, because virtual calls made while the base
    // is under construction would not reach this class's methods.
    refresh();
}

// The panel is returned to the caller, while its layout comes back through the out parameter. The
// stretch at the end takes the spare height, so that the retry button stays close to the error
// text.
QWidget *PurchaseExpenseReportScreen::failurePanel(const QString &errorText)
{
    QVBoxLayout *column = nullptr;
    QWidget *panel = reportkit::startFailurePanel(
        QStringLiteral("error"), QColor(AppTheme::kDanger), QStringLiteral("เกิดข้อผิดพลาด"), &column);
    column->addWidget(reportkit::failureText(errorText, QString(), panel));
    column->addWidget(retryButton(panel), 0, Qt::AlignCenter);
    column->addStretch();
    return panel;
}

// The summary comes first in both views and dereferences the report at once, so this may be called
// only with a report loaded.
void PurchaseExpenseReportScreen::fillPage(QVBoxLayout *column)
{
    addSummary(column);
    if (m_state.showChart())
        addChart(column);
    else
        addTable(column);
}

// Lays the four figures out two by two. The average per group is taken ready from the summary and
// not worked out here, so no division by zero can arise for an empty report.
void PurchaseExpenseReportScreen::addSummary(QVBoxLayout *column)
{
    const PurchaseExpenseSummary &s = m_state.report()->summary;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปภาพรวม"));
    auto *grid = new QGridLayout;
    grid->addWidget(reportkit::figure(QStringLiteral("ค่าใช้จ่ายทั้งหมด"), numfmt::formatBaht(s.totalExpense),
                        QColor(AppTheme::kChartRed)),
        0, 0);
    grid->addWidget(reportkit::figure(QStringLiteral("จำนวนสินค้า"),
                        QString::number(s.totalQuantity) + QStringLiteral(" ชิ้น"), QColor(AppTheme::kChartBlue)),
        0, 1);
    grid->addWidget(reportkit::figure(QStringLiteral("จำนวนครั้งที่สั่งซื้อ"),
                        QString::number(s.totalPurchases) + QStringLiteral(" ครั้ง"), QColor(AppTheme::kChartPurple)),
        1, 0);
    grid->addWidget(reportkit::figure(QStringLiteral("เฉลี่ยต่อกลุ่ม"), numfmt::formatBaht(s.averageExpensePerGroup),
                        QColor(AppTheme::kChartGreen)),
        1, 1);
    card->addLayout(grid);
}

// Draws one bar per group, with the full label and all figures in its tip, since the axis has room
// only for the label from chartscale::groupLabel().
void PurchaseExpenseReportScreen::addChart(QVBoxLayout *column)
{
    const PurchaseExpenseReport &report = *m_state.report();
    if (report.data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("กราฟค่าใช้จ่ายการจัดซื้อ"));
    auto *chart = new BarChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    BarChart::Options options;
    options.barWidth = 16;
    options.cornerRadius = 4;
    // The slanted labels set by labelAngle need more height under the axis than level ones.
    options.bottomBand = 60;
    options.labelAngle = 0.5;
    options.leftLabel = &chartscale::oneDecimalCompact;
    chart->setOptions(options);
    // Each group has a single value, so one series colour covers every bar.
    chart->setSeriesColors({ QColor(AppTheme::kChartRed) });
    QList<BarChart::Group> groups;
    groups.reserve(report.data.size());
    // The label is formed with the grouping stored in the report, which is the one these items
    // were loaded with, and not with the current choice in the filter.
    for (const PurchaseExpenseDataItem &item : report.data)
        groups.append({ chartscale::groupLabel(item.label, report.groupBy), { item.totalExpense },
            { item.label + QStringLiteral("\nค่าใช้จ่าย: ") + numfmt::formatBaht(item.totalExpense)
                + QStringLiteral("\nจำนวน: ") + QString::number(item.totalQuantity) + QStringLiteral(" ชิ้น")
                + QStringLiteral("\nจำนวนครั้ง: ") + QString::number(item.purchaseCount) + QStringLiteral(" ครั้ง") } });
    // One maximum serves both the axis and the grid step, so they cannot disagree.
    const double top = m_state.axisMax();
    chart->setData(groups, top, chartscale::gridStep(top));
    // When scrolling, the chart gets a fixed width of kGroupWidth per group, so 30 groups take 30
    // * kGroupWidth pixels, and the hint tells the user that there is more to the side. Otherwise
    // only the height is fixed and the chart takes the width of the card.
    if (m_state.scrolls()) {
        QLabel *hint = reportkit::label(QStringLiteral("เลื่อนกราฟเพื่อดูข้อมูลทั้งหมด →"), QStringLiteral("hint"));
        hint->setObjectName(QStringLiteral("reportScrollHint"));
        card->addWidget(hint);
        chart->setFixedSize(int(report.data.size()) * PurchaseExpenseReportState::kGroupWidth, 300 - 20);
        card->addWidget(reportkit::sidewaysStrip(chart, 300));
    } else {
        chart->setFixedHeight(300);
        card->addWidget(chart);
    }
}

// Makes one row per group. The columns are fixed except for the barcode, which is added only when
// the groups are products.
void PurchaseExpenseReportScreen::addTable(QVBoxLayout *column)
{
    const PurchaseExpenseReport &report = *m_state.report();
    if (report.data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("ตารางค่าใช้จ่ายการจัดซื้อ"));
    // The column functions are called after this method has returned, so they share this copy and
    // not the state's report, which the next load may replace.
    const QList<PurchaseExpenseDataItem> items = report.data;
    const auto at = [items](int row) -> const PurchaseExpenseDataItem & { return items.at(row); };
    QList<ReportTableModel::Column> columns;
    columns.append({ QStringLiteral("ชื่อ"), false, [at](int r) -> QString { return at(r).label; }, {}, false });
    // Decided by the loaded report's grouping, so the columns match the rows shown even if the
    // filter has changed since. A product without a barcode shows "-".
    if (report.groupBy == u"product")
        columns.append({ QStringLiteral("บาร์โค้ด"), false,
            [at](int r) -> QString { return at(r).barcode.value_or(QStringLiteral("-")); }, {}, false });
    columns.append(
        { QStringLiteral("ค่าใช้จ่าย"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).totalExpense); },
            [](int) { return std::optional<QColor>(QColor(AppTheme::kChartRed)); }, true });
    columns.append({ QStringLiteral("จำนวน"), true,
        [at](int r) -> QString { return QString::number(at(r).totalQuantity) + QStringLiteral(" ชิ้น"); }, {}, false });
    columns.append({ QStringLiteral("จำนวนครั้ง"), true,
        [at](int r) -> QString { return QString::number(at(r).purchaseCount) + QStringLiteral(" ครั้ง"); }, {}, false });
    columns.append({ QStringLiteral("เฉลี่ย/ครั้ง"), true,
        [at](int r) -> QString { return numfmt::formatBaht(at(r).averageExpensePerPurchase); }, {}, false });
    reportkit::addTable(card, columns, int(items.size()));
}
