#pragma once
// The sales report of a period as the server computes it, grouped by day, month, weekday, hour,
// product or customer: the period, the totals and one item per group in the server's order. Plain
// values read strictly from the answer's "data" (models/reports/report_fields.h).
#include "models/reports/report_fields.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SalesReportPeriod
{
    std::optional<QString> startDate;
    std::optional<QString> endDate;

    static SalesReportPeriod fromJson(const QJsonObject &json);
    bool operator==(const SalesReportPeriod &) const = default;
};

struct SalesReportSummary
{
    double totalSales = 0;
    std::optional<double> totalTax;
    qint64 totalTransactions = 0;
    double averagePerGroup = 0;

    static SalesReportSummary fromJson(const QJsonObject &json);
    bool operator==(const SalesReportSummary &) const = default;
};

struct SalesReportDataItem
{
    std::optional<QString> groupKey;
    QString label;
    qint64 transactionCount = 0;
    std::optional<double> totalSubtotal;
    std::optional<double> totalTax;
    double totalSales = 0;
    std::optional<double> totalReceived;
    std::optional<double> totalChange;
    std::optional<double> averageSale;
    std::optional<QString> barcode; // product grouping
    std::optional<double> totalQuantity; // product grouping
    std::optional<double> averagePrice; // product grouping
    std::optional<QString> phone; // customer grouping

    static SalesReportDataItem fromJson(const QJsonObject &json);
    bool operator==(const SalesReportDataItem &) const = default;
};

struct SalesReport
{
    std::optional<QString> reportType;
    std::optional<QString> groupBy;
    SalesReportPeriod period;
    SalesReportSummary summary;
    QList<SalesReportDataItem> data;

    // Throws core::JsonError for a member of the wrong kind.
    static SalesReport fromJson(const QJsonObject &json);
    bool operator==(const SalesReport &) const = default;
};

// The columns the sales report's table and workbook show for a grouping, in their order.
enum class SalesReportColumn { group, barcode, phone, quantity, averagePrice, sales, bills };

namespace salesreport {

// The six groupings, in the drop-down's order, and their captions.
QStringList groupings();
QString groupingLabel(const QString &groupBy);
QList<SalesReportColumn> columnsFor(const QString &groupBy);
QString heading(SalesReportColumn column, const QString &groupBy);
bool isNumeric(SalesReportColumn column);
// A cell's text; amounts in `money` (the baht form on screen, "#,##0.00" in the workbook), an
// absent barcode, phone, quantity or average price as "-".
QString cellText(const SalesReportDataItem &item, SalesReportColumn column, QString (*money)(double));

} // namespace salesreport
