#pragma once
// The base of every REST service: requests to the shop server (its base address resolved at each
// request) with the session token attached, the session ended on a 401 to a request that
// carried a token, a connection-error event while logged in, the console lines of operations,
// the session's token and user in the encrypted store, and the mapping of failures to user
// messages. All services share one QNetworkAccessManager per thread. The work is shared out:
// ApiTransport builds and sends requests, ReplyWatch guards each reply, SessionStore keeps the
// session; this class adds the hooks and the console lines and keeps the one face services use.
//
// A service operation follows one pattern:
//     QCoro::Task<User> UserService::getUser(int id)
//     {
//         const QString op = QStringLiteral("ดึงผู้ใช้ ID ") + QString::number(id);
//         try {
//             logOperation(op);
//             const ApiResponse answer = co_await get(QStringLiteral("/users/") + segment(...));
//             ...
//         } catch (...) {
//             rethrowIfOwnerGone();                      // first: the service may be gone
//             handleError(std::current_exception(), op); // throws the user's message ...
//             throw;                                     // ... or returned after a 401
//         }
//     }
// A delete runs its request through handleSmartDelete inside the same try.
//
// The service may be destroyed while an operation awaits (its screen or holder closed). Its
// requests then end with ApiFailure::ownerGone, also a request whose answer had already come,
// so an operation never resumes as if the service were still there: the only code of it that
// runs is a catch block, and that block's first statement, rethrowIfOwnerGone(), is static and
// passes the failure on to the caller before anything of the destroyed service is touched. The
// caller's await ends with that failure (never hangs). So: every catch block of an operation
// that can see an ApiFailure (catch (...), std::exception, ApiFailure) starts with
// rethrowIfOwnerGone(); nothing else is awaited between the service's own requests (an await
// of something the service does not own resumes whether or not the service is still there).
#include "services/api/api_failure.h"
#include "services/api/api_transport.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QObject;

class BaseApiService
{
public:
    // Requests still under way when a service is destroyed are cancelled: their awaiting callers
    // resume with ApiFailure::ownerGone (Kind::Cancel) once the event loop runs again. A copy is a
    // service of its own; its requests end with the copy.
    BaseApiService(const BaseApiService &other);
    BaseApiService &operator=(const BaseApiService &other);
    virtual ~BaseApiService();

    // The name of the service's own class, as its console lines show it.
    QString className() const { return m_className; }

    // The REST base address right now: local mode with an address -> that address, otherwise
    // ApiConfig::getDynamicBaseUrl(). Every request reads it when it starts.
    static QString baseUrl();
    // Kept for callers that rebuild a service after a change of server: requests already follow
    // the current address; this prints which mode is in force.
    void reinitializeClient();

    // --- Requests. Each resolves the base address, attaches the token, sends, and completes with
    // the answer (2xx) or throws ApiFailure after the failure hook ran. Paths are relative to the
    // base address ("/products"); text from data placed into a path must go through segment().
    QCoro::Task<ApiResponse> get(QString path, ApiQuery query = {}, RequestOptions options = {}) const;
    QCoro::Task<ApiResponse> post(QString path, QJsonValue body = {}, RequestOptions options = {}) const;
    QCoro::Task<ApiResponse> put(QString path, QJsonValue body = {}, RequestOptions options = {}) const;
    QCoro::Task<ApiResponse> patch(QString path, QJsonValue body = {}, RequestOptions options = {}) const;
    QCoro::Task<ApiResponse> del(
        QString path, QJsonValue body = {}, ApiQuery query = {}, RequestOptions options = {}) const;
    // A multipart/form-data request (POST unless told otherwise).
    QCoro::Task<ApiResponse> upload(QString path, QList<MultipartField> parts, QString method = QStringLiteral("POST"),
        RequestOptions options = {}) const;
    // The same with a body already written out (MultipartBody::of), sent byte for byte.
    QCoro::Task<ApiResponse> upload(
        QString path, MultipartBody body, QString method = QStringLiteral("POST"), RequestOptions options = {}) const;
    // Any method, query and JSON body.
    QCoro::Task<ApiResponse> request(
        QString method, QString path, ApiQuery query = {}, QJsonValue body = {}, RequestOptions options = {}) const;

    // Percent-encodes one path segment ("a/b c" -> "a%2Fb%20c"; "." and ".." are encoded too).
    static QString segment(const QString &text);
    // Options whose body is `body` written with every number under `realKeys` as a real (10.0,
    // not 10): pass them with an empty JSON body to post, put or patch.
    static RequestOptions withReals(const QJsonValue &body, const QSet<QString> &realKeys, RequestOptions options = {});

    // --- The bare transport: no token, no hooks, no console lines. Time-outs, failure kinds and
    // the 2xx rule as above.
    static QCoro::Task<ApiResponse> transport(ApiCall call);
    static QNetworkAccessManager &networkManager(); // the shared manager of the calling thread

    // --- Time-outs of every client (30 s each); tests shorten them.
    static std::chrono::milliseconds connectTimeout();
    static std::chrono::milliseconds receiveTimeout();
    static void setTimeoutsForTests(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    static void resetTimeouts();

    // --- Console lines: "🔍 [ClassName] message[: detail]" and the same with "✅". A detail
    // that is JSON is written compact. Never pass a secret.
    void logOperation(const QString &message) const;
    void logOperation(const QString &message, const QVariant &detail) const;
    void logSuccess(const QString &message) const;
    void logSuccess(const QString &message, const QVariant &detail) const;

    // --- The session in the encrypted store ("auth_token", "user_data"). Store failures
    // (StoreError) reach the caller; a stored user that is not a JSON object is a core::JsonError.
    static void storeToken(const QString &token);
    static std::optional<QString> getStoredToken();
    static void storeUserData(const QJsonObject &user);
    static std::optional<QJsonObject> getStoredUserData();
    static void clearStoredData();
    static bool isLoggedIn(); // a stored token that is not empty

    // --- Failure mapping (defined next to the exceptions, in api_exceptions.cpp). Throws AppError with the user's
    // message, ValidationException, or the SmartDeleteException given; returns (the caller rethrows) after a 401 answer
    // or a failure whose text says "Authentication required" / "Invalid or expired token". The operation name appears
    // only in console lines.
    void handleError(const std::exception_ptr &failure, const QString &operation) const;
    // Awaits a delete; a 409 answer with a JSON object body becomes a SmartDeleteException, any
    // other failure goes on unchanged.
    static QCoro::Task<ApiResponse> handleSmartDelete(QCoro::Task<ApiResponse> operation);

    // --- A failure because the service was destroyed while an operation awaited (see above).
    // rethrowIfOwnerGone is called inside a catch block, first; it rethrows that failure and
    // returns for any other. Both are static: they never touch a service.
    static bool isOwnerGone(const std::exception_ptr &failure);
    static void rethrowIfOwnerGone();

protected:
    explicit BaseApiService(QString className);

    // For an operation that awaits something this service does not own (another service's
    // operation, a timer): a guard taken before that await is null once this service is destroyed,
    // and throwIfGone(guard), right after the await, then ends the operation as ownerGone.
    QPointer<QObject> lifetime() const { return QPointer<QObject>(m_requests.get()); }
    static void throwIfGone(const QPointer<QObject> &lifetime);

private:
    void _initializeClient();
    void logWithDetail(const QString &marker, const QString &message, const QVariant *detail) const;
    void handleApiFailure(const ApiFailure &failure, const QString &operation) const;
    void handleOtherFailure(const QString &text, const QString &operation) const;

    QCoro::Task<ApiResponse> start(ApiCall call) const;
    static QCoro::Task<ApiResponse> sendWithHooks(ApiCall call);
    static void runFailureHook(const ApiFailure &failure);

    QString m_className;
    std::unique_ptr<QObject> m_requests; // the requests of this object end with it
};
