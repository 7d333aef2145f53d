// The demo shop's credit sales: the pay-later method, customers' contact details, and debts of
// every kind the debt screens tell apart, with payments of each type.
#include "debt_routes.h"

#include "resource_sql.h"
#include "route_kit.h"
#include "shop_day.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// One row of the demo table, filled by position, so a change in the order of the fields must be
// made in every row of kDebts too. Dates are offsets from the day of seeding, which keeps the
// overdue and upcoming cases true whenever the shop is created.
struct SeedDebt
{
    qint64 customer; // seeded customer id
    int createdDaysAgo;
    int dueInDays; // negative: overdue
    qint64 product; // one line of this product
    double quantity;
    double price;
    // Payments already made: {type, amount}, none for 0 amounts.
    int firstType;
    // The amount alone decides whether there is a payment; the type beside a 0 is ignored.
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

// Runs one statement with its values bound in the order of the question marks. After a SELECT the
// query stands before the first row, so the caller still has to call next(). The error text is
// written only on failure and only when the caller passed a place for it.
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

// Needs the customers and products named in kDebts to exist already: a row that is not found ends
// the seeding with false, as a failed statement does. No transaction is opened here, so rows
// written before a failure stay unless the caller rolls them back.
bool DebtRoutes::seed(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    const QDateTime now = QDateTime::currentDateTime();
    const QString nowText = debtSeedStamp(now);
    // The new method goes last: one above the highest display_order, or 1 in an empty table. Its
    // id is left to the database, yet the sale records below refer to it as 4, so the methods
    // seeded earlier must leave 4 as the next id.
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
    // Both ids are counted here because the bill and payment numbers and the JSON contain them
    // before the INSERT. The run uses sales 1 to 6 and payments 1 to 4, which must still be free.
    qint64 id = 0;
    qint64 paymentId = 0;
    for (const SeedDebt &debt : kDebts) {
        ++id;
        if (!debtSeedRun(query, QStringLiteral("SELECT name, phone, total_points FROM customers WHERE id = ?"),
                { debt.customer }, error)
            || !query.next())
            return false;
        // Copied out now, since the next statement on the shared query replaces this result.
        const QJsonObject customer { { QStringLiteral("id"), debt.customer },
            { QStringLiteral("name"), query.value(0).toString() },
            { QStringLiteral("phone"), query.value(1).toString() },
            { QStringLiteral("total_points"), query.value(2).toDouble() } };
        if (!debtSeedRun(query, QStringLiteral("SELECT name FROM products WHERE id = ?"), { debt.product }, error)
            || !query.next())
            return false;
        const QDateTime created = now.addDays(-debt.createdDaysAgo);
        const double total = money(debt.quantity * debt.price);
        // Prices include 7% tax, so the tax is 7/107 of the total and not 7% of it. The first row:
        // 5 x 189 = 945, of which about 61.82 is tax, leaving about 883.18 as the subtotal.
        const double tax = money(total * 7.0 / 107.0);
        // The day in the number is the shop's, not the machine's, hence the change of time zone.
        // The id is padded to four digits: the first bill ends in "-0001".
        const QString bill = QStringLiteral("INV") + created.toTimeZone(ShopDay::zone()).toString(u"yyyyMMdd")
            + QStringLiteral("-") + QString::number(id).rightJustified(4, u'0');
        const QJsonObject line { { QStringLiteral("product_id"), debt.product },
            { QStringLiteral("product_name"), query.value(0).toString() },
            { QStringLiteral("quantity"), debt.quantity }, { QStringLiteral("price"), debt.price },
            { QStringLiteral("total"), total }, { QStringLiteral("use_tax"), true },
            { QStringLiteral("is_weight"), false } };
        // The whole total stands as paid by the debt method, even when part of it was settled
        // later; that part goes into paid_amount. The due date counts from today, not from the
        // sale: the first row was sold 40 days ago and fell due 10 days ago.
        QJsonObject sale { { QStringLiteral("id"), id }, { QStringLiteral("bill_number"), bill },
            { QStringLiteral("items"), QJsonArray { line } },
            { QStringLiteral("payments"),
                QJsonArray { QJsonObject { { QStringLiteral("method_id"), 4 },
                    { QStringLiteral("method_name"), QStringLiteral("ติดหนี้") },
                    { QStringLiteral("amount"), total } } } },
            { QStringLiteral("discounts"), QJsonArray() }, { QStringLiteral("subtotal"), money(total - tax) },
            { QStringLiteral("tax"), tax }, { QStringLiteral("total"), total },
            { QStringLiteral("status"), QStringLiteral("debt") }, { QStringLiteral("user_id"), 3 },
            { QStringLiteral("cashier_name"), QStringLiteral("cashier") },
            { QStringLiteral("customer_id"), debt.customer }, { QStringLiteral("customer"), customer },
            { QStringLiteral("due_date"), ShopDay::today().addDays(debt.dueInDays).toString(Qt::ISODate) },
            { QStringLiteral("created_at"), debtSeedStamp(created) }, { QStringLiteral("points_earned"), 0 } };
        const double paid = money(debt.firstAmount + debt.secondAmount);
        // Unpaid debts carry neither amount. The fifth row has 200 paid of 500, so 300 remains and
        // it is "partial"; the sixth has 200 of 200 and is "completed". This must come before the
        // INSERT, which stores the finished object as text.
        if (paid > 0) {
            sale.insert(QStringLiteral("paid_amount"), paid);
            sale.insert(QStringLiteral("remaining_amount"), money(total - paid));
            sale.insert(QStringLiteral("status"),
                money(total - paid) <= 0 ? QStringLiteral("completed") : QStringLiteral("partial"));
        }
        // The columns repeat values that are also in the record, including user 3, so a change to
        // one has to be made in both.
        if (!debtSeedRun(query,
                QStringLiteral("INSERT INTO sales (id, bill_number, user_id, customer_id, shift_id, total_amount,"
                               " created_at, record) VALUES (?, ?, 3, ?, NULL, ?, ?, ?)"),
                { id, bill, debt.customer, total, debtSeedStamp(created),
                    QString::fromUtf8(QJsonDocument(sale).toJson(QJsonDocument::Compact)) },
                error))
            return false;
        const std::pair<int, double> payments[]
            = { { debt.firstType, debt.firstAmount }, { debt.secondType, debt.secondAmount } };
        // Counts only the payments actually made, so they fall one and two days after the sale:
        // the fifth row, sold 15 days ago, was paid 14 and 13 days ago.
        int step = 0;
        for (const auto &[type, amount] : payments) {
            if (amount <= 0)
                continue;
            ++paymentId;
            const QDateTime when = created.addDays(++step);
            // Each demo payment goes to a single sale in full, so its one share equals the amount,
            // and the same amount is bound again below as sale_paid_amount.
            const QJsonArray shares { QJsonObject {
                { QStringLiteral("sale_id"), id }, { QStringLiteral("amount"), amount } } };
            if (!debtSeedRun(query,
                    QStringLiteral("INSERT INTO debt_payments (id, debt_payment_number, payment_type, amount,"
                                   " sale_paid_amount, creator, creator_name, created_datetime, allocations)"
                                   " VALUES (?, ?, ?, ?, ?, 2, 'manager', ?, ?)"),
                    { paymentId,
                        QString(QStringLiteral("DP") + when.toTimeZone(ShopDay::zone()).toString(u"yyyyMMdd")
                            + QStringLiteral("-") + QString::number(paymentId).rightJustified(4, u'0')),
                        type, amount, amount, debtSeedStamp(when),
                        QString::fromUtf8(QJsonDocument(shares).toJson(QJsonDocument::Compact)) },
                    error))
                return false;
        }
    }
    return true;
}

} // namespace standin
