/*
 * Serves goods documents with their lines and confirms the quantities counted for them. Reads
 * share one column list and row mapper, so a document has the same fields in the list and when
 * fetched by id, sale or purchase order. Confirming a count takes a pending document out of that
 * state in one transaction, and for a goods receipt also adds the goods to stock and passes them
 * to its purchase order. In the other direction, goods received on the order close the matching
 * lines here. Both paths rely on a null count_qty marking a line as open.
 */
#include "routes/document_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/purchase_order_receipt.h"
#include "routes/stock_guard.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// documentRow reads these columns by position, so a change here has to be made there too. The left
// joins keep a document whose creator, merger or stock count is missing. Callers append their
// conditions, using the alias d.
const QString kDocumentColumns = QStringLiteral(
    "SELECT d.id, d.document_number, d.document_year, d.document_type, d.reference_type, d.reference_id,"
    " d.reference_number, d.created_datetime, d.created_by, cu.username, d.status, d.counting_id,"
    " c.counting_name, d.merged_at, d.merged_by, mu.username, d.created_at, d.updated_at,"
    " (SELECT COUNT(*) FROM goods_document_items i WHERE i.document_id = d.id)"
    " FROM goods_documents d LEFT JOIN users cu ON cu.id = d.created_by"
    " LEFT JOIN users mu ON mu.id = d.merged_by LEFT JOIN stock_counts c ON c.id = d.counting_id");

const QString kDocumentItemColumns
    = QStringLiteral("SELECT id, document_id, product_id, product_name, product_barcode, prefer_qty, count_qty,"
                     " created_datetime, created_at FROM goods_document_items");

// Holds two sets of numbers: the first two are document types and the other three are statuses, so
// kDeliveryNote and kPending are both 1 yet mean different things. Status 2 has a text below but
// is not set by this code.
enum : qint64 { kDeliveryNote = 1, kGoodsReceipt = 2, kPending = 1, kLinked = 3, kConfirmed = 4 };

// A null read with toLongLong would turn into 0, which looks like a real id or year.
QJsonValue documentNumberOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value.toLongLong());
}

// Types start at 1, so type 2 reads index 1, "Goods Receipt". A number outside 1 to 6 gives an
// empty text instead of an access out of range.
QString documentTypeText(qint64 type)
{
    static const QStringList texts { QStringLiteral("Delivery Note"), QStringLiteral("Goods Receipt"),
        QStringLiteral("Stock Transfer"), QStringLiteral("Stock Adjustment"), QStringLiteral("Transfer Out"),
        QStringLiteral("Transfer In") };
    return type >= 1 && type <= texts.size() ? texts.at(type - 1) : QString();
}

QString documentStatusText(qint64 status)
{
    static const QStringList texts { QStringLiteral("Pending"), QStringLiteral("Processed"), QStringLiteral("Linked"),
        QStringLiteral("Confirmed") };
    return status >= 1 && status <= texts.size() ? texts.at(status - 1) : QString();
}

QJsonObject documentRow(const QSqlQuery &query)
{
    const qint64 type = query.value(3).toLongLong();
    const qint64 status = query.value(10).toLongLong();
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("document_number"), textOrNull(query.value(1)) },
        { QStringLiteral("document_year"), documentNumberOrNull(query.value(2)) },
        { QStringLiteral("document_type"), type },
        { QStringLiteral("document_type_text"), documentTypeText(type) },
        { QStringLiteral("reference_type"), query.value(4).toString() },
        { QStringLiteral("reference_id"), query.value(5).toLongLong() },
        { QStringLiteral("reference_number"), textOrNull(query.value(6)) },
        { QStringLiteral("created_datetime"), query.value(7).toString() },
        { QStringLiteral("created_by"), query.value(8).toLongLong() },
        { QStringLiteral("created_by_username"), query.value(9).toString() },
        { QStringLiteral("status"), status },
        { QStringLiteral("status_text"), documentStatusText(status) },
        { QStringLiteral("counting_id"), documentNumberOrNull(query.value(11)) },
        { QStringLiteral("counting_name"), textOrNull(query.value(12)) },
        { QStringLiteral("merged_at"), textOrNull(query.value(13)) },
        { QStringLiteral("merged_by"), documentNumberOrNull(query.value(14)) },
        { QStringLiteral("merged_by_username"), textOrNull(query.value(15)) },
        { QStringLiteral("created_at"), query.value(16).toString() },
        { QStringLiteral("updated_at"), query.value(17).toString() },
        { QStringLiteral("total_items"), query.value(18).toLongLong() },
    };
}

QJsonObject documentItemRow(const QSqlQuery &query)
{
    // A null count_qty means not counted yet and must stay apart from a counted 0, so it goes out
    // as null.
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("document_id"), query.value(1).toLongLong() },
        { QStringLiteral("product_id"), query.value(2).toLongLong() },
        { QStringLiteral("product_name"), query.value(3).toString() },
        { QStringLiteral("product_barcode"), textOrNull(query.value(4)) },
        { QStringLiteral("prefer_qty"), query.value(5).toDouble() },
        { QStringLiteral("count_qty"), query.value(6).isNull() ? QJsonValue() : QJsonValue(query.value(6).toDouble()) },
        { QStringLiteral("created_datetime"), query.value(7).toString() },
        { QStringLiteral("created_at"), query.value(8).toString() },
    };
}

// "where" is SQL text pasted after the joins, so it has to be a fixed string with question marks
// for the values. An empty result stands for a failed query as well as for no match. The document
// row is mapped before the same query is rerun for the lines.
std::optional<QJsonObject> documentOf(QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kDocumentColumns + where, values) || !query.next())
        return std::nullopt;
    QJsonObject document = documentRow(query);
    if (!ResourceSql::run(query, kDocumentItemColumns + QStringLiteral(" WHERE document_id = ? ORDER BY id"),
            { document.value(u"id").toInteger() }))
        return std::nullopt;
    QJsonArray items;
    while (query.next())
        items.append(documentItemRow(query));
    document.insert(QStringLiteral("items"), items);
    return document;
}

QHttpServerResponse listDocuments(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20, 100, QStringLiteral("limit"));
    QStringList parts;
    QVariantList values;
    // The key goes straight into the SQL as a column name, so this list may hold only names that
    // are both a column of goods_documents and a query parameter. The value itself is bound.
    for (const QString &key : { QStringLiteral("document_type"), QStringLiteral("status") }) {
        if (!ctx.hasQuery(key))
            continue;
        bool ok = false;
        const qint64 value = ctx.queryValue(key).toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(key + QStringLiteral(" ไม่ถูกต้อง"));
        parts << QStringLiteral("d.") + key + QStringLiteral(" = ?");
        values << value;
    }
    const QString where = parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM goods_documents d") + where, values)
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    if (!ResourceSql::run(query, kDocumentColumns + where + QStringLiteral(" ORDER BY d.id DESC LIMIT ? OFFSET ?"),
            values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    QJsonArray documents;
    while (query.next())
        documents.append(documentRow(query));
    // An empty list has 0 pages here; otherwise the division rounds up, 41 documents at 20 a page
    // giving 60 / 20 = 3.
    const qint64 pages = total == 0 ? 0 : (total + page.perPage - 1) / page.perPage;
    return JsonReply::success(QJsonObject { { QStringLiteral("documents"), documents },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("total_pages"), pages },
                { QStringLiteral("total_records"), total }, { QStringLiteral("limit"), page.perPage } } } });
}

QHttpServerResponse answerDocument(const std::optional<QJsonObject> &document)
{
    if (!document)
        return JsonReply::notFound(QStringLiteral("Document not found"));
    return JsonReply::success(*document);
}

QHttpServerResponse readDocument(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    return answerDocument(id ? documentOf(db, QStringLiteral(" WHERE d.id = ?"), { *id }) : std::nullopt);
}

// When a sale has several documents, the one with the lowest id is answered. The reference_type
// test is needed because sale ids and purchase order ids share the reference_id column and can be
// equal.
QHttpServerResponse documentBySale(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    return answerDocument(id ? documentOf(db,
                              QStringLiteral(" WHERE d.reference_type = 'sale' AND d.reference_id = ?"
                                             " ORDER BY d.id LIMIT 1"),
                              { *id })
                             : std::nullopt);
}

QHttpServerResponse documentByPurchase(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    return answerDocument(id ? documentOf(db,
                              QStringLiteral(" WHERE d.reference_type = 'purchase_order' AND d.reference_id = ?"
                                             " ORDER BY d.id LIMIT 1"),
                              { *id })
                             : std::nullopt);
}

// The counting's own numbering of the document it is attached to.
qint64 attachTypeOf(qint64 documentType)
{
    // The two numberings differ: a goods receipt is 2 as a document and 1 here, a delivery note is
    // 1 there and 4 here. Types with no counterpart, such as 5 and 6, give 0.
    switch (documentType) {
    case kGoodsReceipt:
        return 1;
    case 4: // stock adjustment
        return 2;
    case 3: // stock transfer
        return 3;
    case kDeliveryNote:
        return 4;
    default:
        return 0;
    }
}

// Accepts 3 and 3.0 but not 3.5, the text "3" or null. For a fraction toInteger falls back to 0,
// and comparing that with the double exposes it.
std::optional<qint64> wholeValue(const QJsonValue &value)
{
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
        return std::nullopt;
    return value.toInteger();
}

// Confirms a pending document with the quantities sent. The request is checked before the
// transaction opens; then the lines, the document, the linked stock count and, for a goods
// receipt, the stock and purchase order are changed together.
QHttpServerResponse updateCount(QSqlDatabase &db, const RequestContext &ctx)
{
    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    const std::optional<qint64> documentId = wholeValue(body.value(u"document_id"));
    const std::optional<qint64> documentType = wholeValue(body.value(u"document_type"));
    if (!documentId || !documentType || !body.value(u"item_qty").isArray())
        return JsonReply::badRequest(QStringLiteral("ต้องระบุ document_type, document_id และ item_qty"));
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT document_type, status, reference_type, reference_id FROM goods_documents WHERE id = ?"),
            { *documentId })
        || !query.next())
        return JsonReply::notFound(QStringLiteral("Document not found"));
    // Taken out now, since the later checks run other statements on the same query and lose this
    // row. The type and status tests must stay ahead of the stock count lookup for the same
    // reason.
    const std::optional<qint64> purchaseOrder = query.value(2).toString() == u"purchase_order"
        ? std::optional<qint64>(query.value(3).toLongLong())
        : std::nullopt;
    if (query.value(0).toLongLong() != *documentType)
        return JsonReply::badRequest(QStringLiteral("ประเภทเอกสารไม่ตรงกัน"));
    // Confirming the same document again stops here, which keeps a receipt's goods from being
    // added to stock twice.
    if (query.value(1).toLongLong() != kPending)
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("เอกสารนี้ยืนยันการนับไปแล้ว"));
    std::optional<qint64> countingId;
    // A null counting_id is treated like an absent one, and the document is then confirmed without
    // a stock count. Any other value must name an existing count.
    if (body.contains(u"counting_id") && !body.value(u"counting_id").isNull()) {
        countingId = wholeValue(body.value(u"counting_id"));
        if (!countingId
            || !ResourceSql::run(query, QStringLiteral("SELECT status FROM stock_counts WHERE id = ?"), { *countingId })
            || !query.next())
            return JsonReply::notFound(QStringLiteral("ไม่พบเอกสารนับสินค้า"));
        // A stock count must be in status 1 to be used, and the update further down sets it to 3,
        // so it can't confirm a second document afterwards.
        if (query.value(0).toLongLong() != 1)
            return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("การนับนี้ถูกใช้ยืนยันไปแล้ว"));
    }
    // The lines still open for a count (a line received on its purchase order is closed).
    QSet<qint64> open;
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT product_id FROM goods_document_items WHERE document_id = ? AND count_qty IS NULL"),
            { *documentId }))
        return databaseFailure();
    while (query.next())
        open.insert(query.value(0).toLongLong());
    // One count per product: a product listed twice is counted once.
    QMap<qint64, double> counts;
    for (const QJsonValue &value : body.value(u"item_qty").toArray()) {
        const QJsonObject line = value.toObject();
        const std::optional<qint64> product = wholeValue(line.value(u"product_id"));
        if (!product || !StockGuard::boundedQuantity(line.value(u"qty")) || line.value(u"qty").toDouble() < 0)
            return JsonReply::badRequest(QStringLiteral("รายการจำนวนไม่ถูกต้อง"));
        if (!open.contains(*product))
            return JsonReply::badRequest(QStringLiteral("สินค้า ID ") + QString::number(*product)
                + QStringLiteral(" ไม่อยู่ในรายการที่รอนับของเอกสารนี้"));
        // insert replaces an earlier value: a product sent with 5 and then with 7 is counted as 7,
        // not 12. A quantity of 0 is a valid count.
        counts.insert(*product, line.value(u"qty").toDouble());
    }
    if (counts.isEmpty())
        return JsonReply::badRequest(QStringLiteral("กรุณาระบุจำนวนที่นับอย่างน้อยหนึ่งรายการ"));
    const QString now = ResourceSql::nowText();
    const qint64 user = ctx.user() ? ctx.user()->id : 0;
    if (!db.transaction())
        return databaseFailure();
    bool ok = true;
    for (auto it = counts.cbegin(); ok && it != counts.cend(); ++it)
        ok = ResourceSql::run(query,
            QStringLiteral("UPDATE goods_document_items SET count_qty = ? WHERE document_id = ? AND product_id = ?"),
            { it.value(), *documentId, it.key() });
    // The document leaves the pending state even if some open lines got no count; those keep their
    // null. With a stock count it becomes linked and records who merged it and when; without one
    // it is confirmed and the merge columns are null.
    ok = ok
        && ResourceSql::run(query,
            QStringLiteral("UPDATE goods_documents SET status = ?, counting_id = ?, merged_at = ?, merged_by = ?,"
                           " updated_at = ? WHERE id = ?"),
            { countingId ? kLinked : kConfirmed, countingId ? QVariant(*countingId) : QVariant(),
                countingId ? QVariant(now) : QVariant(), countingId ? QVariant(user) : QVariant(), now, *documentId });
    if (countingId)
        ok = ok
            && ResourceSql::run(query,
                QStringLiteral("UPDATE stock_counts SET status = 3, attach_document_type = ?, attach_document_id = ?,"
                               " updated_at = ? WHERE id = ?"),
                { attachTypeOf(*documentType), *documentId, now, *countingId });
    // Of the document types, just the goods receipt moves stock here; for the others the counted
    // quantities are recorded and stock stays as it is.
    if (*documentType == kGoodsReceipt) {
        // The goods go to the default location, the lowest id if several are marked. With none
        // marked, next() is false and the whole confirmation is rolled back.
        ok = ok
            && ResourceSql::run(
                query, QStringLiteral("SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1"), {})
            && query.next();
        const qint64 location = ok ? query.value(0).toLongLong() : 0;
        for (auto it = counts.cbegin(); ok && it != counts.cend(); ++it) {
            // Adds to the location's row or creates it: 5 on hand and 3 counted make 8, while a
            // product new to the location starts at 3. "excluded" is the row the insert tried to
            // write. The product's total rises by the same amount, so both figures move together.
            ok = ResourceSql::run(query,
                     QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                                    " VALUES (?, ?, ?, ?) ON CONFLICT(stock_location_id, product_id) DO UPDATE SET"
                                    " quantity = quantity + excluded.quantity, updated_at = excluded.updated_at"),
                     { location, it.key(), it.value(), now })
                && ResourceSql::run(query,
                    QStringLiteral(
                        "UPDATE products SET stock_quantity = stock_quantity + ?, updated_at = ? WHERE id = ?"),
                    { it.value(), now, it.key() });
        }
        // The purchase order the goods came for takes them as received.
        if (purchaseOrder)
            ok = ok && PurchaseOrderReceipt::receiveCounted(db, *purchaseOrder, counts, location, user);
    }
    // receiveCounted is called before the commit, so when it returns false the counts and stock
    // changes above are undone as well.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    const std::optional<QJsonObject> document = documentOf(db, QStringLiteral(" WHERE d.id = ?"), { *documentId });
    if (!document)
        return databaseFailure();
    return JsonReply::success(QJsonObject {
        { QStringLiteral("data"), *document }, { QStringLiteral("message"), QStringLiteral("ยืนยันการนับสำเร็จ") } });
}

} // namespace

// Inserts a goods receipt and a delivery note, both pending with uncounted lines. At least two
// active products of type 1 must exist already. No transaction is opened here, so undoing a
// half-done seed is up to the caller.
bool DocumentRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    const auto fail = [&] {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    if (!ResourceSql::run(query, QStringLiteral("SELECT id FROM users WHERE role = 'admin' ORDER BY id LIMIT 1"), {}))
        return fail();
    const qint64 admin = query.next() ? query.value(0).toLongLong() : 1;
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id, name, barcode FROM products WHERE product_type = 1 AND is_active = 1"
                           " ORDER BY id LIMIT 3"),
            {}))
        return fail();
    // Holds the products in memory, because the inserts below reuse the query they were read with.
    // The barcode stays a QVariant so that a null one is inserted as null.
    struct Line
    {
        qint64 id;
        QString name;
        QVariant barcode;
    };
    QList<Line> products;
    while (query.next())
        products.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2) });
    if (products.size() < 2)
        return fail();
    struct Seeded
    {
        const char *number;
        qint64 type;
        const char *referenceType;
        qint64 referenceId;
        const char *referenceNumber;
        double qty;
    };
    // The references point at purchase order 1 and sale 1 by fixed id; nothing here checks that
    // those rows exist.
    const Seeded documents[] = { { "GR-0001", kGoodsReceipt, "purchase_order", 1, "PO-0001", 24.0 },
        { "DN-0001", kDeliveryNote, "sale", 1, "INV-0001", 2.0 } };
    const int year = ShopDay::today().year();
    for (const Seeded &seeded : documents) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO goods_documents (document_number, document_year, document_type,"
                               " reference_type, reference_id, reference_number, created_datetime, created_by, status,"
                               " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                { QString::fromLatin1(seeded.number), year, seeded.type, QString::fromLatin1(seeded.referenceType),
                    seeded.referenceId, QString::fromLatin1(seeded.referenceNumber), now, admin, now, now }))
            return fail();
        // Must be read before the line inserts, which run on the same query and have ids of their
        // own.
        const qint64 document = query.lastInsertId().toLongLong();
        // Quantities grow with the position: with three products the receipt's lines ask for 24,
        // 48 and 72, the delivery note's for 2, 4 and 6.
        for (qsizetype i = 0; i < products.size(); ++i) {
            if (!ResourceSql::run(query,
                    QStringLiteral("INSERT INTO goods_document_items (document_id, product_id, product_name,"
                                   " product_barcode, prefer_qty, created_datetime, created_at)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { document, products.at(i).id, products.at(i).name, products.at(i).barcode,
                        seeded.qty * double(i + 1), now, now }))
                return fail();
        }
    }
    return true;
}

// Writes quantities received on a purchase order as the counts of its pending goods receipts, and
// touches no stock. An order without such a document is no error and gives true. No transaction is
// opened here, so after a false the caller has to undo the earlier updates.
bool DocumentRoutes::closeReceivedLines(QSqlDatabase &db, qint64 orderId, const QMap<qint64, double> &received)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id FROM goods_documents WHERE reference_type = 'purchase_order' AND reference_id = ?"
                           " AND document_type = ? AND status = ?"),
            { orderId, qint64(kGoodsReceipt), qint64(kPending) }))
        return false;
    QList<qint64> documents;
    while (query.next())
        documents.append(query.value(0).toLongLong());
    const QString now = ResourceSql::nowText();
    // The ids were collected first because the updates reuse the query. A document that
    // updateCount has just confirmed is no longer pending, so it is not among them.
    for (const qint64 document : std::as_const(documents)) {
        for (auto it = received.cbegin(); it != received.cend(); ++it) {
            // The null test keeps a count already entered. A product that is not on the document
            // matches no row, which is no failure.
            if (!ResourceSql::run(query,
                    QStringLiteral("UPDATE goods_document_items SET count_qty = ? WHERE document_id = ?"
                                   " AND product_id = ? AND count_qty IS NULL"),
                    { it.value(), document, it.key() }))
                return false;
        }
        // Confirms the document once no open line is left: with lines for A and B, receiving A
        // leaves it pending and receiving B later confirms it. updateCount refuses the lines
        // closed here, so the same goods can't be counted in again through it.
        if (!ResourceSql::run(query,
                QStringLiteral("UPDATE goods_documents SET status = ?, updated_at = ? WHERE id = ? AND NOT EXISTS"
                               " (SELECT 1 FROM goods_document_items WHERE document_id = ? AND count_qty IS NULL)"),
                { qint64(kConfirmed), now, document, document }))
            return false;
    }
    return true;
}

// The routes are given the connection's name rather than an open connection, and each handler
// receives its database as an argument.
void DocumentRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    addDatabaseRoute(router, connection, HttpMethod::Get, QStringLiteral("/api/documents"), &listDocuments);
    addDatabaseRoute(router, connection, HttpMethod::Get, QStringLiteral("/api/documents/:id"), &readDocument);
    addDatabaseRoute(
        router, connection, HttpMethod::Get, QStringLiteral("/api/documents/by-sale/:id"), &documentBySale);
    addDatabaseRoute(
        router, connection, HttpMethod::Get, QStringLiteral("/api/documents/by-purchase/:id"), &documentByPurchase);
    addDatabaseRoute(router, connection, HttpMethod::Post, QStringLiteral("/api/documents/update-count"), &updateCount);
}

} // namespace standin
