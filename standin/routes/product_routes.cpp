/*
 * Answers the product requests that go beyond plain rows of one table: packaging units, bulk
 * activation, a spreadsheet export and stock per location. install() binds the paths to small
 * handlers, which reach the database through the ResourceRegistry captured there as a request
 * arrives. Packaging bodies pass through readUnit() before a positional INSERT or UPDATE, and
 * create and update then read the row back with packagingsWhere(), so their answers have the same
 * unit shape as the lists. The export builds row elements and hands them to sheetWorkbook(), which
 * wraps them in the parts of a workbook package.
 */
#include "routes/product_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "routes/zip_archive.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// packagingOf() reads these columns by position, so a column added or moved here needs its indexes
// changed there. The text stops before any WHERE, which packagingsWhere() appends. The inner join
// leaves out a unit whose product row does not exist.
const QString kPackagingSelect = QStringLiteral(
    "SELECT pk.id, pk.product_id, pk.name, pk.quantity_per_package, pk.price_per_package, pk.barcode, pk.is_active,"
    " pk.created_at, pk.updated_at, p.name, p.barcode FROM product_packagings pk"
    " JOIN products p ON p.id = pk.product_id");

// Reads the query's current row, so the caller must have stepped onto one with next(). Indexes 9
// and 10 come from the joined product, the others from the unit. The barcodes go through
// ResourceSql::toJson(), as toString() alone would turn a NULL into an empty text.
QJsonObject packagingOf(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("product_id"), query.value(1).toLongLong() },
        { QStringLiteral("name"), query.value(2).toString() },
        { QStringLiteral("quantity_per_package"), query.value(3).toDouble() },
        { QStringLiteral("price_per_package"), query.value(4).toDouble() },
        { QStringLiteral("barcode"), ResourceSql::toJson(ColumnType::Text, query.value(5)) },
        { QStringLiteral("is_active"), query.value(6).toLongLong() != 0 },
        { QStringLiteral("created_at"), query.value(7).toString() },
        { QStringLiteral("updated_at"), query.value(8).toString() },
        { QStringLiteral("product_name"), query.value(9).toString() },
        { QStringLiteral("product_barcode"), ResourceSql::toJson(ColumnType::Text, query.value(10)) },
    };
}

// `where` is pasted between the select and the ORDER BY, so it is either empty or starts with a
// space and WHERE. Its placeholders take `values` in order.
QJsonArray packagingsWhere(QSqlDatabase db, const QString &where, const QVariantList &values)
{
    QSqlQuery query(db);
    // The rows are read once from first to last, so the query need not keep those already passed.
    query.setForwardOnly(true);
    ResourceSql::run(query, kPackagingSelect + where + QStringLiteral(" ORDER BY pk.id"), values);
    QJsonArray units;
    while (query.next())
        units.append(packagingOf(query));
    return units;
}

// The refusal shape of the packaging handlers. writeNestedPackagings() does not use it, because it
// answers a product's request and reports by field instead.
QHttpServerResponse packagingFailure(HttpStatus status, const QString &error)
{
    return JsonReply::object(
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), error } }, status);
}

QHttpServerResponse packagingList(const QJsonArray &units)
{
    return JsonReply::success(QJsonObject { { QStringLiteral("packagings"), units } });
}

// The fields of a unit's create or update body, checked; an error text when one is wrong.
struct UnitFields
{
    // The order is a contract with the three statements that bind this list: both INSERTs put the
    // product id before it and two times after it, and the UPDATE puts one time and the unit id
    // after it.
    QVariantList values; // name, quantity, price, barcode, active
    QString error;
};

// The checks do not stop at the first fault, and a later one replaces the text of an earlier one:
// an empty name with quantity 0 and price 5 reports the quantity, not the name. `values` is filled
// even then, so a caller must look at `error` before using it.
UnitFields readUnit(const QJsonObject &body)
{
    UnitFields fields;
    const QString name = body.value(u"name").toString().trimmed();
    if (name.isEmpty())
        fields.error = QStringLiteral("name is required");
    const QJsonValue quantity = body.value(u"quantity_per_package");
    // isDouble() holds for JSON numbers alone, so a missing quantity or a quoted "12" is refused.
    // Zero is refused too, whereas a price of 0 passes the check below.
    if (!quantity.isDouble() || quantity.toDouble() <= 0)
        fields.error = QStringLiteral("quantity_per_package must be a number above 0");
    const QJsonValue price = body.value(u"price_per_package");
    if (!price.isDouble() || price.toDouble() < 0)
        fields.error = QStringLiteral("price_per_package must be a number");
    const QJsonValue barcode = body.value(u"barcode");
    // A barcode that is missing, blank or not text becomes an empty QVariant, which is stored as
    // NULL; " 885 " is stored as "885". The unit counts as active unless the body holds a JSON
    // false.
    fields.values = { name, quantity.toDouble(), price.toDouble(),
        barcode.isString() && !barcode.toString().trimmed().isEmpty() ? QVariant(barcode.toString().trimmed())
                                                                      : QVariant(),
        qint64(body.value(u"is_active").toBool(true) ? 1 : 0) };
    return fields;
}

// Reads a unit back through the same select as the lists, so the answer to a write carries the
// product's name and barcode too. Create passes its own status; update relies on the default.
QHttpServerResponse packagingById(QSqlDatabase db, qint64 id, HttpStatus status = HttpStatus::Ok)
{
    const QJsonArray found = packagingsWhere(db, QStringLiteral(" WHERE pk.id = ?"), { id });
    if (found.isEmpty())
        return packagingFailure(HttpStatus::NotFound, QStringLiteral("ไม่พบหน่วยบรรจุ"));
    return JsonReply::success(found.first(), status);
}

// A table name cannot be a bound value, so it is joined into the SQL text. The callers pass fixed
// literals, and `table` must never come from a request. The id is bound.
bool exists(QSqlDatabase db, const QString &table, qint64 id)
{
    QSqlQuery query(db);
    ResourceSql::run(query, QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = ?"), { id });
    return query.next();
}

QHttpServerResponse createPackaging(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return packagingFailure(HttpStatus::BadRequest, QStringLiteral("Invalid JSON"));
    const QJsonValue productId = body->value(u"product_id");
    // The type test comes first, so the lookup runs for JSON numbers alone. toInteger() gives 0
    // for a fraction, so a product_id of 3.5 is looked up as product 0.
    if (!productId.isDouble() || !exists(db, QStringLiteral("products"), productId.toInteger()))
        return packagingFailure(HttpStatus::BadRequest, QStringLiteral("ไม่พบสินค้า"));
    UnitFields fields = readUnit(*body);
    if (!fields.error.isEmpty())
        return packagingFailure(HttpStatus::BadRequest, fields.error);
    // One time text serves both columns, so a new unit starts with created_at equal to updated_at.
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    QVariantList values { productId.toInteger() };
    // Fills the eight placeholders in column order: the product id, the five values of readUnit(),
    // then the two times. Appending a QVariantList adds its elements one by one, not the list as a
    // single value.
    values << fields.values << now << now;
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO product_packagings (product_id, name, quantity_per_package, price_per_package,"
                           " barcode, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            values))
        return packagingFailure(HttpStatus::InternalServerError, query.lastError().text());
    // The new id is taken from the query that ran the INSERT; the read-back uses a query of its
    // own.
    return packagingById(db, query.lastInsertId().toLongLong(), HttpStatus::Created);
}

// Replaces all five editable fields rather than merging: a body without a barcode clears the
// stored one, and one without is_active makes the unit active. A product_id in the body is not
// read, so the unit stays with its product. The id is checked before the body, so an unknown unit
// gets "not found" even when the JSON is unreadable.
QHttpServerResponse updatePackaging(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id || !exists(db, QStringLiteral("product_packagings"), *id))
        return packagingFailure(HttpStatus::NotFound, QStringLiteral("ไม่พบหน่วยบรรจุ"));
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return packagingFailure(HttpStatus::BadRequest, QStringLiteral("Invalid JSON"));
    UnitFields fields = readUnit(*body);
    if (!fields.error.isEmpty())
        return packagingFailure(HttpStatus::BadRequest, fields.error);
    QSqlQuery query(db);
    QVariantList values = fields.values;
    // The id comes last because the WHERE holds the last placeholder. created_at is not in the
    // statement and keeps its value.
    values << ResourceSql::nowText() << *id;
    if (!ResourceSql::run(query,
            QStringLiteral("UPDATE product_packagings SET name = ?, quantity_per_package = ?, price_per_package = ?,"
                           " barcode = ?, is_active = ?, updated_at = ? WHERE id = ?"),
            values))
        return packagingFailure(HttpStatus::InternalServerError, query.lastError().text());
    return packagingById(db, *id);
}

QHttpServerResponse deletePackaging(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    // A DELETE that matches no row is still a successful statement, so an unknown unit has to be
    // caught beforehand.
    if (!id || !exists(db, QStringLiteral("product_packagings"), *id))
        return packagingFailure(HttpStatus::NotFound, QStringLiteral("ไม่พบหน่วยบรรจุ"));
    QSqlQuery query(db);
    ResourceSql::run(query, QStringLiteral("DELETE FROM product_packagings WHERE id = ?"), { *id });
    return JsonReply::done(QStringLiteral("ลบหน่วยบรรจุสำเร็จ"));
}

} // namespace

QJsonArray ProductRoutes::packagingsOfProduct(QSqlDatabase db, qint64 productId)
{
    return packagingsWhere(db, QStringLiteral(" WHERE pk.product_id = ?"), { productId });
}

// An empty optional means "carry on": the units were written, or the key was missing or null.
// Units are checked and inserted one at a time, so when the third of five is refused, two rows
// have already been inserted and the caller's rollback has to remove them. `db` must therefore be
// the connection that holds the caller's transaction.
std::optional<QHttpServerResponse> ProductRoutes::writeNestedPackagings(
    QSqlDatabase &db, qint64 productId, const QJsonObject &body)
{
    const QString key = QStringLiteral("packagings");
    if (!body.contains(key) || body.value(key).isNull())
        return std::nullopt;
    if (!body.value(key).isArray())
        return JsonReply::validationFailed({ { key, { QStringLiteral("packagings ต้องเป็นรายการ") } } });
    const QString now = ResourceSql::nowText();
    const QJsonArray units = body.value(key).toArray();
    for (const QJsonValue &item : units) {
        // toObject() turns an item that is no object into an empty one, for which readUnit() fails
        // every check and keeps the last text: "packagings": [5] is refused with the
        // price_per_package message.
        const UnitFields fields = readUnit(item.toObject());
        if (!item.isObject() || !fields.error.isEmpty())
            return JsonReply::validationFailed({ { key, { fields.error.isEmpty() ? key : fields.error } } });
        QSqlQuery query(db);
        QVariantList values { productId };
        values << fields.values << now << now;
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO product_packagings (product_id, name, quantity_per_package,"
                               " price_per_package, barcode, is_active, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                values))
            return JsonReply::failure(HttpStatus::InternalServerError, query.lastError().text());
    }
    return std::nullopt;
}

namespace {

QHttpServerResponse bulkStatus(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    // is_active has to be true or false here; a 1 or 0 is refused, unlike in readUnit(), which
    // falls back to active.
    if (!body || !body->value(u"product_ids").isArray() || !body->value(u"is_active").isBool())
        return JsonReply::badRequest(QStringLiteral("ต้องระบุ product_ids และ is_active"));
    qint64 updated = 0;
    qint64 notFound = 0;
    const QString now = ResourceSql::nowText();
    const qint64 active = body->value(u"is_active").toBool() ? 1 : 0;
    // Each id gets its own UPDATE and is counted by the rows it touched. toInteger(-1) maps text
    // and fractions to -1: with products 4 and 7 stored, [4, "7", 99] gives an updated_count of 1
    // and a not_found_count of 2.
    for (const QJsonValue &value : body->value(u"product_ids").toArray()) {
        QSqlQuery query(db);
        ResourceSql::run(query, QStringLiteral("UPDATE products SET is_active = ?, updated_at = ? WHERE id = ?"),
            { active, now, value.toInteger(-1) });
        if (query.numRowsAffected() > 0)
            ++updated;
        else
            ++notFound;
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("updated_count"), updated }, { QStringLiteral("not_found_count"), notFound } });
}

// Replaces the angle brackets, the ampersand and the double quote, so a name such as "Nuts &
// Bolts" does not break the sheet's XML.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// An inline string keeps its text in the sheet itself, so sheetWorkbook() needs no shared strings
// part. The two-argument arg() fills both places in one pass, so a "%1" inside a product name
// stays as it is.
QString cell(const QString &ref, const QString &text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, xmlEscaped(text));
}

// Fifteen significant digits drop the tail of a binary fraction, so 0.1 + 0.2 is written as 0.3.
// Without an "L" in the placeholder, arg() writes a decimal point whatever the locale.
QString numberCell(const QString &ref, double value)
{
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref).arg(value, 0, 'g', 15);
}

// A one-sheet workbook of the catalogue: id, name, barcode, price, cost, category.
QByteArray catalogueWorkbook(QSqlDatabase db)
{
    // The header's order, the column letters and the SELECT below have to agree, as the values are
    // placed by position.
    QString rows = QStringLiteral("<row r=\"1\">") + cell(QStringLiteral("A1"), QStringLiteral("id"))
        + cell(QStringLiteral("B1"), QStringLiteral("name")) + cell(QStringLiteral("C1"), QStringLiteral("barcode"))
        + cell(QStringLiteral("D1"), QStringLiteral("price")) + cell(QStringLiteral("E1"), QStringLiteral("cost"))
        + cell(QStringLiteral("F1"), QStringLiteral("category_id")) + QStringLiteral("</row>");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    ResourceSql::run(
        query, QStringLiteral("SELECT id, name, barcode, price, cost, category_id FROM products ORDER BY id"), {});
    int row = 1;
    while (query.next()) {
        // The header holds row 1 and the counter is raised before use, so the first product lands
        // in row 2 with cells A2 to F2.
        const QString r = QString::number(++row);
        // The barcode goes out as text, so the zeros of "00123" survive. A NULL in one of the
        // number columns reads as 0.
        rows += QStringLiteral("<row r=\"%1\">").arg(r) + numberCell(QStringLiteral("A") + r, query.value(0).toDouble())
            + cell(QStringLiteral("B") + r, query.value(1).toString())
            + cell(QStringLiteral("C") + r, query.value(2).toString())
            + numberCell(QStringLiteral("D") + r, query.value(3).toDouble())
            + numberCell(QStringLiteral("E") + r, query.value(4).toDouble())
            + numberCell(QStringLiteral("F") + r, query.value(5).toDouble()) + QStringLiteral("</row>");
    }
    return ProductRoutes::sheetWorkbook(rows);
}

} // namespace

// Gives outside callers the same markup and escaping as the catalogue's own cells. The text is
// passed raw; escaping it beforehand would escape it twice.
QString ProductRoutes::textCell(const QString &ref, const QString &text)
{
    return cell(ref, text);
}

// `rows` is pasted into the sheet as it stands, so its texts must already be escaped, as
// textCell() does.
QByteArray ProductRoutes::sheetWorkbook(const QString &rows)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // The parts find each other by path and id: the package relationships lead to xl/workbook.xml,
    // its sheet asks for rId1, and the workbook's own relationships resolve that to
    // worksheets/sheet1.xml, relative to xl/. Renaming a part means changing its Override and its
    // Target as well.
    const QList<ZipArchive::Member> members {
        { QStringLiteral("[Content_Types].xml"),
            head
                + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>" },
        { QStringLiteral("_rels/.rels"),
            head
                + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/></Relationships>" },
        { QStringLiteral("xl/workbook.xml"),
            head
                + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"Products\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
            head
                + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/></Relationships>" },
        { QStringLiteral("xl/worksheets/sheet1.xml"),
            head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + rows.toUtf8() + "</sheetData></worksheet>" },
    };
    return ZipArchive::write(members);
}

namespace {

// The product's stock in each location that holds it (a product no location holds yet shows its
// whole stock at the default location), and their total.
QHttpServerResponse stockLevels(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    QSqlQuery query(db);
    ResourceSql::run(query,
        QStringLiteral("SELECT id, name, barcode, stock_quantity, updated_at FROM products WHERE id = ?"),
        { id.value_or(-1) });
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบสินค้า"));
    QJsonObject data { { QStringLiteral("product_id"), query.value(0).toLongLong() },
        { QStringLiteral("product_name"), query.value(1).toString() },
        { QStringLiteral("product_barcode"), ResourceSql::toJson(ColumnType::Text, query.value(2)) } };
    // Copied out now, because `query` is run again below and then no longer stands on the
    // product's row.
    const double wholeStock = query.value(3).toDouble();
    const QString updated = query.value(4).toString();
    // Takes quantity and time as arguments because the fallback query further down selects just
    // the three location columns; the first three columns of both queries must be id, name and
    // description.
    const auto levelRow = [](const QSqlQuery &row, double quantity, const QString &lastUpdated) {
        return QJsonObject { { QStringLiteral("location_id"), row.value(0).toLongLong() },
            { QStringLiteral("location_name"), row.value(1).toString() },
            { QStringLiteral("location_description"), ResourceSql::toJson(ColumnType::Text, row.value(2)) },
            { QStringLiteral("quantity"), quantity }, { QStringLiteral("last_updated"), lastUpdated } };
    };
    QJsonArray rows;
    double total = 0;
    ResourceSql::run(query,
        QStringLiteral("SELECT l.id, l.name, l.description, ls.quantity, ls.updated_at FROM location_stock ls"
                       " JOIN stock_locations l ON l.id = ls.stock_location_id WHERE ls.product_id = ?"
                       " ORDER BY l.is_default DESC, l.id"),
        { id.value_or(-1) });
    while (query.next()) {
        // The total is the sum over the locations, not the product's stock_quantity: 5 in one and
        // 3 in another give 8, whatever the product row says.
        total += query.value(3).toDouble();
        rows.append(levelRow(query, query.value(3).toDouble(), query.value(4).toString()));
    }
    // A location row with quantity 0 still counts as a row and keeps this branch from running.
    // Otherwise a product with stock 12 shows 12 at the default location, or at the lowest id if
    // none is marked as default. With no locations the list stays empty, yet the total is still
    // 12.
    if (rows.isEmpty()) {
        ResourceSql::run(query,
            QStringLiteral("SELECT id, name, description FROM stock_locations ORDER BY is_default DESC, id LIMIT 1"),
            {});
        if (query.next())
            rows.append(levelRow(query, wholeStock, updated));
        total = wholeStock;
    }
    data.insert(QStringLiteral("total_stock"), total);
    data.insert(QStringLiteral("stock_levels"), rows);
    return JsonReply::success(data);
}

} // namespace

void ProductRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    // The handlers run long after install() has returned, so they capture this pointer and the
    // strings by value. The registry has to live as long as the routes do.
    ResourceRegistry *registry = &server.resources();
    const QString products = QStringLiteral("/api/products");
    router.addRoute(HttpMethod::Get, products + QStringLiteral("/barcode"),
        [registry, products](const RequestContext &context) -> QHttpServerResponse {
            if (context.queryValue(QStringLiteral("barcode")).isEmpty())
                return JsonReply::badRequest(QStringLiteral("ต้องระบุ barcode"));
            // The generic product resource does the search, so it must be registered under exactly
            // this path by the time a request comes in.
            return registry->handleAll(*registry->find(products), context); // "barcode" filters exactly
        });
    router.addRoute(HttpMethod::Post, products + QStringLiteral("/bulk-status"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return bulkStatus(registry->database(), context);
        });
    router.addRoute(HttpMethod::Get, products + QStringLiteral("/export-excel"),
        [registry](const RequestContext &) -> QHttpServerResponse {
            QHttpServerResponse response("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                catalogueWorkbook(registry->database()));
            // Makes a browser save the workbook under this name instead of trying to show it.
            response.setHeader("Content-Disposition", "attachment; filename=\"products_export.xlsx\"");
            return response;
        });
    router.addRoute(HttpMethod::Get, products + QStringLiteral("/:id/stock-levels"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return stockLevels(registry->database(), context);
        });

    const QString packaging = QStringLiteral("/api/product-packaging");
    router.addRoute(HttpMethod::Get, packaging, [registry](const RequestContext &) -> QHttpServerResponse {
        // Without a condition the select covers the units of all products, in id order.
        return packagingList(packagingsWhere(registry->database(), QString(), {}));
    });
    router.addRoute(HttpMethod::Get, packaging + QStringLiteral("/product/:id"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            // A missing or unreadable id becomes -1. An unknown product gets an empty list here,
            // not a "not found".
            return packagingList(packagingsWhere(registry->database(), QStringLiteral(" WHERE pk.product_id = ?"),
                { context.intParam(QStringLiteral("id")).value_or(-1) }));
        });
    router.addRoute(HttpMethod::Post, packaging, [registry](const RequestContext &context) -> QHttpServerResponse {
        return createPackaging(registry->database(), context);
    });
    router.addRoute(HttpMethod::Put, packaging + QStringLiteral("/:id"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return updatePackaging(registry->database(), context);
        });
    router.addRoute(HttpMethod::Delete, packaging + QStringLiteral("/:id"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return deletePackaging(registry->database(), context);
        });
}

} // namespace standin
