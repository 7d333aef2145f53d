/*
 * Serves the user accounts from the users table: each handler looks up the named connection,
 * checks its input, runs its SQL and answers in JSON. Handlers for one account first call
 * findUser, which hides rows marked as deleted and separates "not found" from a database failure.
 * Input errors are gathered by field in an Errors map and sent together through refused, before
 * anything is written. Account records in answers are read back through ShopAuth::userRecord, so
 * the salt and hash loaded by findUser stay inside the handlers. Removal depends on relatedRecords
 * finding nothing that still names the user.
 */
#include "routes/user_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "password_hash.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "schema_references.h"
#include "shop_auth.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace standin {

namespace {

using Errors = QMap<QString, QStringList>;

// These names are compared exactly with the stored role and with the role in a request, so
// changing one also requires changing the stored rows.
const QString kAdminRole = QStringLiteral("admin");
const QString kManagerRole = QStringLiteral("manager");
const QString kCashierRole = QStringLiteral("cashier");
// A role outside this list is refused on creation and on update; "Admin" fails because case
// counts. The list copies the constants above it, so it has to stay below them to be initialised
// after them.
const QStringList kKnownRoles { kAdminRole, kManagerRole, kCashierRole, QStringLiteral("supervisor") };

// Columns outside declared foreign keys that still name a user.
struct UserReference
{
    // The label is the text a person reads in the refusal; table and column go into the count.
    QString table;
    QString column;
    QString label;
};
// A listed table need not exist: relatedRecords skips those that the schema lacks.
const QList<UserReference> kReferences {
    { QStringLiteral("products"), QStringLiteral("user_id"), QStringLiteral("สินค้า") },
    { QStringLiteral("shifts"), QStringLiteral("user_id"), QStringLiteral("กะการทำงาน") },
};

// Fetches the connection by name without opening it, so it has to be open before a request
// arrives.
QSqlDatabase databaseOf(const QString &connectionName)
{
    return QSqlDatabase::database(connectionName, false);
}

QHttpServerResponse userNotFound()
{
    return JsonReply::notFound(QStringLiteral("ไม่พบผู้ใช้"));
}

// The refusal body the forms read: the first message as the summary, every message by field.
QHttpServerResponse refused(const Errors &errors)
{
    // Needs at least one error, because first() may not be called on an empty map. The map is
    // sorted by field name, so the summary is not necessarily the error found first: with errors
    // for "username" and "role", it carries the message for "role".
    QJsonObject fields;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        fields.insert(it.key(), QJsonArray::fromStringList(it.value()));
    const QString summary = QStringLiteral("ข้อมูลไม่ถูกต้อง: ") + errors.first().value(0);
    return JsonReply::object(
        QJsonObject { { QStringLiteral("success"), false },
            { QStringLiteral("error_code"), QStringLiteral("VALIDATION_ERROR") }, { QStringLiteral("error"), summary },
            { QStringLiteral("message"), summary }, { QStringLiteral("errors"), fields } },
        HttpStatus::BadRequest);
}

// The part of an account that the handlers need before they change it. Salt and hash serve the
// check of the current password and must not be copied into an answer.
struct StoredUser
{
    qint64 id = 0;
    QString username;
    QString role;
    QString salt;
    QString hash;
};

// An empty result has two meanings, told apart by failed: true for a query that could not run,
// false for an id that is unknown or marked as deleted. Callers hand the flag to missingUser,
// which picks the matching answer.
std::optional<StoredUser> findUser(QSqlDatabase &db, qint64 id, bool *failed)
{
    QSqlQuery query(db);
    *failed = !ResourceSql::run(query,
        QStringLiteral("SELECT id, username, role, password_salt, password_hash FROM users"
                       " WHERE id = ? AND deleted_at IS NULL"),
        { id });
    if (*failed || !query.next())
        return std::nullopt;
    return StoredUser { query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
        query.value(3).toString(), query.value(4).toString() };
}

// Asks SQLite's own catalogue. Counting in a table that does not exist would be an error and would
// block the removal of any user.
bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    return ResourceSql::run(
               query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { table })
        && query.next();
}

// The records that name the user, one text per kind ("สินค้า 12 รายการ"); none on a database failure.
std::optional<QStringList> relatedRecords(QSqlDatabase &db, qint64 userId)
{
    // The references come from two sources: the fixed list, for columns that name a user without a
    // declared key, and the keys found in the schema. A new table that declares a foreign key to
    // the users is therefore covered without a change here.
    QList<UserReference> references;
    for (const UserReference &reference : kReferences) {
        if (tableExists(db, reference.table))
            references.append(reference);
    }
    // Tables that declare a foreign key to the users, sessions aside (they go with the account).
    const std::optional<QList<ForeignReference>> declared = SchemaReferences::to(db, QStringLiteral("users"));
    if (!declared)
        return std::nullopt;
    for (const ForeignReference &key : *declared) {
        // A key from the users table to itself is left out along with the sessions, so neither
        // blocks a removal.
        if (key.table == QLatin1String("sessions") || key.table == QLatin1String("users"))
            continue;
        // A column that is both listed and declared is counted once, under its readable label. If
        // products.user_id had a foreign key, the answer would still hold one entry for it. A
        // column known from the schema alone uses its table name as the label.
        const bool listed = std::any_of(references.cbegin(), references.cend(),
            [&](const UserReference &r) { return r.table == key.table && r.column == key.column; });
        if (!listed)
            references.append(UserReference { key.table, key.column, key.table });
    }

    QStringList related;
    for (const UserReference &reference : std::as_const(references)) {
        // Counting is per column, so a table with two columns naming users can give two entries.
        // One failed count abandons the whole answer, since a partial list could let a user be
        // removed who is still referred to.
        const std::optional<qint64> n
            = SchemaReferences::count(db, ForeignReference { reference.table, reference.column }, userId);
        if (!n)
            return std::nullopt;
        // Three shifts and no products give the single text "กะการทำงาน 3 รายการ". An empty list
        // means that nothing counted here stands in the way.
        if (*n > 0)
            related.append(reference.label + u' ' + QString::number(*n) + QStringLiteral(" รายการ"));
    }
    return related;
}

// The answer record of a user, or a failure when it cannot be read back.
QHttpServerResponse userReply(QSqlDatabase &db, qint64 id, HttpStatus status = HttpStatus::Ok)
{
    // Reading the record back after a write makes the answer show what the database now holds, not
    // what the request sent.
    const std::optional<QJsonObject> record = ShopAuth::userRecord(db, id);
    if (!record)
        return databaseFailure();
    return JsonReply::success(*record, status);
}

// The answer records of the users whose ids an executed query yields; none when one cannot be read.
std::optional<QJsonArray> userRecords(QSqlDatabase &db, QSqlQuery &ids)
{
    // The ids are read to the end before the records are fetched, so the outer query is not being
    // stepped while further queries use the same connection. The order of the ids carries over to
    // the answer.
    QList<qint64> found;
    while (ids.next())
        found.append(ids.value(0).toLongLong());
    QJsonArray users;
    for (const qint64 id : std::as_const(found)) {
        const std::optional<QJsonObject> record = ShopAuth::userRecord(db, id);
        if (!record)
            return std::nullopt;
        users.append(*record);
    }
    return users;
}

// The answer when findUser found no account: a database failure or "not found".
QHttpServerResponse missingUser(bool failed)
{
    return failed ? databaseFailure() : userNotFound();
}

// Checks a password to be set, under `field` of the refusal.
void checkNewPassword(const QJsonValue &value, const QString &field, const QString &emptyMessage, Errors &errors)
{
    // The password is taken as sent, without trimming, so spaces count towards its length. Five
    // characters are refused and six accepted. A value that is not a string gets the same message
    // as an empty one.
    if (!value.isString() || value.toString().isEmpty())
        errors.insert(field, { emptyMessage });
    else if (value.toString().size() < 6)
        errors.insert(field, { QStringLiteral("รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร") });
}

// Reads and checks the account fields of a create or update body into the out parameters.
void checkAccount(QSqlDatabase &db, const QJsonObject &body, std::optional<qint64> ownId, Errors &errors,
    QString *username, QString *role, QVariant *terminal)
{
    // The trimmed name is what gets checked and stored: "  ab " becomes "ab" and is refused as too
    // short.
    const QJsonValue name = body.value(QStringLiteral("username"));
    *username = name.toString().trimmed();
    if (!name.isString() || username->isEmpty())
        errors.insert(QStringLiteral("username"), { QStringLiteral("กรุณากรอกชื่อผู้ใช้") });
    else if (username->size() < 3)
        errors.insert(QStringLiteral("username"), { QStringLiteral("ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร") });
    else {
        // On an update the account's own id is excluded, so keeping the same name is no clash. On
        // creation 0 is used, which excludes nobody because SQLite numbers rows from 1. The query
        // does not look at deleted_at, so the name of a row marked as deleted still counts as
        // taken.
        QSqlQuery taken(db);
        ResourceSql::run(taken, QStringLiteral("SELECT id FROM users WHERE username = ? AND id <> ?"),
            { *username, ownId.value_or(0) });
        if (taken.next())
            errors.insert(QStringLiteral("username"), { QStringLiteral("ชื่อผู้ใช้นี้ถูกใช้แล้ว") });
    }

    const QJsonValue roleValue = body.value(QStringLiteral("role"));
    *role = roleValue.toString();
    if (!roleValue.isString() || role->isEmpty())
        errors.insert(QStringLiteral("role"), { QStringLiteral("กรุณาเลือกบทบาท") });
    else if (!kKnownRoles.contains(*role))
        errors.insert(QStringLiteral("role"), { QStringLiteral("บทบาทไม่ถูกต้อง") });

    // A missing terminal and an explicit null mean the same: the out value stays an invalid
    // variant, which is stored as NULL. This part comes last because it returns early, after the
    // name and role have been checked.
    const QJsonValue terminalValue = body.value(QStringLiteral("default_pos_terminal_id"));
    *terminal = QVariant();
    if (terminalValue.isUndefined() || terminalValue.isNull())
        return;
    QString error;
    const std::optional<QVariant> id = ResourceSql::fromJson(
        Column { QStringLiteral("default_pos_terminal_id"), ColumnType::Integer }, terminalValue, &error);
    QSqlQuery exists(db);
    // The first test guards the dereference of id in the second. A value of the wrong type and the
    // id of a terminal that does not exist end in the same message.
    if (!id || !ResourceSql::run(exists, QStringLiteral("SELECT 1 FROM pos_terminals WHERE id = ?"), { *id })
        || !exists.next()) {
        errors.insert(QStringLiteral("default_pos_terminal_id"), { QStringLiteral("ไม่พบเครื่อง POS ที่เลือก") });
        return;
    }
    *terminal = *id;
}

QJsonObject paginationOf(qint64 page, qint64 perPage, qint64 total)
{
    // Rounds up: 21 records at 10 per page give (21 + 9) / 10 = 3 pages, and 20 records give 2.
    // perPage must be above zero. An empty list has 0 pages, so has_next is false on page 1.
    const qint64 pages = total == 0 ? 0 : (total + perPage - 1) / perPage;
    return QJsonObject {
        { QStringLiteral("current_page"), page },
        { QStringLiteral("per_page"), perPage },
        { QStringLiteral("total_pages"), pages },
        { QStringLiteral("total_records"), total },
        { QStringLiteral("total"), total },
        { QStringLiteral("has_next"), page < pages },
        { QStringLiteral("has_previous"), page > 1 },
    };
}

QHttpServerResponse handleUserList(const QString &connection, const RequestContext &ctx)
{
    // Collects each condition with its bound values, so the count and the page query below filter
    // alike. Text from the request reaches the SQL just as a bound value.
    SqlWhere where;
    where.add(QStringLiteral("deleted_at IS NULL"), {});
    if (ctx.hasQuery(QStringLiteral("role")))
        where.add(QStringLiteral("role = ?"), { ctx.queryValue(QStringLiteral("role")) });
    // Without this parameter active and inactive accounts are both listed. " TRUE " is accepted
    // after trimming and lowering; an unknown word is refused instead of being ignored, which
    // would return an unfiltered list.
    if (ctx.hasQuery(QStringLiteral("is_active"))) {
        const QString flag = ctx.queryValue(QStringLiteral("is_active")).trimmed().toLower();
        if (flag == QLatin1String("true") || flag == QLatin1String("1"))
            where.add(QStringLiteral("is_active = 1"), {});
        else if (flag == QLatin1String("false") || flag == QLatin1String("0"))
            where.add(QStringLiteral("is_active = 0"), {});
        else
            return JsonReply::badRequest(QStringLiteral("is_active ต้องเป็น true หรือ false"));
    }
    const PageRequest request = PageRequest::read(ctx, 10, 100);
    const qint64 perPage = request.perPage;
    const qint64 page = request.page;

    QSqlDatabase db = databaseOf(connection);
    QSqlQuery count(db);
    // The total covers the whole filtered set, without LIMIT, because the number of pages is
    // derived from it.
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM users") + where.sql(), where.values)
        || !count.next())
        return databaseFailure();
    const qint64 total = count.value(0).toLongLong();

    QSqlQuery ids(db);
    // Works on a copy to which the limit and the offset are added last, in the order of their
    // placeholders. The order by id keeps an account from moving between pages while the data
    // stays the same.
    QVariantList values = where.values;
    values << perPage << request.offset();
    if (!ResourceSql::run(ids,
            QStringLiteral("SELECT id FROM users") + where.sql() + QStringLiteral(" ORDER BY id LIMIT ? OFFSET ?"),
            values))
        return databaseFailure();
    const std::optional<QJsonArray> users = userRecords(db, ids);
    if (!users)
        return databaseFailure();
    return JsonReply::success(QJsonObject {
        { QStringLiteral("data"), *users }, { QStringLiteral("pagination"), paginationOf(page, perPage, total) } });
}

// Takes neither filters nor paging, and inactive accounts are included.
QHttpServerResponse handleAll(const QString &connection, const RequestContext &)
{
    QSqlDatabase db = databaseOf(connection);
    QSqlQuery ids(db);
    if (!ids.exec(QStringLiteral("SELECT id FROM users WHERE deleted_at IS NULL ORDER BY id")))
        return databaseFailure();
    const std::optional<QJsonArray> users = userRecords(db, ids);
    if (!users)
        return databaseFailure();
    return JsonReply::success(*users);
}

QHttpServerResponse handleOne(const QString &connection, const RequestContext &ctx)
{
    // An id that cannot be read as an integer gets the same "not found" as an unknown one.
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (!id)
        return userNotFound();
    QSqlDatabase db = databaseOf(connection);
    bool failed = false;
    // The lookup has to come first: userReply treats a missing record as a database failure, so
    // without it an unknown id would not be answered as "not found".
    if (!findUser(db, *id, &failed))
        return missingUser(failed);
    return userReply(db, *id);
}

QHttpServerResponse handleUserCreate(const QString &connection, const RequestContext &ctx)
{
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    QSqlDatabase db = databaseOf(connection);
    Errors errors;
    QString username;
    QString role;
    QVariant terminal;
    // Both checks run before the errors are looked at, so a form with a short name and a missing
    // password gets both messages at once.
    checkAccount(db, *body, std::nullopt, errors, &username, &role, &terminal);
    const QJsonValue password = body->value(QStringLiteral("password"));
    checkNewPassword(password, QStringLiteral("password"), QStringLiteral("กรุณากรอกรหัสผ่าน"), errors);
    if (!errors.isEmpty())
        return refused(errors);

    // The same salt has to go into the hash and into its column, or the password could not be
    // verified later.
    const QString salt = PasswordHash::newSalt();
    const QString now = ResourceSql::nowText();
    QSqlQuery insert(db);
    // The new account is active and takes its shop name from the signed-in user who creates it.
    // ctx.user() is dereferenced without a test, so this handler relies on the token check having
    // run.
    if (!ResourceSql::run(insert,
            QStringLiteral("INSERT INTO users (username, password_hash, password_salt, role, shop_name,"
                           " default_pos_terminal_id, is_active, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
            { username, PasswordHash::hash(salt, password.toString()), salt, role, ctx.user()->shopName, terminal, now,
                now }))
        return databaseFailure();
    // The new id comes from the insert query itself, so the record is read back without searching
    // by name.
    return userReply(db, insert.lastInsertId().toLongLong(), HttpStatus::Created);
}

QHttpServerResponse handleUpdate(const QString &connection, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (!id)
        return userNotFound();
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    QSqlDatabase db = databaseOf(connection);
    bool failed = false;
    // The account is looked up before the body is checked, so an unknown id gives "not found" even
    // when the fields are wrong too.
    const std::optional<StoredUser> target = findUser(db, *id, &failed);
    if (!target)
        return missingUser(failed);

    Errors errors;
    QString username;
    QString role;
    QVariant terminal;
    // Passing the account's own id lets an unchanged user name through. A password in the body is
    // not read here; handlePassword sets it.
    checkAccount(db, *body, id, errors, &username, &role, &terminal);
    if (!errors.isEmpty())
        return refused(errors);
    QSqlQuery update(db);
    // The three fields are written together, whatever the body left out. Password and active flag
    // are not touched.
    if (!ResourceSql::run(update,
            QStringLiteral("UPDATE users SET username = ?, role = ?, default_pos_terminal_id = ?, updated_at = ?"
                           " WHERE id = ?"),
            { username, role, terminal, ResourceSql::nowText(), *id }))
        return databaseFailure();
    return userReply(db, *id);
}

QHttpServerResponse handleStatus(const QString &connection, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (!id)
        return userNotFound();
    const std::optional<QJsonObject> body = ctx.jsonBody();
    // A missing or unreadable body becomes a null value and gets the same field message as a wrong
    // one. The type is strict: 1 and "true" are refused here, although the list filter accepts
    // both as text.
    const QJsonValue flag = body ? body->value(QStringLiteral("is_active")) : QJsonValue();
    if (!flag.isBool())
        return refused({ { QStringLiteral("is_active"), { QStringLiteral("is_active ต้องเป็น true หรือ false") } } });
    QSqlDatabase db = databaseOf(connection);
    bool failed = false;
    const std::optional<StoredUser> target = findUser(db, *id, &failed);
    if (!target)
        return missingUser(failed);
    QSqlQuery update(db);
    // Stored as 1 or 0, the values that the list filter compares with. The rows in sessions are
    // left in place.
    if (!ResourceSql::run(update, QStringLiteral("UPDATE users SET is_active = ?, updated_at = ? WHERE id = ?"),
            { qint64(flag.toBool() ? 1 : 0), ResourceSql::nowText(), *id }))
        return databaseFailure();
    return userReply(db, *id);
}

QHttpServerResponse handlePassword(const QString &connection, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (!id)
        return userNotFound();
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    QSqlDatabase db = databaseOf(connection);
    bool failed = false;
    const std::optional<StoredUser> target = findUser(db, *id, &failed);
    if (!target)
        return missingUser(failed);

    // Only an administrator setting somebody else's password goes without the current one.
    const bool needCurrent = ctx.user()->id == target->id || !ctx.hasAnyRole({ kAdminRole });

    // For an administrator with id 1, needCurrent is true for account 1 and false for account 5.
    // For a caller without that role it is true for any account, which leads to the check below.
    Errors errors;
    const QJsonValue current = body->value(QStringLiteral("current_password"));
    if (needCurrent) {
        // The current password is verified against the account being changed, not against the
        // caller's. When it is not needed, a current_password in the body is ignored.
        if (!current.isString() || current.toString().isEmpty())
            errors.insert(QStringLiteral("current_password"), { QStringLiteral("กรุณากรอกรหัสผ่านปัจจุบัน") });
        else if (!PasswordHash::verify(current.toString(), target->salt, target->hash))
            errors.insert(QStringLiteral("current_password"), { QStringLiteral("รหัสผ่านปัจจุบันไม่ถูกต้อง") });
    }
    const QJsonValue next = body->value(QStringLiteral("new_password"));
    checkNewPassword(next, QStringLiteral("new_password"), QStringLiteral("กรุณากรอกรหัสผ่านใหม่"), errors);
    if (!errors.isEmpty())
        return refused(errors);

    // A new salt is drawn at each change, so setting the same password again still stores a
    // different hash.
    const QString salt = PasswordHash::newSalt();
    QSqlQuery update(db);
    // The new hash and the removal of the sessions have to succeed together. Otherwise a failure
    // between them could leave the new password set with the old sessions still valid.
    if (!db.transaction())
        return databaseFailure();
    bool done = ResourceSql::run(update,
        QStringLiteral("UPDATE users SET password_hash = ?, password_salt = ?, updated_at = ? WHERE id = ?"),
        { PasswordHash::hash(salt, next.toString()), salt, ResourceSql::nowText(), *id });
    // A password set by an administrator (a lost or a leaked one) signs that user out everywhere.
    if (done && !needCurrent)
        done = ResourceSql::run(update, QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), { *id });
    // After a failed statement the commit is not attempted. A failed commit also ends in the
    // rollback, so the connection is not left inside an open transaction for the next request.
    if (!done || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::done(QStringLiteral("เปลี่ยนรหัสผ่านสำเร็จ"));
}

QHttpServerResponse handleDelete(const QString &connection, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (!id)
        return userNotFound();
    QSqlDatabase db = databaseOf(connection);
    bool failed = false;
    const std::optional<StoredUser> target = findUser(db, *id, &failed);
    if (!target)
        return missingUser(failed);

    // The references are counted before the delete. Not being able to count them is a failure and
    // does not pass for "no references".
    const std::optional<QStringList> related = relatedRecords(db, *id);
    if (!related)
        return databaseFailure();
    // The texts from relatedRecords go out as they are, so the person sees which kinds of record
    // hold the account and how many of each there are.
    if (!related->isEmpty())
        return JsonReply::deleteRefused(QStringLiteral("ไม่สามารถลบผู้ใช้ได้ เนื่องจากมีข้อมูลที่เกี่ยวข้อง"), *related, QJsonArray());
    QSqlQuery remove(db);
    // The account's sessions go with it (their foreign key cascades).
    if (!ResourceSql::run(remove, QStringLiteral("DELETE FROM users WHERE id = ?"), { *id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบผู้ใช้สำเร็จ"));
}

} // namespace

void UserRoutes::install(Router &router, const QString &connectionName)
{
    // The callbacks outlive this call, so each captures its own copy of the name instead of a
    // reference to the parameter.
    const QString c = connectionName;
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/users"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleUserList(c, ctx); });
    // The path "/api/users/all" also fits the pattern "/api/users/:id" added below, whose handler
    // expects a number. The fixed path is added ahead of the pattern; keep that order when adding
    // further fixed paths.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/users/all"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleAll(c, ctx); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/users/:id"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleOne(c, ctx); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/users"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleUserCreate(c, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/users/:id"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleUpdate(c, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/users/:id/status"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleStatus(c, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/users/:id/password"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handlePassword(c, ctx); });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/users/:id"),
        [c](const RequestContext &ctx) -> QHttpServerResponse { return handleDelete(c, ctx); });
}

} // namespace standin
