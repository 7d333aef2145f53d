#pragma once
// The purchase expense report of a period as the server computes it: what the shop spent on
// buying goods, in total and per group (a day, month, year or product). Plain values read
// strictly from the answer's "data" (models/reports/report_fields.h).
#include "models/reports/cost_profit_report.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct PurchaseExpenseSummary
{
    double totalExpense = 0;
    qint64 totalQuantity = 0;
    qint64 totalPurchases = 0;
    double averageExpensePerGroup = 0;

    static PurchaseExpenseSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PurchaseExpenseSummary &) const = default;
};

struct PurchaseExpenseDataItem
{
    QString groupKey; // any JSON value as its text (7 gives "7")
    QString label;
    std::optional<QString> barcode;
    qint64 totalQuantity = 0;
    double totalExpense = 0;
    qint64 purchaseCount = 0;
    double averageExpensePerPurchase = 0;

    static PurchaseExpenseDataItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // "barcode" only when there is one
    bool operator==(const PurchaseExpenseDataItem &) const = default;
};

struct PurchaseExpenseReport
{
    QString reportType = QStringLiteral("purchase_expense");
    QString groupBy = QStringLiteral("date");
    ReportPeriod period;
    PurchaseExpenseSummary summary;
    QList<PurchaseExpenseDataItem> data;

    // Throws core::JsonError for a member of the wrong kind.
    static PurchaseExpenseReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PurchaseExpenseReport &) const = default;
};
