#pragma once
// Demo trading for the stand-in program: a shift a day of sales at several hours by two users,
// some to customers, recorded through the sale route's own code, and received purchase orders
// whose goods came into stock, so the dashboard and the reports have figures that agree.
// Deterministic for a given "now".
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace standin {

class DemoSales final
{
public:
    DemoSales() = delete;

    // Adds `days` days of sales ending today and a received purchase order every few days. False
    // with `error` set when the database failed.
    static bool seed(QSqlDatabase &db, int days, const QDateTime &now, QString *error);
};

} // namespace standin
