#include "idempotent_writes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace standin {

namespace {

const QString kKeptWritesTable
    = QStringLiteral("CREATE TABLE IF NOT EXISTS idempotent_writes (key TEXT NOT NULL, user_id INTEGER NOT NULL,"
                     " path TEXT NOT NULL, body_digest TEXT NOT NULL, status INTEGER NOT NULL, mime_type TEXT NOT NULL,"
                     " answer BLOB NOT NULL, created_at TEXT NOT NULL, PRIMARY KEY (key, user_id))");

// Longer keys are refused rather than kept.
constexpr qsizetype kMaxKeyLength = 200;

QString bodyDigest(const QHttpServerRequest &request)
{
    return QString::fromLatin1(QCryptographicHash::hash(request.body(), QCryptographicHash::Sha256).toHex());
}

QHttpServerResponse keptOrRun(const QString &connection, const RouteHandler &route, const RequestContext &ctx)
{
    const QString key = QString::fromLatin1(ctx.header(QByteArrayLiteral("Idempotency-Key"))).trimmed();
    if (key.isEmpty())
        return route(ctx);
    if (key.size() > kMaxKeyLength)
        return JsonReply::badRequest(QStringLiteral("Idempotency-Key ยาวเกินไป"));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    const qint64 user = ctx.user() ? ctx.user()->id : 0;
    const QString digest = bodyDigest(ctx.request());
    if (!ResourceSql::run(query, kKeptWritesTable, {})
        || !ResourceSql::run(query,
            QStringLiteral("SELECT path, body_digest, status, mime_type, answer FROM idempotent_writes"
                           " WHERE key = ? AND user_id = ?"),
            { key, user }))
        return databaseFailure();
    if (query.next()) {
        if (query.value(0).toString() != ctx.path() || query.value(1).toString() != digest)
            return JsonReply::failure(HttpStatus::UnprocessableEntity,
                QStringLiteral("Idempotency-Key นี้ใช้กับคำขออื่นไปแล้ว (the key was used for another request)"));
        return QHttpServerResponse(query.value(3).toByteArray(), query.value(4).toByteArray(),
            static_cast<HttpStatus>(query.value(2).toInt()));
    }
    QHttpServerResponse answer = route(ctx);
    const int status = static_cast<int>(answer.statusCode());
    if (status < 500
        && !ResourceSql::run(query,
            QStringLiteral("INSERT INTO idempotent_writes (key, user_id, path, body_digest, status, mime_type,"
                           " answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { key, user, ctx.path(), digest, status, answer.mimeType(), answer.data(), ResourceSql::nowText() }))
        return databaseFailure();
    return answer;
}

} // namespace

IdempotentWrites::IdempotentWrites(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

QStringList IdempotentWrites::routePatterns()
{
    return { QStringLiteral("/api/sales"), QStringLiteral("/api/sales/:id/refund"),
        QStringLiteral("/api/debt-payments"), QStringLiteral("/api/shifts/:id/drawer-cash"),
        QStringLiteral("/api/stock-adjustments/:id/confirm"), QStringLiteral("/api/stock-transfers/:id/confirm"),
        QStringLiteral("/api/documents/update-count"),
        QStringLiteral("/api/purchase-orders/:id/confirm-received-with-details") };
}

void IdempotentWrites::install(Router &router)
{
    for (const QString &pattern : routePatterns()) {
        RouteHandler route = router.handler(HttpMethod::Post, pattern);
        if (!route)
            continue;
        router.addRoute(HttpMethod::Post, pattern,
            [connection = m_connectionName, route, ignore = m_ignore](
                const RequestContext &ctx) -> QHttpServerResponse {
                if (*ignore)
                    return route(ctx);
                return keptOrRun(connection, route, ctx);
            });
    }
}

} // namespace standin
