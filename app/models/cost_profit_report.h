#pragma once
// The cost and profit report of a period as the server computes it: the period, the totals and
// one item per group (a day, month, year or product). Plain values read strictly from the
// answer's "data" (models/report_fields.h); ReportPeriod is the period record of the other
// server-computed reports too.
#include <QJsonObject>
#include <QList>
#include <QString>

struct ReportPeriod
{
    QString startDate; // as the server writes it
    QString endDate;

    static ReportPeriod fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ReportPeriod &) const = default;
};

struct CostProfitSummary
{
    double totalRevenue = 0; // read from "total_sales", written as "total_revenue"
    double totalDiscount = 0;
    double totalCost = 0;
    double totalProfit = 0;
    double profitMargin = 0; // percent
    qint64 totalTransactions = 0;

    static CostProfitSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const CostProfitSummary &) const = default;
};

struct CostProfitDataItem
{
    QString label;
    double revenue = 0;
    double cost = 0;
    double profit = 0; // may be negative
    double profitMargin = 0; // percent, may be negative
    qint64 transactionCount = 0;

    static CostProfitDataItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const CostProfitDataItem &) const = default;
};

struct CostProfitReport
{
    QString reportType;
    QString groupBy = QStringLiteral("date");
    ReportPeriod period;
    CostProfitSummary summary;
    QList<CostProfitDataItem> data;

    // Throws core::JsonError for a member of the wrong kind.
    static CostProfitReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const CostProfitReport &) const = default;
};
