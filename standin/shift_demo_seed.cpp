// The demo shop's past shifts (ShiftReportRoutes::seedDemo): sales written as the sale route
// writes them, so the history, the reports and the sales list read them like any other.
#include "resource_sql.h"
#include "sale_routes.h"
#include "shift_report_routes.h"
#include "shop_day.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace standin {

namespace {

// One bill paid with a single method. It names no product, as seedSale books the whole amount on
// product 1.
struct SeedSale
{
    qint64 methodId; // 1 cash, 2 transfer (the demo's payment methods)
    double amount;
    // At least the amount: 400 received for 350 gives 50 change.
    double received; // tendered; the change goes back out of the drawer
};

// Cash put into or taken out of the drawer during a shift. The amount is positive both ways; the
// operation, "in" or "out", carries the direction.
struct SeedDrawer
{
    const char *operation;
    double amount;
    const char *reason;
};

// Script for one shift, with its bills and drawer moves in the order they happen. A length of 0
// minutes marks the shift as open, and then daysAgo and startHourUtc are ignored.
struct SeedShift
{
    qint64 terminalId;
    qint64 userId;
    int daysAgo;
    int startHourUtc;
    int minutes; // its length; 0 while open
    double opening;
    // Cash counted at closing, empty while open. The first shift expects 1000 + 350 + 120 + 500 -
    // 200 = 1770 and counts 1760, so it is 10 short; the second expects 500 + 250 + 100 - 200 =
    // 650 and matches.
    std::optional<double> counted;
    QList<SeedSale> sales;
    QList<SeedDrawer> drawer;
};

QString seedTime(const QDateTime &time)
{
    return ShopDay::text(time);
}

// Looks up the product, payment method and cashier, then writes the sale and its payment. Each
// result is copied into a local before the shared query runs again, which discards the previous
// row. A missing product 1, method or user makes it return false, and the caller then rolls back.
bool seedSale(QSqlQuery &query, qint64 shiftId, qint64 userId, const SeedSale &sale, const QString &at)
{
    // The id is chosen before the insert because the bill number and the JSON record both contain
    // it. An empty table gives 1.
    if (!ResourceSql::run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM sales"), {}) || !query.next())
        return false;
    const qint64 id = query.value(0).toLongLong();
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT name, price, product_type, use_tax FROM products WHERE id = 1"), {})
        || !query.next())
        return false;
    const QString product = query.value(0).toString();
    const double price = query.value(1).toDouble();
    const qint64 type = query.value(2).toLongLong();
    const bool tax = query.value(3).toInt() != 0;
    if (!ResourceSql::run(query, QStringLiteral("SELECT name FROM payment_methods WHERE id = ?"), { sale.methodId })
        || !query.next())
        return false;
    const QString method = query.value(0).toString();
    if (!ResourceSql::run(query, QStringLiteral("SELECT username FROM users WHERE id = ?"), { userId })
        || !query.next())
        return false;
    const QString cashier = query.value(0).toString();
    // Derived so that quantity times price gives the bill's amount: 350 at a price of 7 is 50
    // pieces. A price of zero falls back to 1 and avoids the division.
    const double quantity = price > 0 ? sale.amount / price : 1;
    const double change = sale.received - sale.amount;
    // Takes the first ten characters of the time as the date and drops the dashes, so the text
    // must start with year-month-day. Sale 7 ends in -D007; ids over three digits are not cut.
    const QString bill = QStringLiteral("INV") + at.left(10).remove(u'-') + QStringLiteral("-D")
        + QString::number(id).rightJustified(3, u'0');
    // A full copy of the bill, with product, method and cashier by name as well as by id. Its id,
    // bill number, total and time must agree with the columns written beside it below.
    const QJsonObject record {
        { QStringLiteral("id"), id },
        { QStringLiteral("bill_number"), bill },
        { QStringLiteral("shift_id"), shiftId },
        { QStringLiteral("items"),
            QJsonArray { QJsonObject { { QStringLiteral("product_id"), 1 }, { QStringLiteral("product_name"), product },
                { QStringLiteral("product_type"), type }, { QStringLiteral("use_tax"), tax },
                { QStringLiteral("quantity"), quantity }, { QStringLiteral("price"), price },
                { QStringLiteral("total"), sale.amount } } } },
        { QStringLiteral("payments"),
            QJsonArray { QJsonObject { { QStringLiteral("method_id"), sale.methodId },
                { QStringLiteral("method_name"), method }, { QStringLiteral("amount"), sale.received } } } },
        { QStringLiteral("discounts"), QJsonArray {} },
        { QStringLiteral("total"), sale.amount },
        { QStringLiteral("subtotal"), sale.amount },
        { QStringLiteral("tax"), 0 },
        { QStringLiteral("received_amount"), sale.received },
        { QStringLiteral("change_amount"), change },
        { QStringLiteral("status"), QStringLiteral("completed") },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("cashier_name"), cashier },
        { QStringLiteral("points_earned"), 0 },
        { QStringLiteral("created_at"), at },
    };
    // The sale goes in before the payment that refers to it. The payment's amount is the money
    // received, with the change in its own column: a 350 bill paid with 400 stores 400, 400 and
    // 50, so the cash kept is amount minus change.
    return ResourceSql::run(query,
               QStringLiteral("INSERT INTO sales (id, bill_number, user_id, customer_id, shift_id, total_amount,"
                              " created_at, record) VALUES (?, ?, ?, NULL, ?, ?, ?, ?)"),
               { id, bill, userId, shiftId, sale.amount, at,
                   QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) })
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO sale_payments (sale_id, payment_method_id, amount, received_amount,"
                           " change_amount) VALUES (?, ?, ?, ?, ?)"),
            { id, sale.methodId, sale.received, sale.received, change });
}

} // namespace

// Creates the second terminal if needed, then writes all demo shifts in one transaction. Users 2
// to 4, terminal 1 and the payment methods must already exist.
bool ShiftReportRoutes::seedDemo(QSqlDatabase &db)
{
    QString error;
    // Comes first because the count below already reads the shifts table.
    if (!ensureSchema(db) || !SaleRoutes::ensureSchema(db, &error))
        return false;
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM shifts"), {}) || !query.next())
        return false;
    // Any existing shift counts as seeded, so repeated calls succeed without adding rows.
    if (query.value(0).toLongLong() > 0)
        return true;
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(query, QStringLiteral("SELECT id FROM pos_terminals WHERE name = 'POS-02'"), {}))
        return false;
    // Id of POS-02, found by name or just inserted. This happens before the transaction opens, so
    // the terminal survives a later rollback and the next call finds it by name.
    qint64 second = 0;
    if (query.next()) {
        second = query.value(0).toLongLong();
    } else {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO pos_terminals (name, description, stock_location_id, printer_name,"
                               " is_active, created_at, updated_at) VALUES ('POS-02', ?, 1, NULL, 1, ?, ?)"),
                { QStringLiteral("เครื่องขายหลังร้าน"), now, now }))
            return false;
        second = query.lastInsertId().toLongLong();
    }
    // The demo users: 2 manager, 3 cashier, 4 supervisor.
    const QList<SeedShift> shifts {
        { 1, 3, 3, 1, 8 * 60 + 5, 1000, 1760, { { 1, 350, 400 }, { 1, 120, 120 }, { 2, 890, 890 } },
            { { "in", 500, "เติมเงินทอน" }, { "out", 200, "จ่ายค่าน้ำแข็ง" } } },
        { second, 2, 2, 2, 10 * 60 + 30, 500, 650, { { 1, 250, 300 }, { 2, 1200, 1200 } },
            { { "in", 100, "เงินทอนเพิ่ม" }, { "out", 200, "นำเงินเข้าธนาคาร" } } },
        { second, 4, 0, -1, 0, 800, std::nullopt, { { 1, 99, 100 } }, {} },
    };
    if (!db.transaction())
        return false;
    const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(0, 0), Qt::UTC);
    // Once this turns false, the && chains skip every further write while the loops run out, and
    // the rollback at the end handles it in one place.
    bool ok = true;
    for (const SeedShift &shift : shifts) {
        const bool open = shift.minutes == 0;
        // An open shift began an hour ago. A closed one counts from midnight UTC: the first starts
        // at 01:00 three days back and, after 485 minutes, ends at 09:05.
        const QDateTime start = open ? QDateTime::currentDateTimeUtc().addSecs(-3600)
                                     : today.addDays(-shift.daysAgo).addSecs(shift.startHourUtc * 3600);
        // Equals the start for an open shift, where it is not used and end_time is stored as NULL.
        const QDateTime end = start.addSecs(qint64(shift.minutes) * 60);
        // Sum of the bills over all payment methods, 350 + 120 + 890 = 1360 for the first shift.
        // It is stored only for closed shifts.
        double total = 0;
        for (const SeedSale &sale : shift.sales)
            total += sale.amount;
        ok = ok
            && ResourceSql::run(query,
                QStringLiteral("INSERT INTO shifts (pos_terminal_id, user_id, start_time, end_time, opening_balance,"
                               " closing_balance, total_sales, notes, status, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
                { shift.terminalId, shift.userId, seedTime(start), open ? QVariant() : QVariant(seedTime(end)),
                    shift.opening, shift.counted ? QVariant(*shift.counted) : QVariant(),
                    open ? QVariant() : QVariant(total), open ? QStringLiteral("open") : QStringLiteral("closed"),
                    seedTime(start), seedTime(open ? start : end) });
        // Read at once, because the sales below reuse the same query and would replace the last
        // insert id.
        const qint64 shiftId = ok ? query.lastInsertId().toLongLong() : 0;
        // Shared by bills and drawer moves, which are spaced 20 minutes apart. In the first shift
        // the bills fall at 20, 40 and 60 minutes and the drawer moves at 80 and 100.
        int step = 0;
        for (const SeedSale &sale : shift.sales)
            ok = ok && seedSale(query, shiftId, shift.userId, sale, seedTime(start.addSecs(++step * 1200)));
        for (const SeedDrawer &move : shift.drawer)
            ok = ok
                && ResourceSql::run(query,
                    QStringLiteral("INSERT INTO drawer_cash (shift_id, user_id, operation, amount, reason, date_time)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    { shiftId, shift.userId, QString::fromLatin1(move.operation), move.amount,
                        QString::fromUtf8(move.reason), seedTime(start.addSecs(++step * 1200)) });
    }
    // One failed row discards all the shifts, so the count at the top finds none and the next call
    // can start again.
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace standin
