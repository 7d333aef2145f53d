#pragma once
// The recorded bills of a span of shop days as the sales reports count them: each sale and refund
// (a refund's total, subtotal and tax are negative) with its cashier, customer, the terminal of
// its shift and its payments.
#include "shop_day.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

struct SoldPayment
{
    std::optional<qint64> methodId;
    QString methodName;
    double amount = 0;
    double received = 0;
    double change = 0;
};

struct SoldBill
{
    qint64 id = 0;
    QString billNumber;
    QString createdAt; // as stored (UTC)
    QDateTime time; // the shop's time
    double total = 0;
    double subtotal = 0;
    double tax = 0;
    qint64 userId = 0;
    QString username;
    std::optional<qint64> customerId;
    QString customerName;
    QString customerPhone;
    std::optional<qint64> terminalId;
    QString terminalName;
    std::optional<qint64> workerId; // the member of staff the sale is put down to
    QJsonArray items;
    double itemsTotal = 0;
    QList<SoldPayment> payments;
    QString remarks;

    bool isRefund() const { return total < 0; }
    // A line's share of the bill's total: its total less its part of the bill discount, with the
    // bill's sign.
    double lineShare(const QJsonObject &line) const;
    double lineQuantity(const QJsonObject &line) const;
};

class SoldBills final
{
public:
    SoldBills() = delete;
    // The bills in `days`, oldest first; none when the database fails.
    static std::optional<QList<SoldBill>> load(QSqlDatabase &db, const ShopDays &days);
};

} // namespace standin
