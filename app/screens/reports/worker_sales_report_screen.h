#pragma once
// The worker sales report ("/worker-sales-report"): the period selector with its presets, the
// summary cards, and the first ten workers as a bar chart or all of them as a table, with the
// workbook export. A view on the application-wide WorkerSalesReportProvider.
#include "widgets/charts/report_body.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QToolButton;
class QVBoxLayout;
class WorkerSalesReportProvider;

namespace core {
class AppScope;
}

class WorkerSalesReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerSalesReportScreen)

public:
    explicit WorkerSalesReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    WorkerSalesReportProvider &provider() { return m_provider; }
    bool showChart() const { return m_showChart; }

private:
    void refresh();
    QWidget *selectorCard();
    void addSummary(QVBoxLayout *column);
    void addChart(QVBoxLayout *column);
    void addTable(QVBoxLayout *column);
    QCoro::Task<void> _selectDate(bool start);
    QCoro::Task<void> _exportExcel();

    core::AppScope &m_scope;
    WorkerSalesReportProvider &m_provider;
    QToolButton *m_toggle = nullptr;
    QToolButton *m_export = nullptr;
    std::unique_ptr<ReportBody> m_body;
    bool m_showChart = true;
    bool m_filterOpen = true;
};
