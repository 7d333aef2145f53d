/*
 * Fits the cost and profit report into GroupedReportState by giving it a fetch function, a sheet
 * builder and a file namer, and adds a switch for each series. The axis and width are worked out
 * from the current report at each call, so nothing has to be updated after a load.
 */
#include "providers/reports/cost_profit_report_state.h"

#include "services/reports/cost_profit_report_service.h"
#include "services/reports/report_workbooks.h"
#include "utils/chart_scale.h"

#include <algorithm>
#include <memory>

namespace {

GroupedReportState<CostProfitReport>::Fetch costProfitFetch()
{
    // Shared ownership keeps the one service alive for as long as any copy of the callback exists.
    auto service = std::make_shared<CostProfitReportService>();
    return [service](QString start, QString end, QString groupBy) {
        return service->getCostProfitReport(std::move(start), std::move(end), std::move(groupBy));
    };
}

} // namespace

CostProfitReportState::CostProfitReportState(QObject *parent)
    : GroupedReportState<CostProfitReport>(
        costProfitFetch(), &reportworkbooks::costProfitSheet, &reportworkbooks::costProfitFileName, parent)
{
}

void CostProfitReportState::setShowCost(bool show)
{
    m_showCost = show;
    notifyListeners();
}

void CostProfitReportState::setShowProfit(bool show)
{
    m_showProfit = show;
    notifyListeners();
}

double CostProfitReportState::axisMax() const
{
    if (!report() || report()->data.isEmpty())
        return 100.0;
    // With both series hidden this stays empty, and thousandsAxisMax alone decides the result.
    QList<double> values;
    for (const CostProfitDataItem &item : report()->data) {
        if (m_showCost)
            values.append(item.cost);
        if (m_showProfit)
            values.append(item.profit);
    }
    return chartscale::thousandsAxisMax(values);
}

int CostProfitReportState::chartWidth() const
{
    const qsizetype items = report() ? report()->data.size() : 0;
    // 10 items give 800 and 11 give 880; no report counts as 0 items and gives 800.
    return int(std::max<qsizetype>(80 * items, 800));
}
