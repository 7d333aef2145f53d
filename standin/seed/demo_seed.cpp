/*
 * Fills an empty shop database with demo rows and can later add numbered sample products.
 * DemoSeed::seed opens one transaction in which the fixed rows come first, then the generated
 * products, then the route classes' own seeds. Both product paths go through ProductWriter, which
 * stores a product together with one price per price list. The fixed rows refer to each other by
 * assumed ids, counted from 1 in insertion order, so the order of the inserts and of the tables
 * below is part of the data. Within that transaction a false from one step skips the rest and
 * rolls everything back.
 */
#include "seed/demo_seed.h"

#include "routes/counter_routes.h"
#include "routes/customer_routes.h"
#include "routes/stock_routes.h"

#include "ean13.h"
#include "password_hash.h"
#include "resource_sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <cmath>
#include <functional>

namespace standin {

namespace {

// One hand-written catalogue row. Names and units are UTF-8 and are read with fromUtf8, while the
// sku is plain ASCII and is read with fromLatin1.
struct DemoProduct
{
    const char *name;
    const char *sku;
    double price;
    double cost;
    // Written unchanged as category_id, so it is right only while the categories table hands out
    // ids 1, 2, 3 and 4 in array order.
    int category; // 1-based position in kDemoCategories
    double stock;
    const char *unit;
};

// Append new categories at the end: inserting one in the middle shifts the ids that kProducts
// refers to.
const char *const kDemoCategories[] = { "เครื่องดื่ม", "ขนมขบเคี้ยว", "ของใช้ในบ้าน", "อาหารแห้ง" };

// Position matters here too. The running number in the barcode follows it, and the packaging rows
// in seedFixedRows name products 1 and 2 by id, so a new first row would move the packs to another
// product.
const DemoProduct kProducts[] = {
    { "น้ำดื่ม 600 มล.", "DRK-001", 7.0, 4.5, 1, 120, "ขวด" },
    { "Green Tea 500 ml", "DRK-002", 20.0, 13.0, 1, 60, "ขวด" },
    { "กาแฟเย็นกระป๋อง", "DRK-003", 15.0, 10.0, 1, 48, "กระป๋อง" },
    { "Orange Juice 1 L", "DRK-004", 55.0, 38.0, 1, 24, "กล่อง" },
    { "มันฝรั่งทอด รสดั้งเดิม", "SNK-001", 30.0, 21.0, 2, 40, "ซอง" },
    { "Chocolate Wafer", "SNK-002", 12.0, 7.5, 2, 80, "ชิ้น" },
    { "ข้าวเกรียบกุ้ง", "SNK-003", 20.0, 12.0, 2, 35, "ซอง" },
    { "สบู่ก้อน 70 ก.", "HOM-001", 18.0, 11.0, 3, 50, "ก้อน" },
    { "Dishwashing Liquid 500 ml", "HOM-002", 39.0, 26.0, 3, 30, "ขวด" },
    { "บะหมี่กึ่งสำเร็จรูป รสต้มยำ", "FOD-001", 6.0, 4.0, 4, 200, "ซอง" },
    { "ข้าวหอมมะลิ 5 กก.", "FOD-002", 189.0, 150.0, 4, 15, "ถุง" },
    { "Fish Sauce 700 ml", "FOD-003", 25.0, 17.0, 4, 40, "ขวด" },
};

// Price list id -> share of the base price.
struct DemoPricelist
{
    const char *name;
    const char *description;
    bool isDefault;
    // Multiplies the base price, so 0.9 turns 7.00 into 6.30.
    double factor;
};
// ProductWriter matches these rows to the stored lists by position in id order, not by name, so
// this order has to stay the insertion order.
const DemoPricelist kPricelists[] = {
    { "ราคาหน้าร้าน", "ราคาขายหน้าร้าน", true, 1.0 },
    { "ราคาส่ง", "ราคาสำหรับลูกค้าขายส่ง", false, 0.9 },
};

// Rounds to two decimals, so that a product such as 24.5 * 0.7 is stored as 17.15 and not with a
// binary tail.
double roundSatang(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Runs one statement and, on failure, puts the database's message and the SQL text into the error
// string, which may be null. On success the query stays usable by the caller, who reads its rows
// or its lastInsertId before running the next statement on it.
bool seedExec(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    if (ResourceSql::run(query, sql, values))
        return true;
    if (error)
        *error = query.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    return false;
}

// Inserts products and their price-list prices with two prepared statements.
class ProductWriter final
{
public:
    // The connection is held by reference and must outlive the writer. One timestamp is kept for
    // every row the writer stores.
    ProductWriter(QSqlDatabase &db, QString now)
        : m_db(db)
        , m_product(db)
        , m_price(db)
        , m_now(std::move(now))
    {
    }

    // Has to succeed once before the first write. It reads the price lists only at this moment, so
    // lists inserted later get no prices, and a second call would append the same ids again and
    // make write insert each price twice.
    bool prepare(QString *error)
    {
        QSqlQuery lists(m_db);
        if (!seedExec(lists, QStringLiteral("SELECT id FROM pricelists ORDER BY id"), {}, error))
            return false;
        while (lists.next())
            m_pricelistIds.append(lists.value(0).toLongLong());
        // The second statement is prepared only if the first one succeeded. At most one of the two
        // therefore has an error, and joining both texts below yields just that one.
        const bool ok = m_product.prepare(QStringLiteral(
                            "INSERT INTO products (name, barcode, sku, price, cost, category_id, stock_quantity, unit,"
                            " min_stock, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            && m_price.prepare(QStringLiteral(
                "INSERT INTO product_pricelist_prices (product_id, pricelist_id, price, created_at, updated_at)"
                " VALUES (?, ?, ?, ?, ?)"));
        if (!ok && error)
            *error = m_product.lastError().text() + m_price.lastError().text();
        return ok;
    }

    // Stores the product first, because its new id is needed by the price rows. A failure on a
    // price leaves the product row already inserted, so callers run this inside a transaction and
    // abandon it on false. With no price lists it stores the product alone and succeeds.
    bool write(const QString &name, const QString &barcode, const QString &sku, double price, double cost,
        qint64 categoryId, double stock, const QString &unit, QString *error)
    {
        // The order must match the column list in prepare, since binding is by position. The fixed
        // 5 is min_stock.
        const QVariant values[] = { name, barcode, sku, price, cost, categoryId, stock, unit, qint64(5), m_now, m_now };
        for (int i = 0; i < int(std::size(values)); ++i)
            m_product.bindValue(i, values[i]);
        if (!m_product.exec()) {
            if (error)
                *error = m_product.lastError().text();
            return false;
        }
        // Taken from the product statement, which the price inserts below do not touch because
        // they run on a query of their own.
        const qint64 productId = m_product.lastInsertId().toLongLong();
        for (qsizetype i = 0; i < m_pricelistIds.size(); ++i) {
            // A list beyond those in kPricelists gets the full base price. For a product at 55.00
            // the first list stores 55.00, the second 49.50 and a third would store 55.00.
            const double factor = i < qsizetype(std::size(kPricelists)) ? kPricelists[i].factor : 1.0;
            m_price.bindValue(0, productId);
            m_price.bindValue(1, m_pricelistIds[i]);
            m_price.bindValue(2, roundSatang(price * factor));
            m_price.bindValue(3, m_now);
            m_price.bindValue(4, m_now);
            if (!m_price.exec()) {
                if (error)
                    *error = m_price.lastError().text();
                return false;
            }
        }
        return true;
    }

private:
    QSqlDatabase &m_db;
    QSqlQuery m_product;
    QSqlQuery m_price;
    QString m_now;
    QList<qint64> m_pricelistIds;
};

// Writes the rows a shop needs, parents before children: the terminal names stock location 1, the
// users name terminal 1, and the products need categories and price lists. The literal ids hold
// only in a database whose tables are still empty. It stops at the first failed insert and leaves
// undoing to the caller's transaction.
bool seedFixedRows(QSqlDatabase &db, const QString &shopName, const QString &now, QString *error)
{
    QSqlQuery q(db);
    if (!seedExec(q,
            QStringLiteral("INSERT INTO stock_locations (name, description, is_default, created_at, updated_at)"
                           " VALUES (?, ?, 1, ?, ?)"),
            { QStringLiteral("คลังหน้าร้าน"), QStringLiteral("สต็อกของหน้าร้าน"), now, now }, error))
        return false;
    if (!seedExec(q,
            QStringLiteral("INSERT INTO pos_terminals (name, description, stock_location_id, printer_name,"
                           " created_at, updated_at) VALUES (?, ?, 1, NULL, ?, ?)"),
            { QStringLiteral("POS-01"), QStringLiteral("เครื่องขายหน้าร้าน"), now, now }, error))
        return false;

    for (const DemoUser &user : DemoSeed::users()) {
        // Each account gets its own salt, and the same salt must go into the hash and into the
        // row, or the password could not be checked later. The clear text itself is not stored.
        const QString salt = PasswordHash::newSalt();
        if (!seedExec(q,
                QStringLiteral("INSERT INTO users (username, password_hash, password_salt, role, shop_name,"
                               " default_pos_terminal_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
                { user.username, PasswordHash::hash(salt, user.password), salt, user.role, shopName, now, now }, error))
            return false;
    }

    for (const char *name : kDemoCategories) {
        if (!seedExec(q, QStringLiteral("INSERT INTO categories (name, created_at, updated_at) VALUES (?, ?, ?)"),
                { QString::fromUtf8(name), now, now }, error))
            return false;
    }
    for (const DemoPricelist &list : kPricelists) {
        if (!seedExec(q,
                QStringLiteral("INSERT INTO pricelists (name, description, is_default, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                { QString::fromUtf8(list.name), QString::fromUtf8(list.description), qint64(list.isDefault ? 1 : 0),
                    now, now },
                error))
            return false;
    }

    struct Method
    {
        const char *name;
        const char *code;
        bool system;
    };
    // The order gives both display_order and, in an empty table, the id. The demo sales pay with
    // method 1 as cash and 2 as transfer, so new methods belong at the end.
    const Method methods[]
        = { { "เงินสด", "cash", true }, { "โอนเงิน", "transfer", false }, { "QR พร้อมเพย์", "qr", false } };
    qint64 order = 1;
    for (const Method &method : methods) {
        if (!seedExec(q,
                QStringLiteral("INSERT INTO payment_methods (name, code, is_system, display_order, created_at,"
                               " updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                { QString::fromUtf8(method.name), QString::fromUtf8(method.code), qint64(method.system ? 1 : 0),
                    order++, now, now },
                error))
            return false;
    }

    // Created after the price lists are in, because prepare collects their ids.
    ProductWriter writer(db, now);
    if (!writer.prepare(error))
        return false;
    // Running number inside the barcode, 1 to 12 here. It must stay below kGeneratedBase, where
    // the generated products' numbers begin.
    qint64 number = 1;
    for (const DemoProduct &p : kProducts) {
        if (!writer.write(QString::fromUtf8(p.name), Ean13::fromNumber(u"885", number++), QString::fromLatin1(p.sku),
                p.price, p.cost, p.category, p.stock, QString::fromUtf8(p.unit), error))
            return false;
    }
    // Packaging units of the first two products; the last one no longer sold.
    struct Unit
    {
        // Row id of the product, which equals its 1-based position in kProducts in a fresh
        // database.
        qint64 product;
        const char *name;
        double quantity;
        double price;
        bool active;
        const char *barcode;
    };
    // Valid EAN-13 codes, clear of the products' own (885 + their running number 1-12).
    const Unit units[] = { { 1, "แพ็ค 6", 6, 90, true, "8850000000607" }, { 1, "ลัง 24", 24, 340, true, "8850000002403" },
        { 2, "แพ็ค 12 (เลิกขาย)", 12, 150, false, "8850000001204" } };
    for (const Unit &unit : units) {
        if (!seedExec(q,
                QStringLiteral("INSERT INTO product_packagings (product_id, name, quantity_per_package,"
                               " price_per_package, barcode, is_active, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { unit.product, QString::fromUtf8(unit.name), unit.quantity, unit.price,
                    QString::fromLatin1(unit.barcode), qint64(unit.active ? 1 : 0), now, now },
                error))
            return false;
    }
    return true;
}

// Adds count products numbered after the highest generated one, so it can be called repeatedly
// without reusing a barcode or sku. It needs at least one category, and a count of zero or less is
// a success that writes nothing. The caller supplies the transaction.
bool writeGenerated(QSqlDatabase &db, int count, const QString &now, QString *error)
{
    if (count <= 0)
        return true;
    QSqlQuery q(db);
    // Continue after the highest generated number already stored.
    if (!seedExec(q,
            QStringLiteral(
                "SELECT MAX(CAST(substr(barcode, 4, 9) AS INTEGER)) FROM products"
                " WHERE length(barcode) = 13 AND barcode GLOB '8851[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"),
            {}, error)
        || !q.next())
        return false;
    // Characters 4 to 12 of the barcode hold kGeneratedBase + n, without the prefix and the check
    // digit. A highest value of 100000012 gives 12 + 1 = 13; MAX over no matching rows is NULL and
    // numbering starts at 1.
    const qint64 first = q.value(0).isNull() ? 1 : q.value(0).toLongLong() - DemoSeed::kGeneratedBase + 1;
    // Keeps kGeneratedBase + n below 200000000, so the digit after 885 stays 1 and the search
    // above still finds the product next time.
    if (first + count >= DemoSeed::kGeneratedBase) {
        if (error)
            *error = QStringLiteral("too many generated products");
        return false;
    }
    QList<qint64> categoryIds;
    if (!seedExec(q, QStringLiteral("SELECT id FROM categories ORDER BY id"), {}, error))
        return false;
    while (q.next())
        categoryIds.append(q.value(0).toLongLong());
    // Checked here because the category is picked with a modulo by this list's size, which must
    // not be zero.
    if (categoryIds.isEmpty()) {
        if (error)
            *error = QStringLiteral("no category for generated products");
        return false;
    }

    ProductWriter writer(db, now);
    if (!writer.prepare(error))
        return false;
    for (qint64 n = first; n < first + count; ++n) {
        // Padded to six digits, as in 000013; longer numbers are kept whole.
        const QString number = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        const QString name
            = (n % 2 == 0) ? QStringLiteral("สินค้าตัวอย่าง ") + number : QStringLiteral("Sample item ") + number;
        // The values depend on n alone, so a given number always yields the same product. For n =
        // 2 the price is 10 + 14 + 0.50 = 24.50, the cost 17.15, the stock 2 and the category the
        // second in the list. Prices range from 10.00 to 493.75.
        const double price = 10.0 + double((n * 7) % 490) + double(n % 4) * 0.25;
        if (!writer.write(name, Ean13::fromNumber(u"885", DemoSeed::kGeneratedBase + n),
                QStringLiteral("GEN-") + number, price, roundSatang(price * 0.7),
                categoryIds[(n - 1) % categoryIds.size()], double(n % 100), QStringLiteral("ชิ้น"), error))
            return false;
    }
    return true;
}

// Commits only if work returns true, and rolls back if work or the commit fails. The work must not
// begin a transaction itself, as SQLite does not nest them.
bool inTransaction(QSqlDatabase &db, QString *error, const std::function<bool()> &work)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!work() || !db.commit()) {
        // A message already set by work is more precise and is kept. The caller should pass in an
        // empty string, since older text would hide the database's message. It is read before the
        // rollback, which may replace the last error.
        if (error && error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

// Built once on first use and shared. The order decides the user ids in a fresh database: the demo
// shifts rely on 2 being the manager, 3 the cashier and 4 the supervisor.
const QList<DemoUser> &DemoSeed::users()
{
    static const QList<DemoUser> accounts {
        { QStringLiteral("admin"), QStringLiteral("admin1234"), QStringLiteral("admin") },
        { QStringLiteral("manager"), QStringLiteral("manager1234"), QStringLiteral("manager") },
        { QStringLiteral("cashier"), QStringLiteral("cashier1234"), QStringLiteral("cashier") },
        { QStringLiteral("supervisor"), QStringLiteral("supervisor1234"), QStringLiteral("supervisor") },
    };
    return accounts;
}

// A query that fails, for instance because the table does not exist, also gives false.
bool DemoSeed::isSeeded(QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM users")) && q.next() && q.value(0).toLongLong() > 0;
}

bool DemoSeed::seed(QSqlDatabase &db, const QString &shopName, int extraProducts, QString *error)
{
    // Taken once, so the rows written with it share the same creation time.
    const QString now = ResourceSql::nowText();
    return inTransaction(db, error, [&] {
        return seedFixedRows(db, shopName, now, error) && writeGenerated(db, extraProducts, now, error)
            && CounterRoutes::seed(db, now, error) && StockRoutes::seed(db, error)
            && CustomerRoutes::seed(db, now, error);
    });
}

// Needs the categories and price lists in place, and opens no transaction, so both inserts belong
// to whatever the caller has open. Unlike ProductWriter it stores the same 120.00 in every list,
// without the wholesale factor.
bool DemoSeed::seedWeighedProduct(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    const double price = 120.0;
    if (!seedExec(query,
            QStringLiteral("INSERT INTO products (name, barcode, sku, price, cost, category_id, stock_quantity, unit,"
                           " is_weight, created_at, updated_at) VALUES (?, ?, 'WGT-001', ?, 90,"
                           " (SELECT MIN(id) FROM categories), 50, ?, 1, ?, ?)"),
            { QStringLiteral("หมูสับ (ชั่งน้ำหนัก)"), QString::fromLatin1(kWeighedCode), price, QStringLiteral("กก."), now,
                now },
            error))
        return false;
    // Must be read before the query is reused for the prices. The next statement writes one row
    // per price list through its SELECT.
    const qint64 id = query.lastInsertId().toLongLong();
    return seedExec(query,
        QStringLiteral("INSERT INTO product_pricelist_prices (product_id, pricelist_id, price, created_at,"
                       " updated_at) SELECT ?, id, ?, ?, ? FROM pricelists"),
        { id, price, now, now }, error);
}

// On a shop filled by seed, StockRoutes::seed runs here once more, so it has to cope with products
// it has already handled.
bool DemoSeed::addGeneratedProducts(QSqlDatabase &db, int count, QString *error)
{
    const QString now = ResourceSql::nowText();
    return inTransaction(
        db, error, [&] { return writeGenerated(db, count, now, error) && StockRoutes::seed(db, error); });
}

} // namespace standin
