/*
 * Serves two kinds of stock document, count sheets and transfers, and the stock of one product at
 * one location. Each document is a JSON record in its kind's table, with number and status in
 * columns beside it, and both kinds share the helpers that read, store, page, number and delete. A
 * document starts as a draft, which can be rewritten or deleted without touching stock. Confirming
 * it moves the stock and stores the final status in one transaction, after which draftOf() refuses
 * further changes. Stock is held per location and as a total on the product, and setQuantity()
 * moves both.
 */
#include "routes/stock_document_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/stock_guard.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <variant>

namespace standin {

namespace {

// The one status that allows changes: draftOf() treats a record with any other status as final.
const QString kDraft = QStringLiteral("draft");

QString compact(const QJsonObject &record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<QString> locationNameOf(QSqlQuery &query, const QJsonValue &id)
{
    if (!id.isDouble() || id.toDouble() != std::floor(id.toDouble()))
        return std::nullopt;
    ResourceSql::run(query, QStringLiteral("SELECT name FROM stock_locations WHERE id = ?"), { id.toInteger() });
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

// What the catalogue adds to a document line. It is copied into the line on saving, so a stored
// document keeps the product's name of that moment even if the product is renamed later.
struct ProductFacts
{
    QString name;
    QJsonValue barcode;
    bool isWeight = false;
};

std::optional<ProductFacts> productOf(QSqlQuery &query, qint64 id)
{
    ResourceSql::run(query, QStringLiteral("SELECT name, barcode, is_weight FROM products WHERE id = ?"), { id });
    if (!query.next())
        return std::nullopt;
    return ProductFacts { query.value(0).toString(), textOrNull(query.value(1)), query.value(2).toInt() != 0 };
}

double quantityAt(QSqlQuery &query, qint64 location, qint64 product)
{
    return StockGuard::onHand(query, location, product);
}

// Sets the product's stock at the location; its total moves by the same change.
bool setQuantity(QSqlQuery &query, qint64 location, qint64 product, double quantity, const QString &now)
{
    // Must be worked out before the write below, since afterwards the stock would already equal
    // the new quantity and the change would be 0. With 12 here and 50 in total, setting 9 gives a
    // change of -3 and a total of 47.
    const double change = quantity - quantityAt(query, location, product);
    // The first statement adds the row when the product was never at this location and overwrites
    // it otherwise. The two statements belong together, so callers run them inside a transaction
    // and roll back on false.
    return ResourceSql::run(query,
               QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                              " VALUES (?, ?, ?, ?) ON CONFLICT(stock_location_id, product_id) DO UPDATE SET"
                              " quantity = excluded.quantity, updated_at = excluded.updated_at"),
               { location, product, quantity, now })
        && ResourceSql::run(query,
            QStringLiteral("UPDATE products SET stock_quantity = stock_quantity + ?, updated_at = ? WHERE id = ?"),
            { change, now, product });
}

// JSON numbers are doubles, so 7 and 7.0 pass, while 7.5, 0, -1 and the text "7" do not.
bool wholeId(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() > 0 && value.toDouble() == std::floor(value.toDouble());
}

// The page count is rounded up: 41 records at 20 a page give (41 + 19) / 20 = 3. An empty list
// still counts as one page, so page 1 has neither a next nor a previous one. The page size must be
// above zero.
QJsonObject pageObject(qint64 page, qint64 perPage, qint64 total)
{
    const qint64 pages = qMax<qint64>(1, (total + perPage - 1) / perPage);
    return QJsonObject { { QStringLiteral("current_page"), page }, { QStringLiteral("per_page"), perPage },
        { QStringLiteral("total_pages"), pages }, { QStringLiteral("total_records"), total },
        { QStringLiteral("has_next"), page < pages }, { QStringLiteral("has_previous"), page > 1 } };
}

// One stored document kind: its table, the key of its number and the words of its refusals.
struct DocumentKind
{
    // Joined into the SQL text, because a table name cannot be a bound value. It must therefore
    // stay a constant and never come from a request.
    QString table;
    // Names the record's field that store() copies into the number column.
    QString numberKey;
    QString notFound;
};

const DocumentKind kAdjustments { QStringLiteral("stock_adjustments"), QStringLiteral("adjustment_number"),
    QStringLiteral("ไม่พบเอกสารนับสต็อก") };
const DocumentKind kTransfers { QStringLiteral("stock_transfers"), QStringLiteral("transfer_number"),
    QStringLiteral("ไม่พบข้อมูลใบโอนสินค้า") };

std::optional<QJsonObject> storedOf(QSqlQuery &query, const DocumentKind &kind, qint64 id)
{
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT record FROM ") + kind.table + QStringLiteral(" WHERE id = ?"), { id })
        || !query.next())
        return std::nullopt;
    return recordOf(query.value(0));
}

// Adds the document or replaces the one with the same id. The number and status columns are copies
// taken from the record, so both must be set in it before this call; pageOf() filters by the
// column while draftOf() reads the record.
bool store(QSqlQuery &query, const DocumentKind &kind, const QJsonObject &record)
{
    return ResourceSql::run(query,
        QStringLiteral("INSERT OR REPLACE INTO ") + kind.table + QStringLiteral(" (id, number, status, record)")
            + QStringLiteral(" VALUES (?, ?, ?, ?)"),
        { record.value(u"id").toInteger(), record.value(kind.numberKey).toString(), record.value(u"status").toString(),
            compact(record) });
}

// The next document's id: past every id given before, a deleted draft's included, so no number
// is given twice (the table's own sequence; databases made before it had one fall back to the
// largest id).
qint64 nextId(QSqlQuery &query, const DocumentKind &kind)
{
    // If ids up to 7 were given and 7 was deleted, the sequence says 7 and the largest id 6, so
    // the next is 8. An empty table without a sequence entry gives 0 + 1 = 1.
    ResourceSql::run(query,
        QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0),"
                       " COALESCE(MAX(id), 0)) + 1 FROM ")
            + kind.table,
        { kind.table });
    return query.next() ? query.value(0).toLongLong() : 1;
}

// Document 37 gets the prefix, the shop's day, a dash and 0037. The last part is the document's
// id, so it does not start again each day, and from 10000 on it simply grows longer.
QString numberFor(const QString &prefix, qint64 id)
{
    return prefix + ShopDay::today().toString(u"yyyyMMdd") + u'-' + QString::number(id).rightJustified(4, u'0');
}

// A page of stored records, newest first, optionally of one status.
std::optional<std::pair<QJsonArray, qint64>> pageOf(
    QSqlDatabase &db, const DocumentKind &kind, const RequestContext &ctx, const PageRequest &page)
{
    QSqlQuery query(db);
    const bool byStatus = ctx.hasQuery(QStringLiteral("status"));
    const QString where = byStatus ? QStringLiteral(" WHERE status = ?") : QString();
    // The count and the page query share the condition and these values, so the total matches the
    // filtered list.
    const QVariantList values = byStatus ? QVariantList { ctx.queryValue(QStringLiteral("status")) } : QVariantList {};
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM ") + kind.table + where, values) || !query.next())
        return std::nullopt;
    // Read before the query object is used again below, which discards this result.
    const qint64 total = query.value(0).toLongLong();
    // The bound values follow the order of the placeholders: the status, if any, then the limit
    // and the offset.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT record FROM ") + kind.table + where
                + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"),
            values + QVariantList { page.perPage, page.offset() }))
        return std::nullopt;
    QJsonArray list;
    while (query.next()) {
        list.append(recordOf(query.value(0)));
    }
    return std::make_pair(list, total);
}

// --- Count sheets -------------------------------------------------------------------------

// The lines of a body checked and completed from the catalogue, with the totals they make; a
// refusal text when one is malformed.
QString adjustmentLines(QSqlQuery &query, const QJsonValue &value, qint64 id, QJsonObject &record)
{
    // An empty text returned from here means success. Each refusal returns before the record is
    // touched, so a bad body leaves it as it was. An empty list is accepted and makes a sheet
    // without lines.
    if (!value.isArray())
        return QStringLiteral("items ต้องเป็นรายการ");
    QJsonArray lines;
    double increase = 0;
    double decrease = 0;
    const QString now = ResourceSql::nowText();
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject line = entry.toObject();
        // A counted amount below zero is refused, while the system quantity has no such test here.
        if (!wholeId(line.value(u"product_id")) || !StockGuard::boundedQuantity(line.value(u"system_quantity"))
            || !StockGuard::boundedQuantity(line.value(u"counted_quantity"))
            || line.value(u"counted_quantity").toDouble() < 0)
            return QStringLiteral("รายการสินค้าไม่ถูกต้อง");
        const qint64 productId = line.value(u"product_id").toInteger();
        const std::optional<ProductFacts> product = productOf(query, productId);
        if (!product)
            return QStringLiteral("ไม่พบสินค้า ID ") + QString::number(productId);
        // One count per product a sheet: two lines of it would apply two differences to one stock.
        if (std::any_of(lines.cbegin(), lines.cend(),
                [productId](const QJsonValue &counted) { return counted[u"product_id"].toInteger() == productId; }))
            return QStringLiteral("สินค้าซ้ำในใบปรับสต็อก ID ") + QString::number(productId);
        const double system = line.value(u"system_quantity").toDouble();
        const double counted = line.value(u"counted_quantity").toDouble();
        // Positive when more was counted than expected. A system quantity of 10 with 7 counted
        // gives -3, which adds 3 to the decrease; an equal count adds 0.
        const double difference = counted - system;
        (difference > 0 ? increase : decrease) += std::abs(difference);
        // The line ids come from the sheet's id: the second line of sheet 12 gets 12 * 1000 + 1 +
        // 1 = 12002. That keeps the lines of different sheets apart for up to 1000 lines a sheet.
        QJsonObject stored { { QStringLiteral("id"), id * 1000 + lines.size() + 1 },
            { QStringLiteral("stock_adjustment_id"), id }, { QStringLiteral("product_id"), productId },
            { QStringLiteral("product_name"), product->name }, { QStringLiteral("product_barcode"), product->barcode },
            { QStringLiteral("is_weight"), product->isWeight }, { QStringLiteral("system_quantity"), system },
            { QStringLiteral("counted_quantity"), counted }, { QStringLiteral("difference"), difference },
            { QStringLiteral("notes"), line.value(u"notes").isString() ? line.value(u"notes") : QJsonValue() },
            { QStringLiteral("created_at"), now }, { QStringLiteral("updated_at"), now } };
        lines.append(stored);
    }
    // The two sums are kept apart and the difference is their net: 5 more of one product and 3
    // less of another give 5, 3 and 2.
    record.insert(QStringLiteral("items"), lines);
    record.insert(QStringLiteral("total_items"), lines.size());
    record.insert(QStringLiteral("total_increase"), increase);
    record.insert(QStringLiteral("total_decrease"), decrease);
    record.insert(QStringLiteral("total_difference"), increase - decrease);
    return {};
}

// The body's location and lines written over `record`; a refusal answer when they do not hold.
std::optional<QHttpServerResponse> takeAdjustmentBody(QSqlQuery &query, const RequestContext &ctx, QJsonObject &record)
{
    // Changes just the record in memory; storing it is left to the caller. Fields not written
    // here, such as the number, the creator and the status, keep the values the caller put in.
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const std::optional<QString> location = locationNameOf(query, body->value(u"stock_location_id"));
    if (!location)
        return JsonReply::validationFailed(
            { { QStringLiteral("stock_location_id"), { QStringLiteral("ไม่พบคลังสินค้า") } } });
    // The record must already hold its id, because the ids of the lines are made from it.
    const QString refusal = adjustmentLines(query, body->value(u"items"), record.value(u"id").toInteger(), record);
    if (!refusal.isEmpty())
        return JsonReply::badRequest(refusal);
    record.insert(QStringLiteral("stock_location_id"), body->value(u"stock_location_id").toInteger());
    record.insert(QStringLiteral("location_name"), *location);
    const QJsonValue notes = body->value(u"notes");
    // An empty note is stored as null, the same as none.
    record.insert(QStringLiteral("notes"), notes.isString() && !notes.toString().isEmpty() ? notes : QJsonValue());
    record.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
    return std::nullopt;
}

// Fills in what is fixed for the sheet's whole life, then lets takeAdjustmentBody() add the rest.
// Nothing is stored until the body holds, so a refused one uses up no id.
QHttpServerResponse createAdjustment(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    const qint64 id = nextId(query, kAdjustments);
    const QString now = ResourceSql::nowText();
    QJsonObject record { { QStringLiteral("id"), id },
        { QStringLiteral("adjustment_number"), numberFor(QStringLiteral("ADJ"), id) },
        { QStringLiteral("adjustment_date"), now }, { QStringLiteral("status"), kDraft },
        { QStringLiteral("created_by"), ctx.user() ? ctx.user()->id : 0 },
        { QStringLiteral("created_by_name"), ctx.user() ? ctx.user()->username : QString() },
        { QStringLiteral("created_at"), now } };
    // A QHttpServerResponse cannot be copied, so it has to be moved out of the optional.
    if (auto refusal = takeAdjustmentBody(query, ctx, record))
        return std::move(*refusal);
    if (!store(query, kAdjustments, record))
        return databaseFailure();
    return JsonReply::success(record, HttpStatus::Created);
}

// The stored draft of the path's id, or the refusal: 404 unknown, 409 confirmed.
std::variant<QJsonObject, QHttpServerResponse> draftOf(
    QSqlQuery &query, const DocumentKind &kind, const RequestContext &ctx, const QString &finalStatusText)
{
    // A path id that gives no number becomes 0. Ids start at 1, so this ends in the same 404 as an
    // unknown document.
    const std::optional<QJsonObject> record = storedOf(query, kind, ctx.intParam(QStringLiteral("id")).value_or(0));
    if (!record)
        return JsonReply::notFound(kind.notFound);
    if (record->value(u"status").toString() != kDraft)
        return JsonReply::failure(HttpStatus::Conflict, finalStatusText);
    return *record;
}

const QString kAdjustmentFinal = QStringLiteral("เอกสารนี้ยืนยันแล้ว ไม่สามารถแก้ไขได้");
const QString kTransferFinal = QStringLiteral("ใบโอนนี้ยืนยันแล้ว ไม่สามารถแก้ไขได้");

// Starts from the stored record, so number, creator and creation time survive, while the lines are
// replaced as a whole by those of the body and not merged with them.
QHttpServerResponse updateAdjustment(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    auto draft = draftOf(query, kAdjustments, ctx, kAdjustmentFinal);
    if (auto *refusal = std::get_if<QHttpServerResponse>(&draft))
        return std::move(*refusal);
    QJsonObject record = std::get<QJsonObject>(draft);
    if (auto refusal = takeAdjustmentBody(query, ctx, record))
        return std::move(*refusal);
    if (!store(query, kAdjustments, record))
        return databaseFailure();
    return JsonReply::success(record);
}

// Drafts have not moved any stock, so removing the row is all there is to undo. The texts come
// from the caller because the two kinds word them differently.
QHttpServerResponse deleteDocument(QSqlDatabase &db, const RequestContext &ctx, const DocumentKind &kind,
    const QString &finalText, const QString &doneText)
{
    QSqlQuery query(db);
    auto draft = draftOf(query, kind, ctx, finalText);
    if (auto *refusal = std::get_if<QHttpServerResponse>(&draft))
        return std::move(*refusal);
    if (!ResourceSql::run(query, QStringLiteral("DELETE FROM ") + kind.table + QStringLiteral(" WHERE id = ?"),
            { std::get<QJsonObject>(draft).value(u"id").toInteger() }))
        return databaseFailure();
    return JsonReply::done(doneText);
}

// Turns the draft into the stock of its location: each product on the sheet ends at its counted
// quantity, and the sheet is stored again with the differences that were really applied.
QHttpServerResponse confirmAdjustment(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    auto draft = draftOf(query, kAdjustments, ctx, QStringLiteral("เอกสารนี้ยืนยันแล้ว"));
    if (auto *refusal = std::get_if<QHttpServerResponse>(&draft))
        return std::move(*refusal);
    QJsonObject record = std::get<QJsonObject>(draft);
    const qint64 location = record.value(u"stock_location_id").toInteger();
    // The location was checked when the draft was saved, but it may have gone since. Without it no
    // stock may be written.
    if (!locationNameOf(query, location))
        return JsonReply::failure(HttpStatus::UnprocessableEntity, QStringLiteral("ไม่พบคลังสินค้า"));
    const QString now = ResourceSql::nowText();
    // From here on all lines and the sheet's new status hold together. If one write fails, the
    // rollback puts the stock back and the stored sheet is still a draft.
    if (!db.transaction())
        return databaseFailure();
    // The sheet's differences are against the stock as it stands now, not as the device saw it.
    bool ok = true;
    QJsonArray lines;
    double increase = 0;
    double decrease = 0;
    for (const QJsonValue &line : record.value(u"items").toArray()) {
        QJsonObject item = line.toObject();
        const qint64 product = item.value(u"product_id").toInteger();
        // Suppose the draft was saved with 10 in stock and 7 counted, and the stock has since
        // become 8. The difference is then worked out again as 7 - 8 = -1, and the stock ends at
        // 7.
        const double system = quantityAt(query, location, product);
        const double counted = item.value(u"counted_quantity").toDouble();
        const double difference = counted - system;
        (difference > 0 ? increase : decrease) += std::abs(difference);
        item.insert(QStringLiteral("system_quantity"), system);
        item.insert(QStringLiteral("difference"), difference);
        item.insert(QStringLiteral("updated_at"), now);
        lines.append(item);
        // After the first failure nothing more is written. The loop still runs on, but the record
        // it builds is then thrown away.
        ok = ok && setQuantity(query, location, product, counted, now);
    }
    record.insert(QStringLiteral("items"), lines);
    record.insert(QStringLiteral("total_increase"), increase);
    record.insert(QStringLiteral("total_decrease"), decrease);
    record.insert(QStringLiteral("total_difference"), increase - decrease);
    // Count sheets end as "confirmed" and transfers as "completed", so a status filter has to use
    // the word of its kind.
    record.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    record.insert(QStringLiteral("confirmed_by"), ctx.user() ? ctx.user()->id : 0);
    record.insert(QStringLiteral("confirmed_by_name"), ctx.user() ? ctx.user()->username : QString());
    record.insert(QStringLiteral("confirmed_at"), now);
    record.insert(QStringLiteral("updated_at"), now);
    // The order matters: the commit is tried only when every stock change and the sheet itself
    // were written. A failed commit is rolled back as well.
    if (!ok || !store(query, kAdjustments, record) || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(record);
}

// Sends the sheets with their lines, unlike listTransfers(), and puts the pagination beside the
// data instead of inside it.
QHttpServerResponse listAdjustments(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20);
    const auto found = pageOf(db, kAdjustments, ctx, page);
    if (!found)
        return databaseFailure();
    return JsonReply::object(
        QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), found->first },
            { QStringLiteral("pagination"), pageObject(page.page, page.perPage, found->second) } });
}

QHttpServerResponse oneDocument(QSqlDatabase &db, const RequestContext &ctx, const DocumentKind &kind)
{
    QSqlQuery query(db);
    const std::optional<QJsonObject> record = storedOf(query, kind, ctx.intParam(QStringLiteral("id")).value_or(0));
    if (!record)
        return JsonReply::notFound(kind.notFound);
    // The two kinds answer in different shapes: a transfer is wrapped in a "transfer" field, a
    // count sheet is the data itself.
    if (kind.table == kTransfers.table)
        return JsonReply::success(QJsonObject { { QStringLiteral("transfer"), *record } });
    return JsonReply::success(*record);
}

// --- Transfers ------------------------------------------------------------------------------

QHttpServerResponse refusedFields(const QMap<QString, QStringList> &errors)
{
    // Answers with every refused field and its texts, and repeats one text as the general error.
    // Each field passed in must have at least one text.
    QJsonObject byField;
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it)
        byField.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // The map is sorted by key, so this is the first field by name and not the first one found:
    // when items and to_location_id are both wrong, the text of items is shown.
    const QString first = errors.isEmpty() ? QString() : errors.first().constFirst();
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), first },
                                 { QStringLiteral("errors"), byField } },
        HttpStatus::UnprocessableEntity);
}

// The body's locations, notes and lines written over `record`; a refusal when they do not hold.
std::optional<QHttpServerResponse> takeTransferBody(QSqlQuery &query, const RequestContext &ctx, QJsonObject &record)
{
    // Gathers the refusals of all fields before answering, where a count sheet stops at its first.
    // The record is written only after the last check, so a refused body leaves it unchanged.
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    QMap<QString, QStringList> errors;
    const std::optional<QString> from = locationNameOf(query, body->value(u"from_location_id"));
    const std::optional<QString> to = locationNameOf(query, body->value(u"to_location_id"));
    if (!from)
        errors.insert(QStringLiteral("from_location_id"), { QStringLiteral("ไม่พบคลังต้นทาง") });
    if (!to)
        errors.insert(QStringLiteral("to_location_id"), { QStringLiteral("ไม่พบคลังปลายทาง") });
    // Inserting replaces an earlier text for the same field, so each field carries one refusal,
    // the latest found.
    if (from && to && body->value(u"from_location_id").toInteger() == body->value(u"to_location_id").toInteger())
        errors.insert(QStringLiteral("to_location_id"), { QStringLiteral("ต้นทางและปลายทางต้องไม่เหมือนกัน") });
    // Goods go into a location that is in use, never into one switched off.
    if (to
        && ResourceSql::run(query, QStringLiteral("SELECT is_active FROM stock_locations WHERE id = ?"),
            { body->value(u"to_location_id").toInteger() })
        && query.next() && query.value(0).toInt() == 0)
        errors.insert(QStringLiteral("to_location_id"), { QStringLiteral("คลังปลายทางถูกปิดใช้งาน") });
    const QJsonValue items = body->value(u"items");
    // Unlike a count sheet, a transfer needs at least one line. A value that is not a list reads
    // as an empty one below, so the loop then does nothing.
    if (!items.isArray() || items.toArray().isEmpty())
        errors.insert(QStringLiteral("items"), { QStringLiteral("ต้องมีรายการสินค้าอย่างน้อยหนึ่งรายการ") });
    QJsonArray lines;
    double total = 0;
    const qint64 id = record.value(u"id").toInteger();
    const QString now = ResourceSql::nowText();
    for (const QJsonValue &entry : items.toArray()) {
        const QJsonObject line = entry.toObject();
        // The id is tested first, so the catalogue is asked only for whole numbers above zero.
        const std::optional<ProductFacts> product = wholeId(line.value(u"product_id"))
            ? productOf(query, line.value(u"product_id").toInteger())
            : std::nullopt;
        if (!product || !StockGuard::boundedQuantity(line.value(u"quantity"))
            || line.value(u"quantity").toDouble() <= 0) {
            // One bad line is enough to refuse the body. The lines and total gathered so far are
            // incomplete, but the refusal below returns before they are used.
            errors.insert(QStringLiteral("items"), { QStringLiteral("รายการสินค้าไม่ถูกต้อง") });
            break;
        }
        // Starts as a copy of the line sent, so fields unknown here are kept. The inserts that
        // follow overwrite the ids, the product's facts and the times, whatever the client put
        // there. One product may stand on several lines; confirmTransfer() adds them up.
        QJsonObject stored = line;
        stored.insert(QStringLiteral("id"), id * 1000 + lines.size() + 1);
        stored.insert(QStringLiteral("transfer_id"), id);
        stored.insert(QStringLiteral("product_name"), product->name);
        stored.insert(QStringLiteral("product_barcode"), product->barcode);
        stored.insert(QStringLiteral("is_weight"), product->isWeight);
        if (!stored.contains(u"notes"))
            stored.insert(QStringLiteral("notes"), QJsonValue());
        stored.insert(QStringLiteral("created_at"), now);
        stored.insert(QStringLiteral("updated_at"), now);
        total += line.value(u"quantity").toDouble();
        lines.append(stored);
    }
    if (!errors.isEmpty())
        return refusedFields(errors);
    record.insert(QStringLiteral("from_location_id"), body->value(u"from_location_id").toInteger());
    // Both names are present here, since a location that was not found has put an entry into the
    // errors and returned above.
    record.insert(QStringLiteral("from_location_name"), *from);
    record.insert(QStringLiteral("to_location_id"), body->value(u"to_location_id").toInteger());
    record.insert(QStringLiteral("to_location_name"), *to);
    const QJsonValue notes = body->value(u"notes");
    record.insert(QStringLiteral("notes"), notes.isString() ? notes : QJsonValue());
    record.insert(QStringLiteral("items"), lines);
    record.insert(QStringLiteral("item_count"), lines.size());
    record.insert(QStringLiteral("total_quantity"), total);
    record.insert(QStringLiteral("updated_at"), now);
    return std::nullopt;
}

// The client brings the transfer's number, whereas a count sheet gets its number from the server.
// It must therefore be checked for being blank or taken before a record is made.
QHttpServerResponse createTransfer(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    // A body that is not an object is treated as an empty one here, so it is answered as a missing
    // transfer number.
    const QJsonValue number = ctx.jsonBody().value_or(QJsonObject()).value(u"transfer_number");
    if (!number.isString() || number.toString().trimmed().isEmpty())
        return refusedFields({ { QStringLiteral("transfer_number"), { QStringLiteral("ต้องระบุเลขที่ใบโอน") } } });
    ResourceSql::run(query, QStringLiteral("SELECT 1 FROM stock_transfers WHERE number = ?"), { number.toString() });
    if (query.next())
        return refusedFields({ { QStringLiteral("transfer_number"), { QStringLiteral("เลขที่ใบโอนนี้มีอยู่แล้ว") } } });
    const qint64 id = nextId(query, kTransfers);
    const QString now = ResourceSql::nowText();
    // The confirmation fields are there as null from the start, so a draft has the same keys as a
    // completed transfer.
    QJsonObject record { { QStringLiteral("id"), id }, { QStringLiteral("transfer_number"), number },
        { QStringLiteral("user_id"), ctx.user() ? ctx.user()->id : 0 },
        { QStringLiteral("username"), ctx.user() ? ctx.user()->username : QString() },
        { QStringLiteral("transfer_date"), now }, { QStringLiteral("status"), kDraft },
        { QStringLiteral("confirmed_at"), QJsonValue() }, { QStringLiteral("confirmed_by"), QJsonValue() },
        { QStringLiteral("confirmed_by_username"), QJsonValue() }, { QStringLiteral("created_at"), now } };
    if (auto refusal = takeTransferBody(query, ctx, record))
        return std::move(*refusal);
    if (!store(query, kTransfers, record))
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("transfer"), record } }, HttpStatus::Created);
}

// The number given at creation stays: takeTransferBody() does not copy one from the body, so a
// different number sent here has no effect on the document.
QHttpServerResponse updateTransfer(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    auto draft = draftOf(query, kTransfers, ctx, kTransferFinal);
    if (auto *refusal = std::get_if<QHttpServerResponse>(&draft))
        return std::move(*refusal);
    QJsonObject record = std::get<QJsonObject>(draft);
    if (auto refusal = takeTransferBody(query, ctx, record))
        return std::move(*refusal);
    if (!store(query, kTransfers, record))
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("transfer"), record } });
}

// Moves the goods of all lines from one location to the other and completes the document. The
// stock at the source is checked first, for the transfer as a whole, so a shortfall is answered
// before anything is written.
QHttpServerResponse confirmTransfer(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    auto draft = draftOf(query, kTransfers, ctx, QStringLiteral("ใบโอนนี้ยืนยันแล้ว"));
    if (auto *refusal = std::get_if<QHttpServerResponse>(&draft))
        return std::move(*refusal);
    QJsonObject record = std::get<QJsonObject>(draft);
    const qint64 from = record.value(u"from_location_id").toInteger();
    const qint64 to = record.value(u"to_location_id").toInteger();
    if (from == to)
        return refusedFields(
            { { QStringLiteral("to_location_id"), { QStringLiteral("ต้นทางและปลายทางต้องไม่เหมือนกัน") } } });
    // Summed per product, because lines can share one. Two lines of 6 would each fit a stock of
    // 10, but together they need 12.
    QMap<qint64, double> taken;
    for (const QJsonValue &line : record.value(u"items").toArray())
        taken[line[u"product_id"].toInteger()] += line[u"quantity"].toDouble();
    if (auto refusal = StockGuard::refuseShortfall(query, from, taken))
        return std::move(*refusal);
    const QString now = ResourceSql::nowText();
    if (!db.transaction())
        return databaseFailure();
    bool ok = true;
    for (const QJsonValue &line : record.value(u"items").toArray()) {
        const QJsonObject item = line.toObject();
        const qint64 product = item.value(u"product_id").toInteger();
        const double quantity = item.value(u"quantity").toDouble();
        // The quantities are read afresh for each line, so a second line of the same product
        // builds on the first: from 20, lines of 6 and 5 leave 14 and then 9. The product's total
        // goes down and up by the same amount and so stays as it was.
        ok = ok && setQuantity(query, from, product, quantityAt(query, from, product) - quantity, now)
            && setQuantity(query, to, product, quantityAt(query, to, product) + quantity, now);
    }
    record.insert(QStringLiteral("status"), QStringLiteral("completed"));
    record.insert(QStringLiteral("confirmed_by"), ctx.user() ? ctx.user()->id : 0);
    record.insert(QStringLiteral("confirmed_by_username"), ctx.user() ? ctx.user()->username : QString());
    record.insert(QStringLiteral("confirmed_at"), now);
    record.insert(QStringLiteral("updated_at"), now);
    if (!ok || !store(query, kTransfers, record) || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("transfer"), record } });
}

// The page size comes from the "limit" parameter here, with 20 as the default.
QHttpServerResponse listTransfers(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20, PageRequest::kMaxPerPage, QStringLiteral("limit"));
    const auto found = pageOf(db, kTransfers, ctx, page);
    if (!found)
        return databaseFailure();
    QJsonArray transfers;
    for (const QJsonValue &value : found->first) {
        QJsonObject transfer = value.toObject();
        // The list leaves the lines out and keeps the item count and total quantity stored with
        // the transfer. The lines are had by asking for the single document.
        transfer.remove(QStringLiteral("items"));
        transfers.append(transfer);
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("transfers"), transfers },
        { QStringLiteral("pagination"), pageObject(page.page, page.perPage, found->second) } });
}

// --- One product's stock at one location ------------------------------------------------------

QHttpServerResponse productAtLocation(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    const std::optional<qint64> location = ctx.intParam(QStringLiteral("id"));
    const std::optional<qint64> product = ctx.intParam(QStringLiteral("productId"));
    // The location is checked on its own, because the query below would answer for an unknown one
    // with a quantity of 0.
    if (!location || !locationNameOf(query, *location))
        return JsonReply::notFound(QStringLiteral("ไม่พบคลังสินค้า"));
    if (!product)
        return JsonReply::notFound(QStringLiteral("ไม่พบสินค้า"));
    // The location stands in the join's condition and not in WHERE, so a product that never had
    // stock there still gives a row, with quantity 0. No row at all means the product is unknown.
    ResourceSql::run(query,
        QStringLiteral("SELECT p.name, p.barcode, p.is_weight, p.price, p.cost, COALESCE(ls.quantity, 0), p.min_stock,"
                       " COALESCE(p.max_stock, 0), ls.updated_at FROM products p LEFT JOIN location_stock ls"
                       " ON ls.product_id = p.id AND ls.stock_location_id = ? WHERE p.id = ?"),
        { *location, *product });
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบสินค้า"));
    const double quantity = query.value(5).toDouble();
    const qint64 minStock = query.value(6).toLongLong();
    // The limit itself counts as low: with a minimum of 5, a stock of 5 is low and 6 is normal.
    // Zero or less is out of stock whatever the minimum.
    const QString status = quantity <= 0 ? QStringLiteral("out_of_stock")
        : quantity <= minStock           ? QStringLiteral("low_stock")
                                         : QStringLiteral("normal");
    return JsonReply::success(QJsonObject { { QStringLiteral("product_id"), *product },
        { QStringLiteral("product_name"), query.value(0).toString() },
        { QStringLiteral("barcode"), textOrNull(query.value(1)) },
        { QStringLiteral("is_weight"), query.value(2).toInt() != 0 },
        { QStringLiteral("price"), query.value(3).toDouble() }, { QStringLiteral("cost"), query.value(4).toDouble() },
        { QStringLiteral("current_quantity"), quantity }, { QStringLiteral("min_stock"), minStock },
        { QStringLiteral("max_stock"), query.value(7).toLongLong() }, { QStringLiteral("stock_status"), status },
        { QStringLiteral("last_updated"), textOrNull(query.value(8)) } });
}

using Handler = QHttpServerResponse (*)(QSqlDatabase &, const RequestContext &);

// The route keeps a pointer to the server, which must outlive it, and a plain function pointer as
// handler, so a lambda passed here cannot capture anything. No access is named, so the router's
// default applies.
void addOn(StandinServer &server, HttpMethod method, const QString &pattern, Handler handler)
{
    StandinServer *self = &server;
    server.router().addRoute(method, pattern, [self, handler](const RequestContext &ctx) -> QHttpServerResponse {
        // Asked for on each call and held in a variable, since the handlers take the connection by
        // reference.
        QSqlDatabase db = self->database();
        return handler(db, ctx);
    });
}

// Shows the number the next sheet would get without reserving it: asking twice gives the same one
// until a sheet is stored. createAdjustment() works the number out again for itself.
QHttpServerResponse adjustmentNumber(QSqlDatabase &db, const RequestContext &)
{
    QSqlQuery query(db);
    return JsonReply::success(QJsonObject {
        { QStringLiteral("next_number"), numberFor(QStringLiteral("ADJ"), nextId(query, kAdjustments)) } });
}

// A suggestion for the client to send back to createTransfer(). Two devices can be given the same
// one, and the check for a taken number there then refuses the second.
QHttpServerResponse transferNumber(QSqlDatabase &db, const RequestContext &)
{
    QSqlQuery query(db);
    return JsonReply::success(QJsonObject {
        { QStringLiteral("transfer_number"), numberFor(QStringLiteral("TRF"), nextId(query, kTransfers)) } });
}

} // namespace

// Reading, changing and confirming are separate routes for each kind. Confirming has its own path,
// so a PUT changes a draft's content but does not move stock.
void StockDocumentRoutes::install(StandinServer &server)
{
    const QString adjustments = QStringLiteral("/api/stock-adjustments");
    addOn(server, HttpMethod::Get, adjustments, listAdjustments);
    addOn(server, HttpMethod::Post, adjustments, createAdjustment);
    addOn(server, HttpMethod::Get, adjustments + QStringLiteral("/next-number"), adjustmentNumber);
    // Binds the shared handler to its kind. The kinds are constants at namespace scope, so the
    // lambda needs no capture and still fits the function pointer.
    addOn(server, HttpMethod::Get, adjustments + QStringLiteral("/:id"),
        [](QSqlDatabase &d, const RequestContext &ctx) { return oneDocument(d, ctx, kAdjustments); });
    addOn(server, HttpMethod::Put, adjustments + QStringLiteral("/:id"), updateAdjustment);
    addOn(server, HttpMethod::Delete, adjustments + QStringLiteral("/:id"),
        [](QSqlDatabase &d, const RequestContext &ctx) {
            return deleteDocument(d, ctx, kAdjustments, kAdjustmentFinal, QStringLiteral("ลบเอกสารสำเร็จ"));
        });
    addOn(server, HttpMethod::Post, adjustments + QStringLiteral("/:id/confirm"), confirmAdjustment);

    const QString transfers = QStringLiteral("/api/stock-transfers");
    addOn(server, HttpMethod::Get, transfers, listTransfers);
    addOn(server, HttpMethod::Post, transfers, createTransfer);
    addOn(server, HttpMethod::Get, transfers + QStringLiteral("/next-number"), transferNumber);
    addOn(server, HttpMethod::Get, transfers + QStringLiteral("/:id"),
        [](QSqlDatabase &d, const RequestContext &ctx) { return oneDocument(d, ctx, kTransfers); });
    addOn(server, HttpMethod::Put, transfers + QStringLiteral("/:id"), updateTransfer);
    addOn(
        server, HttpMethod::Delete, transfers + QStringLiteral("/:id"), [](QSqlDatabase &d, const RequestContext &ctx) {
            return deleteDocument(d, ctx, kTransfers, kTransferFinal, QStringLiteral("ลบใบโอนสำเร็จ"));
        });
    addOn(server, HttpMethod::Post, transfers + QStringLiteral("/:id/confirm"), confirmTransfer);

    addOn(server, HttpMethod::Get, QStringLiteral("/api/stock-locations/:id/products/:productId"), productAtLocation);
}

} // namespace standin
