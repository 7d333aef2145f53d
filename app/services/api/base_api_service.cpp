/*
 * Turns a service's calls into HTTP requests that carry the session token and end with the
 * service. The verb methods go through request(), uploads through upload(); both hand an ApiCall
 * to start(), which names m_requests as its owner, and then to sendWithHooks(), which fixes the
 * address, merges the headers, reads the token and awaits the transport. A failure passes
 * runFailureHook(), which may end the session and fire events, before the caller sees it. The
 * sending coroutine is static and reaches the service only through a guarded pointer, so the
 * service may be destroyed meanwhile.
 */
#include "services/api/base_api_service.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/event_bus.h"
#include "models/shared/app_events.h"
#include "services/api/keyed_write_servers.h"
#include "services/storage/session_store.h"
#include "utils/json_text.h"

#include <QObject>

namespace {

const core::Logger kLog { QStringLiteral("BaseApiService") };

// Called only for connection kinds, so the default branch words those that are not time-outs.
QString connectionEventText(ApiFailure::Kind kind)
{
    switch (kind) {
    case ApiFailure::Kind::ConnectionTimeout:
        return QStringLiteral("การเชื่อมต่อ server หมดเวลา (timeout)");
    case ApiFailure::Kind::ReceiveTimeout:
        return QStringLiteral("Server ไม่ตอบกลับภายในเวลาที่กำหนด");
    default:
        return QStringLiteral("ไม่สามารถเชื่อมต่อ server ได้");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Client

BaseApiService::BaseApiService(QString className)
    : m_className(std::move(className))
    , m_requests(std::make_unique<QObject>())
{
    _initializeClient();
}

// The copy gets its own m_requests: destroying the original cancels none of the copy's requests,
// and the other way round. Unlike the naming constructor it does not print the configuration.
BaseApiService::BaseApiService(const BaseApiService &other)
    : m_className(other.m_className)
    , m_requests(std::make_unique<QObject>())
{
}

// Takes over the name alone. m_requests stays, so requests already under way here go on and still
// end with this object.
BaseApiService &BaseApiService::operator=(const BaseApiService &other)
{
    m_className = other.m_className;
    return *this;
}

BaseApiService::~BaseApiService()
{
    m_requests.reset(); // first: cancels what is under way while the rest is still whole
}

void BaseApiService::_initializeClient()
{
    ApiConfig::printConfiguration();
}

QString BaseApiService::baseUrl()
{
    if (LocalModeConfig::isLocalMode()) {
        const std::optional<QString> local = LocalModeConfig::apiBaseUrl();
        // Local mode with no address, or an empty one, falls through to the dynamic address.
        if (local && !local->isEmpty())
            return *local;
    }
    return ApiConfig::getDynamicBaseUrl();
}

// Only prints: requests under way keep the address they copied when they started, and m_requests
// is left alone, so none is cancelled.
void BaseApiService::reinitializeClient()
{
    _initializeClient();
    if (LocalModeConfig::isLocalMode()) {
        kLog.line(core::mark::refresh, QStringLiteral("Reinitialized for Local Mode"));
        LocalModeConfig::printConfiguration();
    } else {
        kLog.line(core::mark::refresh, QStringLiteral("Reinitialized for General Mode"));
        ApiConfig::printConfiguration();
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

QCoro::Task<ApiResponse> BaseApiService::get(QString path, ApiQuery query, RequestOptions options) const
{
    // The {} in the body's place is a null QJsonValue, which sends no body.
    return request(QStringLiteral("GET"), std::move(path), std::move(query), {}, std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::post(QString path, QJsonValue body, RequestOptions options) const
{
    // post, put and patch pass an empty query; a write that needs query parameters goes through
    // request().
    return request(QStringLiteral("POST"), std::move(path), {}, std::move(body), std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::put(QString path, QJsonValue body, RequestOptions options) const
{
    return request(QStringLiteral("PUT"), std::move(path), {}, std::move(body), std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::patch(QString path, QJsonValue body, RequestOptions options) const
{
    return request(QStringLiteral("PATCH"), std::move(path), {}, std::move(body), std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::del(
    QString path, QJsonValue body, ApiQuery query, RequestOptions options) const
{
    return request(QStringLiteral("DELETE"), std::move(path), std::move(query), std::move(body), std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::upload(
    QString path, QList<MultipartField> parts, QString method, RequestOptions options) const
{
    // The boundary is drawn here, anew on each call. A write that may be repeated under one
    // idempotency key therefore keeps its MultipartBody and uses the other overload.
    return upload(std::move(path), MultipartBody::of(parts), std::move(method), std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::upload(
    QString path, MultipartBody body, QString method, RequestOptions options) const
{
    ApiCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.multipartBody = std::move(body);
    call.options = std::move(options);
    return start(std::move(call));
}

QCoro::Task<ApiResponse> BaseApiService::request(
    QString method, QString path, ApiQuery query, QJsonValue body, RequestOptions options) const
{
    // Not a coroutine itself: once under way the request needs nothing of this object, which only
    // cancels it when destroyed.
    ApiCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.query = std::move(query);
    call.json = std::move(body);
    call.options = std::move(options);
    return start(std::move(call));
}

RequestOptions BaseApiService::withReals(const QJsonValue &body, const QSet<QString> &realKeys, RequestOptions options)
{
    // Replaces a rawBody already in the options and keeps the rest of them. As a raw body wins
    // over the call's JSON value, a body passed beside these options is not sent.
    options.rawBody = jsontext::write(body, realKeys);
    return options;
}

QCoro::Task<ApiResponse> BaseApiService::start(ApiCall call) const
{
    // The call holds a QPointer, not ownership: it turns null as soon as the destructor resets
    // m_requests.
    call.cancelWith = m_requests.get();
    return sendWithHooks(std::move(call));
}

// Takes the call by value and is static, so all it needs after an await lives in the coroutine's
// own frame.
QCoro::Task<ApiResponse> BaseApiService::sendWithHooks(ApiCall call)
{
    // Read once, before the first await: a change of server while the token is being read does not
    // redirect this request.
    call.baseUrl = baseUrl();
    HttpHeaders headers { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    // The caller's headers replace defaults of the same name. The token is set later, so it in
    // turn replaces an "Authorization" given here, which survives only when no token was read.
    for (const auto &[name, value] : std::as_const(call.options.headers))
        ApiTransport::setHeader(headers, name, value);

    // Request hook: the token, read up to three times 50 ms apart. The service may go meanwhile.
    const bool owned = !call.cancelWith.isNull();
    const SessionStore::TokenRead read = co_await SessionStore::readTokenForRequest();
    // A null cancelWith can mean a call that never had an owner or one whose owner died during the
    // await; `owned`, taken before it, tells them apart. Without this check the transport would
    // get a call with no owner left to cancel it. Thrown outside the try, so the failure hook does
    // not run.
    if (owned && !call.cancelWith)
        throw ApiFailure::ownerGone(ApiRequestInfo {
            call.method, call.path, call.baseUrl, ApiTransport::buildUrl(call.baseUrl, call.path, call.query), {} });
    const QString target = call.method + QLatin1Char(' ') + call.path;
    // When the store cannot be read, the request still goes out, just without the stored token; a
    // 401 to it then leaves the session alone unless the caller supplied an "Authorization"
    // header.
    if (read.readable) {
        if (read.token) {
            ApiTransport::setHeader(headers, "Authorization", "Bearer " + read.token->toUtf8());
            kLog.line(core::mark::key, QStringLiteral("Added token to ") + target);
        } else {
            kLog.warning(QStringLiteral("No token found for ") + target);
        }
    }
    call.headers = std::move(headers);

    // Every answer tells whether its server honours keys and how far its clock is.
    const QString sentTo = call.baseUrl;
    // Copied, like the address, because the call is moved into send() and both are needed after
    // it.
    const QString sentKey = call.options.idempotencyKey;
    try {
        ApiResponse answer = co_await ApiTransport::send(std::move(call));
        KeyedWriteServers::noteAnswer(sentTo, sentKey, answer, core::Clock::now());
        co_return answer;
    } catch (const ApiFailure &failure) {
        // A time-out or a refused connection has no response, hence nothing to note about the
        // server.
        if (failure.response())
            KeyedWriteServers::noteAnswer(sentTo, sentKey, *failure.response(), core::Clock::now());
        // Runs before the rethrow, so a session ended by a 401 is already dealt with when the
        // operation's catch block starts.
        runFailureHook(failure);
        throw;
    }
}

bool BaseApiService::isOwnerGone(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered first. For the rest,
    // rethrowing is the way to learn the type of the stored exception.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &apiFailure) {
        return apiFailure.isOwnerGone();
    } catch (...) {
        return false;
    }
}

void BaseApiService::throwIfGone(const QPointer<QObject> &lifetime)
{
    // The guard knows nothing of a request, so the failure carries an empty ApiRequestInfo.
    if (!lifetime)
        throw ApiFailure::ownerGone(ApiRequestInfo {});
}

void BaseApiService::rethrowIfOwnerGone()
{
    // Outside a catch block current_exception() is null and isOwnerGone() answers false, so the
    // bare throw, which would terminate the program there, is not reached.
    if (isOwnerGone(std::current_exception()))
        throw;
}

void BaseApiService::runFailureHook(const ApiFailure &failure)
{
    if (failure.isConnectionKind()) {
        // Without a stored token no event is fired; the caller still receives the failure itself.
        if (SessionStore::tokenOrNone()) {
            kLog.line(core::mark::plug,
                QStringLiteral("Connection error while logged in: ") + ApiFailure::kindName(failure.kind()));
            core::globalEventBus().fire(ConnectionErrorEvent { connectionEventText(failure.kind()) });
        }
    }
    if (failure.statusCode() == 401) {
        // Judges by the headers the request was sent with, not by the store as it is now: a 401 to
        // a request without a token says nothing about the stored one.
        if (!failure.request().hasHeader("Authorization")) {
            kLog.warning(
                QStringLiteral("401 without token - Skipping logout (likely public endpoint or token read error)"));
            return;
        }
        kLog.session(QStringLiteral("401 with valid token - Token has expired"));
        // Comes before the event, so listeners are not told of the expiry ahead of it. Each
        // failing request runs this on its own: three requests answered 401 together go through
        // here three times.
        SessionStore::forgetExpiredSession();
        core::globalEventBus().fire(
            TokenExpiredEvent { QStringLiteral("API returned 401 - Token expired"), core::Clock::now() });
        kLog.session(QStringLiteral("Token expired event fired"));
    }
}

// ---------------------------------------------------------------------------------------------
// Console lines

void BaseApiService::logWithDetail(const QString &marker, const QString &message, const QVariant *detail) const
{
    // A null pointer means no detail was given; an invalid QVariant still counts as one and gets
    // the colon. "deleted" with the detail "A1" prints "deleted: A1".
    core::Logger(m_className)
        .line(marker, detail ? message + QStringLiteral(": ") + ApiTransport::valueText(*detail) : message);
}

void BaseApiService::logOperation(const QString &message) const
{
    logWithDetail(core::mark::magnifier, message, nullptr);
}
void BaseApiService::logOperation(const QString &message, const QVariant &detail) const
{
    logWithDetail(core::mark::magnifier, message, &detail);
}
void BaseApiService::logSuccess(const QString &message) const
{
    logWithDetail(core::mark::check, message, nullptr);
}
void BaseApiService::logSuccess(const QString &message, const QVariant &detail) const
{
    logWithDetail(core::mark::check, message, &detail);
}

// ---------------------------------------------------------------------------------------------
// The transport and the stored session, as the base has always offered them

QString BaseApiService::segment(const QString &text)
{
    return ApiTransport::segment(text);
}

QCoro::Task<ApiResponse> BaseApiService::transport(ApiCall call)
{
    // Skips start() and sendWithHooks(), so the caller fills in baseUrl itself, and cancelWith too
    // if the request is to end with some object.
    return ApiTransport::send(std::move(call));
}

QNetworkAccessManager &BaseApiService::networkManager()
{
    return ApiTransport::networkManager();
}

std::chrono::milliseconds BaseApiService::connectTimeout()
{
    return ApiTransport::connectTimeout();
}

std::chrono::milliseconds BaseApiService::receiveTimeout()
{
    return ApiTransport::receiveTimeout();
}

void BaseApiService::setTimeoutsForTests(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    // The limits belong to the transport, not to a service, so this changes them for every client
    // until resetTimeouts().
    ApiTransport::setTimeouts(connect, receive);
}

void BaseApiService::resetTimeouts()
{
    // Restores more than setTimeoutsForTests() changes: the deadlines of whole requests and of
    // downloads return to their defaults as well.
    ApiTransport::resetTimeouts();
}

void BaseApiService::storeToken(const QString &token)
{
    // Needs no rebuilt client: each request reads the token from the store when it starts.
    SessionStore::storeToken(token);
}

std::optional<QString> BaseApiService::getStoredToken()
{
    return SessionStore::getStoredToken();
}

void BaseApiService::storeUserData(const QJsonObject &user)
{
    SessionStore::storeUserData(user);
}

std::optional<QJsonObject> BaseApiService::getStoredUserData()
{
    return SessionStore::getStoredUserData();
}

void BaseApiService::clearStoredData()
{
    // A request that has already read its token still goes out with it.
    SessionStore::clearStoredData();
}

bool BaseApiService::isLoggedIn()
{
    return SessionStore::isLoggedIn();
}
