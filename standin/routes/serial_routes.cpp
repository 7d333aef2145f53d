/*
 * Answers two read-only questions about serial numbers and fills the demo table behind them. Both
 * routes select the same column list joined to the product, so the row readers address columns by
 * position. The list runs three queries over one filter (totals, counts per product, then the
 * page) and folds the ordered page rows into product groups. The trace looks up one serial and
 * nests its purchase and its sale, each null when there was none. The seeding writes rows covering
 * those combinations and needs a suitable product in the table first.
 */
#include "routes/serial_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// The order is a contract with listEntry, trackOf and serialList, which read by index: 2 to 4 are
// the product, 5 to 9 the purchase, 10 to 15 the sale and its customer, 16 and 17 the timestamps.
// Add a column at the end, or renumber the readers.
const QString kSerialColumns = QStringLiteral(
    "s.id, s.serial_number, s.product_id, p.name, p.barcode, s.purchase_order_id, s.purchase_order_number,"
    " s.purchase_order_date, s.supplier_id, s.supplier_name, s.sales_id, s.bill_number, s.sales_date,"
    " s.customer_id, s.customer_name, s.customer_phone, s.created_at, s.updated_at");

QJsonValue serialText(const QSqlQuery &row, int column)
{
    return ResourceSql::toJson(ColumnType::Text, row.value(column));
}

// A NULL column becomes JSON null. Without the test toLongLong() would turn it into 0, and a
// serial that was not purchased would seem to belong to order 0.
QJsonValue serialInteger(const QSqlQuery &row, int column)
{
    return row.value(column).isNull() ? QJsonValue() : QJsonValue(row.value(column).toLongLong());
}

// Leaves out the product columns, because serialList puts the product once on the group around
// these entries.
QJsonObject listEntry(const QSqlQuery &row)
{
    return QJsonObject { { QStringLiteral("id"), row.value(0).toLongLong() },
        { QStringLiteral("serial_number"), row.value(1).toString() },
        { QStringLiteral("purchase_order_id"), serialInteger(row, 5) },
        { QStringLiteral("purchase_order_number"), serialText(row, 6) },
        { QStringLiteral("purchase_order_date"), serialText(row, 7) },
        { QStringLiteral("sales_id"), serialInteger(row, 10) }, { QStringLiteral("bill_number"), serialText(row, 11) },
        { QStringLiteral("sales_date"), serialText(row, 12) },
        { QStringLiteral("created_at"), row.value(16).toString() },
        { QStringLiteral("updated_at"), row.value(17).toString() } };
}

// Both halves start as null and are replaced when their id column is set, so a client finds the
// two keys in either case.
QJsonObject trackOf(const QSqlQuery &row)
{
    QJsonObject track { { QStringLiteral("id"), row.value(0).toLongLong() },
        { QStringLiteral("serial_number"), row.value(1).toString() },
        { QStringLiteral("product"),
            QJsonObject { { QStringLiteral("id"), row.value(2).toLongLong() },
                { QStringLiteral("name"), row.value(3).toString() },
                { QStringLiteral("barcode"), serialText(row, 4) } } },
        { QStringLiteral("inbound"), QJsonValue() }, { QStringLiteral("outbound"), QJsonValue() },
        { QStringLiteral("created_at"), row.value(16).toString() },
        { QStringLiteral("updated_at"), row.value(17).toString() } };
    // The order id alone decides whether there is a purchase; the number and date are read as
    // plain text once it is set.
    if (!row.value(5).isNull()) {
        QJsonObject inbound { { QStringLiteral("purchase_order_id"), row.value(5).toLongLong() },
            { QStringLiteral("order_number"), row.value(6).toString() },
            { QStringLiteral("order_date"), row.value(7).toString() }, { QStringLiteral("supplier"), QJsonValue() } };
        if (!row.value(8).isNull())
            inbound.insert(QStringLiteral("supplier"),
                QJsonObject { { QStringLiteral("id"), row.value(8).toLongLong() },
                    { QStringLiteral("name"), row.value(9).toString() } });
        track.insert(QStringLiteral("inbound"), inbound);
    }
    if (!row.value(10).isNull()) {
        QJsonObject outbound { { QStringLiteral("sales_id"), row.value(10).toLongLong() },
            { QStringLiteral("bill_number"), row.value(11).toString() },
            { QStringLiteral("sales_date"), row.value(12).toString() }, { QStringLiteral("customer"), QJsonValue() } };
        // A sale can stand without a customer: seeded serial 4 is sold with "customer" null, 8 has
        // a customer without a phone and 16 has both.
        if (!row.value(13).isNull())
            outbound.insert(QStringLiteral("customer"),
                QJsonObject { { QStringLiteral("id"), row.value(13).toLongLong() },
                    { QStringLiteral("name"), row.value(14).toString() },
                    { QStringLiteral("phone"), serialText(row, 15) } });
        track.insert(QStringLiteral("outbound"), outbound);
    }
    return track;
}

// Text that is no whole number, an absent value or a negative one gives the fallback, while a
// value that is too large is cut to the maximum. For the list's limit, "abc" and "-5" give 50 and
// "500" gives 200.
qint64 boundedNumber(const RequestContext &context, const QString &key, qint64 fallback, qint64 most)
{
    bool ok = false;
    const qint64 value = context.queryValue(key).toLongLong(&ok);
    if (!ok || value < 0)
        return fallback;
    return std::min(value, most);
}

QHttpServerResponse serialList(QSqlDatabase db, const RequestContext &context)
{
    // boundedNumber lets 0 through, so it is raised to 1 here; a page of no rows would never get a
    // client further.
    const qint64 limit = std::max<qint64>(1, boundedNumber(context, QStringLiteral("limit"), 50, 200));
    // The cap also keeps offset + limit below far from overflowing.
    const qint64 offset = boundedNumber(context, QStringLiteral("offset"), 0, 1000000000);
    const QString search = context.queryValue(QStringLiteral("search")).trimmed();
    // One filter text for the three queries, so that the totals, the counts per product and the
    // page agree on what matches.
    const QString where
        = QStringLiteral(" FROM serial_numbers s JOIN products p ON p.id = s.product_id"
                         " WHERE (? = '' OR s.serial_number LIKE ? ESCAPE '\\' OR p.name LIKE ? ESCAPE '\\')");
    // One value for each placeholder of the filter, in the same order.
    const QVariantList match { search, ResourceSql::likePattern(search), ResourceSql::likePattern(search) };
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT s.product_id)") + where, match)
        || !query.next())
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("database failure"));
    const qint64 totalSerials = query.value(0).toLongLong();
    const qint64 totalProducts = query.value(1).toLongLong();
    // Counted over the whole filter, not the page. With the 60 seeded serials and a limit of 50,
    // the group on the first page lists 50 but reports 60.
    QHash<qint64, qint64> perProduct;
    ResourceSql::run(query,
        QStringLiteral("SELECT s.product_id, COUNT(*)") + where + QStringLiteral(" GROUP BY s.product_id"), match);
    while (query.next())
        perProduct.insert(query.value(0).toLongLong(), query.value(1).toLongLong());
    // Limit and offset go last because their placeholders follow those of the filter.
    QVariantList paged = match;
    paged << limit << offset;
    // Sorting by product first keeps a product's rows together, which the grouping below depends
    // on; the id then fixes the order within it, so pages neither repeat nor skip rows while the
    // table is unchanged.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT ") + kSerialColumns + where
                + QStringLiteral(" ORDER BY s.product_id, s.id LIMIT ? OFFSET ?"),
            paged))
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("database failure"));
    QJsonArray products;
    QJsonObject group;
    QJsonArray serials;
    // -1 stands for "no group yet", which relies on product ids not being negative.
    qint64 groupProduct = -1;
    // Finishes the group collected so far and empties the list for the next one. Before the first
    // row there is nothing to finish.
    const auto close = [&] {
        if (groupProduct < 0)
            return;
        group.insert(QStringLiteral("serials"), serials);
        products.append(group);
        serials = QJsonArray();
    };
    while (query.next()) {
        const qint64 product = query.value(2).toLongLong();
        if (product != groupProduct) {
            close();
            groupProduct = product;
            group = QJsonObject { { QStringLiteral("product_id"), product },
                { QStringLiteral("product_name"), query.value(3).toString() },
                { QStringLiteral("total_serials"), perProduct.value(product) } };
        }
        serials.append(listEntry(query));
    }
    // The last group has no following product to close it. With no rows at all this does nothing
    // and the list stays empty.
    close();
    // "has_more" compares the end of this page with the total: of 60 serials at limit 50, offset 0
    // gives 50 < 60, true, and offset 50 gives 100 < 60, false.
    return JsonReply::success(QJsonObject { { QStringLiteral("total_products"), totalProducts },
        { QStringLiteral("total_serials"), totalSerials }, { QStringLiteral("products"), products },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("limit"), limit }, { QStringLiteral("offset"), offset },
                { QStringLiteral("has_more"), offset + limit < totalSerials } } } });
}

// Matches the whole serial number exactly, unlike the list's search for a part of it.
QHttpServerResponse serialTrack(QSqlDatabase db, const RequestContext &context)
{
    QSqlQuery query(db);
    ResourceSql::run(query,
        QStringLiteral("SELECT ") + kSerialColumns
            + QStringLiteral(" FROM serial_numbers s JOIN products p ON p.id = s.product_id WHERE s.serial_number = ?"),
        { context.param(QStringLiteral("serial")) });
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบ Serial Number"));
    return JsonReply::success(trackOf(query));
}

} // namespace

// The sort takes the lowest id among serial-tracked products, and otherwise the highest id, since
// -id reverses the order. Without a suitable product it returns false and leaves *error untouched.
// No transaction is opened here, so rows inserted before a failure stay unless the caller rolls
// them back.
bool SerialRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    // Serial numbers only on a product counted in pieces: the shop's serial-tracked product, else
    // its last piece product made serial-tracked (never a weighed one).
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id FROM products WHERE is_active = 1 AND is_weight = 0"
                           " ORDER BY is_serial DESC, CASE WHEN is_serial = 1 THEN id ELSE -id END LIMIT 1"),
            {})
        || !query.next())
        return false;
    const qint64 product = query.value(0).toLongLong();
    ResourceSql::run(query, QStringLiteral("UPDATE products SET is_serial = 1 WHERE id = ?"), { product });
    for (int i = 1; i <= 60; ++i) {
        // The remainder by 4 picks the case: 0 bought and sold, 1 bought only, 2 sold only, 3
        // neither. Over 60 rows each case comes up 15 times.
        const bool bought = i % 4 == 0 || i % 4 == 1;
        const bool sold = i % 4 == 0 || i % 4 == 2;
        // Runs from 01 to 28, so the same day is valid in the January purchase date and the
        // February sale date.
        const QString day = QStringLiteral("%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        // An invalid QVariant is bound as SQL NULL, which the readers above take for "no purchase"
        // or "no sale".
        const QVariant none;
        // Values must follow the column order. Row 40 becomes SN-2025-0040, bought with
        // PO-2025-104 on 13 January (40 % 28 + 1) and sold with INV-5040 on 13 February to a
        // customer, without a phone as 40 is no multiple of 16. Multiples of 8 and 16 are also
        // multiples of 4, so a customer always comes with a sale.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO serial_numbers (serial_number, product_id, purchase_order_id,"
                               " purchase_order_number, purchase_order_date, supplier_id, supplier_name, sales_id,"
                               " bill_number, sales_date, customer_id, customer_name, customer_phone, created_at,"
                               " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { QStringLiteral("SN-2025-%1").arg(i, 4, 10, QLatin1Char('0')), product,
                    bought ? QVariant(100 + i / 10) : none,
                    bought ? QVariant(QStringLiteral("PO-2025-%1").arg(100 + i / 10)) : none,
                    bought ? QVariant(QStringLiteral("2025-01-") + day + QStringLiteral("T09:30:00")) : none,
                    bought ? QVariant(1) : none, bought ? QVariant(QStringLiteral("บริษัท ไทยซัพพลาย จำกัด")) : none,
                    sold ? QVariant(5000 + i) : none, sold ? QVariant(QStringLiteral("INV-%1").arg(5000 + i)) : none,
                    sold ? QVariant(QStringLiteral("2025-02-") + day + QStringLiteral("T14:05:00")) : none,
                    sold && i % 8 == 0 ? QVariant(1) : none,
                    sold && i % 8 == 0 ? QVariant(QStringLiteral("คุณสมชาย ใจดี")) : none,
                    sold && i % 16 == 0 ? QVariant(QStringLiteral("0812345678")) : none, now, now })) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// The handlers keep a pointer to the server, which must therefore outlive its routes, and ask it
// for the database on each request.
void SerialRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    StandinServer *self = &server;
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/serial-numbers"),
        [self](const RequestContext &context) -> QHttpServerResponse { return serialList(self->database(), context); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/serial-numbers/:serial"),
        [self](
            const RequestContext &context) -> QHttpServerResponse { return serialTrack(self->database(), context); });
}

} // namespace standin
