/*
 * Supplies the shared grouped report state with its fetch, sheet and file name functions, and adds
 * the chart's axis maximum.
 */
#include "providers/reports/purchase_expense_report_state.h"

#include "services/reports/purchase_expense_report_service.h"
#include "services/reports/report_workbooks.h"
#include "utils/chart_scale.h"

#include <memory>

namespace {

GroupedReportState<PurchaseExpenseReport>::Fetch purchaseExpenseFetch()
{
    // Shared ownership keeps the service alive as long as a copy of the callback exists;
    // std::function needs a copyable callable, which a unique_ptr capture would prevent.
    auto service = std::make_shared<PurchaseExpenseReportService>();
    return [service](QString start, QString end, QString groupBy) {
        return service->getPurchaseExpenseReport(std::move(start), std::move(end), std::move(groupBy));
    };
}

} // namespace

PurchaseExpenseReportState::PurchaseExpenseReportState(QObject *parent)
    : GroupedReportState<PurchaseExpenseReport>(purchaseExpenseFetch(), &reportworkbooks::purchaseExpenseSheet,
        &reportworkbooks::purchaseExpenseFileName, parent)
{
}

double PurchaseExpenseReportState::axisMax() const
{
    // Stays empty while no report is held, and barAxisMax is still asked.
    QList<double> values;
    if (report())
        for (const PurchaseExpenseDataItem &item : report()->data)
            values.append(item.totalExpense);
    return chartscale::barAxisMax(values);
}
