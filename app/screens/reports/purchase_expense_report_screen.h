#pragma once
// The purchase expense report ("/purchase-expense-report"): the filter card, the overview of four
// figures, and either the bar chart of the groups' expense (scrolling sideways past ten groups)
// or the table, with the workbook export from the table. A view on PurchaseExpenseReportState.
#include "providers/reports/purchase_expense_report_state.h"
#include "widgets/charts/grouped_report_page.h"

class PurchaseExpenseReportScreen final : public GroupedReportPageOf<PurchaseExpenseReportState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseExpenseReportScreen)

public:
    explicit PurchaseExpenseReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

protected:
    QWidget *failurePanel(const QString &errorText) override;
    void fillPage(QVBoxLayout *column) override;

private:
    void addSummary(QVBoxLayout *column);
    void addChart(QVBoxLayout *column);
    void addTable(QVBoxLayout *column);
};
