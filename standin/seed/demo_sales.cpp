/*
 * Fills the shop with past trading so its reports have something to show. It first loads products,
 * sellers, payment methods and workers into lists, adds three customers, then walks from the
 * oldest day to today, opening a shift, recording its bills and closing it. A second walk adds
 * received purchase orders with their invoices, stock and lines. Both walks draw from one random
 * generator with a fixed seed, so adding, removing or reordering a draw changes everything
 * generated after it.
 */
#include "seed/demo_sales.h"

#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sale_figures.h"
#include "routes/sale_routes.h"
#include "routes/tax_report_routes.h"
#include "shop_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <variant>

namespace standin {

namespace {

// What a bill or an order needs of a product, copied out of the query so the same query object can
// be used again: price goes to sales, cost to purchases.
struct SeedProduct
{
    qint64 id = 0;
    QString name;
    double price = 0;
    double cost = 0;
    bool useTax = true;
};

// Like a plain run, but a failure also reports the statement in square brackets, which tells apart
// the many inserts made here.
bool seedRun(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    if (ResourceSql::run(query, sql, values))
        return true;
    if (error)
        *error = query.lastError().text() + QStringLiteral(" [") + sql + u']';
    return false;
}

QString shopTimeText(const QDateTime &time)
{
    return ShopDay::text(time);
}

} // namespace

// `days` includes today, so 30 covers today and the 29 days before it. The connection must have no
// open transaction, since the purchases begin their own and SQLite does not nest them.
bool DemoSales::seed(QSqlDatabase &db, int days, const QDateTime &now, QString *error)
{
    QSqlQuery query(db);
    QList<SeedProduct> products;
    // The fixed order matters: random draws pick products by their place in this list.
    if (!seedRun(query, QStringLiteral("SELECT id, name, price, cost, use_tax FROM products ORDER BY id LIMIT 12"), {},
            error))
        return false;
    while (query.next())
        products.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toDouble(),
            query.value(3).toDouble(), query.value(4).toInt() != 0 });
    const SaleFigures::Rates rates = SaleFigures::ratesOf(db);
    QList<qint64> sellers;
    if (!seedRun(query, QStringLiteral("SELECT id FROM users WHERE username IN ('manager', 'cashier') ORDER BY id"), {},
            error))
        return false;
    while (query.next())
        sellers.append(query.value(0).toLongLong());
    // An empty catalogue or no seller counts as success with nothing to do. This and the check on
    // methods below both come before the first insert.
    if (products.isEmpty() || sellers.isEmpty())
        return true;

    // Each bill is paid by one of the shop's first methods and, now and then, put down to a worker.
    QList<qint64> methods;
    if (!seedRun(
            query, QStringLiteral("SELECT id FROM payment_methods WHERE is_active = 1 ORDER BY id LIMIT 3"), {}, error))
        return false;
    while (query.next())
        methods.append(query.value(0).toLongLong());
    QList<qint64> workers;
    if (!seedRun(query, QStringLiteral("SELECT id FROM workers WHERE is_active = 1 ORDER BY id"), {}, error))
        return false;
    while (query.next())
        workers.append(query.value(0).toLongLong());
    if (methods.isEmpty())
        return true;

    const QString stamp = shopTimeText(now);
    QList<qint64> customers;
    for (const char *name : { "คุณสมชาย ใจดี", "คุณวิไล รักษ์ดี", "ร้านป้าแดง" }) {
        if (!seedRun(query,
                QStringLiteral("INSERT INTO customers (name, phone, created_at, updated_at) VALUES (?, '', ?, ?)"),
                { QString::fromUtf8(name), stamp, stamp }, error))
            return false;
        customers.append(query.lastInsertId().toLongLong());
    }

    // A day's trading is one shift on the first terminal, opened before its first bill and closed
    // after its last with the cash it should hold; every bill is recorded through the sale route's
    // own code (whole pieces, VAT, payments and change), so every report reads it as a real sale.
    QRandomGenerator random(20'240'301);
    // The date is taken after converting to the shop's zone; near midnight the caller's zone could
    // give a different day.
    const QDate today = now.toTimeZone(ShopDay::zone()).date();
    for (int back = days - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // From 4 to 9 bills a day.
        const int count = 4 + int(random.bounded(6));
        // The shop trades from 08:00 to 21:00; today's bills fall in the part of that gone by
        // (none before the shop opens).
        const QDateTime opens(day, QTime(8, 0), ShopDay::zone());
        // For a past day this is 21:00; for today it is at most a minute before now, so no bill
        // lies in the future. Before opening time the span below comes out zero or negative and
        // the day gets no bills.
        const QDateTime shuts = std::min(QDateTime(day, QTime(21, 0), ShopDay::zone()), now.addSecs(-60));
        const qint64 open = opens.secsTo(shuts);
        QList<QDateTime> times;
        for (int n = 0; n < count; ++n) {
            // Drawn even when the shop has not opened. The 64-bit type is needed because the
            // product below can pass 2.1 billion.
            const qint64 into = qint64(random.bounded(13 * 60)) * 60; // a minute of the 13 hours
            // Squeezes the 13 hours into the part gone by. At 14:31 the span is 23400 of 46800
            // seconds, so a draw of 18:00 (36000 seconds in) lands at 18000 seconds, 13:00. On a
            // full day the draw is unchanged.
            if (open > 0)
                times.append(opens.addSecs(into * open / (13 * 3600)));
        }
        if (times.isEmpty())
            continue;
        // The shift's opening and closing times are taken from the first and last entries, so the
        // list must be in order.
        std::sort(times.begin(), times.end());
        // Sellers take turns by day; with two of them, today and every second day before it go to
        // the lower id.
        std::optional<AuthUser> seller = storedUser(db, sellers.at(back % sellers.size()));
        if (!seller)
            return false;
        // Set on this copy only, to match the terminal of the shift inserted below.
        seller->defaultPosTerminalId = 1;
        const QDateTime opened = times.first().addSecs(-600);
        const double opening = 1000;
        if (!seedRun(query,
                QStringLiteral("INSERT INTO shifts (pos_terminal_id, user_id, start_time, opening_balance, status,"
                               " created_at, updated_at) VALUES (1, ?, ?, ?, 'open', ?, ?)"),
                { seller->id, shopTimeText(opened), opening, shopTimeText(opened), shopTimeText(opened) }, error))
            return false;
        const qint64 shift = query.lastInsertId().toLongLong();
        // Tracks what the drawer should hold: the opening float plus cash bills. `sold` adds up
        // bills of every method.
        double cash = opening;
        double sold = 0;
        for (const QDateTime &time : std::as_const(times)) {
            QJsonArray items;
            double total = 0;
            const int lines = 1 + int(random.bounded(3));
            for (int l = 0; l < lines; ++l) {
                const SeedProduct &p = products.at(random.bounded(products.size()));
                const int quantity = 1 + int(random.bounded(4));
                total += money(p.price * quantity);
                items.append(
                    QJsonObject { { QStringLiteral("product_id"), p.id }, { QStringLiteral("quantity"), quantity },
                        { QStringLiteral("price"), p.price }, { QStringLiteral("use_tax"), p.useTax } });
            }
            // The bill comes to its goods as the shop's VAT rule sums them, line by line.
            total = SaleFigures::of(items, 0, 0, rates).goods;
            // The first method in the list is treated as cash, here and in the drawer count below.
            const qint64 method = methods.at(random.bounded(methods.size()));
            // Cash is tendered in notes of 100 with the change handed back; other methods pay exact.
            const double tendered = method == methods.first() ? std::ceil(total / 100.0) * 100.0 : total;
            // A cash bill of 230 is tendered as 300 with 70 change; one of exactly 200 gives no
            // change.
            QJsonObject body { { QStringLiteral("items"), items },
                { QStringLiteral("payments"),
                    QJsonArray { QJsonObject {
                        { QStringLiteral("method_id"), method }, { QStringLiteral("amount"), tendered } } } },
                { QStringLiteral("total"), total }, { QStringLiteral("received_amount"), tendered },
                { QStringLiteral("change_amount"), money(tendered - total) }, { QStringLiteral("shift_id"), shift } };
            if (random.bounded(3) == 0)
                body.insert(QStringLiteral("customer_id"), customers.at(random.bounded(customers.size())));
            // With no workers the test stops before its draw, so the sequence after it differs
            // from a shop that has some.
            if (!workers.isEmpty() && random.bounded(2) == 0)
                body.insert(QStringLiteral("worker_id"), workers.at(random.bounded(workers.size())));
            if (!std::holds_alternative<QJsonObject>(SaleRoutes::record(db, body, seller, time))) {
                if (error)
                    *error = QStringLiteral("a demo sale was refused");
                return false;
            }
            // The bill is added, not the notes tendered: 300 in and 70 back leaves 230.
            if (method == methods.first())
                cash += total;
            sold += total;
        }
        // Ten minutes after the last bill, but not past now, which matters only for today's shift.
        const QDateTime closed = std::min(times.last().addSecs(600), now);
        if (!seedRun(query,
                QStringLiteral(
                    "UPDATE shifts SET status = 'closed', end_time = ?, closing_balance = ?, total_sales = ?,"
                    " updated_at = ? WHERE id = ?"),
                { shopTimeText(closed), money(cash), money(sold), shopTimeText(closed), shift }, error))
            return false;
    }

    // The received purchases, in one transaction.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    qint64 order = 0;
    // Every third day from the oldest: 30 days give orders 29, 26 and so on down to 2 days ago.
    for (int back = days - 1; back >= 0; back -= 3) {
        const QDateTime received(today.addDays(-back), QTime(10, 0), ShopDay::zone());
        // Goods arrive at 10:00, so an order for today is left out before then. It uses up no
        // order number, as the counter moves only below.
        if (received > now)
            continue;
        const QString number = QStringLiteral("PO-DEMO-") + QString::number(++order).rightJustified(4, u'0');
        double total = 0;
        QList<QVariantList> lines;
        // The limit is drawn afresh at each test, which gives 2 to 4 lines and spends a draw each
        // time.
        for (int l = 0; l < 2 + int(random.bounded(3)); ++l) {
            const SeedProduct &p = products.at(random.bounded(products.size()));
            // Whole packs of six, from 6 to 30 pieces.
            const qint64 quantity = 6 * (1 + qint64(random.bounded(5)));
            total += double(quantity) * p.cost;
            lines.append({ p.id, quantity, p.cost });
        }
        // Subtotal and tax are rounded before they are added, so the stored total equals the two
        // stored parts: 1200 and 84 give 1284. With no supplier of that name MIN(id) yields NULL,
        // while the name is still stored.
        if (!seedRun(query,
                QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, supplier_name, status, order_date,"
                               " subtotal, tax, total_amount, received_at, created_at, updated_at)"
                               " VALUES (?, (SELECT MIN(id) FROM suppliers WHERE name = ?), ?, 'received', ?, ?, ?, ?,"
                               " ?, ?, ?)"),
                { number, QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"), QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"),
                    received.addDays(-1).date().toString(QStringLiteral("yyyy-MM-dd")), money(total),
                    money(total * 0.07), money(money(total) + money(total * 0.07)), shopTimeText(received),
                    shopTimeText(received.addDays(-1)), shopTimeText(received) },
                error)) {
            // Undoes the orders of earlier turns too; shifts and bills were written before this
            // transaction began and stay.
            db.rollback();
            return false;
        }
        // Must be read before `query` is used again for the stock and the order's lines.
        const qint64 id = query.lastInsertId().toLongLong();
        // Its purchase invoice: the goods' cost before VAT, 7 % on top.
        if (!TaxReportRoutes::addPurchase(db, number, QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"),
                shopTimeText(received.addDays(-1)), money(total), money(total * 0.07))) {
            db.rollback();
            return false;
        }
        // The goods came into the default location's stock.
        QJsonArray intoStock;
        // The sign is turned because lowerStock subtracts: lowering by -12 adds 12 pieces.
        for (const QVariantList &line : std::as_const(lines))
            intoStock.append(QJsonObject { { QStringLiteral("product_id"), line.at(0).toLongLong() },
                { QStringLiteral("quantity"), -line.at(1).toDouble() } });
        if (!SaleRoutes::lowerStock(query, 1, intoStock, shopTimeText(received))) {
            db.rollback();
            return false;
        }
        // Each line holds product, quantity and unit cost in that order; the quantity is stored
        // twice, as ordered and as fully received.
        for (const QVariantList &line : std::as_const(lines))
            if (!seedRun(query,
                    QStringLiteral("INSERT INTO purchase_order_items (purchase_order_id, product_id, quantity,"
                                   " unit_cost, total, received_quantity) VALUES (?, ?, ?, ?, ?, ?)"),
                    { id, line.at(0), line.at(1), line.at(2), money(line.at(1).toDouble() * line.at(2).toDouble()),
                        line.at(1) },
                    error)) {
                db.rollback();
                return false;
            }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace standin
