/*
 * Wraps selected write routes so that a repeated key replays the stored answer instead of running
 * the write again. install() swaps each registered handler for one that goes through keptOrRun(),
 * which lets requests without a key straight through and otherwise hands over to keptOrRunOnce().
 * That function looks the key up in the database, compares the request with the stored one, and
 * either replays, refuses, or runs the route and stores its answer. The lookup has to come before
 * the route, since the route's effects are what must not happen twice.
 */
#include "idempotent_writes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace standin {

namespace {

// Longer keys are refused rather than kept.
constexpr qsizetype kMaxKeyLength = 200;

// The digest covers the raw bytes, so the same JSON with other spacing or field order counts as a
// different body.
QString bodyDigest(const QHttpServerRequest &request)
{
    return QString::fromLatin1(QCryptographicHash::hash(request.body(), QCryptographicHash::Sha256).toHex());
}

// Something was applied under this key; the client must not read the answer as a refusal.
QHttpServerResponse keyUsedForAnotherRequest()
{
    // Built with object() rather than failure(), because the error code has to be added for
    // clients to tell this refusal from others.
    const QString message = QStringLiteral("Idempotency-Key นี้ใช้กับคำขออื่นไปแล้ว (the key was used for another request)");
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), message },
                                 { QStringLiteral("error"), message },
                                 { QStringLiteral("error_code"), QStringLiteral("idempotency_key_reused") } },
        HttpStatus::UnprocessableEntity);
}

// The names are stored with each key and compared later, so changing a spelling would make
// existing rows look like another request. The routes listed in keyedRoutes() are all POST, which
// the default covers.
QString keyedMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Put:
        return QStringLiteral("PUT");
    case HttpMethod::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("POST");
    }
}

QHttpServerResponse keptOrRunOnce(
    const QString &connection, const QString &key, const RouteHandler &route, const RequestContext &ctx)
{
    // A key of 200 characters is accepted and one of 201 is refused before the database is
    // touched.
    if (key.size() > kMaxKeyLength)
        return JsonReply::badRequest(QStringLiteral("Idempotency-Key ยาวเกินไป"));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    // The guards have run: every keyed route needs a signed-in user of this shop. Keys belong to the
    // shop, not to a user: a till that signs in again, or another cashier finishing the same action,
    // still meets the first answer.
    const QString shop = ctx.user() ? ctx.user()->shopName : QString();
    const QString method = keyedMethodName(ctx.method());
    const QString digest = bodyDigest(ctx.request());
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT method, path, body_digest, status, mime_type, answer FROM shop_idempotent_writes"
                           " WHERE key = ? AND shop = ?"),
            { key, shop }))
        return databaseFailure();
    if (query.next()) {
        // All three must match; the same body sent to another path is already a different request.
        if (query.value(0).toString() != method || query.value(1).toString() != ctx.path()
            || query.value(2).toString() != digest)
            return keyUsedForAnotherRequest();
        // Columns 4, 5 and 3 are the MIME type, the body and the status. Other headers the route
        // had set are not stored, so a replay does not carry them.
        return QHttpServerResponse(query.value(4).toByteArray(), query.value(5).toByteArray(),
            static_cast<HttpStatus>(query.value(3).toInt()));
    }
    QHttpServerResponse answer = route(ctx);
    const int status = static_cast<int>(answer.statusCode());
    // Refusals are kept too: a 409 is replayed for the same key even if its cause has gone, and
    // the client needs a new key to try again. A 503 leaves no row, so the same key runs the route
    // again.
    if (status < 500
        && !ResourceSql::run(query,
            QStringLiteral("INSERT INTO shop_idempotent_writes (key, shop, method, path, body_digest, status,"
                           " mime_type, answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { key, shop, method, ctx.path(), digest, status, answer.mimeType(), answer.data(),
                ResourceSql::nowText() }))
        return databaseFailure();
    return answer;
}

QHttpServerResponse keptOrRun(const QString &connection, const RouteHandler &route, const RequestContext &ctx)
{
    const QByteArray sent = ctx.header(QByteArrayLiteral("Idempotency-Key")).trimmed();
    if (sent.isEmpty())
        return route(ctx);
    QHttpServerResponse answer = keptOrRunOnce(connection, QString::fromLatin1(sent), route, ctx);
    // Set on whatever came back, including a replay, a refused key or a database failure.
    answer.setHeader(QByteArrayLiteral("Idempotency-Key"), sent);
    return answer;
}

} // namespace

IdempotentWrites::IdempotentWrites(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

QList<IdempotentWrites::KeyedRoute> IdempotentWrites::keyedRoutes()
{
    // install() skips a pattern the router has no handler for without any message, so a misspelled
    // entry here would leave its route unkeyed.
    const auto post = [](const char *pattern) { return KeyedRoute { HttpMethod::Post, QString::fromLatin1(pattern) }; };
    return { post("/api/sales"), post("/api/customers/:id/credit/top-up"), post("/api/customers/:id/credit/deduct"),
        post("/api/customer-packages"), post("/api/customer-packages/:id/use"), post("/api/sales/:id/refund"),
        post("/api/debt-payments"), post("/api/shifts/:id/drawer-cash"), post("/api/expenses"),
        post("/api/customers/:id/points/manual"), post("/api/purchase-orders/:id/confirm-received-with-details"),
        post("/api/purchase-orders"), post("/api/purchase-orders/:id/confirm"),
        post("/api/stock-adjustments/:id/confirm"), post("/api/stock-transfers/:id/confirm"),
        post("/api/documents/update-count"), post("/api/requisitions"), post("/api/requisitions/:id/approve"),
        post("/api/requisitions/:id/return"), post("/api/suppliers"), post("/api/bookings") };
}

void IdempotentWrites::install(Router &router)
{
    for (const auto &[method, pattern] : keyedRoutes()) {
        RouteHandler route = router.handler(method, pattern);
        if (!route)
            continue;
        router.addRoute(method, pattern,
            [connection = m_connectionName, route, ignore = m_ignore](
                const RequestContext &ctx) -> QHttpServerResponse {
                // The flag is shared through a pointer and read on each request, so
                // setIgnoreKeys() also takes effect after install(), and the handler does not
                // depend on this object's lifetime.
                if (*ignore)
                    return route(ctx);
                return keptOrRun(connection, route, ctx);
            });
    }
}

} // namespace standin
