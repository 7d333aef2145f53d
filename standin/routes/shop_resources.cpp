/*
 * Describes five shop resources (categories, products, price lists, payment methods and POS
 * terminals) as data and hands them to the registry. Each definition names its table, its columns
 * and what to search, filter or protect. Work that columns cannot express sits in hooks: decorate
 * adds nested data to records that were read, afterWrite stores nested data or adjusts other rows
 * once an id exists, and deleteBlockers names reasons against a delete. Prices live in one table
 * between products and price lists, which is read from both sides but written from the product's.
 */
#include "routes/shop_resources.h"

#include "json_reply.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "routes/product_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlQuery>

namespace standin {

namespace {

using F = ColumnFlag;

// Every table here carries these times; ReadOnly marks them as kept by the server and not taken
// from a body.
Column timestamp(const QString &name)
{
    return Column { name, ColumnType::DateTime, F::ReadOnly };
}

// Appends "pricelist_prices" to each product, reading the prices in batches of ids.
void addPricelistPrices(QSqlDatabase &db, QList<QJsonObject> &records, RecordScope)
{
    // A batch comes back in price list order with its products mixed, so the prices are collected
    // by product id first and attached at the end.
    QHash<qint64, QJsonArray> byProduct;
    // Each id is one bound value, and SQLite limits how many a statement may have. 1,200 products
    // take three queries, of 500, 500 and 200 ids.
    constexpr qsizetype kBatch = 500;
    for (qsizetype start = 0; start < records.size(); start += kBatch) {
        const qsizetype end = qMin(records.size(), start + kBatch);
        QVariantList ids;
        for (qsizetype i = start; i < end; ++i)
            ids.append(records[i].value(QStringLiteral("id")).toInteger());
        // Only question marks are joined into the SQL, one per id; the ids themselves are bound.
        QStringList marks(ids.size(), QStringLiteral("?"));
        QSqlQuery query(db);
        // The rows are read once from first to last, so the query need not keep earlier ones in
        // memory.
        query.setForwardOnly(true);
        // The inner JOIN leaves out a price whose price list no longer exists, as it would have no
        // name to show.
        ResourceSql::run(query,
            QStringLiteral("SELECT pp.id, pp.product_id, pp.pricelist_id, pl.name, pp.price,"
                           " pp.created_at, pp.updated_at FROM product_pricelist_prices pp"
                           " JOIN pricelists pl ON pl.id = pp.pricelist_id WHERE pp.product_id IN (")
                + marks.join(u",") + QStringLiteral(") ORDER BY pp.pricelist_id"),
            ids);
        while (query.next()) {
            byProduct[query.value(1).toLongLong()].append(QJsonObject {
                { QStringLiteral("id"), query.value(0).toLongLong() },
                { QStringLiteral("pricelist_id"), query.value(2).toLongLong() },
                { QStringLiteral("pricelist_name"), query.value(3).toString() },
                { QStringLiteral("price"), query.value(4).toDouble() },
                { QStringLiteral("created_at"), query.value(5).toString() },
                { QStringLiteral("updated_at"), query.value(6).toString() },
            });
        }
    }
    // A product without prices gets an empty array, so the key is present on every record and
    // clients need not test for it.
    for (QJsonObject &record : records)
        record.insert(
            QStringLiteral("pricelist_prices"), byProduct.value(record.value(QStringLiteral("id")).toInteger()));
}

// A product body's "pricelist_prices" replaces the product's prices when the key is present.
std::optional<QHttpServerResponse> writePricelistPrices(QSqlDatabase &db, qint64 productId, const QJsonObject &body)
{
    // An absent key or null leaves the stored prices alone, while an empty array passes the checks
    // below and removes them all.
    const QString key = QStringLiteral("pricelist_prices");
    if (!body.contains(key) || body.value(key).isNull())
        return std::nullopt;
    // This function returns none for success and a response for a refusal, which is the opposite
    // of what an optional result usually suggests.
    const auto refuse = [&key](const QString &message) {
        return std::optional<QHttpServerResponse>(JsonReply::validationFailed({ { key, { message } } }));
    };
    if (!body.value(key).isArray())
        return refuse(QStringLiteral("pricelist_prices ต้องเป็นรายการ"));

    // All entries are checked and collected before the first write. If the third of five is bad,
    // the refusal comes while the old prices are still in place.
    QList<QPair<qint64, double>> prices;
    const QJsonArray items = body.value(key).toArray();
    for (const QJsonValue &item : items) {
        // toObject() gives an empty object for an entry that is not one, so the two conversions
        // can run anyway and isObject() below settles the matter.
        const QJsonObject entry = item.toObject();
        QString error;
        const std::optional<QVariant> listId
            = ResourceSql::fromJson(Column { QStringLiteral("pricelist_id"), ColumnType::Integer },
                entry.value(QStringLiteral("pricelist_id")), &error);
        const std::optional<QVariant> price = ResourceSql::fromJson(
            Column { QStringLiteral("price"), ColumnType::Real }, entry.value(QStringLiteral("price")), &error);
        // No result and a null result are different outcomes of the conversion. Both are refused,
        // because a price row needs its list and its amount.
        if (!item.isObject() || !listId || !price || listId->isNull() || price->isNull())
            return refuse(QStringLiteral("pricelist_prices ต้องมี pricelist_id และ price"));
        // Looking the list up lets the refusal name the unknown id, and keeps a price from being
        // stored for a list that is not there.
        QSqlQuery exists(db);
        ResourceSql::run(exists, QStringLiteral("SELECT 1 FROM pricelists WHERE id = ?"), { *listId });
        if (!exists.next())
            return refuse(QStringLiteral("ไม่พบ pricelist ") + listId->toString());
        prices.append({ listId->toLongLong(), price->toDouble() });
    }

    QSqlQuery query(db);
    // The body holds the whole new set: a product priced in lists 1 and 2 whose body names only
    // list 2 loses its price in list 1.
    if (!ResourceSql::run(
            query, QStringLiteral("DELETE FROM product_pricelist_prices WHERE product_id = ?"), { productId }))
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกราคาไม่สำเร็จ"));
    // The rows are written anew, so created_at also shows the time of the last replacement and not
    // of the first price.
    const QString now = ResourceSql::nowText();
    for (const auto &[listId, price] : std::as_const(prices)) {
        // Where a unique key makes two entries for the same list clash, OR REPLACE lets the later
        // one win instead of failing the write.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT OR REPLACE INTO product_pricelist_prices"
                               " (product_id, pricelist_id, price, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                { productId, listId, price, now, now }))
            return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกราคาไม่สำเร็จ"));
    }
    return std::nullopt;
}

// The prices of one price list, for its detail answer.
void addListPrices(QSqlDatabase &db, QList<QJsonObject> &records, RecordScope scope)
{
    // The loop below runs a query per record and returns every price of a list, so it is kept to
    // answers about a single price list.
    if (scope != RecordScope::One)
        return;
    for (QJsonObject &record : records) {
        QJsonArray prices;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The inner JOIN drops prices whose product is gone. The barcode goes through toJson
        // because it is optional, unlike the product's name.
        ResourceSql::run(query,
            QStringLiteral("SELECT pp.id, pp.product_id, pp.pricelist_id, pp.price, pp.created_at,"
                           " pp.updated_at, p.name, p.barcode FROM product_pricelist_prices pp"
                           " JOIN products p ON p.id = pp.product_id WHERE pp.pricelist_id = ?"
                           " ORDER BY pp.product_id"),
            { record.value(QStringLiteral("id")).toInteger() });
        while (query.next()) {
            prices.append(QJsonObject {
                { QStringLiteral("id"), query.value(0).toLongLong() },
                { QStringLiteral("product_id"), query.value(1).toLongLong() },
                { QStringLiteral("pricelist_id"), query.value(2).toLongLong() },
                { QStringLiteral("price"), query.value(3).toDouble() },
                { QStringLiteral("created_at"), query.value(4).toString() },
                { QStringLiteral("updated_at"), query.value(5).toString() },
                { QStringLiteral("product_name"), query.value(6).toString() },
                { QStringLiteral("barcode"), ResourceSql::toJson(ColumnType::Text, query.value(7)) },
            });
        }
        // A price list without prices still gets the key, with an empty array.
        record.insert(QStringLiteral("prices"), prices);
    }
}

// One default price list at a time.
std::optional<QHttpServerResponse> keepSingleDefault(QSqlDatabase &db, qint64 id, const QJsonObject &body)
{
    // Acts only when the body itself sets is_default to true. Saving list 3 as default clears the
    // mark on the others, and the id in the WHERE spares list 3. A body that leaves the key out or
    // sends false changes no other list, so a shop can end up without a default.
    if (body.value(QStringLiteral("is_default")).toBool()) {
        QSqlQuery query(db);
        ResourceSql::run(query, QStringLiteral("UPDATE pricelists SET is_default = 0 WHERE id <> ?"), { id });
    }
    return std::nullopt;
}

} // namespace

ResourceDef ShopResources::categories()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/categories");
    def.table = QStringLiteral("categories");
    def.title = QStringLiteral("หมวดหมู่");
    // product_count is not stored: the subquery counts the products anew for each category read,
    // so no write has to keep it up to date.
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("description"), ColumnType::Text },
        { QStringLiteral("product_count"), ColumnType::Integer, F::ReadOnly,
            QStringLiteral("SELECT COUNT(*) FROM products WHERE products.category_id = categories.id") },
        timestamp(QStringLiteral("created_at")),
        timestamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("description") };
    // Products must belong to a category, so one that products still point at is protected from
    // deletion. The last text names the blocking rows for the user.
    def.blockingReferences = { { QStringLiteral("products"), QStringLiteral("category_id"), QStringLiteral("สินค้า") } };
    return def;
}

ResourceDef ShopResources::products()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/products");
    def.streamsAll = true; // a whole catalogue, of any size
    def.table = QStringLiteral("products");
    def.title = QStringLiteral("สินค้า");
    // The braces hold, in order, the name, the type, the flags, a SELECT for a computed value, the
    // table an id points to, and SQL that fills in a missing value. The computed SELECTs refer to
    // the outer row as products.id or products.category_id, so they depend on the table appearing
    // under its own name in the query. Only stock_quantity is marked Signed, as stock can fall
    // below zero.
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("barcode"), ColumnType::Text, F::Unique },
        { QStringLiteral("sku"), ColumnType::Text },
        { QStringLiteral("price"), ColumnType::Real },
        { QStringLiteral("cost"), ColumnType::Real },
        { QStringLiteral("min_stock"), ColumnType::Integer },
        { QStringLiteral("max_stock"), ColumnType::Integer },
        { QStringLiteral("use_tax"), ColumnType::Bool },
        // A product sent without a category (null) is filed in the shop's first category, as every
        // product belongs to one.
        { QStringLiteral("category_id"), ColumnType::Integer, F::Required, {}, QStringLiteral("categories"),
            QStringLiteral("(SELECT MIN(id) FROM categories)") },
        { QStringLiteral("category_name"), ColumnType::Text, F::ReadOnly,
            QStringLiteral("SELECT categories.name FROM categories WHERE categories.id = products.category_id") },
        { QStringLiteral("user_id"), ColumnType::Integer, F::ReadOnly },
        { QStringLiteral("description"), ColumnType::Text },
        { QStringLiteral("image_url"), ColumnType::Text },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("product_type"), ColumnType::Integer },
        { QStringLiteral("has_bom"), ColumnType::Bool, F::ReadOnly },
        { QStringLiteral("has_package"), ColumnType::Bool, F::ReadOnly,
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM product_packagings pk WHERE pk.product_id = products.id)") },
        { QStringLiteral("is_weight"), ColumnType::Bool },
        { QStringLiteral("is_serial"), ColumnType::Bool },
        { QStringLiteral("product_group_id"), ColumnType::Integer },
        { QStringLiteral("stock_quantity"), ColumnType::Real, ColumnFlag::Signed },
        { QStringLiteral("unit"), ColumnType::Text },
        timestamp(QStringLiteral("created_at")),
        timestamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("barcode"), QStringLiteral("sku") };
    // A barcode is listed both here and among the search columns, so it can be matched as a filter
    // or found through the general search.
    def.filterColumns = { QStringLiteral("category_id"), QStringLiteral("is_active"), QStringLiteral("barcode"),
        QStringLiteral("product_type"), QStringLiteral("product_group_id") };
    // Prices and packaging units mean nothing without their product, so they are declared as its
    // own rows. They do not stand in the way of a delete as a blocking reference would.
    def.ownedRows = { { QStringLiteral("product_pricelist_prices"), QStringLiteral("product_id") },
        { QStringLiteral("product_packagings"), QStringLiteral("product_id") } };
    // One product (as a create, an update or a fetch answers it) also carries its packaging
    // units; lists do not, so a catalogue page stays one query per chunk.
    def.decorate = [](QSqlDatabase &db, QList<QJsonObject> &records, RecordScope scope) {
        // The prices are added in every scope, since they cost one query per batch and not one per
        // product.
        addPricelistPrices(db, records, scope);
        if (scope == RecordScope::One)
            for (QJsonObject &record : records)
                record.insert(QStringLiteral("packagings"),
                    ProductRoutes::packagingsOfProduct(db, record.value(QStringLiteral("id")).toInteger()));
    };
    // A new product's body may carry its packaging units; they are created with it.
    def.afterWrite = [](QSqlDatabase &db, qint64 id, const QJsonObject &body) {
        // The prices are handled first, and a refusal there ends the hook before any packaging
        // unit is written. Each step returns none when it has nothing to object to.
        if (std::optional<QHttpServerResponse> refused = writePricelistPrices(db, id, body))
            return refused;
        return ProductRoutes::writeNestedPackagings(db, id, body);
    };
    // Products are the only resource here that turns on form bodies.
    def.acceptsForm = true;
    return def;
}

ResourceDef ShopResources::pricelists()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/pricelists");
    def.table = QStringLiteral("pricelists");
    def.title = QStringLiteral("รายการราคา");
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("description"), ColumnType::Text },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("is_default"), ColumnType::Bool },
        timestamp(QStringLiteral("created_at")),
        timestamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("description") };
    def.filterColumns = { QStringLiteral("is_active"), QStringLiteral("is_default") };
    // The same price rows are owned from this side too: they go with the price list, while the
    // products they priced are not listed and stay.
    def.ownedRows = { { QStringLiteral("product_pricelist_prices"), QStringLiteral("pricelist_id") } };
    def.listStyle = ListStyle::Plain;
    def.decorate = addListPrices;
    // Runs after the write because a new price list has no id before it, and the id is what spares
    // the list when the other defaults are cleared.
    def.afterWrite = keepSingleDefault;
    return def;
}

ResourceDef ShopResources::paymentMethods()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/payment-methods");
    def.table = QStringLiteral("payment_methods");
    def.title = QStringLiteral("วิธีการชำระเงิน");
    // is_system is ReadOnly, so a client can see which methods are built in but is not meant to
    // set or clear the mark that deleteBlockers relies on.
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("code"), ColumnType::Text },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("is_system"), ColumnType::Bool, F::ReadOnly },
        { QStringLiteral("display_order"), ColumnType::Integer },
        timestamp(QStringLiteral("created_at")),
        timestamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("name") };
    def.filterColumns = { QStringLiteral("is_active"), QStringLiteral("code") };
    // The methods come in the order the shop has chosen; the payments report of a shift sorts by
    // the same column.
    def.orderBy = QStringLiteral("display_order");
    def.listStyle = ListStyle::Plain;
    def.nestedWriteAnswer = true;
    // A method that sales, refunds or wallet top-ups were paid with names their money: deleting it
    // would leave those payments without a method (and a shift's cash without its cash).
    def.blockingReferences = {
        { QStringLiteral("sale_payments"), QStringLiteral("payment_method_id"), QStringLiteral("การชำระเงินของบิล") },
        { QStringLiteral("customer_credit_transactions"), QStringLiteral("payment_method_id"),
            QStringLiteral("รายการเครดิตลูกค้า") },
    };
    // Returns the reasons against a delete, and an empty list when it has none. A system method is
    // held back even if no payment has ever used it, a case the references above cannot catch.
    def.deleteBlockers = [](QSqlDatabase &db, qint64 id) {
        QSqlQuery query(db);
        if (ResourceSql::run(query, QStringLiteral("SELECT is_system FROM payment_methods WHERE id = ?"), { id })
            && query.next() && query.value(0).toInt() != 0)
            return QStringList { QStringLiteral("วิธีการชำระเงินของระบบ") };
        return QStringList();
    };
    return def;
}

ResourceDef ShopResources::posTerminals()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/pos-terminals");
    def.table = QStringLiteral("pos_terminals");
    def.title = QStringLiteral("เครื่อง POS");
    // A terminal must name an existing kind of stock location through stock_location_id; the
    // location's name is looked up on reading, so renaming a location shows at once on its
    // terminals.
    def.columns = {
        // Two terminals of one name could not be told apart in the shift history.
        { QStringLiteral("name"), ColumnType::Text, F::Required | F::Unique },
        { QStringLiteral("description"), ColumnType::Text },
        { QStringLiteral("stock_location_id"), ColumnType::Integer, F::Required, {},
            QStringLiteral("stock_locations") },
        { QStringLiteral("stock_location_name"), ColumnType::Text, F::ReadOnly,
            QStringLiteral("SELECT stock_locations.name FROM stock_locations"
                           " WHERE stock_locations.id = pos_terminals.stock_location_id") },
        { QStringLiteral("printer_name"), ColumnType::Text },
        { QStringLiteral("is_active"), ColumnType::Bool },
        timestamp(QStringLiteral("created_at")),
        timestamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("description") };
    def.filterColumns = { QStringLiteral("is_active"), QStringLiteral("stock_location_id") };
    // Opening a shift uses the caller's default terminal and is refused when that terminal is
    // missing. Deleting one that users still point at would leave them unable to open a shift.
    def.blockingReferences
        = { { QStringLiteral("users"), QStringLiteral("default_pos_terminal_id"), QStringLiteral("ผู้ใช้") } };
    return def;
}

void ShopResources::install(ResourceRegistry &registry)
{
    // Each call builds a fresh definition, and the hooks capture nothing, so the registry's
    // entries do not depend on any object of this class.
    registry.add(categories());
    registry.add(products());
    registry.add(pricelists());
    registry.add(paymentMethods());
    registry.add(posTerminals());
}

} // namespace standin
