#pragma once
// The sales report ("/sales-report"): the grouping and period filters, the summary card, and the
// groups as a bar chart or a table, with the workbook export from the table. A view on
// SalesReportState.
#include "providers/reports/sales_report_state.h"
#include "widgets/charts/report_body.h"
#include "widgets/charts/report_view_bar.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class SalesReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesReportScreen)

public:
    explicit SalesReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    SalesReportState &state() { return m_state; }

private:
    void refresh();
    void fillPage(QVBoxLayout *column);
    void addSummary(QVBoxLayout *column);
    void addChart(QVBoxLayout *column);
    void addTable(QVBoxLayout *column);
    QCoro::Task<void> _selectDateRange();
    void _downloadExcel();
    QCoro::Task<void> _exportExcel();

    core::AppScope &m_scope;
    SalesReportState m_state;
    reportkit::ViewBar m_bar;
    QComboBox *m_grouping = nullptr;
    QPushButton *m_period = nullptr;
    std::unique_ptr<ReportBody> m_body;
};
