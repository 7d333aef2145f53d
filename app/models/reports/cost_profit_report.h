#pragma once
// The cost and profit report of a period as the server computes it: the period, the totals and
// one item per group (a day, month, year or product). Plain values read strictly from the
// answer's "data" (models/reports/report_fields.h); ReportPeriod is the period record of the other
// server-computed reports too.
#include "models/reports/report_fields.h"

#include <QJsonArray>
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

namespace reportfields {

// What the grouped reports share around their own summary and rows: "report_type" (`defaultType`
// when missing), "group_by" ("date" when missing), "period", "summary" and the "data" rows, read
// strictly as their records read them.
template <class Report> Report readGroupedReport(const QJsonObject &json, const QString &defaultType)
{
    using Summary = decltype(Report::summary);
    using Item = typename decltype(Report::data)::value_type;
    Report report;
    report.reportType = text(json, QStringLiteral("report_type"), defaultType);
    report.groupBy = text(json, QStringLiteral("group_by"), QStringLiteral("date"));
    report.period = ReportPeriod::fromJson(object(json, QStringLiteral("period")));
    report.summary = Summary::fromJson(object(json, QStringLiteral("summary")));
    for (const QJsonObject &item : objects(json, QStringLiteral("data")))
        report.data.append(Item::fromJson(item));
    return report;
}

template <class Report> QJsonObject writeGroupedReport(const Report &report)
{
    QJsonArray items;
    for (const auto &item : report.data)
        items.append(item.toJson());
    return { { QStringLiteral("report_type"), report.reportType }, { QStringLiteral("group_by"), report.groupBy },
        { QStringLiteral("period"), report.period.toJson() }, { QStringLiteral("summary"), report.summary.toJson() },
        { QStringLiteral("data"), items } };
}

} // namespace reportfields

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
