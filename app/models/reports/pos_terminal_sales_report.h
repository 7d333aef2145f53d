#pragma once
// The POS-terminal sales report of a period as the server computes it: the totals of all
// terminals and, per terminal, its totals and its periods (day, month or year). Plain values read
// strictly from the answer's "data" (models/reports/report_fields.h).
#include "models/reports/cost_profit_report.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct PosTerminalReportSummary
{
    double totalSales = 0;
    double totalTax = 0;
    qint64 totalTransactions = 0;
    qint64 totalTerminals = 0;
    double averagePerTerminal = 0;

    static PosTerminalReportSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PosTerminalReportSummary &) const = default;
};

struct TerminalPeriodData
{
    QString timeGroup; // the period's key: sorts in time order
    QString timeLabel;
    qint64 transactionCount = 0;
    double totalSubtotal = 0;
    double totalTax = 0;
    double totalSales = 0;
    double totalReceived = 0;
    double totalChange = 0;
    double averageSale = 0;

    static TerminalPeriodData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const TerminalPeriodData &) const = default;
};

struct TerminalSalesData
{
    qint64 terminalId = 0;
    QString terminalName;
    double totalSales = 0;
    double totalTax = 0;
    qint64 totalTransactions = 0;
    QList<TerminalPeriodData> periods;

    static TerminalSalesData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const TerminalSalesData &) const = default;
};

struct PosTerminalSalesReport
{
    QString reportType;
    QString groupBy = QStringLiteral("day");
    ReportPeriod period;
    PosTerminalReportSummary summary;
    QList<TerminalSalesData> data;

    // Throws core::JsonError for a member of the wrong kind.
    static PosTerminalSalesReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PosTerminalSalesReport &) const = default;
};
