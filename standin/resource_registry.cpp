/*
 * Turns each ResourceDef into working REST routes over one SQL table: list, unpaged list, one
 * record, create, update and delete. Reads build a WHERE from the query, then pass through
 * readRecords, which decorates rows in chunks and hands them to a sink that writes JSON or keeps
 * one record. Creates and updates share writeBody, which validates, writes in a transaction with
 * the resource's hook, and answers the record as read back. Deletes first look for rows that block
 * them, then remove owned rows and the record together.
 */
#include "resource_registry.h"

#include "streamed_body.h"

#include "form_body.h"

#include "json_reply.h"
#include "page_request.h"
#include "schema_references.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <QDebug>
#include <QJsonDocument>

namespace standin {

namespace {

const QString kCreatedAt = QStringLiteral("created_at");
const QString kUpdatedAt = QStringLiteral("updated_at");

QHttpServerResponse sqlFailure(const QSqlError &error)
{
    qWarning().noquote() << QStringLiteral("❌ [ResourceRegistry] SQL failure:") << error.text();
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลผิดพลาด: ") + error.text());
}

QString notFoundText(const ResourceDef &def, qint64 id)
{
    return QStringLiteral("ไม่พบ") + def.title + QStringLiteral(" ID ") + QString::number(id);
}

// The Thai name of the rows of a table that can block a delete; the table's own name otherwise.
QString relatedLabel(const QString &table)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("shifts"), QStringLiteral("กะการขาย") },
        { QStringLiteral("sales"), QStringLiteral("บิลขาย") },
        { QStringLiteral("users"), QStringLiteral("ผู้ใช้") },
        { QStringLiteral("products"), QStringLiteral("สินค้า") },
        { QStringLiteral("pos_terminals"), QStringLiteral("เครื่อง POS") },
        { QStringLiteral("location_stock"), QStringLiteral("สต็อกสินค้า") },
        { QStringLiteral("product_pricelist_prices"), QStringLiteral("ราคาสินค้า") },
        { QStringLiteral("purchase_orders"), QStringLiteral("ใบสั่งซื้อ") },
        { QStringLiteral("debts"), QStringLiteral("รายการหนี้") },
    };
    return labels.value(table, table);
}

bool hasColumn(const ResourceDef &def, const QString &name)
{
    return def.column(name) != nullptr;
}

} // namespace

ResourceRegistry::ResourceRegistry(Router &router, QString connectionName)
    : m_router(router)
    , m_connectionName(std::move(connectionName))
{
}

// The false keeps Qt from opening the connection as a side effect; it must already be open under
// this name when a request arrives.
QSqlDatabase ResourceRegistry::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

// Each handler holds its own share of the definition, so the definition lives as long as its
// routes, even if the same path is added again and the map entry is replaced. The handlers also
// hold this registry by pointer, so it must outlive them.
const ResourceDef &ResourceRegistry::add(ResourceDef def)
{
    auto shared = std::make_shared<ResourceDef>(std::move(def));
    const QString path = shared->path;
    const QString one = path + QStringLiteral("/:id");
    m_resources.insert(path, shared);

    m_router.addRoute(HttpMethod::Get, path,
        [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleList(*shared, c); });
    if (shared->allRoute) {
        m_router.addRoute(HttpMethod::Get, path + QStringLiteral("/all"),
            [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleAll(*shared, c); });
    } else {
        // An earlier registration of the same path may have left this route behind.
        m_router.removeRoute(HttpMethod::Get, path + QStringLiteral("/all"));
    }
    m_router.addRoute(HttpMethod::Get, one,
        [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleOne(*shared, c); });
    m_router.addRoute(HttpMethod::Post, path,
        [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleCreate(*shared, c); });
    const auto update
        = [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleUpdate(*shared, c); };
    // PUT behaves like PATCH: validate skips columns the body leaves out, so both change only what
    // was sent.
    m_router.addRoute(HttpMethod::Put, one, update);
    m_router.addRoute(HttpMethod::Patch, one, update);
    m_router.addRoute(HttpMethod::Delete, one,
        [this, shared](const RequestContext &c) -> QHttpServerResponse { return handleDelete(*shared, c); });
    return *shared;
}

const ResourceDef *ResourceRegistry::find(const QString &path) const
{
    const auto it = m_resources.constFind(path);
    return it == m_resources.cend() ? nullptr : it.value().get();
}

QStringList ResourceRegistry::paths() const
{
    QStringList all = m_resources.keys();
    all.sort();
    return all;
}

// The id is added as a second key so that rows with equal sort values keep one order between
// requests; without it, LIMIT and OFFSET could repeat or skip rows from page to page. Both keys
// take the same direction. When orderBy is "id", which is normally not a listed column, the first
// key falls back to the table's id too.
QString ResourceRegistry::orderSql(const ResourceDef &def) const
{
    const Column *column = def.column(def.orderBy);
    const QString key = column ? ResourceSql::columnSql(def, *column) : def.table + QStringLiteral(".id");
    const QString direction = def.descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral(" ORDER BY ") + key + direction + QStringLiteral(", ") + def.table + QStringLiteral(".id")
        + direction;
}

// Fills where from the resource's filter columns and the search text. A response comes back only
// when a filter value cannot be read as its column's type, and the caller must then answer it
// without running the query.
std::optional<QHttpServerResponse> ResourceRegistry::buildWhere(
    const ResourceDef &def, const RequestContext &context, SqlWhere *where) const
{
    for (const QString &name : def.filterColumns) {
        const Column *column = def.column(name);
        // "id" is the one filter name allowed without a Column entry; other unknown names in the
        // definition are passed over.
        if (!column && name != QLatin1String("id"))
            continue;
        if (!context.hasQuery(name))
            continue;
        const QString text = context.queryValue(name);
        // A filter sent empty, as in "?category_id=", means no filter rather than a match on empty
        // text.
        if (text.isEmpty())
            continue;
        // Stands in for the missing Column so that an id filter goes through the same conversion
        // as the others.
        const Column idColumn { QStringLiteral("id"), ColumnType::Integer };
        const Column &used = column ? *column : idColumn;
        const std::optional<QVariant> value = ResourceSql::fromQueryText(used, text);
        if (!value)
            return JsonReply::badRequest(QStringLiteral("ค่าตัวกรอง ") + name + QStringLiteral(" ไม่ถูกต้อง"));
        // Only the column's SQL from the definition is joined into the statement; the request's
        // value is bound to the mark.
        const QString sql = column ? ResourceSql::columnSql(def, *column) : def.table + QStringLiteral(".id");
        where->add(sql + QStringLiteral(" = ?"), { *value });
    }
    const QString search = context.queryValue(QStringLiteral("search")).trimmed();
    if (!search.isEmpty())
        ResourceSql::addSearch(def, search, where);
    return std::nullopt;
}

// Reads the records the tail selects and passes them to the sink in chunks. The "?" marks in
// tailSql must match values in number and order. On false, error holds the reason if the caller
// gave a place for it. The sink gets a list that is cleared right afterwards, so it must copy what
// it wants to keep.
bool ResourceRegistry::readRecords(const ResourceDef &def, const QString &tailSql, const QVariantList &values,
    RecordScope scope, const RecordSink &sink, QSqlError *error) const
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // Must be set before the query runs; it spares Qt from caching the rows already passed, which
    // keeps large reads small in memory.
    query.setForwardOnly(true);
    if (!ResourceSql::run(query, ResourceSql::selectSql(def) + tailSql, values)) {
        if (error)
            *error = query.lastError();
        return false;
    }
    // Chunks keep memory flat for whole catalogues and give decorators batches to query for.
    constexpr qsizetype kChunk = 500;
    const QList<qsizetype> order = def.sortedColumnOrder();
    QList<QJsonObject> chunk;
    chunk.reserve(kChunk);
    // Decorates before handing over, so sinks see finished records. An empty chunk is dropped,
    // which means a sink is never called with an empty list; fetchRecord relies on that.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (def.decorate)
            def.decorate(db, chunk, scope);
        sink(chunk);
        chunk.clear();
    };
    while (query.next()) {
        chunk.append(ResourceSql::readRecord(def, query, order));
        if (chunk.size() == kChunk)
            flush();
    }
    // Sends the rest: 1200 rows go out as 500, 500 and these last 200.
    flush();
    return true;
}

// Writes the records as one JSON array, "[]" when nothing matches, and gives none when the query
// fails. Each record is turned into text as its chunk arrives, so the objects are not all held at
// once.
std::optional<QByteArray> ResourceRegistry::recordsJson(
    const ResourceDef &def, const QString &tailSql, const QVariantList &values, QSqlError *error) const
{
    QByteArray json("[");
    bool first = true;
    const auto sink = [&](const QList<QJsonObject> &records) {
        for (const QJsonObject &record : records) {
            if (!first)
                json.append(',');
            first = false;
            json.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
        }
    };
    if (!readRecords(def, tailSql, values, RecordScope::List, sink, error))
        return std::nullopt;
    json.append(']');
    return json;
}

QHttpServerResponse ResourceRegistry::handleList(const ResourceDef &def, const RequestContext &context) const
{
    if (def.listStyle == ListStyle::Plain)
        return handleAll(def, context);

    SqlWhere where;
    if (std::optional<QHttpServerResponse> refusal = buildWhere(def, context, &where))
        return std::move(*refusal);

    const PageRequest request = PageRequest::read(context, 10);
    const qint64 page = request.page;
    const qint64 perPage = request.perPage;

    QSqlQuery count(database());
    // Counts with the same conditions and values as the page query below, so the totals describe
    // the filtered list and not the whole table.
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM ") + def.table + where.sql(), where.values)
        || !count.next())
        return sqlFailure(count.lastError());
    const qint64 total = count.value(0).toLongLong();
    // Rounds up: 21 records at 10 per page give (21 + 9) / 10 = 3 pages. An empty list gives 0,
    // raised to 1, so page 1 has no next page. The division needs a perPage above 0.
    const qint64 totalPages = qMax<qint64>(1, (total + perPage - 1) / perPage);

    QVariantList values = where.values;
    // The marks of LIMIT and OFFSET come after those of the WHERE, so their values go last.
    values << perPage << request.offset();
    QSqlError error;
    const std::optional<QByteArray> records
        = recordsJson(def, where.sql() + orderSql(def) + QStringLiteral(" LIMIT ? OFFSET ?"), values, &error);
    if (!records)
        return sqlFailure(error);

    const QJsonObject pagination {
        { QStringLiteral("current_page"), page },
        { QStringLiteral("per_page"), perPage },
        { QStringLiteral("total_pages"), totalPages },
        { QStringLiteral("total_records"), total },
        { QStringLiteral("total"), total },
        { QStringLiteral("has_next"), page < totalPages },
        { QStringLiteral("has_previous"), page > 1 },
    };
    // Joined as bytes because the records are already JSON text; building a document would mean
    // parsing them again.
    return JsonReply::raw(QByteArrayLiteral(R"({"success":true,"data":{"data":)") + *records
        + QByteArrayLiteral(R"(,"pagination":)") + QJsonDocument(pagination).toJson(QJsonDocument::Compact)
        + QByteArrayLiteral("}}"));
}

QHttpServerResponse ResourceRegistry::handleAll(const ResourceDef &def, const RequestContext &context) const
{
    SqlWhere where;
    if (std::optional<QHttpServerResponse> refusal = buildWhere(def, context, &where))
        return std::move(*refusal);
    // In id order the list is sent as it is read, a batch at a time after the last id sent, so a
    // catalogue of any size is never held whole; a batch sees the writes made before it.
    if (def.streamsAll && def.orderBy == QLatin1String("id") && !def.descending) {
        // The producer is called again and again after this handler has returned, so its progress
        // lives in a shared object that copies of the function have in common.
        struct Sending
        {
            qint64 lastId = 0;
            bool started = false;
            bool ended = false;
            bool first = true;
        };
        auto sending = std::make_shared<Sending>();
        // One piece per call: first the opening text, then batches of records, then the closing
        // "]}", and none from then on. It refers to the definition and the registry without owning
        // them, so both must still exist while the body is being sent.
        const BodyParts parts = [this, &def, where, sending]() -> std::optional<QByteArray> {
            if (sending->ended)
                return std::nullopt;
            if (!sending->started) {
                sending->started = true;
                return QByteArrayLiteral(R"({"success":true,"data":[)");
            }
            // Starts from a fresh copy of the filters each time; adding to the captured ones would
            // pile up an id condition per batch.
            SqlWhere batch = where;
            // Going on from the last id, instead of an OFFSET, keeps later batches from rescanning
            // earlier rows and from shifting when rows are deleted meanwhile. The first batch
            // starts above id 0.
            batch.add(def.table + QStringLiteral(".id > ?"), { sending->lastId });
            QByteArray json;
            qsizetype count = 0;
            const auto sink = [&](const QList<QJsonObject> &records) {
                for (const QJsonObject &record : records) {
                    // The flag lasts across batches, so the comma between the last record of one
                    // and the first of the next is written too.
                    if (!sending->first)
                        json.append(',');
                    sending->first = false;
                    json.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
                    sending->lastId = record.value(u"id").toInteger();
                    ++count;
                }
            };
            QSqlError error;
            if (!readRecords(def, batch.sql() + orderSql(def) + QStringLiteral(" LIMIT 2000"), batch.values,
                    RecordScope::List, sink, &error))
                throw std::runtime_error(error.text().toStdString());
            // An empty batch marks the end. With 4500 records the batches hold 2000, 2000 and 500,
            // and a fourth, empty one closes the array.
            if (count == 0) {
                sending->ended = true;
                return QByteArrayLiteral("]}");
            }
            return json;
        };
        if (context.streamBody(parts))
            return JsonReply::success(QJsonObject()); // only its status is sent
    }
    // Reached for resources that do not stream, and also when the request has no slot for a
    // producer.
    QSqlError error;
    const std::optional<QByteArray> records = recordsJson(def, where.sql() + orderSql(def), where.values, &error);
    if (!records)
        return sqlFailure(error);
    return JsonReply::raw(QByteArrayLiteral(R"({"success":true,"data":)") + *records + QByteArrayLiteral("}"));
}

// Gives none both when the record does not exist and when the query fails; callers cannot tell the
// two apart from the result.
std::optional<QJsonObject> ResourceRegistry::fetchRecord(const ResourceDef &def, qint64 id) const
{
    std::optional<QJsonObject> found;
    const auto sink = [&found](const QList<QJsonObject> &records) { found = records.first(); };
    if (!readRecords(def, QStringLiteral(" WHERE ") + def.table + QStringLiteral(".id = ?"), { id }, RecordScope::One,
            sink, nullptr))
        return std::nullopt;
    return found;
}

QHttpServerResponse ResourceRegistry::handleOne(const ResourceDef &def, const RequestContext &context) const
{
    // An id that is not plain digits, such as "abc", is answered as not found rather than as a bad
    // request.
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id)
        return JsonReply::notFound(QStringLiteral("ไม่พบ") + def.title);
    const std::optional<QJsonObject> record = fetchRecord(def, *id);
    if (!record)
        return JsonReply::notFound(notFoundText(def, *id));
    return JsonReply::success(*record);
}

// A null result covers three cases: no expression, a failed query and an expression that gives
// NULL. validate treats them alike and reports the column as missing.
QVariant ResourceRegistry::fallbackOf(const Column &column) const
{
    if (column.fallbackExpression.isEmpty())
        return {};
    QSqlDatabase db = database();
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT ") + column.fallbackExpression, {}) || !query.next())
        return {};
    return query.value(0);
}

// Works in two passes: the first converts the body's values by column type and rules, the second
// checks the converted ones against the database. Errors are gathered per column instead of
// stopping at the first, so the client sees them together. The values may be written only when
// errors is empty. Without an id the body is checked as a create.
ResourceRegistry::Validated ResourceRegistry::validate(
    const ResourceDef &def, const QJsonObject &body, std::optional<qint64> id) const
{
    const bool creating = !id.has_value();
    Validated result;
    for (const Column &column : def.columns) {
        // The two timestamps are skipped even when the body sends them, because writeBody sets
        // them itself.
        if (!column.isWritable() || column.name == kCreatedAt || column.name == kUpdatedAt)
            continue;
        const bool present = body.contains(column.name);
        const bool required = column.flags.testFlag(ColumnFlag::Required);
        // A null counts as left out here, so the fallback applies to it as well. On an update a
        // missing required column is fine, but a null or blank one is refused further down.
        if (creating && required && (!present || body.value(column.name).isNull())) {
            const QVariant fallback = fallbackOf(column);
            if (fallback.isNull())
                result.errors[column.name].append(QStringLiteral("ต้องระบุ ") + column.name);
            else
                result.values.append({ column.name, fallback });
            continue;
        }
        if (!present)
            continue;
        QString error;
        std::optional<QVariant> value = ResourceSql::fromJson(column, body.value(column.name), &error);
        if (!value) {
            result.errors[column.name].append(error);
            continue;
        }
        const bool blank
            = value->isNull() || (column.type == ColumnType::Text && value->toString().trimmed().isEmpty());
        if (required && blank) {
            result.errors[column.name].append(QStringLiteral("ต้องระบุ ") + column.name);
            continue;
        }
        // A blank unique text means "none": two records may both have no barcode.
        if (blank && column.flags.testFlag(ColumnFlag::Unique))
            value = QVariant();
        result.values.append({ column.name, *value });
    }

    QSqlDatabase db = database();
    // Runs over fallback values too, so a default id must also exist in the table it refers to.
    for (const auto &[name, value] : std::as_const(result.values)) {
        const Column *column = def.column(name);
        // NULL skips both checks: it neither clashes with another row's NULL nor has to refer to
        // anything.
        if (value.isNull())
            continue;
        if (column->flags.testFlag(ColumnFlag::Unique)) {
            QSqlQuery query(db);
            ResourceSql::run(query,
                QStringLiteral("SELECT 1 FROM ") + def.table + QStringLiteral(" WHERE ") + name
                    + QStringLiteral(" = ? AND id <> ? LIMIT 1"),
                { value, id.value_or(-1) });
            if (query.next())
                result.errors[name].append(name + QStringLiteral(" นี้มีอยู่แล้ว"));
        }
        if (!column->referencesTable.isEmpty()) {
            QSqlQuery query(db);
            ResourceSql::run(query,
                QStringLiteral("SELECT 1 FROM ") + column->referencesTable + QStringLiteral(" WHERE id = ? LIMIT 1"),
                { value });
            if (!query.next())
                result.errors[name].append(QStringLiteral("ไม่พบ ") + name + QLatin1Char(' ') + value.toString());
        }
    }
    return result;
}

// Serves both create (no id) and update. Nothing is written until the body has parsed and
// validated, and the record's row and whatever the hook stores are committed or rolled back
// together.
QHttpServerResponse ResourceRegistry::writeBody(
    const ResourceDef &def, const RequestContext &context, std::optional<qint64> id) const
{
    const std::optional<QJsonObject> body = def.acceptsForm ? FormBody::read(def, context) : context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("รูปแบบข้อมูล JSON ไม่ถูกต้อง"));
    Validated validated = validate(def, *body, id);
    if (!validated.errors.isEmpty())
        return JsonReply::validationFailed(validated.errors);

    // Read once, so a new record gets exactly the same created_at and updated_at.
    const QString now = ResourceSql::nowText();
    if (hasColumn(def, kUpdatedAt))
        validated.values.append({ kUpdatedAt, now });
    if (!id && hasColumn(def, kCreatedAt))
        validated.values.append({ kCreatedAt, now });

    // names and values run side by side: the n-th value binds to the n-th column's mark, so they
    // must be filled together.
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : std::as_const(validated.values)) {
        names.append(name);
        values.append(value);
    }

    QSqlDatabase db = database();
    if (!db.transaction())
        return sqlFailure(db.lastError());
    QSqlQuery query(db);
    QString sql;
    if (id) {
        QStringList assignments;
        for (const QString &name : std::as_const(names))
            assignments.append(name + QStringLiteral(" = ?"));
        // The WHERE mark follows the assignments, so the id is bound last: changing name and price
        // binds name, price, id.
        values.append(*id);
        // With nothing to set, as when the body holds only fields the hook stores, an UPDATE would
        // have an empty SET. This SELECT takes the one bound id and lets the write go on to the
        // hook.
        if (assignments.isEmpty())
            sql = QStringLiteral("SELECT 1 FROM ") + def.table + QStringLiteral(" WHERE id = ?");
        else
            sql = QStringLiteral("UPDATE ") + def.table + QStringLiteral(" SET ") + assignments.join(u", ")
                + QStringLiteral(" WHERE id = ?");
    } else if (names.isEmpty()) {
        // An INSERT cannot have an empty column list, so a record with no values is made from the
        // table's defaults.
        sql = QStringLiteral("INSERT INTO ") + def.table + QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList marks(names.size(), QStringLiteral("?"));
        sql = QStringLiteral("INSERT INTO ") + def.table + QStringLiteral(" (") + names.join(u", ")
            + QStringLiteral(") VALUES (") + marks.join(u", ") + QLatin1Char(')');
    }
    if (!ResourceSql::run(query, sql, values)) {
        const QSqlError error = query.lastError();
        db.rollback();
        return sqlFailure(error);
    }
    // The new id is read before the hook runs, since inserts made there could change the last id
    // the connection reports.
    const qint64 recordId = id ? *id : query.lastInsertId().toLongLong();
    if (def.afterWrite) {
        if (std::optional<QHttpServerResponse> refusal = def.afterWrite(db, recordId, *body)) {
            db.rollback();
            return std::move(*refusal);
        }
    }
    if (!db.commit()) {
        // Copied before the rollback, which may replace the connection's last error.
        const QSqlError error = db.lastError();
        db.rollback();
        return sqlFailure(error);
    }
    // Read back after the commit so that the answer also carries computed columns, table defaults
    // and decorated fields, which the request body does not have.
    const std::optional<QJsonObject> record = fetchRecord(def, recordId);
    if (!record)
        return sqlFailure(db.lastError());
    const QJsonValue answer
        = def.nestedWriteAnswer ? QJsonValue(QJsonObject { { QStringLiteral("data"), *record } }) : QJsonValue(*record);
    return JsonReply::success(answer, id ? HttpStatus::Ok : HttpStatus::Created);
}

QHttpServerResponse ResourceRegistry::handleCreate(const ResourceDef &def, const RequestContext &context) const
{
    return writeBody(def, context, std::nullopt);
}

QHttpServerResponse ResourceRegistry::handleUpdate(const ResourceDef &def, const RequestContext &context) const
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id)
        return JsonReply::notFound(QStringLiteral("ไม่พบ") + def.title);
    // An UPDATE that matches no row still succeeds in SQL, so a missing record has to be found out
    // beforehand to be answered as not found.
    QSqlQuery exists(database());
    ResourceSql::run(exists, QStringLiteral("SELECT 1 FROM ") + def.table + QStringLiteral(" WHERE id = ?"), { *id });
    if (!exists.next())
        return JsonReply::notFound(notFoundText(def, *id));
    return writeBody(def, context, id);
}

// Collects everything that blocks the delete before changing any row, so a refusal can list all
// the reasons at once. Only when there are none does the transaction begin, removing the owned
// rows and then the record.
QHttpServerResponse ResourceRegistry::handleDelete(const ResourceDef &def, const RequestContext &context) const
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id)
        return JsonReply::notFound(QStringLiteral("ไม่พบ") + def.title);
    QSqlDatabase db = database();
    {
        // The inner scope ends this query before the statements that follow.
        QSqlQuery exists(db);
        ResourceSql::run(
            exists, QStringLiteral("SELECT 1 FROM ") + def.table + QStringLiteral(" WHERE id = ?"), { *id });
        if (!exists.next())
            return JsonReply::notFound(notFoundText(def, *id));
    }

    // The references the resource names, then every other declared foreign key its delete would
    // break (rows it owns and keys that cascade aside).
    QList<Reference> blocking = def.blockingReferences;
    const std::optional<QList<ForeignReference>> declared = SchemaReferences::to(db, def.table);
    if (!declared)
        return sqlFailure(db.lastError());
    // Matches on table and column together, so a key the resource already names is counted once
    // and keeps the resource's own label, while a second column of the same table still counts.
    const auto covers = [](const QList<Reference> &list, const ForeignReference &key) {
        return std::any_of(list.cbegin(), list.cend(),
            [&key](const Reference &r) { return r.table == key.table && r.column == key.column; });
    };
    // Cascading keys are cleared by the database itself and owned rows by the steps below, so
    // neither may block.
    for (const ForeignReference &key : *declared)
        if (!key.cascades && !covers(blocking, key) && !covers(def.ownedRows, key))
            blocking.append(Reference { key.table, key.column, relatedLabel(key.table) });
    QStringList related;
    QJsonArray tables;
    for (const Reference &reference : std::as_const(blocking)) {
        const std::optional<qint64> counted
            = SchemaReferences::count(db, ForeignReference { reference.table, reference.column }, *id);
        // A failed count stops the delete; taking it for zero would let rows in use go unnoticed.
        if (!counted)
            return sqlFailure(db.lastError());
        const qint64 n = *counted;
        if (n == 0)
            continue;
        const QString label = reference.label.isEmpty() ? reference.table : reference.label;
        // Three sales rows found through a foreign key, for example, read "บิลขาย 3 รายการ".
        related.append(label + QLatin1Char(' ') + QString::number(n) + QStringLiteral(" รายการ"));
        tables.append(QJsonObject { { QStringLiteral("table"), reference.table }, { QStringLiteral("count"), n } });
    }
    // These blockers come as finished texts, so they join related but have no entry in tables.
    if (def.deleteBlockers)
        related.append(def.deleteBlockers(db, *id));
    if (!related.isEmpty()) {
        return JsonReply::deleteRefused(
            QStringLiteral("ไม่สามารถลบ") + def.title + QStringLiteral("ได้ เนื่องจากมีข้อมูลที่เกี่ยวข้อง"), related, tables);
    }

    if (!db.transaction())
        return sqlFailure(db.lastError());
    QList<Reference> steps = def.ownedRows;
    // The record is the last step, deleted by its own id through the same loop. Owned rows must go
    // first, as foreign keys pointing at the record could otherwise refuse its removal.
    steps.append(Reference { def.table, QStringLiteral("id") });
    for (const Reference &step : std::as_const(steps)) {
        QSqlQuery remove(db);
        if (!ResourceSql::run(remove,
                QStringLiteral("DELETE FROM ") + step.table + QStringLiteral(" WHERE ") + step.column
                    + QStringLiteral(" = ?"),
                { *id })) {
            const QSqlError error = remove.lastError();
            // Brings back the owned rows already removed in earlier steps.
            db.rollback();
            return sqlFailure(error);
        }
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        return sqlFailure(error);
    }
    return JsonReply::done(QStringLiteral("ลบ") + def.title + QStringLiteral("สำเร็จ"));
}

} // namespace standin
