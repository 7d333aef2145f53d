#pragma once
// The cost and profit report screen's state: the grouped report's filters and loading, and the
// two series the chart and table show (cost, profit). Owned by the screen.
#include "models/reports/cost_profit_report.h"
#include "providers/reports/report_state.h"

class CostProfitReportState final : public GroupedReportState<CostProfitReport>
{
public:
    explicit CostProfitReportState(QObject *parent = nullptr);

    bool showCost() const { return m_showCost; }
    bool showProfit() const { return m_showProfit; }
    // Never reload.
    void setShowCost(bool show);
    void setShowProfit(bool show);

    // The top of the value axis: 100 without items, else the largest shown cost or profit
    // rounded up to a thousand × 1.1 (see chartscale::thousandsAxisMax).
    double axisMax() const;
    // The chart's width: 80 per item, at least 800.
    int chartWidth() const;

private:
    bool m_showCost = true;
    bool m_showProfit = true;
};
