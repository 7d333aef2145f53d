// The demo shop's past shifts (ShiftReportRoutes::seedDemo): sales recorded through the sale
// route's own code (whole pieces, their payments, change and VAT), so the history, the reports
// and the sales list read them like any other.
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sale_routes.h"
#include "routes/shift_report_routes.h"
#include "shop_day.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <variant>

namespace standin {

namespace {

// One bill of whole pieces: up to two lines of (product id, quantity) that make its amount.
struct SeedSale
{
    qint64 methodId; // 1 cash, 2 transfer (the demo's payment methods)
    double amount;
    double received; // tendered; the change goes back out of the drawer
    QList<std::pair<qint64, int>> lines;
};

struct SeedDrawer
{
    const char *operation;
    double amount;
    const char *reason;
};

struct SeedShift
{
    qint64 terminalId;
    qint64 userId;
    int daysAgo;
    int startHourUtc;
    int minutes; // its length; 0 while open
    double opening;
    std::optional<double> counted;
    QList<SeedSale> sales;
    QList<SeedDrawer> drawer;
};

QString seedTime(const QDateTime &time)
{
    return ShopDay::text(time);
}

// The bill recorded through the sale route's own code, by the shift's user at its time.
bool seedSale(QSqlDatabase &db, qint64 shiftId, const AuthUser &user, const SeedSale &sale, const QDateTime &at)
{
    QSqlQuery query(db);
    QJsonArray items;
    for (const auto &[product, quantity] : sale.lines) {
        if (!ResourceSql::run(query, QStringLiteral("SELECT price FROM products WHERE id = ?"), { product })
            || !query.next())
            return false;
        items.append(QJsonObject { { QStringLiteral("product_id"), product }, { QStringLiteral("quantity"), quantity },
            { QStringLiteral("price"), query.value(0).toDouble() } });
    }
    const QJsonObject body { { QStringLiteral("items"), items },
        { QStringLiteral("payments"),
            QJsonArray { QJsonObject {
                { QStringLiteral("method_id"), sale.methodId }, { QStringLiteral("amount"), sale.received } } } },
        { QStringLiteral("total"), sale.amount }, { QStringLiteral("received_amount"), sale.received },
        { QStringLiteral("change_amount"), sale.received - sale.amount }, { QStringLiteral("shift_id"), shiftId } };
    return std::holds_alternative<QJsonObject>(SaleRoutes::record(db, body, user, at));
}

} // namespace

bool ShiftReportRoutes::seedDemo(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Once per shop: its shifts on POS-02 mark it seeded (the demo's daily trading has shifts of
    // its own on POS-01).
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT COUNT(*) FROM shifts s JOIN pos_terminals t ON t.id = s.pos_terminal_id"
                           " WHERE t.name = 'POS-02'"),
            {})
        || !query.next())
        return false;
    if (query.value(0).toLongLong() > 0)
        return true;
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(query, QStringLiteral("SELECT id FROM pos_terminals WHERE name = 'POS-02'"), {}))
        return false;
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
    // Bills of whole pieces at the catalogue's prices (water 7, green tea 20, orange juice 55,
    // dishwashing liquid 39, fish sauce 25).
    const QList<SeedShift> shifts {
        { 1, 3, 3, 1, 8 * 60 + 5, 1000, 1760,
            { { 1, 350, 400, { { 1, 50 } } }, { 1, 120, 120, { { 2, 6 } } },
                { 2, 890, 890, { { 4, 10 }, { 2, 17 } } } },
            { { "in", 500, "เติมเงินทอน" }, { "out", 200, "จ่ายค่าน้ำแข็ง" } } },
        { second, 2, 2, 2, 10 * 60 + 30, 500, 650,
            { { 1, 250, 300, { { 12, 10 } } }, { 2, 1200, 1200, { { 4, 10 }, { 12, 26 } } } },
            { { "in", 100, "เงินทอนเพิ่ม" }, { "out", 200, "นำเงินเข้าธนาคาร" } } },
        { second, 4, 0, -1, 0, 800, std::nullopt, { { 1, 99, 100, { { 9, 1 }, { 2, 3 } } } }, {} },
    };
    const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(0, 0), Qt::UTC);
    bool ok = true;
    for (const SeedShift &shift : shifts) {
        const bool open = shift.minutes == 0;
        const QDateTime start = open ? QDateTime::currentDateTimeUtc().addSecs(-3600)
                                     : today.addDays(-shift.daysAgo).addSecs(shift.startHourUtc * 3600);
        const QDateTime end = start.addSecs(qint64(shift.minutes) * 60);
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
        const qint64 shiftId = ok ? query.lastInsertId().toLongLong() : 0;
        std::optional<AuthUser> user = storedUser(db, shift.userId);
        ok = ok && user;
        if (user)
            user->defaultPosTerminalId = shift.terminalId; // the shift's terminal
        int step = 0;
        for (const SeedSale &sale : shift.sales)
            ok = ok && seedSale(db, shiftId, *user, sale, start.addSecs(++step * 1200));
        for (const SeedDrawer &move : shift.drawer)
            ok = ok
                && ResourceSql::run(query,
                    QStringLiteral("INSERT INTO drawer_cash (shift_id, user_id, operation, amount, reason, date_time)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    { shiftId, shift.userId, QString::fromLatin1(move.operation), move.amount,
                        QString::fromUtf8(move.reason), seedTime(start.addSecs(++step * 1200)) });
    }
    return ok;
}

} // namespace standin
