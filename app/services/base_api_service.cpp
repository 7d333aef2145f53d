/*
 * Sends HTTP requests for the service classes and gives back an ApiResponse or throws an
 * ApiFailure. The verb methods pack their arguments into an ApiCall; sendWithHooks adds the base
 * address, default headers and the stored token; transport builds the Qt request and waits for the
 * reply while a ReplyWatch enforces the time limits. An ApiFailure passes through runFailureHook,
 * which may fire a connection event or end the session, and is then rethrown. The default limits
 * are shared by all threads, while each thread has its own network manager.
 */
#include "services/base_api_service.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/event_bus.h"
#include "core/json_reader.h"
#include "models/app_events.h"
#include "services/api_exceptions.h"
#include "services/secure_store.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
using namespace std::chrono_literals;

namespace {

const core::Logger kLog { QStringLiteral("BaseApiService") };
const QString kTokenKey = QStringLiteral("auth_token");
const QString kUserKey = QStringLiteral("user_data");
constexpr int kTokenReads = 3;
constexpr auto kTokenRetryPause = 50ms;
constexpr std::chrono::milliseconds kDefaultTimeout = 30s;

// Atomic because requests may run on several threads. transport reads them once before it sends,
// so a change does not reach a request already on its way.
std::atomic<qint64> g_connectTimeoutMs { kDefaultTimeout.count() };
std::atomic<qint64> g_receiveTimeoutMs { kDefaultTimeout.count() };

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// A JSON value as a line of text: texts as they are, everything else compact JSON.
QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // The value is wrapped in an array because QJsonDocument is built from an object or an array,
    // and the brackets are then cut off: true becomes "[true]", mid(1) leaves "true]" and
    // chopped(1) leaves "true".
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString variantText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QJsonValue:
        return jsonText(value.toJsonValue());
    case QMetaType::QJsonObject:
        return jsonText(value.toJsonObject());
    case QMetaType::QJsonArray:
        return jsonText(value.toJsonArray());
    case QMetaType::QJsonDocument:
        return QString::fromUtf8(value.toJsonDocument().toJson(QJsonDocument::Compact));
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        return jsonText(QJsonValue::fromVariant(value));
    default:
        return value.toString();
    }
}

QByteArray jsonBytes(const QJsonValue &value)
{
    return jsonText(value).toUtf8();
}

// Null and undefined mean no body, and a default QJsonValue is null; an empty object still counts
// as a body and is sent as {}.
bool hasBody(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

// Replaces a value whatever the case of the name, so a caller's "accept" overwrites the default
// "Accept" instead of adding a second header. The spelling and place of the first entry stay.
void setHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

bool isHeader(const std::pair<QByteArray, QByteArray> &header, QByteArrayView name)
{
    return QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0;
}

// Percent-encodes everything but letters, digits and - . _ ~, so "a b&c" becomes "a%20b%26c" and
// cannot split a query pair. The result is pure ASCII, so reading it as Latin-1 loses nothing.
QString encodePart(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString queryValueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return variantText(value);
}

QString encodeQuery(const ApiQuery &query)
{
    QStringList pairs;
    for (const auto &[key, value] : query) {
        // An unset or null value leaves its key out altogether, while an empty string still gives
        // "key=".
        if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
            continue;
        // A list repeats its key: ids with 1 and 2 gives "ids=1&ids=2", and an empty list adds
        // nothing.
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : value.toList())
                pairs.append(encodePart(key) + QLatin1Char('=') + encodePart(queryValueText(item)));
            continue;
        }
        pairs.append(encodePart(key) + QLatin1Char('=') + encodePart(queryValueText(value)));
    }
    return pairs.join(QLatin1Char('&'));
}

QUrl buildUrl(const QString &base, const QString &path, const ApiQuery &query)
{
    QString address;
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        address = path;
    } else {
        address = base;
        // Drops the slashes at the end of the base, so that "api//" and "sales" give "api/sales".
        // An empty path leaves the base without a trailing slash. The path is not encoded here, so
        // variable parts need segment() first.
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        address += path;
    }
    const QString encoded = encodeQuery(query);
    // A path may bring its own query: "items?page=2" with q=a becomes "items?page=2&q=a".
    if (!encoded.isEmpty())
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + encoded;
    return QUrl(address);
}

// A name or file name inside a quoted Content-Disposition parameter.
QByteArray dispositionText(const QString &text)
{
    // A quote or a line break in the name would end the quoted parameter or the header line early,
    // so each is escaped: a"b becomes a%22b.
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return bytes;
}

// Builds the form body; the caller owns the result. A file name is what makes a part a file:
// without one, the field's content type is not used and the part goes out as a plain field.
QHttpMultiPart *buildMultipart(const QList<MultipartField> &fields)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField &field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + dispositionText(field.name) + '"';
        if (!field.fileName.isEmpty()) {
            disposition += "; filename=\"" + dispositionText(field.fileName) + '"';
            part.setRawHeader("Content-Type",
                field.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : field.contentType);
        }
        part.setRawHeader("Content-Disposition", disposition);
        part.setBody(field.data);
        multipart->append(part);
    }
    return multipart;
}

QJsonValue decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.isEmpty())
        return QJsonValue::Null;
    // A missing content type is tried as JSON too. A body that fails to parse, or whose top level
    // is neither object nor array, falls through and is returned as text instead of raising an
    // error.
    if (contentType.isEmpty() || contentType.toLower().contains("json")) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError) {
            if (document.isObject())
                return document.object();
            if (document.isArray())
                return document.array();
        }
    }
    return QString::fromUtf8(body);
}

ApiResponse readAnswer(QNetworkReply &reply, int status, bool rawBytes)
{
    ApiResponse answer;
    answer.statusCode = status;
    answer.url = reply.url();
    answer.headers = reply.rawHeaderPairs();
    // readAll empties the reply, so the bytes are kept in rawBody and decoded from there. With
    // rawBytes set, data stays at its default and only rawBody holds the content.
    answer.rawBody = reply.readAll();
    if (!rawBytes)
        answer.data = decodeBody(answer.rawBody, reply.header(QNetworkRequest::ContentTypeHeader).toByteArray());
    return answer;
}

// Errors Qt reports for an answer that arrived with a failing status, as opposed to a transfer
// that broke.
bool isStatusLevel(QNetworkReply::NetworkError error)
{
    // The range tests rely on the numeric order of Qt's error codes: a 404 is reported inside the
    // content range and a 500 inside the server range. The two single codes are what Qt reports
    // for a 400 and a 407.
    const int code = static_cast<int>(error);
    return error == QNetworkReply::NoError
        || (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

ApiFailure::Kind kindOfTransferError(QNetworkReply::NetworkError error, bool requestSent)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return requestSent ? ApiFailure::Kind::ReceiveTimeout : ApiFailure::Kind::ConnectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownProxyError:
        return ApiFailure::Kind::ConnectionError;
    default:
        return ApiFailure::Kind::Unknown;
    }
}

// Watches one reply's progress and ends it when a phase stays silent too long. Phases: connecting
// (until the first byte of the request went out), sending (until the whole request went out) and
// receiving (between chunks of the answer). Lives as a child of the reply, which is deleted later,
// so it is still there when the awaiting request reads the outcome.
class ReplyWatch final : public QObject
{
public:
    // The connect clock starts here, so the watch must be made right after the reply is started
    // and before the wait on it begins. Progress signals then move the phase forward and restart
    // the one timer with the idle limit.
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectLimit, std::chrono::milliseconds idleLimit,
        std::function<void(qint64, qint64)> onSendProgress)
        : QObject(reply)
        , m_reply(reply)
        , m_connectLimit(connectLimit)
        , m_idleLimit(idleLimit)
        , m_onSendProgress(std::move(onSendProgress))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::onTimeout);
        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::enterReceiving);
        connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onAnswerActivity);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onAnswerActivity);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onAnswerActivity);
        // Only noted: nothing here ignores the errors, so Qt fails the handshake, and transport
        // uses this flag to tell a bad certificate from other handshake errors.
        connect(
            reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &) { m_certificateErrors = true; });
        // The watch outlives the finish until the reply is deleted, so the timer must be stopped
        // or it could fire for a finished reply.
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_phase = Phase::Done;
            m_timer.stop();
        });
        m_timer.start(m_connectLimit);
    }

    std::optional<ApiFailure::Kind> timedOut() const { return m_timedOut; }
    std::chrono::milliseconds timedOutAfter() const { return m_timedOutAfter; }
    bool requestSent() const { return m_phase == Phase::Receiving || m_phase == Phase::Done; }
    bool sawCertificateErrors() const { return m_certificateErrors; }

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    void onUploadProgress(qint64 sent, qint64 total)
    {
        if (m_onSendProgress)
            m_onSendProgress(sent, total);
        // An upload report that comes once the answer has begun must not pull the phase back to
        // Sending, and one with no bytes sent does not prove a connection.
        if (sent <= 0 || m_phase == Phase::Receiving || m_phase == Phase::Done)
            return;
        // With 4096 of 10000 bytes sent the phase is Sending; at 10000 of 10000 it is Receiving.
        // An unknown total comes as -1 and never passes this test, so requestSent or the first
        // sign of an answer ends the phase instead.
        if (total > 0 && sent >= total) {
            enterReceiving();
            return;
        }
        m_phase = Phase::Sending;
        m_timer.start(m_idleLimit);
    }

    void enterReceiving()
    {
        if (m_phase == Phase::Done)
            return;
        m_phase = Phase::Receiving;
        // Every sign of life restarts the timer, so the limit is on silence and not on the whole
        // answer: with 30 s, chunks arriving 20 s apart can go on for minutes.
        m_timer.start(m_idleLimit);
    }

    void onAnswerActivity()
    {
        if (m_phase != Phase::Done)
            enterReceiving();
    }

    // The kind and limit must be stored before abort(), because transport resumes inside that call
    // and reads them. abort() also makes the reply end as cancelled, and the stored kind is what
    // tells a time-out from another cancel.
    void onTimeout()
    {
        switch (m_phase) {
        case Phase::Connecting:
            m_timedOut = ApiFailure::Kind::ConnectionTimeout;
            m_timedOutAfter = m_connectLimit;
            break;
        case Phase::Sending:
            m_timedOut = ApiFailure::Kind::SendTimeout;
            m_timedOutAfter = m_idleLimit;
            break;
        case Phase::Receiving:
            m_timedOut = ApiFailure::Kind::ReceiveTimeout;
            m_timedOutAfter = m_idleLimit;
            break;
        case Phase::Done:
            return;
        }
        // Finishes the reply at once; the awaiting request resumes inside this call.
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_connectLimit;
    std::chrono::milliseconds m_idleLimit;
    std::function<void(qint64, qint64)> m_onSendProgress;
    QTimer m_timer;
    Phase m_phase = Phase::Connecting;
    std::optional<ApiFailure::Kind> m_timedOut;
    std::chrono::milliseconds m_timedOutAfter { 0 };
    bool m_certificateErrors = false;
};

QString timeoutMessage(ApiFailure::Kind kind, std::chrono::milliseconds after)
{
    const QString limit = QString::number(after.count()) + QStringLiteral(" ms");
    switch (kind) {
    case ApiFailure::Kind::ConnectionTimeout:
        return QStringLiteral("The request connection took longer than ") + limit
            + QStringLiteral(" and it was aborted");
    case ApiFailure::Kind::SendTimeout:
        return QStringLiteral("Sending the request stalled for longer than ") + limit
            + QStringLiteral(" and it was aborted");
    default:
        return QStringLiteral("Receiving data took longer than ") + limit + QStringLiteral(" and it was aborted");
    }
}

// Deletes through the event loop. transport can resume inside a signal of the reply, or inside
// ReplyWatch::onTimeout, and deleting at once would destroy both objects while their own code is
// still running.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

QNetworkReply *startReply(QNetworkAccessManager &manager, const QNetworkRequest &request, const ApiCall &call)
{
    const QByteArray verb = call.method.toUpper().toLatin1();
    if (!call.multipart.isEmpty()) {
        QHttpMultiPart *multipart = buildMultipart(call.multipart);
        QNetworkReply *reply = verb == "POST" ? manager.post(request, multipart)
            : verb == "PUT"                   ? manager.put(request, multipart)
                                              : manager.sendCustomRequest(request, verb, multipart);
        // The parts must last until the upload ends; as a child of the reply the multipart is
        // deleted with it.
        multipart->setParent(reply);
        return reply;
    }
    const bool body = hasBody(call.json);
    const QByteArray data = body ? jsonBytes(call.json) : QByteArray();
    // get() and deleteResource() are used only without a body; with one, the request falls through
    // to sendCustomRequest. HEAD drops any body, and POST and PUT without one send zero bytes.
    if (verb == "GET" && !body)
        return manager.get(request);
    if (verb == "DELETE" && !body)
        return manager.deleteResource(request);
    if (verb == "HEAD")
        return manager.head(request);
    if (verb == "POST")
        return manager.post(request, data);
    if (verb == "PUT")
        return manager.put(request, data);
    return manager.sendCustomRequest(request, verb, data);
}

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
// Multipart fields

MultipartField MultipartField::text(QString name, const QString &value)
{
    return MultipartField { std::move(name), value.toUtf8(), {}, {} };
}

MultipartField MultipartField::file(QString name, QString fileName, QByteArray bytes, QByteArray contentType)
{
    return MultipartField { std::move(name), std::move(bytes), std::move(fileName), std::move(contentType) };
}

// ---------------------------------------------------------------------------------------------
// Client

BaseApiService::BaseApiService(QString className)
    : m_className(std::move(className))
{
    _initializeClient();
}

void BaseApiService::_initializeClient()
{
    ApiConfig::printConfiguration();
}

QString BaseApiService::baseUrl()
{
    if (LocalModeConfig::isLocalMode()) {
        const std::optional<QString> local = LocalModeConfig::apiBaseUrl();
        // Local mode without an address falls back to the general one.
        if (local && !local->isEmpty())
            return *local;
    }
    return ApiConfig::getDynamicBaseUrl();
}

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

// A QNetworkAccessManager may be used only on the thread that made it, so each thread gets its own
// on first use. The application or the end of the thread deletes it; the QPointer then reads as
// null, so a later call makes a new one.
QNetworkAccessManager &BaseApiService::networkManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager();
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == thread)
            manager->setParent(app);
        else
            QObject::connect(thread, &QThread::finished, manager.data(), &QObject::deleteLater);
    }
    return *manager;
}

std::chrono::milliseconds BaseApiService::connectTimeout()
{
    return std::chrono::milliseconds(g_connectTimeoutMs.load());
}
std::chrono::milliseconds BaseApiService::receiveTimeout()
{
    return std::chrono::milliseconds(g_receiveTimeoutMs.load());
}

void BaseApiService::setTimeoutsForTests(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    g_connectTimeoutMs.store(connect.count());
    g_receiveTimeoutMs.store(receive.count());
}

void BaseApiService::resetTimeouts()
{
    setTimeoutsForTests(kDefaultTimeout, kDefaultTimeout);
}

QString BaseApiService::segment(const QString &text)
{
    // Percent-encoding leaves dots alone, and "." or ".." as a path segment would mean this or the
    // parent level, so they become "%2E" and "%2E%2E". A slash is encoded below, so "a/b" stays
    // one segment as "a%2Fb".
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(text).replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encodePart(text);
}

// ---------------------------------------------------------------------------------------------
// Requests

QCoro::Task<ApiResponse> BaseApiService::get(QString path, ApiQuery query, RequestOptions options) const
{
    return request(QStringLiteral("GET"), std::move(path), std::move(query), {}, std::move(options));
}

QCoro::Task<ApiResponse> BaseApiService::post(QString path, QJsonValue body, RequestOptions options) const
{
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
    ApiCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.multipart = std::move(parts);
    call.options = std::move(options);
    return sendWithHooks(std::move(call));
}

QCoro::Task<ApiResponse> BaseApiService::request(
    QString method, QString path, ApiQuery query, QJsonValue body, RequestOptions options) const
{
    // Not a coroutine itself: the request must not depend on this object once it is under way.
    ApiCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.query = std::move(query);
    call.json = std::move(body);
    call.options = std::move(options);
    return sendWithHooks(std::move(call));
}

// Takes the call by value and uses no object state, so it can go on after the service that started
// it is gone.
QCoro::Task<ApiResponse> BaseApiService::sendWithHooks(ApiCall call)
{
    // Read for each request, so a switch of local mode takes effect with the next one.
    call.baseUrl = baseUrl();
    HttpHeaders headers { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    for (const auto &[name, value] : std::as_const(call.options.headers))
        setHeader(headers, name, value);

    // Request hook: the token, read up to three times 50 ms apart.
    std::optional<QString> token;
    bool readFailed = false;
    for (int attempt = 1; attempt <= kTokenReads; ++attempt) {
        // C++ forbids co_await inside a catch block, so the text is kept here and the pause comes
        // after the handlers. A missing token is not a failure: read returns nothing and the loop
        // ends at once.
        QString failure;
        try {
            token = SecureStore::read(kTokenKey);
            break;
        } catch (const std::exception &e) {
            failure = exceptionText(e);
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        if (attempt < kTokenReads) {
            kLog.warning(QStringLiteral("Retrying token read (") + QString::number(attempt) + QLatin1Char('/')
                + QString::number(kTokenReads) + QStringLiteral("): ") + failure);
            QTimer pause; // precise: a coarse timer may end the pause early
            pause.setSingleShot(true);
            pause.setTimerType(Qt::PreciseTimer);
            pause.start(kTokenRetryPause);
            co_await pause;
        } else {
            kLog.warning(QStringLiteral("Failed to read token after ") + QString::number(kTokenReads)
                + QStringLiteral(" attempts: ") + failure);
            kLog.failure(QStringLiteral("Critical error reading token: ") + failure);
            // The request still goes out, without the stored token. Unless the caller passed an
            // Authorization header, a 401 that follows then makes runFailureHook leave the session
            // alone.
            readFailed = true;
        }
    }
    const QString target = call.method + QLatin1Char(' ') + call.path;
    if (!readFailed) {
        if (token) {
            // Set after the caller's headers, so a stored token replaces an Authorization passed
            // in the options; without a token the passed one stays.
            setHeader(headers, "Authorization", "Bearer " + token->toUtf8());
            kLog.line(core::mark::key, QStringLiteral("Added token to ") + target);
        } else {
            kLog.warning(QStringLiteral("No token found for ") + target);
        }
    }
    call.headers = std::move(headers);

    try {
        co_return co_await transport(std::move(call));
    } catch (const ApiFailure &failure) {
        // Runs before the rethrow, so the token-expired event has already been fired when the
        // caller handles a 401.
        runFailureHook(failure);
        throw;
    }
}

QCoro::Task<ApiResponse> BaseApiService::transport(ApiCall call)
{
    const QUrl url = buildUrl(call.baseUrl, call.path, call.query);
    const bool multipart = !call.multipart.isEmpty();
    QNetworkRequest request(url);
    ApiRequestInfo info { call.method, call.path, call.baseUrl, url, {} };
    bool hasContentType = false;
    for (const auto &header : std::as_const(call.headers)) {
        if (isHeader(header, "Content-Type")) {
            if (multipart)
                continue; // the multipart body names its own type and boundary
            hasContentType = true;
        }
        request.setRawHeader(header.first, header.second);
        // info travels inside every ApiFailure thrown below, so the token is left out of it. The
        // name stays, because runFailureHook looks for it to see whether the request carried a
        // token.
        info.headers.append(
            { header.first, isHeader(header, "Authorization") ? QByteArrayLiteral("<redacted>") : header.second });
    }
    if (!multipart && hasBody(call.json) && !hasContentType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    const std::chrono::milliseconds connectLimit = call.options.connectTimeout.value_or(connectTimeout());
    // This limit also covers a stalled upload, not only the wait for the answer.
    const std::chrono::milliseconds idleLimit = call.options.receiveTimeout.value_or(receiveTimeout());

    // The unique_ptr releases the reply on every way out, including the throws below; the watch
    // goes with it as its child.
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(startReply(networkManager(), request, call));
    auto *watch = new ReplyWatch(reply.get(), connectLimit, idleLimit, call.options.onSendProgress);
    co_await reply.get();

    const QNetworkReply::NetworkError error = reply->error();
    // Tested first, since a timed-out reply was aborted and would otherwise pass for a cancel in
    // the next test.
    if (const auto kind = watch->timedOut())
        throw ApiFailure(*kind, timeoutMessage(*kind, watch->timedOutAfter()), info);
    if (error == QNetworkReply::OperationCanceledError)
        throw ApiFailure(ApiFailure::Kind::Cancel, reply->errorString(), info);
    if (error == QNetworkReply::SslHandshakeFailedError) {
        throw ApiFailure(
            watch->sawCertificateErrors() ? ApiFailure::Kind::BadCertificate : ApiFailure::Kind::ConnectionError,
            reply->errorString(), info);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<ApiResponse> answer;
    if (status > 0)
        answer = readAnswer(*reply, status, call.options.rawBytes);
    // A status alone does not make an answer: if the connection drops midway through a 200, the
    // error is not status-level and the failure below is thrown without status or body. A complete
    // 404 throws BadResponse with its answer, unless anyStatusIsAnswer hands it back as a result.
    if (answer && isStatusLevel(error)) {
        if ((error == QNetworkReply::NoError && status >= 200 && status < 300) || call.options.anyStatusIsAnswer)
            co_return std::move(*answer);
        throw ApiFailure(ApiFailure::Kind::BadResponse,
            QStringLiteral("The server answered with status ") + QString::number(status), info, std::move(answer));
    }
    if (error == QNetworkReply::NoError)
        throw ApiFailure(ApiFailure::Kind::Unknown, QStringLiteral("No HTTP answer"), info);
    throw ApiFailure(kindOfTransferError(error, watch->requestSent()), reply->errorString(), info);
}

void BaseApiService::runFailureHook(const ApiFailure &failure)
{
    // The event goes out only while a token is stored; a failed connection before login reaches
    // just the caller, through the exception.
    if (failure.isConnectionKind()) {
        std::optional<QString> token;
        try {
            token = SecureStore::read(kTokenKey);
        } catch (...) {
            token.reset(); // an unreadable store counts as logged out
        }
        if (token) {
            kLog.line(core::mark::plug,
                QStringLiteral("Connection error while logged in: ") + ApiFailure::kindName(failure.kind()));
            core::globalEventBus().fire(ConnectionErrorEvent { connectionEventText(failure.kind()) });
        }
    }
    if (failure.statusCode() == 401) {
        // Without an Authorization header the 401 says nothing about the stored token, for example
        // when reading it failed, so the session must stay.
        if (!failure.request().hasHeader("Authorization")) {
            kLog.warning(
                QStringLiteral("401 without token - Skipping logout (likely public endpoint or token read error)"));
            return;
        }
        kLog.session(QStringLiteral("401 with valid token - Token has expired"));
        try {
            SecureStore::remove(kTokenKey);
            SecureStore::remove(kUserKey);
            kLog.success(QStringLiteral("Token deleted successfully"));
        } catch (const std::exception &e) {
            kLog.warning(QStringLiteral("Error deleting token (non-critical): ") + exceptionText(e));
        } catch (...) {
            kLog.warning(QStringLiteral("Error deleting token (non-critical): unknown failure"));
        }
        // Outside the try block, so listeners hear of the ended session even when clearing the
        // store threw.
        core::globalEventBus().fire(
            TokenExpiredEvent { QStringLiteral("API returned 401 - Token expired"), core::Clock::now() });
        kLog.session(QStringLiteral("Token expired event fired"));
    }
}

// ---------------------------------------------------------------------------------------------
// Console lines

void BaseApiService::logWithDetail(const QString &marker, const QString &message, const QVariant *detail) const
{
    // A null pointer means no detail at all. A detail that is present but empty still adds the
    // colon.
    core::Logger(m_className).line(marker, detail ? message + QStringLiteral(": ") + variantText(*detail) : message);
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
// Session storage

void BaseApiService::storeToken(const QString &token)
{
    SecureStore::write(kTokenKey, token);
}

std::optional<QString> BaseApiService::getStoredToken()
{
    return SecureStore::read(kTokenKey);
}

void BaseApiService::storeUserData(const QJsonObject &user)
{
    SecureStore::write(kUserKey, QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> BaseApiService::getStoredUserData()
{
    const std::optional<QString> text = SecureStore::read(kUserKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // No stored user gives nullopt, while text that is not a JSON object throws, so callers must
    // be ready for both.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("The stored user is not a JSON object"));
    return document.object();
}

void BaseApiService::clearStoredData()
{
    SecureStore::remove(kTokenKey);
    SecureStore::remove(kUserKey);
}

bool BaseApiService::isLoggedIn()
{
    const std::optional<QString> token = SecureStore::read(kTokenKey);
    // An empty stored token counts as logged out; whether the server still accepts the token is
    // not checked.
    return token && !token->isEmpty();
}
