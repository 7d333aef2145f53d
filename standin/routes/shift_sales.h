#pragma once
// The sales of one shift as its reports count them: per payment method the amounts taken and
// refunded, and the shift's totals, all on one basis: refunds taken off, and what pay-later sales
// left owing not counted as money received. So the methods' net amounts add up to the sales total
// and the money received is what the shop holds. Read from the shop's recorded sales when the
// database holds them; a shop without sales reports zeros.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

class ShiftSales final
{
public:
    struct Method
    {
        QString name;
        double salesAmount = 0;
        double refundAmount = 0;
        qint64 transactionCount = 0;
    };

    // None when the database failed.
    static std::optional<ShiftSales> of(QSqlDatabase &db, qint64 shiftId);

    double totalSales() const { return m_totalSales; }
    qint64 transactionCount() const { return m_transactions; }
    // {"payments": [...], "summary": {...}} as the payments report answers it.
    QJsonObject paymentsReport() const;
    // The report's "sales_summary".
    QJsonObject salesSummary() const;

private:
    QList<Method> m_methods;
    double m_totalSales = 0;
    double m_received = 0;
    double m_change = 0;
    double m_refunds = 0;
    qint64 m_transactions = 0;
};

} // namespace standin
