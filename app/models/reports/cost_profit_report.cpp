/*
 * Turns the server's cost and profit answer into plain records and writes such records out as
 * JSON. A report is read from the top down: readGroupedReport takes the summary and row types from
 * the report's own members and calls their fromJson, which fetch each key through the strict
 * readers of reportfields. Nothing is computed or cross-checked on the way, so totals and margins
 * stay as received. The first member of a wrong kind throws, and no partly filled report comes
 * back.
 */
#include "models/reports/cost_profit_report.h"

#include "models/reports/report_fields.h"

#include <QJsonArray>

using namespace reportfields;

// Fills the fields by position, so the order here must match their order in the struct: both are
// QString, and a swap would still compile.
ReportPeriod ReportPeriod::fromJson(const QJsonObject &json)
{
    return { text(json, QStringLiteral("start_date")), text(json, QStringLiteral("end_date")) };
}

QJsonObject ReportPeriod::toJson() const
{
    return { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate } };
}

CostProfitSummary CostProfitSummary::fromJson(const QJsonObject &json)
{
    CostProfitSummary s;
    s.totalRevenue = amount(json, QStringLiteral("total_sales"));
    s.totalDiscount = amount(json, QStringLiteral("total_discount"));
    s.totalCost = amount(json, QStringLiteral("total_cost"));
    s.totalProfit = amount(json, QStringLiteral("total_profit"));
    s.profitMargin = amount(json, QStringLiteral("profit_margin"));
    s.totalTransactions = count(json, QStringLiteral("total_transactions"));
    return s;
}

QJsonObject CostProfitSummary::toJson() const
{
    return { { QStringLiteral("total_revenue"), totalRevenue }, { QStringLiteral("total_discount"), totalDiscount },
        { QStringLiteral("total_cost"), totalCost }, { QStringLiteral("total_profit"), totalProfit },
        { QStringLiteral("profit_margin"), profitMargin },
        { QStringLiteral("total_transactions"), totalTransactions } };
}

CostProfitDataItem CostProfitDataItem::fromJson(const QJsonObject &json)
{
    CostProfitDataItem item;
    item.label = text(json, QStringLiteral("label"));
    item.revenue = amount(json, QStringLiteral("total_sales"));
    item.cost = amount(json, QStringLiteral("total_cost"));
    item.profit = amount(json, QStringLiteral("total_profit"));
    item.profitMargin = amount(json, QStringLiteral("profit_margin"));
    // A row counts its sales under "transaction_count", while the summary above reads
    // "total_transactions".
    item.transactionCount = count(json, QStringLiteral("transaction_count"));
    return item;
}

QJsonObject CostProfitDataItem::toJson() const
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("revenue"), revenue },
        { QStringLiteral("cost"), cost }, { QStringLiteral("profit"), profit },
        { QStringLiteral("profit_margin"), profitMargin }, { QStringLiteral("transaction_count"), transactionCount } };
}

CostProfitReport CostProfitReport::fromJson(const QJsonObject &json)
{
    return readGroupedReport<CostProfitReport>(json, QString());
}

QJsonObject CostProfitReport::toJson() const
{
    return writeGroupedReport(*this);
}
