#pragma once
// Demo trading for the stand-in program: sales over the last days at several hours by two users,
// some to customers, and received purchase orders, so the dashboard and the reports have figures
// to compute. Deterministic for a given "now".
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace standin {

class DemoSales final
{
public:
    DemoSales() = delete;

    // Adds `days` days of sales ending today and a received purchase order every few days, in one
    // transaction. False with `error` set when the database failed.
    static bool seed(QSqlDatabase &db, int days, const QDateTime &now, QString *error);
};

} // namespace standin
