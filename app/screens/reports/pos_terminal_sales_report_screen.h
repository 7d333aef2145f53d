#pragma once
// The POS-terminal sales report ("/pos-terminal-sales-report"): the grouping and period filters,
// the summary of all terminals, the terminal chips, and a line per chosen terminal or a table of
// their periods, with the workbook export from the table. A view on PosTerminalReportState.
#include "providers/reports/pos_terminal_report_state.h"
#include "widgets/charts/report_body.h"
#include "widgets/charts/report_view_bar.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class PosTerminalSalesReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosTerminalSalesReportScreen)

public:
    explicit PosTerminalSalesReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    PosTerminalReportState &state() { return m_state; }

private:
    void refresh();
    QWidget *filterCard();
    void addSummary(QVBoxLayout *column);
    void addTerminalChips(QVBoxLayout *column);
    void addChart(QVBoxLayout *column);
    void addTable(QVBoxLayout *column);
    // The notice for no terminals or none chosen; true when it was shown.
    bool addNotice(QVBoxLayout *column);
    QCoro::Task<void> _selectDateRange();
    void _downloadExcel();

    core::AppScope &m_scope;
    PosTerminalReportState m_state;
    reportkit::ViewBar m_bar;
    std::unique_ptr<ReportBody> m_body;
};
