/*
 * Fills a database with made-up trading: customers, several sales a day and a received purchase
 * order every third day. The products, sellers, payment methods and workers already stored are
 * read into lists first, and the inserted rows are built from those lists. One generator with a
 * fixed seed makes the choices, so the order of its calls is part of the result: an extra draw
 * changes the figures that follow. Customers go in first, then sales, then purchase orders, inside
 * one transaction that a failed insert rolls back.
 */
#include "demo_sales.h"

#include "report_routes.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "sale_figures.h"
#include "shop_day.h"
#include "tax_report_routes.h"
#include "worker_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// Holds the product columns in memory, since the query that reads them is reused for other
// statements. The field order must match the SELECT in seed(), whose values fill it by position.
struct SeedProduct
{
    qint64 id = 0;
    QString name;
    double price = 0;
    double cost = 0;
};

// Runs one statement with its bound values; on failure `error`, which may be null, gets the
// driver's message followed by the SQL in brackets. Rolling back is left to the caller, as some
// calls come before the transaction.
bool seedRun(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    if (ResourceSql::run(query, sql, values))
        return true;
    if (error)
        *error = query.lastError().text() + QStringLiteral(" [") + sql + u']';
    return false;
}

QString shopText(const QDateTime &time)
{
    return ShopDay::text(time);
}

} // namespace

bool DemoSales::seed(QSqlDatabase &db, int days, const QDateTime &now, QString *error)
{
    if (!ReportRoutes::ensurePurchaseSchema(db)) {
        if (error)
            *error = QStringLiteral("cannot create the purchase tables");
        return false;
    }
    QSqlQuery query(db);
    QList<SeedProduct> products;
    if (!seedRun(query, QStringLiteral("SELECT id, name, price, cost FROM products ORDER BY id LIMIT 12"), {}, error))
        return false;
    while (query.next())
        products.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toDouble(),
            query.value(3).toDouble() });
    QList<qint64> sellers;
    if (!seedRun(query, QStringLiteral("SELECT id FROM users WHERE username IN ('manager', 'cashier') ORDER BY id"), {},
            error))
        return false;
    while (query.next())
        sellers.append(query.value(0).toLongLong());
    // Without products or sellers nothing can be sold, and that counts as success. The code below
    // relies on this check, as `n % sellers.size()` would otherwise divide by zero.
    if (products.isEmpty() || sellers.isEmpty())
        return true;

    // Each bill is paid by one of the shop's first methods and, now and then, put down to a worker.
    QList<std::pair<qint64, QString>> methods;
    if (!seedRun(query, QStringLiteral("SELECT id, name FROM payment_methods WHERE is_active = 1 ORDER BY id LIMIT 3"),
            {}, error))
        return false;
    while (query.next())
        methods.append({ query.value(0).toLongLong(), query.value(1).toString() });
    QList<qint64> workers;
    if (!WorkerRoutes::ensureSchema(db)
        || !seedRun(query, QStringLiteral("SELECT id FROM workers WHERE is_active = 1 ORDER BY id"), {}, error))
        return false;
    while (query.next())
        workers.append(query.value(0).toLongLong());
    const SaleFigures::Rates rates = SaleFigures::ratesOf(db);

    db.transaction();
    const QString stamp = shopText(now);
    QList<qint64> customers;
    for (const char *name : { "คุณสมชาย ใจดี", "คุณวิไล รักษ์ดี", "ร้านป้าแดง" }) {
        if (!seedRun(query,
                QStringLiteral("INSERT INTO customers (name, phone, created_at, updated_at) VALUES (?, '', ?, ?)"),
                { QString::fromUtf8(name), stamp, stamp }, error)) {
            db.rollback();
            return false;
        }
        customers.append(query.lastInsertId().toLongLong());
    }

    // The constant seed gives the same sequence at each run. Some draws are conditional, such as
    // the one for a worker, so different stored data can still lead to different figures.
    QRandomGenerator random(20'240'301);
    qint64 bill = 0;
    const QDate today = now.toTimeZone(ShopDay::zone()).date();
    // Goes from the oldest day to today: with `days` at 3, `back` is 2, 1, 0. With `days` at 0
    // neither this loop nor the one for orders runs, and just the customers are added.
    for (int back = days - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        const QDateTime midnight(day, QTime(0, 0), ShopDay::zone());
        const int count = 4 + int(random.bounded(6));
        for (int n = 0; n < count; ++n) {
            // Draws a time from 08:00 to 19:59. For today it is scaled to the time gone by: at
            // 15:00 a draw of 12:00 becomes 43200 * 54000 / 86400 = 27000 seconds, or 07:30.
            // Multiplying before dividing matters, since 43200 / 86400 is 0 in integers.
            const QTime at(8 + int(random.bounded(12)), int(random.bounded(60)));
            // Today's bills fall in the part of the shop's day gone by, so that "today" has sales
            // at any hour, just after midnight too.
            const QDateTime time = day == today
                ? midnight.addSecs(qint64(at.msecsSinceStartOfDay() / 1000) * midnight.secsTo(now) / 86400)
                : QDateTime(day, at, ShopDay::zone());
            QJsonArray items;
            double total = 0;
            const int lines = 1 + int(random.bounded(3));
            for (int l = 0; l < lines; ++l) {
                const SeedProduct &p = products.at(random.bounded(products.size()));
                const int quantity = 1 + int(random.bounded(4));
                const double lineTotal = money(p.price * quantity);
                total += lineTotal;
                items.append(
                    QJsonObject { { QStringLiteral("product_id"), p.id }, { QStringLiteral("product_name"), p.name },
                        { QStringLiteral("quantity"), quantity }, { QStringLiteral("price"), p.price },
                        { QStringLiteral("total"), lineTotal }, { QStringLiteral("use_tax"), true } });
            }
            const qint64 seller = sellers.at(n % sellers.size());
            const QVariant customer
                = random.bounded(3) == 0 ? QVariant(customers.at(random.bounded(customers.size()))) : QVariant();
            // The counter runs on over all days, so the seventh bill is DEMO-00007, and it starts
            // again with each call.
            const QString number = QStringLiteral("DEMO-") + QString::number(++bill).rightJustified(5, u'0');
            const SaleFigures figures = SaleFigures::of(items, 0, money(total), rates);
            // The JSON record repeats the number, seller, total and time held in the columns of
            // the row, so a change to one has to be made to the other. The customer is held in the
            // column alone.
            QJsonObject record { { QStringLiteral("bill_number"), number }, { QStringLiteral("items"), items },
                { QStringLiteral("total"), money(total) }, { QStringLiteral("subtotal"), figures.subtotal },
                { QStringLiteral("tax"), figures.tax }, { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("user_id"), seller }, { QStringLiteral("created_at"), shopText(time) } };
            const std::pair<qint64, QString> method
                = methods.isEmpty() ? std::pair<qint64, QString> {} : methods.at(random.bounded(methods.size()));
            if (!methods.isEmpty())
                record.insert(QStringLiteral("payments"),
                    QJsonArray { QJsonObject { { QStringLiteral("method_id"), method.first },
                        { QStringLiteral("method_name"), method.second },
                        { QStringLiteral("amount"), money(total) } } });
            if (!workers.isEmpty() && random.bounded(2) == 0)
                record.insert(QStringLiteral("worker_id"), workers.at(random.bounded(workers.size())));
            // The payment row is tried only once the sale is stored. lastInsertId() is evaluated
            // as an argument, before the same query runs the second statement, so it still gives
            // the sale's id.
            if (!seedRun(query,
                    QStringLiteral("INSERT INTO sales (bill_number, user_id, customer_id, total_amount, created_at,"
                                   " record) VALUES (?, ?, ?, ?, ?, ?)"),
                    { number, seller, customer, money(total), shopText(time),
                        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) },
                    error)
                || (!methods.isEmpty()
                    && !seedRun(query,
                        QStringLiteral("INSERT INTO sale_payments (sale_id, payment_method_id, amount,"
                                       " received_amount, change_amount) VALUES (?, ?, ?, ?, 0)"),
                        { query.lastInsertId(), method.first, money(total), money(total) }, error))) {
                db.rollback();
                return false;
            }
        }
    }

    qint64 order = 0;
    // Counts in threes from the oldest day: 30 days give `back` 29, 26 and so on down to 2, ten
    // orders.
    for (int back = days - 1; back >= 0; back -= 3) {
        const QDateTime received(today.addDays(-back), QTime(10, 0), ShopDay::zone());
        // Only today's delivery can lie ahead, when it is not yet 10:00 in the shop. It is passed
        // over before the counter moves, so the order numbers have no gap.
        if (received > now)
            continue;
        const QString number = QStringLiteral("PO-DEMO-") + QString::number(++order).rightJustified(4, u'0');
        double total = 0;
        QList<QVariantList> lines;
        // The limit is drawn anew at each test, which gives two to four lines. Moving the draw out
        // of the condition would shift the random sequence.
        for (int l = 0; l < 2 + int(random.bounded(3)); ++l) {
            const SeedProduct &p = products.at(random.bounded(products.size()));
            const qint64 quantity = 6 * (1 + qint64(random.bounded(5)));
            total += double(quantity) * p.cost;
            lines.append({ p.id, quantity, p.cost });
        }
        // MIN(id) yields a single value even if several suppliers share the name, and NULL if none
        // has it. The order is dated the day before its delivery. Goods of 1000 give a tax of 70
        // and a total of 1070.
        if (!seedRun(query,
                QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, supplier_name, status, order_date,"
                               " subtotal, tax, total_amount, received_at, created_at, updated_at)"
                               " VALUES (?, (SELECT MIN(id) FROM suppliers WHERE name = ?), ?, 'received', ?, ?, ?, ?,"
                               " ?, ?, ?)"),
                { number, QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"), QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"),
                    received.addDays(-1).date().toString(QStringLiteral("yyyy-MM-dd")), money(total),
                    money(total * 0.07), money(money(total) + money(total * 0.07)), shopText(received),
                    shopText(received.addDays(-1)), shopText(received) },
                error)) {
            db.rollback();
            return false;
        }
        // Read now, because the query is reused for the order's lines.
        const qint64 id = query.lastInsertId().toLongLong();
        // Its purchase invoice: the goods' cost before VAT, 7 % on top.
        if (!TaxReportRoutes::addPurchase(db, number, QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"), shopText(received),
                money(total), money(total * 0.07))) {
            db.rollback();
            return false;
        }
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
