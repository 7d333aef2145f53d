#pragma once
// The cost and profit report ("/cost-profit-report"): the filter card, the summary, the choice of
// series (cost, profit), and either the grouped bar chart or the table, with the workbook export
// from the table. A view on CostProfitReportState.
#include "providers/reports/cost_profit_report_state.h"
#include "widgets/charts/grouped_report_page.h"

class CostProfitReportScreen final : public GroupedReportPageOf<CostProfitReportState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CostProfitReportScreen)

public:
    explicit CostProfitReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

protected:
    QWidget *failurePanel(const QString &errorText) override;
    void fillPage(QVBoxLayout *column) override;

private:
    void addSummary(QVBoxLayout *column);
    void addSeriesCard(QVBoxLayout *column);
    void addChart(QVBoxLayout *column);
    void addTable(QVBoxLayout *column);
};
