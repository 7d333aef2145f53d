#pragma once
// The purchase expense report screen's state: the grouped report's filters, loading and export.
// Owned by the screen.
#include "models/reports/purchase_expense_report.h"
#include "providers/reports/report_state.h"

class PurchaseExpenseReportState final : public GroupedReportState<PurchaseExpenseReport>
{
public:
    explicit PurchaseExpenseReportState(QObject *parent = nullptr);

    // 1.2 × the largest expense, 100 when that is 0.
    double axisMax() const;
    // More than ten groups scroll sideways at 60 pixels each; none: the card's width.
    static constexpr int kScrollAbove = 10;
    static constexpr int kGroupWidth = 60;
    bool scrolls() const { return report() && report()->data.size() > kScrollAbove; }
};
