/*
 * Serves a blank product workbook for download and saves the rows of a filled one into the
 * products table. An upload is copied to a temporary file, read into sheets, and each non-blank
 * row after the first goes to importRow, which updates the product with the same barcode or
 * inserts a new one. Rows are saved one at a time with no transaction around them, so a bad row is
 * counted and reported while the others stay saved. The template and importRow agree only through
 * the order of kColumns.
 */
#include "product_import_routes.h"

#include "../app/utils/workbook_rows.h"
#include "json_reply.h"
#include "multipart_form.h"
#include "product_routes.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace standin {

namespace {

// importRow reads cells by position, 0 to 4 in this order, and ignores the heading texts, so a
// change here needs the same change there.
const QStringList kColumns { QStringLiteral("name"), QStringLiteral("barcode"), QStringLiteral("price"),
    QStringLiteral("cost"), QStringLiteral("category_id") };

// For problems with the file as a whole; a problem in one row goes into the "errors" list of a
// success answer instead.
QHttpServerResponse refusal(const QString &error)
{
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), error } },
        HttpStatus::BadRequest);
}

QByteArray templateWorkbook()
{
    QString row = QStringLiteral("<row r=\"1\">");
    // The column letter is counted up from 'A': i = 0 gives "A1" and i = 4 gives "E1". This holds
    // for up to 26 columns.
    for (int i = 0; i < kColumns.size(); ++i)
        row += ProductRoutes::textCell(QChar(u'A' + i) + QStringLiteral("1"), kColumns.at(i));
    return ProductRoutes::sheetWorkbook(row + QStringLiteral("</row>"));
}

// One data row saved; an empty text when it was, else why not.
QString importRow(QSqlDatabase db, const QStringList &cells, bool *updated)
{
    // A row may be shorter than the headings; its missing cells read as empty text.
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
    // A missing or non-numeric category falls back to the one with the lowest id. The query stays
    // on that row, and its id must be read before the query is run again for the barcode.
    if (!categoryOk) {
        ResourceSql::run(query, QStringLiteral("SELECT id FROM categories ORDER BY id LIMIT 1"), {});
        if (!query.next())
            return QStringLiteral("ไม่มีหมวดหมู่");
    }
    const qint64 categoryId = categoryOk ? category : query.value(0).toLongLong();
    const QString now = ResourceSql::nowText();
    // Only a barcode can match an existing product; a row without one goes straight to the insert.
    if (!barcode.isEmpty()) {
        ResourceSql::run(query, QStringLiteral("SELECT id FROM products WHERE barcode = ?"), { barcode });
        if (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            *updated = true;
            // Stock, barcode and the flags of an existing product are left as they are.
            if (!ResourceSql::run(query,
                    QStringLiteral("UPDATE products SET name = ?, price = ?, cost = ?, category_id = ?, updated_at = ?"
                                   " WHERE id = ?"),
                    { name, price, cost, categoryId, now, id }))
                return query.lastError().text();
            return {};
        }
    }
    *updated = false;
    // A new product starts active, taxed and with no stock. An empty barcode is stored as NULL, so
    // products without one do not share an empty text.
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO products (name, barcode, price, cost, category_id, min_stock, use_tax,"
                           " is_active, product_type, is_weight, is_serial, stock_quantity, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, 0, 1, 1, 1, 0, 0, 0, ?, ?)"),
            { name, barcode.isEmpty() ? QVariant() : QVariant(barcode), price, cost, categoryId, now, now }))
        return query.lastError().text();
    return {};
}

QHttpServerResponse upload(QSqlDatabase db, const RequestContext &context)
{
    const std::optional<QByteArray> file = multipartFile(context, "file");
    if (!file)
        return refusal(QStringLiteral("ไม่พบไฟล์"));
    QTemporaryFile copy;
    // The reader opens the copy by its name, so the bytes must be flushed to disk first. The file
    // is removed when copy goes out of scope.
    if (!copy.open() || copy.write(*file) != file->size() || !copy.flush())
        return refusal(QStringLiteral("บันทึกไฟล์ไม่ได้"));
    QList<QList<QStringList>> sheets;
    try {
        sheets = workbook::readSheets(copy.fileName());
    } catch (const workbook::ReadError &error) {
        return refusal(QString::fromStdString(error.what()));
    }
    qint64 imported = 0, updated = 0, failed = 0, total = 0;
    QJsonArray errors;
    // A workbook with no sheets gives an empty list here and ends as a success with every count at
    // 0.
    const QList<QStringList> rows = sheets.value(0);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        // Blank rows are left out of the total, so total equals imported plus updated plus failed.
        if (rows.at(r).join(QString()).trimmed().isEmpty())
            continue;
        ++total;
        bool wasUpdate = false;
        const QString problem = importRow(db, rows.at(r), &wasUpdate);
        if (!problem.isEmpty()) {
            ++failed;
            // r counts from 0 with the headings at 0, so the first data row, r = 1, is reported as
            // row 2.
            errors.append(QStringLiteral("แถว %1: %2").arg(r + 1).arg(problem));
        } else if (wasUpdate) {
            ++updated;
        } else {
            ++imported;
        }
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("imported"), imported },
        { QStringLiteral("updated"), updated }, { QStringLiteral("failed"), failed },
        { QStringLiteral("total"), total }, { QStringLiteral("errors"), errors } });
}

} // namespace

void ProductImportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    // The handler keeps this pointer, so the server must outlive its routes; the database is asked
    // for anew on each upload.
    ResourceRegistry *registry = &server.resources();
    const QString base = QStringLiteral("/api/product-import");
    router.addRoute(HttpMethod::Get, base + QStringLiteral("/download-template"),
        [](const RequestContext &) -> QHttpServerResponse {
            QHttpServerResponse response(
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", templateWorkbook());
            response.setHeader("Content-Disposition", "attachment; filename=\"product_import_template.xlsx\"");
            return response;
        });
    router.addRoute(HttpMethod::Post, base + QStringLiteral("/upload"),
        [registry](
            const RequestContext &context) -> QHttpServerResponse { return upload(registry->database(), context); });
}

} // namespace standin
