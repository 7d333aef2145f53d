#pragma once
// The payment-method report of a date range as the server computes it: the range, the totals
// with one summary per method, and per period (day, month, year or terminal) the takings of each
// method. Plain values read strictly from the answer's "data" (models/reports/report_fields.h).
#include "models/reports/cost_profit_report.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct PaymentMethodSummaryItem
{
    qint64 methodId = 0;
    QString methodName;
    qint64 totalTransactions = 0;
    double totalAmount = 0;
    double percentage = 0;

    static PaymentMethodSummaryItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodSummaryItem &) const = default;
};

struct PaymentMethodSummary
{
    double totalAmount = 0;
    qint64 totalTransactions = 0;
    qint64 uniquePaymentMethods = 0;
    double averageAmountPerTransaction = 0;
    QList<PaymentMethodSummaryItem> paymentMethodsSummary;

    static PaymentMethodSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodSummary &) const = default;
};

struct PaymentMethodDetail
{
    qint64 methodId = 0;
    QString methodName;
    qint64 transactionCount = 0;
    double totalAmount = 0;
    double averageAmount = 0;
    double minAmount = 0;
    double maxAmount = 0;
    double percentage = 0;

    static PaymentMethodDetail fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodDetail &) const = default;
};

struct PaymentMethodPeriodData
{
    QString period;
    double periodTotalAmount = 0;
    qint64 periodTotalTransactions = 0;
    QList<PaymentMethodDetail> paymentMethods;

    // The period's first detail of the method, or a zero one of that id.
    PaymentMethodDetail detailOf(qint64 methodId) const;

    static PaymentMethodPeriodData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodPeriodData &) const = default;
};

struct PaymentMethodReport
{
    QString reportType;
    QString groupBy = QStringLiteral("date");
    ReportPeriod period;
    PaymentMethodSummary summary;
    QList<PaymentMethodPeriodData> data;

    // Throws core::JsonError for a member of the wrong kind.
    static PaymentMethodReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodReport &) const = default;
};
