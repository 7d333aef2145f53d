/*
 * Offers a product workbook template for download and takes a filled one back, saving its rows as
 * products. Both routes pass the same description of the import, with its columns and row
 * function, to the shared workbook helpers. The row function checks the cells, settles the
 * category, then updates the product with the same barcode or inserts a new one.
 */
#include "routes/product_import_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "routes/product_routes.h"
#include "routes/workbook_import.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// The order matters: importProductRow reads the cells by position, 0 for name up to 4 for
// category_id, so both must change together.
const QStringList kColumns { QStringLiteral("name"), QStringLiteral("barcode"), QStringLiteral("price"),
    QStringLiteral("cost"), QStringLiteral("category_id") };

// One data row saved; an empty text when it was, else why not.
QString importProductRow(QSqlDatabase &db, const QStringList &cells, bool *updated)
{
    // A cell beyond the end of a short row reads as empty text, so a row of three cells still
    // imports, with cost 0 and the fallback category.
    const auto at = [&cells](int i) { return i < cells.size() ? cells.at(i).trimmed() : QString(); };
    const QString name = at(0);
    const QString barcode = at(1);
    bool priceOk = false;
    const double price = at(2).toDouble(&priceOk);
    const double cost = at(3).toDouble();
    bool categoryOk = false;
    const qint64 category = at(4).toLongLong(&categoryOk);
    if (name.isEmpty())
        return QStringLiteral("ไม่มีชื่อสินค้า");
    if (!priceOk || price <= 0)
        return QStringLiteral("ราคาไม่ถูกต้อง");
    QSqlQuery query(db);
    // An empty or non-integer category falls back to the one with the lowest id.
    if (!categoryOk) {
        ResourceSql::run(query, QStringLiteral("SELECT id FROM categories ORDER BY id LIMIT 1"), {});
        if (!query.next())
            return QStringLiteral("ไม่มีหมวดหมู่");
    }
    // Read the fallback id now, while the query still stands on its row; the barcode lookup below
    // reuses the query.
    const qint64 categoryId = categoryOk ? category : query.value(0).toLongLong();
    const QString now = ResourceSql::nowText();
    // Without a barcode there is nothing to match, so the row is inserted.
    if (!barcode.isEmpty()) {
        ResourceSql::run(query, QStringLiteral("SELECT id FROM products WHERE barcode = ?"), { barcode });
        if (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            *updated = true;
            // Only the sheet's columns and updated_at change; stock and the flags keep their
            // values.
            if (!ResourceSql::run(query,
                    QStringLiteral("UPDATE products SET name = ?, price = ?, cost = ?, category_id = ?, updated_at = ?"
                                   " WHERE id = ?"),
                    { name, price, cost, categoryId, now, id }))
                return query.lastError().text();
            return {};
        }
    }
    *updated = false;
    // New products start with no stock, and an empty barcode is stored as NULL.
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO products (name, barcode, price, cost, category_id, min_stock, use_tax,"
                           " is_active, product_type, is_weight, is_serial, stock_quantity, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, 0, 1, 1, 1, 0, 0, 0, ?, ?)"),
            { name, barcode.isEmpty() ? QVariant() : QVariant(barcode), price, cost, categoryId, now, now }))
        return query.lastError().text();
    return {};
}

WorkbookImport productImport()
{
    return WorkbookImport { QStringLiteral("product-import"), kColumns, false, importProductRow };
}

} // namespace

void ProductImportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    // The upload handler keeps this pointer and asks for the database on each request, so the
    // registry must outlive the route.
    ResourceRegistry *registry = &server.resources();
    const QString base = QStringLiteral("/api/product-import");
    router.addRoute(HttpMethod::Get, base + QStringLiteral("/download-template"),
        [](const RequestContext &) -> QHttpServerResponse {
            return templateResponse(productImport(), "product_import_template.xlsx");
        });
    router.addRoute(HttpMethod::Post, base + QStringLiteral("/upload"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return uploadWorkbook(registry->database(), context, productImport());
        });
}

} // namespace standin
