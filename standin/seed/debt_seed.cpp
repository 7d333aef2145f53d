// The demo shop's credit sales: the pay-later method, customers' contact details, and debts of
// every kind the debt screens tell apart, with payments of each type, all recorded through the
// sale and debt-payment routes' own code (so each debt sale has its pay-later payment row).
#include "routes/debt_routes.h"

#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sale_routes.h"
#include "shop_day.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <variant>

namespace standin {

namespace {

// One demo debt: a credit sale with a single line, and up to two payments on it. Its dates are
// offsets, not fixed days, so the mix of overdue, open and paid debts stays the same whenever the
// shop is seeded.
struct SeedDebt
{
    qint64 customer; // seeded customer id
    // Counted back from now. Payments fall one and two days after the sale, so a row with both
    // needs at least 2 here to keep them out of the future.
    int createdDaysAgo;
    // Counted from today, not from the sale: 40 days ago with -10 here means 30 days of credit
    // that ran out 10 days ago.
    int dueInDays; // negative: overdue
    qint64 product; // one line of this product
    double quantity;
    double price;
    // Payments already made: {type, amount}, none for 0 amounts.
    int firstType;
    double firstAmount;
    int secondType;
    double secondAmount;
};

// Overdue twice, due today, due in 5 days, partly paid, paid.
const SeedDebt kDebts[] = {
    { 2, 40, -10, 11, 5, 189, 0, 0, 0, 0 },
    { 3, 25, -3, 9, 6, 39, 0, 0, 0, 0 },
    { 1, 7, 0, 4, 2, 55, 0, 0, 0, 0 },
    { 2, 10, 5, 5, 10, 30, 0, 0, 0, 0 },
    { 3, 15, 12, 12, 20, 25, 1, 100, 2, 100 },
    { 2, 30, -1, 2, 10, 20, 3, 150, 4, 50 },
};

// Runs one statement and copies the driver's message to `error` if the caller gave one. Callers
// share one query object, so a result must be read before the next call replaces it.
bool debtSeedRun(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    if (ResourceSql::run(query, sql, values))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

QString debtSeedStamp(const QDateTime &when)
{
    return ShopDay::text(when);
}

} // namespace

bool DebtRoutes::seed(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    const QDateTime now = ShopDay::now();
    const QString nowText = debtSeedStamp(now);
    // The subquery puts the method after those already there, or at 1 in an empty table. The
    // customer update runs only if this insert succeeded.
    if (!debtSeedRun(query,
            QStringLiteral(
                "INSERT INTO payment_methods (name, code, is_system, display_order, created_at, updated_at)"
                " VALUES (?, ?, 0, (SELECT COALESCE(MAX(display_order), 0) + 1 FROM payment_methods), ?, ?)"),
            { QStringLiteral("ติดหนี้"), QStringLiteral("debt"), nowText, nowText }, error)
        || !debtSeedRun(query, QStringLiteral("UPDATE customers SET email = ?, tax_id = ?, address = ? WHERE id = 2"),
            { QStringLiteral("order@songdee.example"), QStringLiteral("0105551234567"),
                QStringLiteral("99 ถนนสุขุมวิท กรุงเทพฯ 10110") },
            error))
        return false;
    // The id is looked up by code; if several methods carry it, the lowest id wins over the row
    // just inserted.
    if (!debtSeedRun(
            query, QStringLiteral("SELECT id FROM payment_methods WHERE code = 'debt' ORDER BY id LIMIT 1"), {}, error)
        || !query.next())
        return false;
    const qint64 method = query.value(0).toLongLong();
    // The demo users: 2 manager, 3 cashier.
    const std::optional<AuthUser> cashier = storedUser(db, 3);
    const std::optional<AuthUser> manager = storedUser(db, 2);
    if (!cashier || !manager || method <= 0) {
        if (error)
            *error = QStringLiteral("the demo's cashier, manager or pay-later method is missing");
        return false;
    }
    // Each debt is a credit sale and its payments, recorded through the routes' own code.
    for (const SeedDebt &debt : kDebts) {
        // The row only has to exist: the sale below charges the price in kDebts, not the one read
        // here.
        if (!debtSeedRun(query, QStringLiteral("SELECT price FROM products WHERE id = ?"), { debt.product }, error)
            || !query.next())
            return false;
        const QDateTime created = now.addDays(-debt.createdDaysAgo);
        // The whole bill is put on the pay-later method, so this is also the sum owed at first: 5
        // pieces at 189 make 945.
        const double total = money(debt.quantity * debt.price);
        const QJsonObject body {
            { QStringLiteral("items"),
                QJsonArray { QJsonObject { { QStringLiteral("product_id"), debt.product },
                    { QStringLiteral("quantity"), debt.quantity }, { QStringLiteral("price"), debt.price } } } },
            { QStringLiteral("payments"),
                QJsonArray {
                    QJsonObject { { QStringLiteral("method_id"), method }, { QStringLiteral("amount"), total } } } },
            { QStringLiteral("total"), total }, { QStringLiteral("customer_id"), debt.customer },
            { QStringLiteral("due_date"), ShopDay::today().addDays(debt.dueInDays).toString(Qt::ISODate) }
        };
        // Passing `created` dates the sale in the past. Any result other than a JSON object is
        // taken as a refusal and ends the seeding.
        auto sold = SaleRoutes::record(db, body, cashier, created);
        if (!std::holds_alternative<QJsonObject>(sold)) {
            if (error)
                *error = QStringLiteral("a demo credit sale was refused");
            return false;
        }
        const qint64 sale = std::get<QJsonObject>(sold).value(u"id").toInteger();
        // Row five owes 500 and records 100 + 100; row six owes 200 and records 150 + 50, the full
        // sum.
        const std::pair<int, double> payments[]
            = { { debt.firstType, debt.firstAmount }, { debt.secondType, debt.secondAmount } };
        // Counts the payments really made, so a skipped zero amount uses up no day.
        int step = 0;
        for (const auto &[type, amount] : payments) {
            if (amount <= 0)
                continue;
            const QJsonObject payment { { QStringLiteral("sale_ids"), QJsonArray { sale } },
                { QStringLiteral("amount"), amount }, { QStringLiteral("payment_type"), type },
                { QStringLiteral("sale_paid_amount"), amount } };
            // A debt made 15 days ago is paid on 14 and 13 days ago. The sale is entered by the
            // cashier, the payments by the manager.
            if (!std::holds_alternative<QJsonObject>(DebtRoutes::pay(db, payment, manager, created.addDays(++step)))) {
                if (error)
                    *error = QStringLiteral("a demo debt payment was refused");
                return false;
            }
        }
    }
    return true;
}

} // namespace standin
