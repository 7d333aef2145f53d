/*
 * Reads and writes the sales report that groups by terminal first and by time second: each entry
 * of the report's "data" is a terminal, and its periods sit inside it. The shared
 * readGroupedReport and writeGroupedReport handle the outer frame, and the records here handle the
 * summary, the terminals and their periods. Terminals and periods keep the order they arrive in,
 * and no total is recomputed from the rows below it.
 */
#include "models/reports/pos_terminal_sales_report.h"

#include <QJsonArray>

using namespace reportfields;

// Filled by position, so a field added or moved in the struct needs the same change here. The
// three amounts are all double and the two counts both qint64, so a mix-up within either kind
// would compile.
PosTerminalReportSummary PosTerminalReportSummary::fromJson(const QJsonObject &json)
{
    return { amount(json, QStringLiteral("total_sales")), amount(json, QStringLiteral("total_tax")),
        count(json, QStringLiteral("total_transactions")), count(json, QStringLiteral("total_terminals")),
        amount(json, QStringLiteral("average_per_terminal")) };
}

QJsonObject PosTerminalReportSummary::toJson() const
{
    return { { QStringLiteral("total_sales"), totalSales }, { QStringLiteral("total_tax"), totalTax },
        { QStringLiteral("total_transactions"), totalTransactions },
        { QStringLiteral("total_terminals"), totalTerminals },
        { QStringLiteral("average_per_terminal"), averagePerTerminal } };
}

TerminalPeriodData TerminalPeriodData::fromJson(const QJsonObject &json)
{
    TerminalPeriodData p;
    p.timeGroup = text(json, QStringLiteral("time_group"));
    p.timeLabel = text(json, QStringLiteral("time_label"));
    p.transactionCount = count(json, QStringLiteral("transaction_count"));
    p.totalSubtotal = amount(json, QStringLiteral("total_subtotal"));
    p.totalTax = amount(json, QStringLiteral("total_tax"));
    p.totalSales = amount(json, QStringLiteral("total_sales"));
    p.totalReceived = amount(json, QStringLiteral("total_received"));
    p.totalChange = amount(json, QStringLiteral("total_change"));
    p.averageSale = amount(json, QStringLiteral("average_sale"));
    return p;
}

QJsonObject TerminalPeriodData::toJson() const
{
    return { { QStringLiteral("time_group"), timeGroup }, { QStringLiteral("time_label"), timeLabel },
        { QStringLiteral("transaction_count"), transactionCount }, { QStringLiteral("total_subtotal"), totalSubtotal },
        { QStringLiteral("total_tax"), totalTax }, { QStringLiteral("total_sales"), totalSales },
        { QStringLiteral("total_received"), totalReceived }, { QStringLiteral("total_change"), totalChange },
        { QStringLiteral("average_sale"), averageSale } };
}

// The terminal's totals are read from its own keys, not summed from its periods, so a terminal
// without "periods" still shows its sales.
TerminalSalesData TerminalSalesData::fromJson(const QJsonObject &json)
{
    TerminalSalesData t;
    t.terminalId = count(json, QStringLiteral("terminal_id"));
    t.terminalName = text(json, QStringLiteral("terminal_name"));
    t.totalSales = amount(json, QStringLiteral("total_sales"));
    t.totalTax = amount(json, QStringLiteral("total_tax"));
    t.totalTransactions = count(json, QStringLiteral("total_transactions"));
    for (const QJsonObject &period : objects(json, QStringLiteral("periods")))
        t.periods.append(TerminalPeriodData::fromJson(period));
    return t;
}

QJsonObject TerminalSalesData::toJson() const
{
    QJsonArray list;
    for (const TerminalPeriodData &period : periods)
        list.append(period.toJson());
    return { { QStringLiteral("terminal_id"), terminalId }, { QStringLiteral("terminal_name"), terminalName },
        { QStringLiteral("total_sales"), totalSales }, { QStringLiteral("total_tax"), totalTax },
        { QStringLiteral("total_transactions"), totalTransactions }, { QStringLiteral("periods"), list } };
}

PosTerminalSalesReport PosTerminalSalesReport::fromJson(const QJsonObject &json)
{
    PosTerminalSalesReport report = readGroupedReport<PosTerminalSalesReport>(json, QString());
    // The shared reader falls back to "date" for a missing "group_by", but this report's default
    // is "day", so the key is read again with that fallback. An answer without the key goes from
    // "date" to "day"; one with "month" gives "month" both times. Without this line the result
    // would also differ from a default-built report.
    report.groupBy = text(json, QStringLiteral("group_by"), QStringLiteral("day"));
    return report;
}

QJsonObject PosTerminalSalesReport::toJson() const
{
    return writeGroupedReport(*this);
}
