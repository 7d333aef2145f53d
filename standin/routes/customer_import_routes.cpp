/*
 * Offers a workbook template for customers and takes the filled workbook back, storing it row by
 * row. One description of the columns serves both routes, so the template and the upload agree. A
 * row is matched to a customer by phone number: a known phone updates that customer, a new one
 * adds a customer.
 */
#include "routes/customer_import_routes.h"

#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/workbook_import.h"
#include "standin_server.h"

#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// Returns an empty text when the row was stored, else the reason it was refused. `updated` is set
// only once the row has passed the checks on name and phone.
QString importRow(QSqlDatabase &db, const QStringList &cells, bool *updated)
{
    // A row may end before its last columns; cells past its end read as empty.
    const auto at = [&cells](int i) { return i < cells.size() ? cells.at(i).trimmed() : QString(); };
    // An empty cell becomes SQL NULL, which the COALESCE of the UPDATE relies on.
    const auto optional = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    const QString name = at(0);
    const QString phone = at(1);
    if (name.isEmpty())
        return QStringLiteral("ไม่มีชื่อลูกค้า");
    // The length is taken after trimming and both bounds are allowed: 9 characters are refused, 10
    // and 20 pass.
    if (phone.size() < 10 || phone.size() > 20)
        return QStringLiteral("เบอร์โทรต้องมี 10-20 หลัก");
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    // Deleted customers are left out, so a row with the phone of a deleted one adds a new
    // customer.
    ResourceSql::run(
        query, QStringLiteral("SELECT id FROM customers WHERE phone = ? AND deleted_at IS NULL"), { phone });
    if (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        *updated = true;
        // The name is always overwritten, but an empty email, address or tax id cell keeps the
        // stored value. An import can therefore fill in these fields but not clear them.
        if (!ResourceSql::run(query,
                QStringLiteral(
                    "UPDATE customers SET name = ?, email = COALESCE(?, email), address = COALESCE(?, address),"
                    " tax_id = COALESCE(?, tax_id), updated_at = ? WHERE id = ?"),
                { name, optional(at(2)), optional(at(3)), optional(at(4)), now, id }))
            return query.lastError().text();
        return {};
    }
    *updated = false;
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO customers (name, phone, email, address, tax_id, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { name, phone, optional(at(2)), optional(at(3)), optional(at(4)), now, now }))
        return query.lastError().text();
    return {};
}

// The order of these columns is the order in which importRow reads the cells, from name at 0 to
// tax_id at 4.
WorkbookImport customerImport()
{
    return WorkbookImport { QStringLiteral("customer-import"),
        { QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("address"),
            QStringLiteral("tax_id") },
        true, importRow };
}

} // namespace

void CustomerImportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    // The upload handler keeps this pointer, so the registry must live as long as the route; the
    // database is fetched from it on each upload.
    ResourceRegistry *registry = &server.resources();
    const QString base = QStringLiteral("/api/customer-import");
    router.addRoute(HttpMethod::Get, base + QStringLiteral("/download-template"),
        [](const RequestContext &) -> QHttpServerResponse {
            return templateResponse(customerImport(), "customer_import_template.xlsx");
        });
    router.addRoute(HttpMethod::Post, base + QStringLiteral("/upload"),
        [registry](const RequestContext &context) -> QHttpServerResponse {
            return uploadWorkbook(registry->database(), context, customerImport());
        });
}

} // namespace standin
