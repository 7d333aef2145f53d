/*
 * Serves the purchase-order API: listing, reading, creating and editing orders, and moving a draft
 * to confirmed or cancelled. A create or update body passes through orderWriteOf, which checks it
 * and works out the money figures, then is written with its lines in one transaction and answered
 * by reading the order back. Status gates every change: the edit, confirm and cancel handlers
 * accept drafts only. Confirming also makes a pending goods receipt when instant stock mode is
 * off. Receiving goods is routed to PurchaseOrderReceipt, and the seeding uses the same checking
 * and inserting path as a request.
 */
#include "routes/purchase_order_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/purchase_order_receipt.h"
#include "routes/report_routes.h"
#include "routes/sale_figures.h"
#include "routes/warmup_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDate>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace standin {

namespace {

// orderRow reads these columns by position, so a column added or moved here must be followed
// there. The supplier's current name wins over the name stored on the order, which stands in when
// the supplier row is gone. An order without order_date shows the day part of created_at, and one
// without a subtotal shows its total.
const QString kOrderSelect = QStringLiteral(
    "SELECT o.id, o.po_number, o.supplier_id, COALESCE(s.name, o.supplier_name), s.address, s.phone,"
    " s.contact_person, s.tax_id, COALESCE(o.order_date, substr(o.created_at, 1, 10)), o.status,"
    " COALESCE(o.subtotal, o.total_amount), COALESCE(o.tax, 0), o.total_amount, o.is_tax_exclusive, o.notes,"
    " o.received_at, o.user_id, o.created_at, o.updated_at"
    " FROM purchase_orders o LEFT JOIN suppliers s ON s.id = o.supplier_id");

// orderLineRow reads these by position. The left join keeps a line whose product row is gone, with
// null product columns, and a line stored without a total gets quantity times unit cost.
const QString kOrderLineSelect = QStringLiteral(
    "SELECT i.id, i.purchase_order_id, i.product_id, p.name, p.barcode, p.is_weight, p.is_serial, p.unit,"
    " i.quantity, i.unit_cost, COALESCE(i.total, i.quantity * i.unit_cost), COALESCE(i.received_quantity, 0),"
    " i.notes, i.packaging_name, i.price_per_package, i.quantity_per_package"
    " FROM purchase_order_items i LEFT JOIN products p ON p.id = i.product_id");

// Keeps a NULL column as JSON null, since toLongLong() would turn it into 0.
QJsonValue integerOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value.toLongLong());
}

// Same rule as integerOrNull for reals: an unset package price must not read as a price of 0.
QJsonValue realOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value.toDouble());
}

// Needs the query to stand on a row of kOrderLineSelect.
QJsonObject orderLineRow(const QSqlQuery &query)
{
    // Built for each line but sent only when the product's name is not null; otherwise "product"
    // is null while "product_id" still carries the stored id. "is_serial" and "has_serial" come
    // from the same column.
    const QJsonObject product {
        { QStringLiteral("id"), query.value(2).toLongLong() },
        { QStringLiteral("name"), textOrNull(query.value(3)) },
        { QStringLiteral("barcode"), textOrNull(query.value(4)) },
        { QStringLiteral("is_weight"), query.value(5).toInt() != 0 },
        { QStringLiteral("is_serial"), query.value(6).toInt() != 0 },
        { QStringLiteral("has_serial"), query.value(6).toInt() != 0 },
        { QStringLiteral("unit"), textOrNull(query.value(7)) },
    };
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("purchase_order_id"), query.value(1).toLongLong() },
        { QStringLiteral("product_id"), query.value(2).toLongLong() },
        { QStringLiteral("product"), query.value(3).isNull() ? QJsonValue() : QJsonValue(product) },
        { QStringLiteral("product_name"), textOrNull(query.value(3)) },
        { QStringLiteral("product_barcode"), textOrNull(query.value(4)) },
        { QStringLiteral("is_weight"), query.value(5).toInt() != 0 },
        { QStringLiteral("quantity"), query.value(8).toDouble() },
        { QStringLiteral("unit_cost"), query.value(9).toDouble() },
        { QStringLiteral("total"), money(query.value(10).toDouble()) },
        { QStringLiteral("received_quantity"), query.value(11).toDouble() },
        { QStringLiteral("notes"), textOrNull(query.value(12)) },
        { QStringLiteral("packaging_name"), textOrNull(query.value(13)) },
        { QStringLiteral("price_per_package"), realOrNull(query.value(14)) },
        { QStringLiteral("quantity_per_package"), realOrNull(query.value(15)) },
    };
}

// Needs the query to stand on a row of kOrderSelect; the lines are passed in because they come
// from a second query.
QJsonObject orderRow(const QSqlQuery &query, const QJsonArray &items)
{
    // Stays null unless the order has both a supplier id and a name. The name may be the one
    // stored on the order, in which case the address and contact fields are null.
    QJsonValue supplier;
    if (!query.value(2).isNull() && !query.value(3).isNull())
        supplier = QJsonObject { { QStringLiteral("id"), query.value(2).toLongLong() },
            { QStringLiteral("name"), query.value(3).toString() },
            { QStringLiteral("address"), textOrNull(query.value(4)) },
            { QStringLiteral("phone"), textOrNull(query.value(5)) },
            { QStringLiteral("contact_person"), textOrNull(query.value(6)) },
            { QStringLiteral("tax_id"), textOrNull(query.value(7)) } };
    // A missing supplier id is sent as 0, unlike the other optional fields here, which are sent as
    // null.
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("order_number"), query.value(1).toString() },
        { QStringLiteral("supplier_id"),
            query.value(2).isNull() ? QJsonValue(0) : QJsonValue(query.value(2).toLongLong()) },
        { QStringLiteral("supplier"), supplier },
        { QStringLiteral("supplier_name"), textOrNull(query.value(3)) },
        { QStringLiteral("supplier_address"), textOrNull(query.value(4)) },
        { QStringLiteral("supplier_phone"), textOrNull(query.value(5)) },
        { QStringLiteral("order_date"), query.value(8).toString() },
        { QStringLiteral("status"), query.value(9).toString() },
        { QStringLiteral("subtotal"), money(query.value(10).toDouble()) },
        { QStringLiteral("tax"), money(query.value(11).toDouble()) },
        { QStringLiteral("total"), money(query.value(12).toDouble()) },
        { QStringLiteral("is_tax_exclusive"), query.value(13).toInt() != 0 },
        { QStringLiteral("notes"), textOrNull(query.value(14)) },
        { QStringLiteral("received_date"), textOrNull(query.value(15)) },
        { QStringLiteral("user_id"), integerOrNull(query.value(16)) },
        { QStringLiteral("created_at"), query.value(17).toString() },
        { QStringLiteral("updated_at"), query.value(18).toString() },
        { QStringLiteral("items"), items },
    };
}

// No value means the query failed; an order without lines gives an empty array, so callers can
// tell the two apart. The order by id keeps the lines as they were entered.
std::optional<QJsonArray> orderLinesOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, kOrderLineSelect + QStringLiteral(" WHERE i.purchase_order_id = ? ORDER BY i.id"), { id }))
        return std::nullopt;
    QJsonArray lines;
    while (query.next())
        lines.append(orderLineRow(query));
    return lines;
}

// The length test goes with the parse so that accepted dates share one fixed-width form, which the
// list filters rely on when they compare dates as text. "2024-02-30" has the right shape but is
// refused as no real day.
bool isOrderDate(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// An empty filter is left out, while a malformed supplier_id or date is refused instead of being
// ignored.
QHttpServerResponse listOrders(QSqlDatabase &db, const RequestContext &ctx)
{
    // The always-true condition lets each filter add itself with " AND ", whichever come first.
    QString where = QStringLiteral(" WHERE 1 = 1");
    // Bound by position, so each value must be appended in the same order as its clause is added
    // to `where`.
    QVariantList values;
    const QString status = ctx.queryValue(QStringLiteral("status")).toLower();
    if (!status.isEmpty()) {
        where += QStringLiteral(" AND lower(o.status) = ?");
        values << status;
    }
    const QString supplier = ctx.queryValue(QStringLiteral("supplier_id"));
    if (!supplier.isEmpty()) {
        // Tells a real 0 from text that is no number, as toLongLong() gives 0 for both.
        bool ok = false;
        const qint64 id = supplier.toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(QStringLiteral("ค่าตัวกรอง supplier_id ไม่ถูกต้อง"));
        where += QStringLiteral(" AND o.supplier_id = ?");
        values << id;
    }
    // Both bounds are inclusive: with start_date and end_date on the same day, that day's orders
    // are listed. The text comparison follows the calendar because the dates are written year
    // first with fixed widths.
    for (const auto &[key, clause] : { std::pair { QStringLiteral("start_date"), QStringLiteral(" >= ?") },
             std::pair { QStringLiteral("end_date"), QStringLiteral(" <= ?") } }) {
        const QString date = ctx.queryValue(key);
        if (date.isEmpty())
            continue;
        if (!isOrderDate(date))
            return JsonReply::badRequest(QStringLiteral("วันที่ไม่ถูกต้อง"));
        where += QStringLiteral(" AND COALESCE(o.order_date, substr(o.created_at, 1, 10))") + clause;
        values << date;
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kOrderSelect + where + QStringLiteral(" ORDER BY o.id DESC"), values))
        return databaseFailure();
    QJsonArray found;
    while (query.next()) {
        // Runs a query of its own inside orderLinesOf, so the outer cursor keeps its place. That
        // makes one extra query per listed order.
        const std::optional<QJsonArray> lines = orderLinesOf(db, query.value(0).toLongLong());
        if (!lines)
            return databaseFailure();
        // Every matching order is collected with its lines before the paging helper is called, so
        // the cost grows with the matches and not with the page size.
        found.append(orderRow(query, *lines));
    }
    return WarmupRoutes::page(ctx, found, QStringLiteral("data"));
}

// Takes the highest number in use plus one, not the row count, so a gap in the numbering does not
// lead to a repeat. The GLOB skips numbers that do not have a digit after "PO-", and substr from 4
// drops those three characters.
QString nextOrderNumber(QSqlDatabase &db)
{
    QSqlQuery query(db);
    ResourceSql::run(query,
        QStringLiteral("SELECT MAX(CAST(substr(po_number, 4) AS INTEGER)) FROM purchase_orders"
                       " WHERE po_number GLOB 'PO-[0-9]*'"),
        {});
    // MAX over no rows yields one row holding NULL, which reads as 0, so the first order becomes
    // PO-0001.
    const qint64 last = query.next() ? query.value(0).toLongLong() : 0;
    // Pads to at least four digits without cutting longer ones: 9 gives PO-0010, and 9999 gives
    // PO-10000. Taking the maximum of the cast integers keeps that right past four digits, where
    // text order would not.
    return QStringLiteral("PO-%1").arg(last + 1, 4, 10, QLatin1Char('0'));
}

// A draft's header and lines as a create or update body gives them, with the figures worked out
// here at the shop's VAT rate.
struct OrderWrite
{
    // Set only when the supplier was found; the name is copied beside it so the order can still
    // show it without the supplier row.
    qint64 supplierId = 0;
    QString supplierName;
    QString orderDate;
    bool taxExclusive = true;
    // A null variant is stored as NULL, which is how empty or absent notes are kept.
    QVariant notes;
    // One order line. The three packaging values stay null, and are stored as NULL, when no
    // packaging name was given.
    struct Line
    {
        qint64 productId = 0;
        double quantity = 0;
        double unitCost = 0;
        QVariant packagingName;
        QVariant pricePerPackage;
        QVariant quantityPerPackage;
    };
    QList<Line> lines;
    // These three are filled last, and only once the body has no errors.
    double subtotal = 0;
    double tax = 0;
    double total = 0;
};

// Accepts zero, so a free line with a unit cost of 0 is valid, while quantities are checked
// separately to be above 0.
bool nonNegativeFinite(const QJsonValue &value)
{
    return finiteNumber(value) && value.toDouble() >= 0;
}

// A real above 0 under `key`, none when the key is absent or null; false when it is anything else.
bool optionalPositive(const QJsonObject &line, const QString &key, QVariant *into)
{
    const QJsonValue value = line.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // On refusal `into` is left as it was, so the caller has to look at the result.
    if (!finiteNumber(value) || value.toDouble() <= 0)
        return false;
    *into = value.toDouble();
    return true;
}

// Collects every problem into `errors` before giving up, so the client can mark all bad fields at
// once. Bad values are still read as defaults along the way, but nothing built from them gets out,
// because a non-empty `errors` ends in no value.
std::optional<OrderWrite> orderWriteOf(QSqlDatabase &db, const QJsonObject &body, QMap<QString, QStringList> &errors)
{
    OrderWrite write;
    QSqlQuery query(db);
    const QJsonValue supplier = body.value(u"supplier_id");
    // The order of the tests matters: the lookup runs only for a whole number, since toInteger()
    // would give 0 for 1.5. A query that fails is reported as a supplier error too.
    if (!supplier.isDouble() || supplier.toDouble() != std::floor(supplier.toDouble())
        || !ResourceSql::run(query, QStringLiteral("SELECT name FROM suppliers WHERE id = ?"), { supplier.toInteger() })
        || !query.next()) {
        errors.insert(QStringLiteral("supplier_id"), { QStringLiteral("กรุณาเลือกซัพพลายเออร์") });
    } else {
        write.supplierId = supplier.toInteger();
        write.supplierName = query.value(0).toString();
    }
    // Cuts a full timestamp to its day: "2024-05-01T08:30:00" is kept as "2024-05-01". An absent
    // date becomes an empty string and is refused.
    const QString date = body.value(u"order_date").toString().left(10);
    if (!isOrderDate(date))
        errors.insert(QStringLiteral("order_date"), { QStringLiteral("วันที่สั่งซื้อไม่ถูกต้อง") });
    write.orderDate = date;
    const QJsonValue exclusive = body.value(u"is_tax_exclusive");
    if (!exclusive.isUndefined() && !exclusive.isNull() && !exclusive.isBool())
        errors.insert(QStringLiteral("is_tax_exclusive"), { QStringLiteral("รูปแบบภาษีไม่ถูกต้อง") });
    // Absent or null means tax exclusive; a value of another type has already been recorded as an
    // error.
    write.taxExclusive = exclusive.toBool(true);
    const QJsonValue notes = body.value(u"notes");
    if (notes.isString() && !notes.toString().isEmpty())
        write.notes = notes.toString();
    // The client's own figures are checked for form but never stored or compared; the ones kept
    // are worked out below from the lines.
    for (const char16_t *key : { u"subtotal", u"tax", u"total" }) {
        const QJsonValue figure = body.value(QStringView(key));
        if (!figure.isUndefined() && !figure.isNull() && !nonNegativeFinite(figure))
            errors.insert(QString::fromUtf16(key), { QStringLiteral("ยอดเงินไม่ถูกต้อง") });
    }
    const QJsonArray items = body.value(u"items").toArray();
    if (items.isEmpty())
        errors.insert(QStringLiteral("items"), { QStringLiteral("กรุณาเพิ่มรายการสินค้า") });
    double sum = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An entry that is not an object turns into an empty one, so it collects the missing-field
        // errors below under its own index, such as "items.0.quantity".
        const QJsonObject item = items.at(i).toObject();
        const QString at = QStringLiteral("items.%1").arg(i);
        OrderWrite::Line line;
        const QJsonValue product = item.value(u"product_id");
        // A line must name an existing product. The same product may appear on several lines, as
        // nothing here merges or refuses repeats.
        if (!product.isDouble()
            || !ResourceSql::run(query, QStringLiteral("SELECT 1 FROM products WHERE id = ?"), { product.toInteger() })
            || !query.next())
            errors[at + QStringLiteral(".product_id")].append(QStringLiteral("ไม่พบสินค้า"));
        line.productId = product.toInteger();
        const QJsonValue quantity = item.value(u"quantity");
        if (!finiteNumber(quantity) || quantity.toDouble() <= 0)
            errors[at + QStringLiteral(".quantity")].append(QStringLiteral("จำนวนต้องมากกว่า 0"));
        line.quantity = quantity.toDouble();
        const QJsonValue cost = item.value(u"unit_cost");
        if (!nonNegativeFinite(cost))
            errors[at + QStringLiteral(".unit_cost")].append(QStringLiteral("ราคาต่อหน่วยไม่ถูกต้อง"));
        line.unitCost = cost.toDouble();
        const QJsonValue packaging = item.value(u"packaging_name");
        // Without a packaging name the package price and size are ignored, even when malformed.
        // When given, they are only recorded: quantity and unit_cost alone decide the line's
        // total.
        if (packaging.isString() && !packaging.toString().isEmpty()) {
            line.packagingName = packaging.toString();
            if (!optionalPositive(item, QStringLiteral("price_per_package"), &line.pricePerPackage)
                || !optionalPositive(item, QStringLiteral("quantity_per_package"), &line.quantityPerPackage))
                errors[at + QStringLiteral(".packaging_name")].append(QStringLiteral("ข้อมูลบรรจุภัณฑ์ไม่ถูกต้อง"));
        }
        // Rounds each line before adding, exactly as writeOrderLines stores it, so the stored line
        // totals add up to the order's sum. Three lines of 0.25 at 1.25 give 3 x 0.31 = 0.93,
        // where rounding only the end sum of 0.9375 would give 0.94.
        sum += money(line.quantity * line.unitCost);
        write.lines.append(line);
    }
    if (!errors.isEmpty())
        return std::nullopt;
    // In the satang, as the client works the order out: the rounded lines' sum, the VAT from that
    // sum, then the third figure from the other two, so the form and the record agree.
    const double rate = SaleFigures::ratesOf(db).rate;
    // Prices without VAT: the tax is added on top. At a rate of 7, lines summing to 100.00 give
    // tax 7.00 and total 107.00.
    if (write.taxExclusive) {
        write.subtotal = money(sum);
        write.tax = money(write.subtotal * rate / 100.0);
        write.total = money(write.subtotal + write.tax);
    } else {
        // Prices with VAT inside: the sum is the total and the tax is taken out of it. At a rate
        // of 7, a total of 107.00 holds 107 x 7 / 107 = 7.00 of tax, leaving a subtotal of 100.00.
        // Subtracting, instead of rounding the subtotal by itself, keeps subtotal plus tax equal
        // to the total.
        write.total = money(sum);
        write.tax = money(write.total * rate / (100.0 + rate));
        write.subtotal = money(write.total - write.tax);
    }
    // Each line's figures are finite, but their product or sum may not be: no order is kept whose
    // total cannot be read back.
    if (!std::isfinite(write.subtotal) || !std::isfinite(write.tax) || !std::isfinite(write.total)) {
        errors.insert(QStringLiteral("total"), { QStringLiteral("ยอดเงินไม่ถูกต้อง") });
        return std::nullopt;
    }
    return write;
}

// Replaces all lines of the order, so it must run inside the caller's transaction: a failure after
// the delete would otherwise leave the order without some of them.
bool writeOrderLines(QSqlQuery &query, qint64 orderId, const OrderWrite &write)
{
    // Finds nothing for a new order. On an update the lines are inserted afresh, so line ids are
    // not kept across edits, and received_quantity starts again at 0, which fits a draft.
    if (!ResourceSql::run(
            query, QStringLiteral("DELETE FROM purchase_order_items WHERE purchase_order_id = ?"), { orderId }))
        return false;
    for (const OrderWrite::Line &line : write.lines)
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO purchase_order_items (purchase_order_id, product_id, quantity, unit_cost,"
                               " total, received_quantity, packaging_name, price_per_package, quantity_per_package)"
                               " VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                { orderId, line.productId, line.quantity, line.unitCost, money(line.quantity * line.unitCost),
                    line.packagingName, line.pricePerPackage, line.quantityPerPackage }))
            return false;
    return true;
}

// Reads the order back from the database, so the client sees the stored values and names. Call it
// after the commit; an order that cannot be read here counts as a database failure, not as "not
// found".
QHttpServerResponse orderAnswer(QSqlDatabase &db, qint64 id, HttpStatus status = HttpStatus::Ok)
{
    const std::optional<QJsonObject> order = PurchaseOrderRoutes::orderOf(db, id);
    if (!order)
        return databaseFailure();
    return JsonReply::success(*order, status);
}

// A new draft numbered by the server; none when the database failed (nothing is kept then).
std::optional<qint64> insertOrder(QSqlDatabase &db, const OrderWrite &write, const QVariant &user)
{
    const QString now = ResourceSql::nowText();
    if (!db.transaction())
        return std::nullopt;
    QSqlQuery query(db);
    // The number is worked out inside the transaction that stores it, so a number shown earlier by
    // "/next-number" may differ from the one the order gets.
    const bool ok = ResourceSql::run(query,
        QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, supplier_name, status, order_date,"
                       " subtotal, tax, total_amount, is_tax_exclusive, notes, user_id, created_at, updated_at)"
                       " VALUES (?, ?, ?, 'draft', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { nextOrderNumber(db), write.supplierId, write.supplierName, write.orderDate, write.subtotal, write.tax,
            write.total, write.taxExclusive ? 1 : 0, write.notes, user, now, now });
    // Must be read before writeOrderLines reuses the same query. After a failed insert the value
    // is not used, as the test of `ok` comes first.
    const qint64 id = query.lastInsertId().toLongLong();
    if (!ok || !writeOrderLines(query, id, write) || !db.commit()) {
        db.rollback();
        return std::nullopt;
    }
    return id;
}

// A missing or unreadable body is treated as an empty object, so it is answered with the list of
// field errors.
QHttpServerResponse createOrder(QSqlDatabase &db, const RequestContext &ctx)
{
    QMap<QString, QStringList> errors;
    const std::optional<OrderWrite> write = orderWriteOf(db, ctx.jsonBody().value_or(QJsonObject()), errors);
    if (!write)
        return JsonReply::validationFailed(errors);
    // Without a signed-in user the order is stored with a NULL user_id.
    const std::optional<qint64> id = insertOrder(db, *write, ctx.user() ? QVariant(ctx.user()->id) : QVariant());
    if (!id)
        return databaseFailure();
    return orderAnswer(db, *id, HttpStatus::Created);
}

// The order's status, or none when there is no such order.
std::optional<QString> statusOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), { id })
        || !query.next())
        return std::nullopt;
    // Lowercased so that callers can compare with plain lowercase words.
    return query.value(0).toString().toLower();
}

QHttpServerResponse notFoundOrder()
{
    return JsonReply::notFound(QStringLiteral("ไม่พบใบสั่งซื้อ"));
}

// Shared by the edit, confirm and cancel handlers: the order exists, but its status rules the
// action out.
QHttpServerResponse onlyDrafts()
{
    return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("ทำรายการได้เฉพาะใบสั่งซื้อที่มีสถานะ draft เท่านั้น"));
}

QHttpServerResponse updateOrder(QSqlDatabase &db, const RequestContext &ctx)
{
    // Existence and status are checked before the body, so an order past draft gets the status
    // answer even when the body is invalid too.
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QString> status = statusOf(db, id);
    if (!status)
        return notFoundOrder();
    if (*status != u"draft")
        return onlyDrafts();
    QMap<QString, QStringList> errors;
    const std::optional<OrderWrite> write = orderWriteOf(db, ctx.jsonBody().value_or(QJsonObject()), errors);
    if (!write)
        return JsonReply::validationFailed(errors);
    if (!db.transaction())
        return databaseFailure();
    QSqlQuery query(db);
    // Leaves po_number, status, user_id and created_at alone: an edited draft keeps its number and
    // its author.
    const bool ok = ResourceSql::run(query,
        QStringLiteral("UPDATE purchase_orders SET supplier_id = ?, supplier_name = ?, order_date = ?, subtotal = ?,"
                       " tax = ?, total_amount = ?, is_tax_exclusive = ?, notes = ?, updated_at = ?"
                       " WHERE id = ? AND status = 'draft'"),
        { write->supplierId, write->supplierName, write->orderDate, write->subtotal, write->tax, write->total,
            write->taxExclusive ? 1 : 0, write->notes, ResourceSql::nowText(), id });
    // Header and lines go in together. If the lines fail, the rollback also brings back the old
    // header and the deleted lines.
    if (!ok || !writeOrderLines(query, id, *write) || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return orderAnswer(db, id);
}

// The order's pending goods receipt: one document per order, its lines what remains to come.
bool makeGoodsReceipt(QSqlDatabase &db, qint64 orderId, const RequestContext &ctx)
{
    // Runs inside moveDraft's transaction, which undoes the document when a later step fails;
    // false means a database failure.
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT 1 FROM goods_documents WHERE reference_type = 'purchase_order' AND reference_id = ?"),
            { orderId }))
        return false;
    // An existing document for this order is kept as it is and counts as success, so no second one
    // is made.
    if (query.next())
        return true;
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT MAX(CAST(substr(document_number, 4) AS INTEGER)) FROM goods_documents"
                           " WHERE document_number GLOB 'GR-[0-9]*'"),
            {}))
        return false;
    // Numbered like the orders: with no documents yet the first is GR-0001, and after GR-0041
    // comes GR-0042.
    const qint64 last = query.next() ? query.value(0).toLongLong() : 0;
    if (!ResourceSql::run(query, QStringLiteral("SELECT po_number FROM purchase_orders WHERE id = ?"), { orderId })
        || !query.next())
        return false;
    const QString orderNumber = query.value(0).toString();
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO goods_documents (document_number, document_year, document_type, reference_type,"
                           " reference_id, reference_number, created_datetime, created_by, status, created_at,"
                           " updated_at) VALUES (?, ?, 2, 'purchase_order', ?, ?, ?, ?, 1, ?, ?)"),
            { QStringLiteral("GR-%1").arg(last + 1, 4, 10, QLatin1Char('0')), ShopDay::today().year(), orderId,
                orderNumber, now, ctx.user() ? ctx.user()->id : 0, now, now }))
        return false;
    // Taken before the query runs the next insert, which would replace it with an item's id.
    const qint64 document = query.lastInsertId().toLongLong();
    // Copies the lines in one statement, with the product's name and barcode as they stand now.
    // The expected quantity is what was ordered less what was received; a line of 24 with nothing
    // received expects 24. A line whose product row is gone is kept with an empty name.
    return ResourceSql::run(query,
        QStringLiteral("INSERT INTO goods_document_items (document_id, product_id, product_name, product_barcode,"
                       " prefer_qty, created_datetime, created_at)"
                       " SELECT ?, i.product_id, COALESCE(p.name, ''), p.barcode,"
                       " i.quantity - COALESCE(i.received_quantity, 0), ?, ? FROM purchase_order_items i"
                       " LEFT JOIN products p ON p.id = i.product_id WHERE i.purchase_order_id = ? ORDER BY i.id"),
        { document, now, now, orderId });
}

// Moves a draft to `status`; confirming while stock is not moved at once makes its goods receipt.
QHttpServerResponse moveDraft(QSqlDatabase &db, const RequestContext &ctx, const QString &status)
{
    // `status` goes into the order unchecked, so callers pass one of the fixed words, as
    // confirmOrder and cancelOrder do.
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QString> current = statusOf(db, id);
    if (!current)
        return notFoundOrder();
    if (*current != u"draft")
        return onlyDrafts();
    if (!db.transaction())
        return databaseFailure();
    QSqlQuery query(db);
    bool ok = ResourceSql::run(query,
        QStringLiteral("UPDATE purchase_orders SET status = ?, updated_at = ? WHERE id = ? AND status = 'draft'"),
        { status, ResourceSql::nowText(), id });
    // Cancelling never makes a document, and neither does confirming in instant mode, where the
    // goods are received directly through PurchaseOrderReceipt::receive.
    if (ok && status == u"confirmed" && !PurchaseOrderRoutes::instantStockMode(db))
        ok = makeGoodsReceipt(db, id, ctx);
    // The status change and the goods receipt stand or fall together: if the document cannot be
    // made, the order stays a draft and can be confirmed again.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return orderAnswer(db, id);
}

QHttpServerResponse confirmOrder(QSqlDatabase &db, const RequestContext &ctx)
{
    return moveDraft(db, ctx, QStringLiteral("confirmed"));
}

// Open to drafts only, so a confirmed order cannot be cancelled through this route.
QHttpServerResponse cancelOrder(QSqlDatabase &db, const RequestContext &ctx)
{
    return moveDraft(db, ctx, QStringLiteral("cancelled"));
}

QHttpServerResponse readOrder(QSqlDatabase &db, const RequestContext &ctx)
{
    // orderOf gives no value both for an unknown id and for a failed query, and both are answered
    // here as not found.
    const std::optional<QJsonObject> order
        = PurchaseOrderRoutes::orderOf(db, ctx.intParam(QStringLiteral("id")).value_or(0));
    if (!order)
        return notFoundOrder();
    return JsonReply::success(*order);
}

// Only a preview for the form: nothing is reserved, and two clients asking before either saves see
// the same number.
QHttpServerResponse nextNumber(QSqlDatabase &db, const RequestContext &)
{
    return JsonReply::success(QJsonObject { { QStringLiteral("next_number"), nextOrderNumber(db) } });
}

} // namespace

// Adds a serial-tracked product and three sample orders, and needs a supplier 1 and 2, a category
// and three plain goods to be there already. insertOrder opens a transaction for each order, so
// this must not be called inside one.
bool PurchaseOrderRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    // An empty reason means the database's own error text is reported. Always returns false, so a
    // caller can return its result directly.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why.isEmpty() ? query.lastError().text() : why;
        return false;
    };
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO products (name, barcode, sku, price, cost, category_id, stock_quantity, unit,"
                           " is_serial, created_at, updated_at) VALUES (?, 'SERIAL-DEMO-01', 'SERIAL-DEMO-01', 5990,"
                           " 4500, (SELECT MIN(id) FROM categories), 0, 'เครื่อง', 1, ?, ?)"),
            { QStringLiteral("สมาร์ทโฟนรุ่นทดลอง (มี Serial)"), now, now }))
        return fail({});
    // Kept for the third order, which needs a serial-tracked line; read before the next statement
    // reuses the query.
    const qint64 serialProduct = query.lastInsertId().toLongLong();
    // The goods of the seeded goods receipt GR-0001, which belongs to order 1.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id, cost FROM products WHERE product_type = 1 AND is_active = 1 AND is_serial = 0"
                           " ORDER BY id LIMIT 3"),
            {}))
        return fail({});
    QList<std::pair<qint64, double>> goods;
    // Raises a missing or very low cost to 1, so the sample lines always carry an amount.
    while (query.next())
        goods.append({ query.value(0).toLongLong(), qMax(1.0, query.value(1).toDouble()) });
    // The orders below index goods[0] to goods[2], so fewer than three must stop here.
    if (goods.size() < 3)
        return fail(QStringLiteral("the purchase orders need three goods"));
    const auto line = [](qint64 product, double quantity, double cost) {
        return QJsonObject { { QStringLiteral("product_id"), product }, { QStringLiteral("quantity"), quantity },
            { QStringLiteral("unit_cost"), cost } };
    };
    // Shows a line bought by the package: 24 pieces in packages of 12 are two packages at 120,
    // which is 240 and matches 24 x 10.
    QJsonObject packaged = line(goods[0].first, 24, 10);
    packaged.insert(QStringLiteral("packaging_name"), QStringLiteral("ลัง"));
    packaged.insert(QStringLiteral("price_per_package"), 120);
    packaged.insert(QStringLiteral("quantity_per_package"), 12);
    const QDate today = ShopDay::today();
    struct Seeded
    {
        qint64 supplier;
        int daysAgo;
        const char *status;
        QString notes;
        QJsonArray items;
    };
    // The order of this list matters: the first entry has to become order 1, the one GR-0001
    // refers to, with the same three goods. Between them the entries cover confirmed and draft
    // orders, packaging and serial tracking.
    const QList<Seeded> orders {
        { 1, 3, "confirmed", QString(),
            { line(goods[0].first, 24, goods[0].second), line(goods[1].first, 48, goods[1].second),
                line(goods[2].first, 72, goods[2].second) } },
        { 2, 1, "draft", QStringLiteral("สั่งเพิ่มก่อนสิ้นเดือน"), { packaged, line(goods[1].first, 5, goods[1].second) } },
        { 1, 2, "confirmed", QString(), { line(serialProduct, 3, 4500), line(goods[2].first, 12, goods[2].second) } },
    };
    for (const Seeded &seeded : orders) {
        // Takes the same form as a request body, so the samples pass the same checks and get their
        // VAT from the same code. The dates count back from today, so the samples look recent
        // whenever they are seeded.
        const QJsonObject body { { QStringLiteral("supplier_id"), seeded.supplier },
            { QStringLiteral("order_date"), today.addDays(-seeded.daysAgo).toString(QStringLiteral("yyyy-MM-dd")) },
            { QStringLiteral("is_tax_exclusive"), true }, { QStringLiteral("notes"), seeded.notes },
            { QStringLiteral("items"), seeded.items } };
        QMap<QString, QStringList> errors;
        const std::optional<OrderWrite> write = orderWriteOf(db, body, errors);
        if (!write)
            return fail(QStringLiteral("a seeded purchase order is refused: ") + errors.keys().join(u", "));
        // The sample orders are credited to user 1.
        const std::optional<qint64> id = insertOrder(db, *write, qint64(1));
        if (!id)
            return fail({});
        // insertOrder always stores a draft, so the wanted status is set afterwards. Writing it
        // directly bypasses moveDraft, so no goods receipt is made here for the confirmed orders.
        if (!ResourceSql::run(query, QStringLiteral("UPDATE purchase_orders SET status = ? WHERE id = ?"),
                { QString::fromLatin1(seeded.status), *id }))
            return fail({});
    }
    return true;
}

// Decides whether confirming an order makes a goods receipt document. A missing setting, or a
// failed query, counts as on.
bool PurchaseOrderRoutes::instantStockMode(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT variable_value FROM shop_settings WHERE variable_name = 'instant_stock_mode'"), {})
        || !query.next())
        return true;
    // Once the setting exists, only these three words turn the mode on, whatever their case or
    // surrounding spaces: " Enabled " is on, while "0", "yes" or an empty value is off.
    const QString value = query.value(0).toString().trimmed().toLower();
    return value == u"enabled" || value == u"true" || value == u"1";
}

// No value covers an unknown id, a failed query and lines that cannot be read; callers choose
// which answer that means.
std::optional<QJsonObject> PurchaseOrderRoutes::orderOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kOrderSelect + QStringLiteral(" WHERE o.id = ?"), { id }) || !query.next())
        return std::nullopt;
    const std::optional<QJsonArray> lines = orderLinesOf(db, id);
    if (!lines)
        return std::nullopt;
    return orderRow(query, *lines);
}

// Handlers are registered with the connection's name, not an open database; each gets its database
// as an argument.
void PurchaseOrderRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    const QString base = QStringLiteral("/api/purchase-orders");
    addDatabaseRoute(router, connection, HttpMethod::Get, base, &listOrders);
    addDatabaseRoute(router, connection, HttpMethod::Post, base, &createOrder);
    // Registered ahead of "/:id", whose pattern would also fit "next-number" as an id.
    addDatabaseRoute(router, connection, HttpMethod::Get, base + QStringLiteral("/next-number"), &nextNumber);
    addDatabaseRoute(router, connection, HttpMethod::Get, base + QStringLiteral("/:id"), &readOrder);
    addDatabaseRoute(router, connection, HttpMethod::Put, base + QStringLiteral("/:id"), &updateOrder);
    addDatabaseRoute(router, connection, HttpMethod::Post, base + QStringLiteral("/:id/confirm"), &confirmOrder);
    addDatabaseRoute(router, connection, HttpMethod::Post, base + QStringLiteral("/:id/cancel"), &cancelOrder);
    // The two receipt routes share this base path, but their handlers live in
    // PurchaseOrderReceipt.
    addDatabaseRoute(router, connection, HttpMethod::Get, base + QStringLiteral("/:id/received-details"),
        &PurchaseOrderReceipt::receivedDetails);
    addDatabaseRoute(router, connection, HttpMethod::Post, base + QStringLiteral("/:id/confirm-received-with-details"),
        &PurchaseOrderReceipt::receive);
}

} // namespace standin
