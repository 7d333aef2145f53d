/*
 * Handles three POST commands on the shop's SQLite database: hand out a backup, restore one, and
 * wipe the transaction tables. A backup is a marked copy of the live database inside a zip; a
 * restore unpacks such a zip, attaches the copy as "backup", has it checked, and only then copies
 * its rows over the live ones. The marker row written into the copy is what the restore later uses
 * to recognise the shop and schema version. Restore and reset both switch foreign keys off, work
 * in one transaction and switch them on again, in that order. Both report who ran them.
 */
#include "routes/database_routes.h"
#include "shop_day.h"

#include "../../app/services/settings/database_reset_phrase.h"
#include "json_reply.h"
#include "multipart_form.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/zip_archive.h"
#include "schema/shop_schema.h"
#include "standin_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace standin {

namespace {

// The length is given because the header ends in a NUL byte: 15 characters plus that byte make 16.
// Built from the bare literal, the array would stop before the NUL and the prefix test would cover
// 15 bytes.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
// Never copied by a restore: the live sessions all end instead, and the live marker stays empty.
const QString kSessions = QStringLiteral("sessions");

// What a refused restore answers, after "❌ กู้คืนข้อมูลล้มเหลว: " on the database page.
const QString kNotOurBackup = QStringLiteral("ไฟล์นี้ไม่ใช่ไฟล์สำรองข้อมูลของร้านนี้");
const QString kUnreadableBackup = QStringLiteral("ไฟล์สำรองข้อมูลนี้อ่านไม่ได้ (รูปแบบฐานข้อมูลไม่ตรงกับระบบนี้)");
const QString kNoAdminInBackup = QStringLiteral("ไฟล์สำรองข้อมูลนี้ไม่มีผู้ดูแลระบบที่ใช้งานได้ กู้คืนแล้วจะเข้าสู่ระบบไม่ได้");

// Gives an empty string when the request carries no user, so "performed_by" is then present but
// blank.
QString performer(const RequestContext &ctx)
{
    return ctx.user() ? ctx.user()->username : QString();
}

// Identifiers cannot be bound as SQL parameters, so they are put in double quotes with inner
// quotes doubled: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The user tables of a schema ("main" or an attached one), without SQLite's own.
QStringList tablesOf(QSqlDatabase &db, const QString &schema, QString *error)
{
    // The schema name goes into the SQL unquoted, so callers pass fixed words such as "main". An
    // empty list can mean no tables or a failed query; only the error text tells them apart, so it
    // must be empty before the call.
    QStringList names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM ") + schema
            + QStringLiteral(".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        *error = query.lastError().text();
        return names;
    }
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QStringList columnsOf(QSqlDatabase &db, const QString &schema, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".table_info(") + quoted(table) + u')')) {
        while (query.next())
            names.append(query.value(1).toString());
    }
    return names;
}

// Writes the error text only on failure and never clears it on success, so a caller that reuses
// one string must clear it before testing it for emptiness.
bool exec(QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (ResourceSql::run(query, sql, values))
        return true;
    *error = query.lastError().text();
    return false;
}

// The copy a backup hands out names its shop and schema version, and carries no sessions.
bool markBackup(QSqlDatabase &db, const QString &copy, const QString &shopName, QString *error)
{
    // Attaching lets the live connection edit the copy under the name "made", so the live sessions
    // and marker table are not touched.
    if (!exec(db, QStringLiteral("ATTACH DATABASE ? AS made"), error, { copy }))
        return false;
    // The marker table is emptied before the insert so that it ends with exactly one row;
    // refusalOf turns down a backup with none or with two. The chain stops at the first step that
    // fails, leaving that step's error.
    const bool marked = exec(db, QStringLiteral("DELETE FROM made.") + quoted(kSessions), error)
        && exec(db, QStringLiteral("DELETE FROM made.") + quoted(ShopSchema::backupMarkerTable()), error)
        && exec(db,
            QStringLiteral("INSERT INTO made.") + quoted(ShopSchema::backupMarkerTable())
                + QStringLiteral(" (shop_name, schema_version, created_at) VALUES (?, ?, ?)"),
            error, { shopName, ShopSchema::kVersion, ResourceSql::nowText() });
    // Runs after a failure too, since a name left attached would make the next ATTACH under it
    // fail on this connection. The separate string keeps a detach error from replacing the one
    // that matters.
    QString detachError;
    exec(db, QStringLiteral("DETACH DATABASE made"), &detachError);
    return marked;
}

// Why the attached upload may not replace the shop's data; none when it is this shop's own
// backup, of this schema, whole, with an administrator who can still sign in.
std::optional<QString> refusalOf(QSqlDatabase &db, const QString &shopName)
{
    // The checks run from the file's soundness to its contents, and the first that fails decides
    // the answer. quick_check gives the single text "ok" for a sound file and a description of the
    // problem otherwise.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA backup.quick_check")) || !query.next() || query.value(0).toString() != u"ok")
        return kUnreadableBackup;
    QString error;
    const QStringList saved = tablesOf(db, QStringLiteral("backup"), &error);
    if (!error.isEmpty() || !saved.contains(ShopSchema::backupMarkerTable()))
        return kNotOurBackup;
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT shop_name, schema_version FROM backup.") + quoted(ShopSchema::backupMarkerTable()),
            {})
        || !query.next())
        return kNotOurBackup;
    // Both values are read before the next() call below moves the query off this row.
    const QString markedShop = query.value(0).toString();
    const qint64 markedVersion = query.value(1).toLongLong();
    // Letter case is ignored in the shop name, so "My Shop" matches "MY SHOP". A second marker row
    // is also refused, as it would leave open which one counts.
    if (markedShop.compare(shopName, Qt::CaseInsensitive) != 0 || query.next())
        return kNotOurBackup;
    if (markedVersion != ShopSchema::kVersion)
        return kUnreadableBackup;
    // Every table and column of this schema must be there to be read back.
    for (const QString &table : tablesOf(db, QStringLiteral("main"), &error)) {
        // copyFromBackup does not read these two from the backup, so their columns need not match.
        if (table == kSessions || table == ShopSchema::backupMarkerTable())
            continue;
        // A table the backup lacks gives an empty list here, so its first live column already
        // causes the refusal.
        const QStringList columns = columnsOf(db, QStringLiteral("backup"), table);
        for (const QString &column : columnsOf(db, QStringLiteral("main"), table)) {
            // The test goes one way only: extra tables or columns in the backup pass, and
            // copyFromBackup leaves them out.
            if (!columns.contains(column))
                return kUnreadableBackup;
        }
    }
    // A failed listing of the live tables gives an empty loop that refuses nothing, so the error
    // has to be looked at afterwards.
    if (!error.isEmpty())
        return kUnreadableBackup;
    // The restore replaces the users and ends every session, so without an active, undeleted
    // administrator in the backup nobody could administer the shop afterwards.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT COUNT(*) FROM backup.users"
                           " WHERE role = 'admin' AND is_active = 1 AND deleted_at IS NULL"),
            {})
        || !query.next() || query.value(0).toLongLong() < 1)
        return kNoAdminInBackup;
    return std::nullopt;
}

// ---- The commands ----

QHttpServerResponse backup(StandinServer &server, const RequestContext &)
{
    // The folder and the copy in it are removed when this function returns, on the failure paths
    // as well. The answer can outlive them because the archive is built in memory.
    QTemporaryDir folder;
    if (!folder.isValid())
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("สร้างโฟลเดอร์ทำงานไม่สำเร็จ"));
    const QString copy = folder.filePath(DatabaseRoutes::backupMemberName());
    QSqlDatabase db = server.database();
    QString error;
    // A consistent copy of the live database, in-memory ones included.
    if (!exec(db, QStringLiteral("VACUUM INTO ?"), &error, { copy }))
        return databaseFailure(error);
    // The marking has to come before the file is read below, or the zip would carry the sessions
    // and lack the marker a restore asks for.
    if (!markBackup(db, copy, server.shopName(), &error))
        return databaseFailure(error);
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("อ่านสำเนาฐานข้อมูลไม่สำเร็จ"));
    const QByteArray archive = ZipArchive::write({ { DatabaseRoutes::backupMemberName(), file.readAll() } });
    const QString name = QStringLiteral("backup_") + server.shopName() + u'_'
        + ShopDay::now().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
    QHttpServerResponse response(QByteArrayLiteral("application/zip"), archive);
    response.setHeader(
        QByteArrayLiteral("Content-Disposition"), QByteArrayLiteral("attachment; filename=\"") + name.toUtf8() + '"');
    return response;
}

// Replaces the rows of every table of the live database by the attached backup's (a checked
// one: it has every table and column), and ends every session: a session's user id may name
// someone else in the restored users.
bool copyFromBackup(QSqlDatabase &db, QString *error)
{
    // Expects an empty error on entry, because text left from an earlier call would be taken for a
    // failed listing. The caller supplies the transaction and has foreign keys off.
    const QStringList live = tablesOf(db, QStringLiteral("main"), error);
    if (!error->isEmpty())
        return false;
    const QStringList saved = tablesOf(db, QStringLiteral("backup"), error);
    if (!error->isEmpty())
        return false;
    const QSet<QString> savedSet(saved.cbegin(), saved.cend());
    for (const QString &table : live) {
        if (table == kSessions || table == ShopSchema::backupMarkerTable())
            continue;
        // Tables are handled in name order, not by dependency, so a parent may be emptied while
        // its children still have rows. That works only with foreign keys off.
        if (!exec(db, QStringLiteral("DELETE FROM main.") + quoted(table), error))
            return false;
        if (!savedSet.contains(table))
            continue;
        // Only column names the live table itself has reach the SQL text.
        const QStringList backupColumns = columnsOf(db, QStringLiteral("backup"), table);
        // One column list serves both the INSERT and the SELECT, so values are matched by name.
        // With live (id, name) and backup (name, id), both sides use id, name.
        QStringList shared;
        for (const QString &column : columnsOf(db, QStringLiteral("main"), table)) {
            if (backupColumns.contains(column))
                shared.append(quoted(column));
        }
        if (shared.isEmpty())
            continue;
        const QString columns = shared.join(u',');
        if (!exec(db,
                QStringLiteral("INSERT INTO main.") + quoted(table) + u'(' + columns + QStringLiteral(") SELECT ")
                    + columns + QStringLiteral(" FROM backup.") + quoted(table),
                error))
            return false;
    }
    return exec(db, QStringLiteral("DELETE FROM main.") + quoted(kSessions), error);
}

QHttpServerResponse restore(StandinServer &server, const RequestContext &ctx)
{
    const std::optional<QByteArray> upload = multipartFile(ctx, "file");
    if (!upload)
        return JsonReply::badRequest(QStringLiteral("ไม่พบไฟล์ในฟิลด์ file"));
    QString error;
    const std::optional<QList<ZipArchive::Member>> members = ZipArchive::read(*upload, &error);
    if (!members)
        return JsonReply::badRequest(kNotOurBackup);
    const ZipArchive::Member *database = nullptr;
    for (const ZipArchive::Member &member : *members) {
        // Both the member name and the SQLite header must match, and the first such member is
        // taken. The pointer refers into the members list, which has to stay alive until the
        // answer is built.
        if (member.name == DatabaseRoutes::backupMemberName() && member.data.startsWith(kSqliteMagic)) {
            database = &member;
            break;
        }
    }
    if (!database)
        return JsonReply::badRequest(kNotOurBackup);

    QTemporaryDir folder;
    QFile copy(folder.filePath(QStringLiteral("restore.sqlite")));
    // Comparing the written count with the full size catches a short write as well as an outright
    // error.
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(database->data) != database->data.size())
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("แตกไฟล์สำรองข้อมูลไม่สำเร็จ"));
    // Closing flushes buffered bytes to disk; SQLite opens the file by its path next and would
    // otherwise find it incomplete.
    copy.close();

    QSqlDatabase db = server.database();
    if (!exec(db, QStringLiteral("ATTACH DATABASE ? AS backup"), &error, { copy.fileName() }))
        return JsonReply::badRequest(kUnreadableBackup);
    // The refused file is detached before answering so that the name "backup" is free for the next
    // attempt.
    if (const std::optional<QString> refusal = refusalOf(db, server.shopName())) {
        exec(db, QStringLiteral("DETACH DATABASE backup"), &error);
        return JsonReply::badRequest(*refusal);
    }
    exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"), &error);
    error.clear();
    bool done = db.transaction() && copyFromBackup(db, &error);
    if (done)
        done = db.commit();
    else
        db.rollback();
    exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), &error);
    QString detachError;
    // SQLite refuses to detach a database while a transaction is open, so this waits for the
    // commit or rollback.
    exec(db, QStringLiteral("DETACH DATABASE backup"), &detachError);
    if (!done) // rolled back: the shop's data is as it was
        return JsonReply::badRequest(
            kUnreadableBackup + QStringLiteral(": ") + (error.isEmpty() ? db.lastError().text() : error));

    return JsonReply::object(QJsonObject {
        { QStringLiteral("success"), true },
        { QStringLiteral("message"), QStringLiteral("Database restored successfully") },
        { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("shop_name"), server.shopName() },
                { QStringLiteral("sql_file"), database->name },
                { QStringLiteral("uploads_restored"), false },
                { QStringLiteral("timestamp"), ResourceSql::nowText() },
                { QStringLiteral("performed_by"), performer(ctx) },
            } },
    });
}

QHttpServerResponse resetTransactions(StandinServer &server, const RequestContext &ctx)
{
    // A missing body, a missing token and a token that is not a string all end in the same 400
    // answer. The phrase must match exactly, letter case and spaces included.
    const std::optional<QJsonObject> body = ctx.jsonBody();
    const QJsonValue token = body ? body->value(QStringLiteral("confirm_token")) : QJsonValue();
    if (!token.isString() || token.toString() != QLatin1String(database_reset::kConfirmPhrase))
        return JsonReply::badRequest(QStringLiteral("รหัสยืนยันไม่ถูกต้อง"));

    QSqlDatabase db = server.database();
    QString error;
    const QStringList live = tablesOf(db, QStringLiteral("main"), &error);
    if (!error.isEmpty())
        return databaseFailure(error);
    // Names the live schema does not have are passed over, so the fixed list may be wider than the
    // schema without making a DELETE fail.
    QStringList wiped;
    for (const QString &table : DatabaseRoutes::transactionTables()) {
        if (live.contains(table))
            wiped.append(table);
    }
    // Needed because the list names parents before children, for example sales before sale_items.
    exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"), &error);
    error.clear();
    int sequences = 0;
    bool done = db.transaction();
    for (const QString &table : std::as_const(wiped)) {
        if (!done)
            break;
        done = exec(db, QStringLiteral("DELETE FROM main.") + quoted(table), &error);
        if (!done)
            break;
        // Dropping the table's counter row lets its numbering start afresh. A failure here is
        // ignored and does not undo the reset; a table without such a row adds nothing to the
        // count.
        QSqlQuery sequence(db);
        // sqlite_sequence exists once any AUTOINCREMENT table has taken a row.
        if (ResourceSql::run(sequence, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), { table }))
            sequences += sequence.numRowsAffected() > 0 ? 1 : 0;
    }
    // The counter rows are deleted in the same transaction, so a rollback brings them back along
    // with the table rows.
    if (done)
        done = db.commit();
    else
        db.rollback();
    exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), &error);
    if (!done)
        return databaseFailure(error.isEmpty() ? db.lastError().text() : error);

    // Tables that were already empty count as truncated too. If three tables are wiped and two had
    // a counter row, the answer says 3 and 2.
    return JsonReply::object(QJsonObject {
        { QStringLiteral("success"), true },
        { QStringLiteral("message"), QStringLiteral("Transactions reset successfully") },
        { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("tables_truncated"), wiped.size() },
                { QStringLiteral("sequences_reset"), sequences },
                { QStringLiteral("timestamp"), ResourceSql::nowText() },
                { QStringLiteral("performed_by"), performer(ctx) },
            } },
    });
}

} // namespace

// The tables a reset empties. One that is not named here, such as users, keeps its rows, so a new
// table of transactions has to be added to be wiped.
const QStringList &DatabaseRoutes::transactionTables()
{
    static const QStringList tables {
        // sales and their money
        QStringLiteral("sales"),
        QStringLiteral("sale_items"),
        QStringLiteral("sale_payments"),
        QStringLiteral("payments"),
        QStringLiteral("refunds"),
        QStringLiteral("refund_items"),
        QStringLiteral("quotations"),
        QStringLiteral("quotation_items"),
        QStringLiteral("debts"),
        QStringLiteral("debt_payments"),
        // purchases and stock
        QStringLiteral("purchase_orders"),
        QStringLiteral("purchase_order_items"),
        QStringLiteral("purchase_order_receipts"),
        QStringLiteral("goods_receipts"),
        QStringLiteral("goods_receipt_items"),
        QStringLiteral("goods_documents"),
        QStringLiteral("goods_document_items"),
        QStringLiteral("stock_movements"),
        QStringLiteral("stock_adjustments"),
        QStringLiteral("stock_adjustment_items"),
        QStringLiteral("stock_transfers"),
        QStringLiteral("stock_transfer_items"),
        QStringLiteral("stock_counts"),
        QStringLiteral("stock_count_items"),
        QStringLiteral("requisitions"),
        QStringLiteral("requisition_items"),
        // shifts, drawer and bookings
        QStringLiteral("shifts"),
        QStringLiteral("cash_movements"),
        QStringLiteral("dubious_logs"),
        QStringLiteral("bookings"),
        QStringLiteral("expenses"),
        // customers' points, credit and package use
        QStringLiteral("point_transactions"),
        QStringLiteral("customer_point_history"),
        QStringLiteral("credit_transactions"),
        QStringLiteral("customer_credit_history"),
        QStringLiteral("package_usage_logs"),
    };
    return tables;
}

// The handlers keep a plain pointer to the server, so it must outlive the routes registered here.
void DatabaseRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    StandinServer *target = &server;
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/database/backup"),
        [target](const RequestContext &ctx) -> QHttpServerResponse { return backup(*target, ctx); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/database/restore"),
        [target](const RequestContext &ctx) -> QHttpServerResponse { return restore(*target, ctx); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/database/reset-transactions"),
        [target](const RequestContext &ctx) -> QHttpServerResponse { return resetTransactions(*target, ctx); });
}

} // namespace standin
