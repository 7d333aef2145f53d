#pragma once
// The REST client of the server-computed POS-terminal sales report (GET
// "/sales/reports/pos-terminals"). Each terminal report screen's state makes its own.
#include "models/reports/pos_terminal_sales_report.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>

class PosTerminalReportService final : public BaseApiService
{
public:
    PosTerminalReportService();

    // Days "yyyy-MM-dd", groupBy "day", "month" or "year"; all three always sent. Failures reach
    // the caller as the client leaves them; an answer that does not read is an AppError naming the
    // member.
    QCoro::Task<PosTerminalSalesReport> getPosTerminalsSalesReport(
        QString startDate, QString endDate, QString groupBy) const;
};
