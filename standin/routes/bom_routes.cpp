/*
 * Reads and replaces the bill of materials of a produced product, and seeds one demo bill. A bill
 * is the set of bom_items rows with the same produced_product_id, and products.has_bom is kept in
 * step with whether there are any. Only products of type 4 can have a bill, and only types 1 and 5
 * can be materials in it. A POST checks every line before it opens a transaction, swaps the whole
 * bill, and then answers with the bill read back in the same form as the GET.
 */
#include "routes/bom_routes.h"

#include "ean13.h"
#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// billOf reads these columns by position, so a change in their order must be made there too. The
// inner join leaves out a line whose material has no products row, and ordering by id returns
// lines in the order they were inserted.
const QString kBomSelect = QStringLiteral(
    "SELECT b.id, b.produced_product_id, b.material_product_id, b.quantity, b.created_at, b.updated_at,"
    " m.name, m.barcode, m.product_type, m.price, m.cost FROM bom_items b"
    " JOIN products m ON m.id = b.material_product_id WHERE b.produced_product_id = ? ORDER BY b.id");

// The product's type, or none when there is no such product.
std::optional<qint64> bomProductType(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    // A failed query and a missing row both give none, so callers treat them alike.
    if (!ResourceSql::run(query, QStringLiteral("SELECT product_type FROM products WHERE id = ?"), { id })
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Gives none when the product is missing or a query fails. The message goes into the answer only
// when it is not empty, which is how a read differs from a save.
std::optional<QJsonObject> billOf(QSqlDatabase &db, qint64 productId, const QString &message)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT id, name, barcode, product_type FROM products WHERE id = ?"), { productId })
        || !query.next())
        return std::nullopt;
    // The values are copied out now because the same query object is reused for the lines below,
    // which discards this row.
    const QJsonObject product { { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() },
        { QStringLiteral("barcode"), textOrNull(query.value(2)) },
        { QStringLiteral("product_type"), query.value(3).toLongLong() } };
    if (!ResourceSql::run(query, kBomSelect, { productId }))
        return std::nullopt;
    QJsonArray items;
    while (query.next()) {
        items.append(QJsonObject { { QStringLiteral("id"), query.value(0).toLongLong() },
            { QStringLiteral("produced_product_id"), query.value(1).toLongLong() },
            { QStringLiteral("material_product_id"), query.value(2).toLongLong() },
            { QStringLiteral("quantity"), query.value(3).toDouble() },
            { QStringLiteral("created_at"), query.value(4).toString() },
            { QStringLiteral("updated_at"), query.value(5).toString() },
            { QStringLiteral("material_name"), query.value(6).toString() },
            { QStringLiteral("material_barcode"), textOrNull(query.value(7)) },
            { QStringLiteral("material_type"), query.value(8).toLongLong() },
            { QStringLiteral("material_price"), query.value(9).toDouble() },
            { QStringLiteral("material_cost"), query.value(10).toDouble() } });
    }
    QJsonObject data { { QStringLiteral("produced_product"), product },
        { QStringLiteral("produced_product_id"), productId }, { QStringLiteral("bom_items"), items } };
    if (!message.isEmpty())
        data.insert(QStringLiteral("message"), message);
    return data;
}

// Call it only once the product is known not to be of type 4, as it always refuses. It looks the
// type up again to choose the answer: no id or no product gives not found, while an existing
// product of type 1, say, gives a validation error on "product_id".
QHttpServerResponse producedProductRefusal(QSqlDatabase &db, const std::optional<qint64> &id)
{
    const std::optional<qint64> type = id ? bomProductType(db, *id) : std::nullopt;
    if (!type)
        return JsonReply::notFound(QStringLiteral("ไม่พบสินค้า"));
    return JsonReply::validationFailed(
        { { QStringLiteral("product_id"), { QStringLiteral("สินค้านี้ไม่ใช่สินค้าผลิต (Type 4)") } } });
}

QHttpServerResponse readBill(const QString &connection, const RequestContext &context)
{
    // The false asks for the existing connection without opening it if it is closed.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    // An empty optional is unequal to 4 as well, so one comparison catches both a missing product
    // and one of the wrong type.
    if (!id || bomProductType(db, *id) != qint64(4))
        return producedProductRefusal(db, id);
    const std::optional<QJsonObject> bill = billOf(db, *id, QString());
    if (!bill)
        return databaseFailure();
    return JsonReply::success(*bill);
}

// The lines of a POST body, or the refusal of the first line that breaks a rule.
struct BomLine
{
    qint64 material = 0;
    double quantity = 0.0;
};

// Stops at the first broken rule. Lines before it may already have been appended, so the list is
// usable only when no refusal is returned. An empty items array is valid and leaves the list
// empty.
std::optional<QHttpServerResponse> readLines(QSqlDatabase &db, const QJsonObject &body, QList<BomLine> &lines)
{
    const auto refuse = [](const QString &field, const QString &message) {
        return JsonReply::validationFailed({ { field, { message } } });
    };
    if (!body.value(u"items").isArray())
        return refuse(QStringLiteral("items"), QStringLiteral("ต้องระบุรายการวัตถุดิบ"));
    QSet<qint64> seen;
    const QJsonArray items = body.value(u"items").toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        // Field names carry the zero-based position: a bad quantity in the second item is reported
        // as "items.1.quantity".
        const QString prefix = QStringLiteral("items.%1.").arg(i);
        const QJsonValue material = item.value(u"material_product_id");
        const QJsonValue quantity = item.value(u"quantity");
        // Accepts whole numbers only: for 2.5 toInteger falls back to 0, which differs from 2.5,
        // so the item is refused. An item that is not an object has no such key and fails the
        // first test.
        if (!material.isDouble() || material.toDouble() != double(material.toInteger()))
            return refuse(prefix + u"material_product_id", QStringLiteral("ต้องระบุวัตถุดิบ"));
        const std::optional<qint64> type = bomProductType(db, material.toInteger());
        // An unknown id has no type and is refused here too. Since type 4 is not allowed, a
        // produced product can be neither its own material nor part of another bill.
        if (type != qint64(1) && type != qint64(5))
            return refuse(prefix + u"material_product_id", QStringLiteral("วัตถุดิบต้องเป็นสินค้าประเภท 1 หรือ 5"));
        // Compared by product id, so a material may appear once per bill; its whole quantity
        // belongs in one line.
        if (seen.contains(material.toInteger()))
            return refuse(prefix + u"material_product_id", QStringLiteral("วัตถุดิบซ้ำกัน"));
        if (!finiteNumber(quantity) || quantity.toDouble() <= 0)
            return refuse(prefix + u"quantity", QStringLiteral("ปริมาณต้องมากกว่า 0"));
        seen.insert(material.toInteger());
        lines.append({ material.toInteger(), quantity.toDouble() });
    }
    return std::nullopt;
}

// The posted list is the complete new bill: lines left out are removed, and an empty list deletes
// the bill. All refusals happen before the transaction starts, so a refused request changes
// nothing.
QHttpServerResponse replaceBill(const QString &connection, const RequestContext &context)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id || bomProductType(db, *id) != qint64(4))
        return producedProductRefusal(db, id);
    const std::optional<QJsonObject> body = context.jsonBody();
    QList<BomLine> lines;
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ต้องส่งข้อมูลเป็น JSON"));
    if (auto refusal = readLines(db, *body, lines))
        return std::move(*refusal);
    // Read once, so the new lines and the product share the same time.
    const QString now = ResourceSql::nowText();
    if (!db.transaction())
        return databaseFailure();
    QSqlQuery query(db);
    // The old lines are deleted and not matched with the new ones, so even an unchanged line gets
    // a new row and a new created_at.
    bool ok = ResourceSql::run(query, QStringLiteral("DELETE FROM bom_items WHERE produced_product_id = ?"), { *id });
    for (const BomLine &line : lines) {
        // Once a statement has failed, ok stays false and the remaining ones are skipped; the
        // single check after the loop then undoes everything.
        ok = ok
            && ResourceSql::run(query,
                QStringLiteral("INSERT INTO bom_items (produced_product_id, material_product_id, quantity,"
                               " created_at, updated_at) VALUES (?, ?, ?, ?, ?)"),
                { *id, line.material, line.quantity, now, now });
    }
    // Part of the same transaction, so has_bom cannot differ from the rows if one of the steps
    // fails.
    ok = ok
        && ResourceSql::run(query, QStringLiteral("UPDATE products SET has_bom = ?, updated_at = ? WHERE id = ?"),
            { qint64(lines.isEmpty() ? 0 : 1), now, *id });
    // A failed commit takes the same path as a failed statement.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    // Read back after the commit so that the answer holds the new row ids. If this read fails, the
    // caller gets a database failure although the new bill is already stored.
    const std::optional<QJsonObject> bill
        = billOf(db, *id, lines.isEmpty() ? QStringLiteral("ลบ BOM สำเร็จ") : QStringLiteral("บันทึก BOM สำเร็จ"));
    if (!bill)
        return databaseFailure();
    return JsonReply::success(*bill);
}

} // namespace

// Inserts two materials, one produced product and its two lines. It opens no transaction and does
// not look for earlier demo rows, so the caller decides when it runs and whether a partial insert
// is undone. Categories should be there first: the product rows take the lowest category id, which
// is null for an empty table.
bool BomRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    // Reads the error from the shared query, so it must be called before that query runs anything
    // else.
    const auto fail = [&] {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    struct Item
    {
        const char *name;
        const char *sku;
        double price;
        double cost;
        qint64 type;
        const char *unit;
    };
    // Barcodes after the fixed demo products'; the generated ones use numbers from kGeneratedBase.
    const Item items[] = { { "ผงโกโก้ (วัตถุดิบ)", "RAW-001", 0.0, 0.35, 5, "กรัม" },
        { "นมสด (วัตถุดิบ)", "RAW-002", 0.0, 0.05, 5, "มล." }, { "โกโก้เย็น (ผลิต)", "BOM-001", 45.0, 0.0, 4, "แก้ว" } };
    // Goes up by one for each item, so the three barcodes are made from 101, 102 and 103.
    qint64 number = 101;
    QList<qint64> ids;
    for (const Item &item : items) {
        // Two columns follow from the type: has_bom is 1 only for the type 4 product, whose lines
        // are added below, and only the type 5 materials start with stock, 1000 each.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO products (name, barcode, sku, price, cost, category_id, product_type,"
                               " has_bom, stock_quantity, unit, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, (SELECT MIN(id) FROM categories), ?, ?, ?, ?, ?, ?)"),
                { QString::fromUtf8(item.name), Ean13::fromNumber(u"885", number++), QString::fromLatin1(item.sku),
                    item.price, item.cost, item.type, qint64(item.type == 4 ? 1 : 0), item.type == 5 ? 1000.0 : 0.0,
                    QString::fromUtf8(item.unit), now, now }))
            return fail();
        // Ids are collected in the order of the items array, and the lines below rely on it: 0 and
        // 1 are the materials, 2 is the produced product.
        ids.append(query.lastInsertId().toLongLong());
    }
    // Amounts in each material's own unit, by the same index as ids: one glass takes 20 กรัม of
    // the first and 150 มล. of the second.
    const double quantities[] = { 20.0, 150.0 };
    for (int i = 0; i < 2; ++i) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO bom_items (produced_product_id, material_product_id, quantity,"
                               " created_at, updated_at) VALUES (?, ?, ?, ?, ?)"),
                { ids[2], ids[i], quantities[i], now, now }))
            return fail();
    }
    return true;
}

void BomRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // The handlers keep a copy of the connection name and fetch the database handle on each
    // request, so no handle is held between requests.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/bom/product/:id"),
        [connection](const RequestContext &context) -> QHttpServerResponse { return readBill(connection, context); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/bom/product/:id"),
        [connection](
            const RequestContext &context) -> QHttpServerResponse { return replaceBill(connection, context); });
}

} // namespace standin
