/*
 * Signs users in with bearer tokens kept as rows of the sessions table. A login passes the
 * throttle, the shop name check and the password check before a session is opened and the user's
 * record is answered. Requests under "/api" then meet the guard, which turns the header's token
 * back into a user and stores it in the request context for the handlers. All of this works on one
 * named database connection, which must be open before requests arrive, and on one clock, which
 * decides both when sessions expire and how long throttled logins wait.
 */
#include "shop_auth.h"

#include "json_reply.h"
#include "password_hash.h"
#include "resource_sql.h"
#include "router.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace standin {

namespace {

// One text for a wrong shop, an unknown or switched-off user and a wrong password, so the reply
// does not tell which part of the login failed.
const QString kLoginRefused = QStringLiteral("ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง");
const QString kTokenRefused = QStringLiteral("Invalid or expired token");

QHttpServerResponse unauthorized(const QString &message)
{
    return JsonReply::failure(HttpStatus::Unauthorized, message);
}

// Sessions are found by a hash of their token, so the database never holds a usable token.
QString tokenHash(const QString &token)
{
    // No salt goes in, so the same token gives the same 64 hex characters each time and a session
    // can be found by plain equality in SQL.
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString newToken()
{
    // The buffer may start uninitialized because fillRange() overwrites it whole: 32 bytes are
    // filled as 8 quint32 words. Keep the size a multiple of 4, or the last bytes would be left
    // unfilled.
    QByteArray bytes(32, Qt::Uninitialized);
    // system() draws on the operating system's random source. Tokens must not be predictable,
    // since holding one is enough to use its session.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

ShopAuth::ShopAuth(
    QString connectionName, QString shopName, qint64 tokenLifetimeSecs, Clock clock, LoginThrottleRule throttle)
    : m_connectionName(std::move(connectionName))
    , m_shopName(std::move(shopName))
    , m_lifetimeSecs(tokenLifetimeSecs)
    , m_clock(std::move(clock))
    , m_throttle(throttle)
{
}

void ShopAuth::install(Router &router)
{
    // Login is marked public since the caller has no token until it answers.
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/auth/login"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleLogin(context); },
        RouteAccess::Public);
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/auth/profile"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleProfile(context); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/auth/logout"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleLogout(context); });
    router.addGuard(QStringLiteral("/api"), [this](RequestContext &context) { return checkToken(context); });
}

QSqlDatabase ShopAuth::database() const
{
    // The false keeps Qt from opening a closed connection during the lookup, so opening stays a
    // decision of the connection's owner.
    return QSqlDatabase::database(m_connectionName, false);
}

QDateTime ShopAuth::now() const
{
    return m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
}

// One reading of the clock serves the purge, created_at and expires_at. With a lifetime of 3600
// seconds, a session issued at millisecond 1,000,000 gets expires_at 4,600,000: it is live at
// 4,599,999 and expired at 4,600,000, because sessionUser() asks for > where the purge uses <=.
// Only the insert decides the result.
std::optional<QString> ShopAuth::openSession(qint64 userId)
{
    QSqlDatabase db = database();
    const QDateTime issued = now();
    QSqlQuery query(db);
    // Expired sessions are of no further use; dropping them here keeps the table small.
    ResourceSql::run(
        query, QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), { issued.toMSecsSinceEpoch() });
    const QString token = newToken();
    const bool stored = ResourceSql::run(query,
        QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"),
        { tokenHash(token), userId, issued.toString(Qt::ISODateWithMs),
            issued.addSecs(m_lifetimeSecs).toMSecsSinceEpoch() });
    if (!stored)
        return std::nullopt;
    return token;
}

std::optional<AuthUser> ShopAuth::sessionUser(const QString &token)
{
    // bearerToken() gives an empty text for a missing or foreign header, so such requests end here
    // without a query.
    if (token.isEmpty())
        return std::nullopt;
    QSqlQuery query(database());
    // The account's state is selected as a column, not filtered in WHERE; filtering would make a
    // switched-off account look like an unknown token. Role and shop are read from users on each
    // call, so a change to them shows on the next request without a new login.
    const bool ok = ResourceSql::run(query,
        QStringLiteral("SELECT u.id, u.username, u.role, u.shop_name, u.default_pos_terminal_id,"
                       " u.is_active = 1 AND u.deleted_at IS NULL FROM sessions s"
                       " JOIN users u ON u.id = s.user_id WHERE s.token_hash = ? AND s.expires_at > ?"),
        { tokenHash(token), now().toMSecsSinceEpoch() });
    if (!ok || !query.next())
        return std::nullopt;
    AuthUser user;
    user.id = query.value(0).toLongLong();
    user.username = query.value(1).toString();
    user.role = query.value(2).toString();
    user.shopName = query.value(3).toString();
    // toLongLong() turns a null into 0, which would read as a terminal id, so a null leaves the
    // field untouched.
    if (!query.value(4).isNull())
        user.defaultPosTerminalId = query.value(4).toLongLong();
    user.active = query.value(5).toBool();
    return user;
}

// A DELETE that matches no row still succeeds, so the affected row count is needed to tell an
// ended session from an unknown token.
bool ShopAuth::closeSession(const QString &token)
{
    QSqlQuery query(database());
    return ResourceSql::run(query, QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), { tokenHash(token) })
        && query.numRowsAffected() > 0;
}

// The LEFT JOIN keeps users without a default terminal. Neither is_active nor deleted_at is
// tested, so a switched-off account still yields its record, with those fields showing its state.
std::optional<QJsonObject> ShopAuth::userRecord(QSqlDatabase &db, qint64 userId)
{
    QSqlQuery query(db);
    const bool ok = ResourceSql::run(query,
        QStringLiteral("SELECT u.id, u.username, u.role, u.shop_name, u.default_pos_terminal_id, t.name,"
                       " u.is_active, u.deleted_at, u.created_at, u.updated_at FROM users u"
                       " LEFT JOIN pos_terminals t ON t.id = u.default_pos_terminal_id WHERE u.id = ?"),
        { userId });
    if (!ok || !query.next())
        return std::nullopt;
    // Values are taken by index, so this list must keep the order of the SELECT: entry 5,
    // "terminal_name", receives t.name. A new column needs its entry at the same position in both.
    const struct
    {
        const char *key;
        ColumnType type;
    } fields[] = {
        { "id", ColumnType::Integer },
        { "username", ColumnType::Text },
        { "role", ColumnType::Text },
        { "shop_name", ColumnType::Text },
        { "default_pos_terminal_id", ColumnType::Integer },
        { "terminal_name", ColumnType::Text },
        { "is_active", ColumnType::Bool },
        { "deleted_at", ColumnType::DateTime },
        { "created_at", ColumnType::DateTime },
        { "updated_at", ColumnType::DateTime },
    };
    QJsonObject user;
    for (int i = 0; i < int(std::size(fields)); ++i)
        user.insert(QLatin1String(fields[i].key), ResourceSql::toJson(fields[i].type, query.value(i)));
    return user;
}

QString ShopAuth::bearerToken(const RequestContext &context)
{
    const QByteArray value = context.header("Authorization").trimmed();
    const QByteArray scheme = "bearer ";
    // The length is tested first because first(7) needs at least 7 bytes. "Bearer abc" has 10 and
    // gives "abc"; a bare "Bearer " is trimmed to 6 and gives an empty token.
    if (value.size() <= scheme.size() || value.first(scheme.size()).toLower() != scheme)
        return {};
    return QString::fromLatin1(value.mid(scheme.size()).trimmed());
}

// An empty result lets the request go on; a response ends it with that answer.
std::optional<QHttpServerResponse> ShopAuth::checkToken(RequestContext &context)
{
    std::optional<AuthUser> user = sessionUser(bearerToken(context));
    if (!user)
        return unauthorized(kTokenRefused);
    context.setUser(std::move(*user));
    return std::nullopt;
}

QHttpServerResponse ShopAuth::handleLogin(const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งต้องเป็นออบเจ็กต์ JSON"));
    const QString shopName = body->value(u"shop_name").toString();
    const QString username = body->value(u"username").toString();
    const QString password = body->value(u"password").toString();
    const QString address = context.request().remoteAddress().toString();
    const QDateTime at = now();
    // The pause is checked before the credentials, so even the right password gets 429 until it
    // ends. An attempt refused here is not reported to the throttle as a further failure.
    if (const qint64 wait = m_throttle.waitSecs(username, address, at); wait > 0)
        return JsonReply::failure(
            HttpStatus::TooManyRequests, QStringLiteral("เข้าสู่ระบบผิดหลายครั้ง กรุณารอ %1 วินาทีแล้วลองใหม่").arg(wait));
    if (username.isEmpty() || password.isEmpty() || shopName.compare(m_shopName, Qt::CaseInsensitive) != 0) {
        m_throttle.failed(username, address, at);
        return unauthorized(kLoginRefused);
    }

    QSqlDatabase db = database();
    QSqlQuery query(db);
    const bool found = ResourceSql::run(query,
        QStringLiteral("SELECT id, password_hash, password_salt FROM users"
                       " WHERE username = ? AND is_active = 1 AND deleted_at IS NULL"),
        { username });
    // next() must come before value(), as it moves the query onto the row; the short-circuit keeps
    // that order. Column 2 is the salt and column 1 the hash.
    if (!found || !query.next()
        || !PasswordHash::verify(password, query.value(2).toString(), query.value(1).toString())) {
        m_throttle.failed(username, address, at);
        return unauthorized(kLoginRefused);
    }
    const qint64 userId = query.value(0).toLongLong();
    m_throttle.succeeded(username, address);

    const std::optional<QJsonObject> user = userRecord(db, userId);
    // The record is read first, so no session is stored for a user whose record cannot be
    // answered. A token therefore implies a user, which the success reply relies on when it
    // dereferences both.
    const std::optional<QString> token = user ? openSession(userId) : std::nullopt;
    if (!token)
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("เปิดเซสชันไม่สำเร็จ"));
    return JsonReply::success(QJsonObject { { QStringLiteral("token"), *token }, { QStringLiteral("user"), *user } });
}

QHttpServerResponse ShopAuth::handleProfile(const RequestContext &context) const
{
    QSqlDatabase db = database();
    // The record is read afresh by id, as the guard's AuthUser lacks fields such as the terminal's
    // name and the timestamps.
    const std::optional<QJsonObject> user = context.user() ? userRecord(db, context.user()->id) : std::nullopt;
    if (!user)
        return unauthorized(kTokenRefused);
    return JsonReply::success(*user);
}

QHttpServerResponse ShopAuth::handleLogout(const RequestContext &context)
{
    // The guard leaves only the user in the context, so the token is read from the header again.
    // It names one session; the user's other sessions stay open.
    closeSession(bearerToken(context));
    return JsonReply::done(QStringLiteral("ออกจากระบบแล้ว"));
}

} // namespace standin
