/*
 * Reports what the shop's locations hold and sets up their stock rows when a database is seeded. A
 * report request becomes a ReportFilter, whose SQL and bound values are shared by the line query,
 * the summary and the batches, so they all select by the same conditions. Long answers leave as
 * pieces of JSON text made by LineBatches and AllLocationsBody; when streamBody returns false, the
 * answer is built whole instead. The seeding methods keep location_stock and
 * products.stock_quantity in agreement, and settleSeeded may change either side to get there.
 */
#include "routes/stock_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/sheet_workbook.h"
#include "routes/warmup_routes.h"
#include "standin_server.h"
#include "streamed_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

using F = ColumnFlag;
const char *const kShapeProperty = "stockAnswerShape";

ResourceDef stockLocations()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/stock-locations");
    def.table = QStringLiteral("stock_locations");
    def.title = QStringLiteral("คลังสินค้า");
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("address"), ColumnType::Text },
        { QStringLiteral("description"), ColumnType::Text },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("is_default"), ColumnType::Bool },
        { QStringLiteral("created_at"), ColumnType::DateTime, F::ReadOnly },
        { QStringLiteral("updated_at"), ColumnType::DateTime, F::ReadOnly },
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("address"), QStringLiteral("description") };
    def.filterColumns = { QStringLiteral("is_active"), QStringLiteral("is_default") };
    def.blockingReferences = {
        { QStringLiteral("pos_terminals"), QStringLiteral("stock_location_id"), QStringLiteral("เครื่อง POS") },
        { QStringLiteral("location_stock"), QStringLiteral("stock_location_id"), QStringLiteral("สต็อกสินค้า") },
    };
    // One default location at a time.
    def.afterWrite = [](QSqlDatabase &db, qint64 id, const QJsonObject &body) -> std::optional<QHttpServerResponse> {
        // Making location 3 the default takes the flag from every other row. A body that omits
        // is_default or sends false touches no other row, so there can also be no default at all;
        // groupStockReport then answers 404 unless a location is named.
        if (body.value(QStringLiteral("is_default")).toBool()) {
            QSqlQuery query(db);
            ResourceSql::run(query, QStringLiteral("UPDATE stock_locations SET is_default = 0 WHERE id <> ?"), { id });
        }
        return std::nullopt;
    };
    return def;
}

// The filters of a report request, as SQL over "location_stock ls JOIN products p".
struct ReportFilter
{
    // Begins at FROM, so a caller puts its SELECT list in front and may append conditions, ORDER
    // BY or LIMIT. The values follow the order of the question marks, so text and values must grow
    // together.
    QString sql;
    QVariantList values;
};

// The first matching branch wins. With min_stock 5 and max_stock 20, a quantity of 0 is
// out_of_stock, 5 is low_stock, 20 is normal and 21 is over_stock; a max_stock that is null or 0
// sets no upper limit. The text holds no placeholder, so it can stand in a SELECT list ahead of
// the filter without shifting the bound values.
const QString kStatusSql
    = QStringLiteral("CASE WHEN ls.quantity <= 0 THEN 'out_of_stock' WHEN ls.quantity <= p.min_stock THEN 'low_stock'"
                     " WHEN p.max_stock IS NOT NULL AND p.max_stock > 0 AND ls.quantity > p.max_stock THEN 'over_stock'"
                     " ELSE 'normal' END");

ReportFilter filterOf(qint64 locationId, const RequestContext &context)
{
    // The join starts from the stock rows, so a product that has no row at this location is absent
    // from the report, not listed with 0.
    ReportFilter filter { QStringLiteral(" FROM location_stock ls JOIN products p ON p.id = ls.product_id"
                                         " WHERE ls.stock_location_id = ? AND p.is_active = 1"),
        { locationId } };
    if (context.hasQuery(QStringLiteral("category_id"))) {
        filter.sql += QStringLiteral(" AND p.category_id = ?");
        filter.values.append(context.queryValue(QStringLiteral("category_id")).toLongLong());
    }
    const QString search = context.queryValue(QStringLiteral("search")).trimmed();
    if (!search.isEmpty()) {
        filter.sql += QStringLiteral(" AND (p.name LIKE ? ESCAPE '\\' OR p.barcode LIKE ? ESCAPE '\\')");
        filter.values << ResourceSql::likePattern(search) << ResourceSql::likePattern(search);
    }
    if (context.hasQuery(QStringLiteral("stock_status"))) {
        filter.sql += QStringLiteral(" AND ") + kStatusSql + QStringLiteral(" = ?");
        filter.values.append(context.queryValue(QStringLiteral("stock_status")));
    }
    return filter;
}

// Reads columns by position, so the indexes must follow the SELECT list in productLines. A null
// max_stock is sent as 0, which kStatusSql treats the same way, as no upper limit.
QJsonObject productLine(const QSqlQuery &row)
{
    return QJsonObject {
        { QStringLiteral("product_id"), row.value(0).toLongLong() },
        { QStringLiteral("product_name"), row.value(1).toString() },
        { QStringLiteral("product_barcode"), ResourceSql::toJson(ColumnType::Text, row.value(2)) },
        { QStringLiteral("is_weight"), row.value(3).toLongLong() != 0 },
        { QStringLiteral("price"), row.value(4).toDouble() },
        { QStringLiteral("cost"), row.value(5).toDouble() },
        { QStringLiteral("current_quantity"), row.value(6).toDouble() },
        { QStringLiteral("min_stock"), row.value(7).toLongLong() },
        { QStringLiteral("max_stock"), row.value(8).isNull() ? 0 : row.value(8).toLongLong() },
        { QStringLiteral("stock_status"), row.value(9).toString() },
        { QStringLiteral("last_updated"), row.value(10).toString() },
    };
}

// The product lines that pass the filter, a page of them when perPage > 0.
std::optional<QJsonArray> productLines(QSqlDatabase &db, const ReportFilter &filter, qint64 perPage, qint64 offset)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Callers depend on the order by product id: pages need a stable order, and LineBatches takes
    // the last line's id as the point to go on from.
    QString sql = QStringLiteral("SELECT p.id, p.name, p.barcode, p.is_weight, p.price, p.cost, ls.quantity,"
                                 " p.min_stock, p.max_stock, ")
        + kStatusSql + QStringLiteral(", ls.updated_at") + filter.sql + QStringLiteral(" ORDER BY ls.product_id");
    QVariantList values = filter.values;
    // These placeholders come last in the text, so their values go after the filter's. With
    // perPage 0 the offset is ignored and every matching line is returned.
    if (perPage > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        values << perPage << offset;
    }
    // A failed query gives no value, while a query that matches nothing gives an empty array.
    // LineBatches needs that difference to tell a broken read from the end of the list.
    if (!ResourceSql::run(query, sql, values))
        return std::nullopt;
    QJsonArray lines;
    while (query.next())
        lines.append(productLine(query));
    return lines;
}

QJsonObject summaryOf(QSqlDatabase &db, const ReportFilter &filter)
{
    QSqlQuery query(db);
    // The inner query gives each row its status and the outer one counts them. With no rows SUM
    // yields null, which reads as 0, and TOTAL yields 0.0, so an empty location has a summary of
    // zeros. A negative quantity lowers the values: -2 pieces at cost 10 take 20 off
    // total_value_at_cost.
    ResourceSql::run(query,
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN s = 'low_stock' THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN s = 'out_of_stock' THEN 1 ELSE 0 END), TOTAL(q * c), TOTAL(q * pr),"
                       " SUM(CASE WHEN q > 0 THEN 1 ELSE 0 END) FROM (SELECT ")
            + kStatusSql + QStringLiteral(" AS s, ls.quantity AS q, p.cost AS c, p.price AS pr") + filter.sql
            + QStringLiteral(")"),
        filter.values);
    query.next();
    return QJsonObject {
        { QStringLiteral("total_products"), query.value(0).toLongLong() },
        { QStringLiteral("products_low_stock"), query.value(1).toLongLong() },
        { QStringLiteral("products_out_of_stock"), query.value(2).toLongLong() },
        { QStringLiteral("total_value_at_cost"), query.value(3).toDouble() },
        { QStringLiteral("total_value_at_price"), query.value(4).toDouble() },
        { QStringLiteral("products_with_stock"), query.value(5).toLongLong() },
    };
}

struct Location
{
    qint64 id = 0;
    QString name;
    QString description;
};

std::optional<Location> locationOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    ResourceSql::run(query, QStringLiteral("SELECT id, name, description FROM stock_locations WHERE id = ?"), { id });
    if (!query.next())
        return std::nullopt;
    return Location { query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString() };
}

QJsonObject reportOf(QSqlDatabase &db, const Location &location, const ReportFilter &filter, const QJsonArray &lines)
{
    return QJsonObject { { QStringLiteral("location_id"), location.id },
        { QStringLiteral("location_name"), location.name },
        { QStringLiteral("location_description"), location.description }, { QStringLiteral("products"), lines },
        { QStringLiteral("summary"), summaryOf(db, filter) } };
}

QJsonValue shaped(StockAnswerShape shape, const Location &location, const QJsonArray &lines)
{
    switch (shape) {
    case StockAnswerShape::Products:
        return QJsonObject { { QStringLiteral("location_id"), location.id }, { QStringLiteral("products"), lines } };
    case StockAnswerShape::Map: {
        QJsonObject quantities;
        // JSON keys must be text, so product 12 with 3.5 in stock becomes "12":3.5. A repeated
        // product would overwrite its earlier entry, so this relies on one row per product and
        // location, as the upsert in settleSeeded does.
        for (const QJsonValue &line : lines) {
            const QJsonObject product = line.toObject();
            quantities.insert(
                QString::number(product.value(u"product_id").toInteger()), product.value(u"current_quantity"));
        }
        return quantities;
    }
    case StockAnswerShape::List:
        break;
    }
    return lines;
}

// The lines of a location that pass its filter, in product order, a batch at a time after the
// last product sent, as the elements of a JSON list: a location of any size is never held whole,
// and each batch sees the writes made before it.
class LineBatches final
{
public:
    LineBatches(StandinServer *server, ReportFilter filter)
        : m_server(server)
        , m_filter(std::move(filter))
    {
    }

    // The next batch's elements (a comma before each but the very first); none after the last.
    std::optional<QByteArray> next()
    {
        if (m_ended)
            return std::nullopt;
        // Continues by key, not by offset: if the last batch ended with product 2417, this one
        // asks for ids above 2417. With an offset, a line removed between batches would shift the
        // rest and one would be skipped. The condition goes on a copy, so m_filter never collects
        // the limits of earlier batches.
        ReportFilter batch = m_filter;
        batch.sql += QStringLiteral(" AND ls.product_id > ?");
        batch.values.append(m_lastId);
        QSqlDatabase db = m_server->database();
        const std::optional<QJsonArray> lines = productLines(db, batch, kBatch, 0);
        // An empty result would pass for the end of the list, so a failed read has to be reported
        // differently. Earlier pieces may already have been handed out, and this method has no way
        // to replace them with an error reply.
        if (!lines)
            throw std::runtime_error("database failure");
        // The end is found only by an empty batch: a location with 4500 lines takes four queries,
        // returning 2000, 2000, 500 and 0 lines. From then on m_ended answers without a query.
        if (lines->isEmpty()) {
            m_ended = true;
            return std::nullopt;
        }
        QByteArray json;
        for (const QJsonValue &line : *lines) {
            // The flag outlives the call, so the comma between the last line of one batch and the
            // first of the next is written too.
            if (!m_first)
                json.append(',');
            m_first = false;
            json.append(QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact));
        }
        m_lastId = lines->last().toObject().value(u"product_id").toInteger();
        return json;
    }

private:
    static constexpr qint64 kBatch = 2000;

    StandinServer *m_server;
    ReportFilter m_filter;
    // Starting at 0 relies on product ids being positive, since the batch condition is strictly
    // greater.
    qint64 m_lastId = 0;
    bool m_first = true;
    bool m_ended = false;
};

// An object's JSON text opened for one more member, `key`, whose value follows.
QByteArray openedWith(const QJsonObject &object, const char *key)
{
    // With key "b", {"a":1} becomes {"a":1,"b": and an empty object becomes {"b": without a comma.
    // The caller must write the value and the closing brace. The key is not escaped, so it has to
    // be plain text.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    json.chop(1); // its closing brace
    if (!object.isEmpty())
        json.append(',');
    return json + '"' + key + "\":";
}

QHttpServerResponse locationProducts(StandinServer *server, const RequestContext &context)
{
    QSqlDatabase db = server->database();
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    const std::optional<Location> location = id ? locationOf(db, *id) : std::nullopt;
    if (!location)
        return JsonReply::notFound(QStringLiteral("ไม่พบคลังสินค้า"));
    const ReportFilter filter = filterOf(*id, context);
    if (!context.hasQuery(QStringLiteral("page"))) {
        // The shape matters only to requests without a page parameter. A server on which it was
        // never set reads as 0 here, so the enumerator with that value acts as the default.
        const auto shape = static_cast<StockAnswerShape>(server->property(kShapeProperty).toInt());
        if (shape == StockAnswerShape::List) {
            // The lambda is not mutable, so its progress has to live behind pointers, and copies
            // of it continue from one shared position. LineBatches takes its own copy of the
            // filter, so nothing in the body refers to this function's locals.
            auto batches = std::make_shared<LineBatches>(server, filter);
            auto stage = std::make_shared<int>(0); // 0 opening, 1 the lines, 2 ended
            const BodyParts parts = [batches, stage]() -> std::optional<QByteArray> {
                if (*stage == 0) {
                    *stage = 1;
                    return QByteArrayLiteral(R"({"success":true,"data":[)");
                }
                if (*stage == 2)
                    return std::nullopt;
                // When the lines run out, the same call returns the closing text, and the call
                // after that ends the body. An empty location therefore gives the opening followed
                // directly by the closing, which is still valid JSON.
                if (std::optional<QByteArray> more = batches->next())
                    return more;
                *stage = 2;
                return QByteArrayLiteral("]}");
            };
            if (context.streamBody(parts))
                return JsonReply::success(QJsonObject()); // only its status is sent
        }
        // Reached by the other shapes, and by the list when streamBody returned false; all lines
        // are then in memory at once.
        const auto lines = productLines(db, filter, 0, 0);
        if (!lines)
            return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("database failure"));
        return JsonReply::success(shaped(shape, *location, *lines));
    }
    const PageRequest page = PageRequest::read(context, 50);
    const auto lines = productLines(db, filter, page.perPage, page.offset());
    if (!lines)
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("database failure"));
    QJsonObject report = reportOf(db, *location, filter, *lines);
    // The summary is counted over the filter without LIMIT, so its total_products is also the
    // record count for paging and no separate count is needed.
    const qint64 total = report.value(u"summary").toObject().value(u"total_products").toInteger();
    // Rounds up: 101 lines at 50 a page make (101 + 49) / 50 = 3 pages. No lines still count as
    // one page, so has_next is false on page 1.
    const qint64 totalPages = total == 0 ? 1 : (total + page.perPage - 1) / page.perPage;
    report.insert(QStringLiteral("pagination"),
        QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("per_page"), page.perPage },
            { QStringLiteral("total_pages"), totalPages }, { QStringLiteral("total_records"), total },
            { QStringLiteral("has_next"), page.page < totalPages },
            { QStringLiteral("has_previous"), page.page > 1 } });
    return JsonReply::success(report);
}

QJsonObject grandSummaryOf(qint64 locations, qint64 products, double cost, double price)
{
    return QJsonObject { { QStringLiteral("total_locations"), locations },
        { QStringLiteral("total_products"), products }, { QStringLiteral("total_value_at_cost"), cost },
        { QStringLiteral("total_value_at_price"), price } };
}

// Every active location's report sent as it is read: a location's head (its summary included),
// then its lines a batch at a time, then the next; the grand summary last.
class AllLocationsBody final
{
public:
    // The locations with their filters, made while the request is at hand.
    AllLocationsBody(StandinServer *server, QList<std::pair<qint64, ReportFilter>> locations)
        : m_server(server)
        , m_locations(std::move(locations))
    {
    }

    // Each call yields one piece: the opening, then for each location its head, its batches and
    // "]}", and last the grand summary. With no active location the closing text follows the
    // opening directly, leaving an empty list. The order of the tests matters, since an open
    // m_lines must be finished before the next location starts.
    std::optional<QByteArray> next()
    {
        if (m_ended)
            return std::nullopt;
        if (!m_started) {
            m_started = true;
            return QByteArrayLiteral(R"({"success":true,"data":{"locations":[)");
        }
        if (m_lines) {
            if (std::optional<QByteArray> more = m_lines->next())
                return more;
            m_lines.reset();
            return QByteArrayLiteral("]}");
        }
        if (m_next < m_locations.size()) {
            const auto &[id, filter] = m_locations.at(m_next++);
            return openLocation(id, filter);
        }
        // The totals are complete only now, because openLocation adds each location's share as it
        // is opened.
        m_ended = true;
        return QByteArrayLiteral("],\"grand_summary\":")
            + QJsonDocument(grandSummaryOf(m_locations.size(), m_products, m_cost, m_price))
                  .toJson(QJsonDocument::Compact)
            + QByteArrayLiteral("}}");
    }

private:
    QByteArray openLocation(qint64 id, const ReportFilter &filter)
    {
        QSqlDatabase db = m_server->database();
        // The ids were collected before the body began. A location deleted since then still gets a
        // head, with its id and empty texts.
        const Location location = locationOf(db, id).value_or(Location { id, {}, {} });
        const QJsonObject summary = summaryOf(db, filter);
        m_cost += summary.value(u"total_value_at_cost").toDouble();
        m_price += summary.value(u"total_value_at_price").toDouble();
        m_products += summary.value(u"total_products").toInteger();
        m_lines.emplace(m_server, filter);
        const QJsonObject head { { QStringLiteral("location_id"), location.id },
            { QStringLiteral("location_name"), location.name },
            { QStringLiteral("location_description"), location.description }, { QStringLiteral("summary"), summary } };
        // m_next was advanced before this call, so it is 1 for the first location and a comma is
        // written only from the second on. The text ends inside an open array, which next() closes
        // once the lines are done.
        return (m_next > 1 ? QByteArrayLiteral(",") : QByteArray()) + openedWith(head, "products") + '[';
    }

    StandinServer *m_server;
    QList<std::pair<qint64, ReportFilter>> m_locations;
    qsizetype m_next = 0;
    std::optional<LineBatches> m_lines;
    double m_cost = 0;
    double m_price = 0;
    qint64 m_products = 0;
    bool m_started = false;
    bool m_ended = false;
};

QHttpServerResponse allLocationsProducts(StandinServer *server, const RequestContext &context)
{
    QSqlDatabase db = server->database();
    QSqlQuery query(db);
    ResourceSql::run(query, QStringLiteral("SELECT id FROM stock_locations WHERE is_active = 1 ORDER BY id"), {});
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    QList<std::pair<qint64, ReportFilter>> filtered;
    for (const qint64 id : std::as_const(ids))
        filtered.append({ id, filterOf(id, context) });
    auto body = std::make_shared<AllLocationsBody>(server, std::move(filtered));
    if (context.streamBody([body] { return body->next(); }))
        return JsonReply::success(QJsonObject()); // only its status is sent
    // The whole answer for when streamBody returned false. A member added to the head in
    // openLocation must be added to reportOf as well, or the two ways of answering drift apart.
    QJsonArray locations;
    double cost = 0;
    double price = 0;
    qint64 products = 0;
    for (const qint64 id : std::as_const(ids)) {
        const ReportFilter filter = filterOf(id, context);
        const QJsonObject report
            = reportOf(db, *locationOf(db, id), filter, productLines(db, filter, 0, 0).value_or(QJsonArray()));
        const QJsonObject summary = report.value(u"summary").toObject();
        cost += summary.value(u"total_value_at_cost").toDouble();
        price += summary.value(u"total_value_at_price").toDouble();
        // Counted per location: a product held in two of them adds 2, so the grand total is a
        // number of stock lines, not of distinct products.
        products += summary.value(u"total_products").toInteger();
        locations.append(report);
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("locations"), locations },
        { QStringLiteral("grand_summary"), grandSummaryOf(locations.size(), products, cost, price) } });
}

// The variant products of each product group with their stock in the location (the default one
// when none is named).
QHttpServerResponse groupStockReport(StandinServer *server, const RequestContext &context)
{
    QSqlDatabase db = server->database();
    QSqlQuery query(db);
    std::optional<qint64> locationId;
    if (context.hasQuery(QStringLiteral("stock_location_id")))
        locationId = context.queryValue(QStringLiteral("stock_location_id")).toLongLong();
    // The id is bound twice. With 7 the first condition picks location 7 and the second is false;
    // with null, id = NULL matches nothing and the default location is picked instead. An unknown
    // id does not fall back to the default.
    ResourceSql::run(query,
        QStringLiteral("SELECT id FROM stock_locations WHERE id = ? OR (? IS NULL AND is_default = 1) LIMIT 1"),
        { locationId ? QVariant(*locationId) : QVariant(), locationId ? QVariant(*locationId) : QVariant() });
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบคลังสินค้า"));
    // Taken out before the loop runs new statements on the same query object.
    const qint64 location = query.value(0).toLongLong();
    QJsonArray report;
    for (const QJsonValue &value : WarmupRoutes::productGroups()) {
        const QJsonObject group = value.toObject();
        QJsonArray variants;
        double total = 0;
        // The location stands in the ON clause, not in WHERE, so a variant with no stock row there
        // stays in the list with 0. Unlike filterOf, this query does not look at is_active.
        ResourceSql::run(query,
            QStringLiteral("SELECT p.id, p.name, p.barcode, p.price, p.cost, COALESCE(ls.quantity, 0) FROM products p"
                           " LEFT JOIN location_stock ls ON ls.product_id = p.id AND ls.stock_location_id = ?"
                           " WHERE p.product_group_id = ? ORDER BY p.id"),
            { location, group.value(u"id").toInteger() });
        while (query.next()) {
            total += query.value(5).toDouble();
            variants.append(QJsonObject { { QStringLiteral("product_id"), query.value(0).toLongLong() },
                { QStringLiteral("product_name"), query.value(1).toString() },
                { QStringLiteral("barcode"), ResourceSql::toJson(ColumnType::Text, query.value(2)) },
                { QStringLiteral("price"), query.value(3).toDouble() },
                { QStringLiteral("cost"), query.value(4).toDouble() },
                { QStringLiteral("stock_quantity"), query.value(5).toDouble() } });
        }
        report.append(QJsonObject { { QStringLiteral("group_id"), group.value(u"id") },
            { QStringLiteral("group_name"), group.value(u"name") },
            { QStringLiteral("category_id"), group.value(u"category_id") },
            { QStringLiteral("category_name"), QJsonValue::Null },
            { QStringLiteral("base_price"), group.value(u"base_price") }, { QStringLiteral("total_stock"), total },
            { QStringLiteral("products"), variants } });
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("stock_location_id"), location }, { QStringLiteral("report"), report } });
}

// A one-sheet workbook of the lines: product, barcode, quantity.
QByteArray workbookOf(const QJsonArray &lines)
{
    QList<QVariantList> rows { { QStringLiteral("สินค้า"), QStringLiteral("บาร์โค้ด"), QStringLiteral("คงเหลือ") } };
    // The cells must keep the order of the heading row above. A null barcode becomes empty text,
    // and the quantity is passed on as a number.
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        rows.append({ line.value(u"product_name").toString(), line.value(u"product_barcode").toString(),
            line.value(u"current_quantity").toDouble() });
    }
    return SheetWorkbook::write(QStringLiteral("Stock"), rows);
}

QHttpServerResponse download(StandinServer *server, const RequestContext &context)
{
    QSqlDatabase db = server->database();
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id || !locationOf(db, *id))
        return JsonReply::notFound(QStringLiteral("ไม่พบคลังสินค้า"));
    // The filters of the location's report apply here too, but no page is read, so the workbook
    // takes in every matching line.
    const auto lines = productLines(db, filterOf(*id, context), 0, 0);
    return QHttpServerResponse(QByteArrayLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        workbookOf(lines.value_or(QJsonArray())));
}

} // namespace

bool StockRoutes::seed(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // Gives each product's whole stock to the default location, the one with the lowest id if
    // several carry the flag. A row already present for that product and location is kept, so
    // running this again does not overwrite its quantity.
    if (ResourceSql::run(query,
            QStringLiteral("INSERT OR IGNORE INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                           " SELECT (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1), id,"
                           " stock_quantity, updated_at FROM products"),
            {}))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// Afterwards no location row is negative and each product's total matches the sum of its rows to
// within 1e-9. Take a total of 10 with 1 in the default location and 11 elsewhere: the difference
// of -2 brings the default row to -1, it is raised to 0, and the total becomes 11.
bool StockRoutes::settleSeeded(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    const QString defaultLocation
        = QStringLiteral("(SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1)");
    // One pass over the location rows (summed by product), touching only the products they do
    // not explain, so a large catalogue seeded whole costs little here.
    const QString sums
        = QStringLiteral("(SELECT product_id, SUM(quantity) AS located FROM location_stock GROUP BY product_id) sums");
    // The order matters. Products without a row first get one of 0, since the joins on the sums
    // would miss them. The default location then takes the difference: a total of 10 with 7
    // located adds 3 there. Only after negative rows are raised to 0 can the totals be copied back
    // from the sums.
    const bool ok
        = ResourceSql::run(query,
              QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                             " SELECT ")
                  + defaultLocation
                  + QStringLiteral(", p.id, 0, p.updated_at FROM products p WHERE NOT EXISTS"
                                   " (SELECT 1 FROM location_stock l WHERE l.product_id = p.id)"),
              {})
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                           " SELECT ")
                + defaultLocation
                + QStringLiteral(", p.id, p.stock_quantity - sums.located, p.updated_at FROM products p, ") + sums
                + QStringLiteral(" WHERE sums.product_id = p.id AND ABS(p.stock_quantity - sums.located) > 1e-9"
                                 " ON CONFLICT(stock_location_id, product_id) DO UPDATE SET quantity = quantity"
                                 " + excluded.quantity"),
            {})
        && ResourceSql::run(query, QStringLiteral("UPDATE location_stock SET quantity = 0 WHERE quantity < 0"), {})
        && ResourceSql::run(query,
            QStringLiteral("UPDATE products SET stock_quantity = sums.located FROM ") + sums
                + QStringLiteral(" WHERE sums.product_id = products.id AND ABS(products.stock_quantity - sums.located)"
                                 " > 1e-9"),
            {});
    // The chain stops at the first failure, so the query's last error still belongs to the
    // statement that failed.
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

bool StockRoutes::seedBackStore(QSqlDatabase &db, const QString &now, QString *error)
{
    // The first 16 active products get (id % 4) * 12 pieces: ids 1 to 4 receive 12, 24, 36 and 0.
    // The last statement repeats that formula to raise the totals, so both must change together,
    // and its MAX(id) relies on the new location having the highest id. lastInsertId is read
    // before the second statement runs on the same query.
    QSqlQuery query(db);
    // Part of the catalogue also stands in the back store, some of it run low or out; a product's
    // stock in the products table stays the total over the locations.
    const bool ok = ResourceSql::run(query,
                        QStringLiteral("INSERT INTO stock_locations (name, description, is_active, is_default,"
                                       " created_at, updated_at) VALUES (?, ?, 1, 0, ?, ?)"),
                        { QStringLiteral("คลังหลังร้าน"), QStringLiteral("สต็อกสำรองหลังร้าน"), now, now })
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                           " SELECT ?, id, (id % 4) * 12, ? FROM products WHERE is_active = 1 ORDER BY id LIMIT 16"),
            { query.lastInsertId(), now })
        && ResourceSql::run(query,
            QStringLiteral("UPDATE products SET stock_quantity = stock_quantity + (id % 4) * 12"
                           " WHERE id IN (SELECT product_id FROM location_stock WHERE stock_location_id ="
                           " (SELECT MAX(id) FROM stock_locations))"),
            {});
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

void StockRoutes::setAnswerShape(StandinServer &server, StockAnswerShape shape)
{
    // Stored as an int, which locationProducts casts back. It is read at each unpaged request, so
    // it can be set before or after install.
    server.setProperty(kShapeProperty, static_cast<int>(shape));
}

void StockRoutes::install(StandinServer &server)
{
    server.resources().add(stockLocations());
    Router &router = server.router();
    // The handlers keep this bare pointer, so the server has to outlive its routes.
    StandinServer *self = &server;
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/stock-locations/:id/products"),
        [self](const RequestContext &context) -> QHttpServerResponse { return locationProducts(self, context); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/stock-locations/all/products"),
        [self](const RequestContext &context) -> QHttpServerResponse { return allLocationsProducts(self, context); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups/stock-report"),
        [self](const RequestContext &context) -> QHttpServerResponse { return groupStockReport(self, context); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/stock-locations/:id/products/download"),
        [self](const RequestContext &context) -> QHttpServerResponse { return download(self, context); });
}

} // namespace standin
