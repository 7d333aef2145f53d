#include "services/api/api_transport.h"

#include "core/json_list_stream.h"
#include "services/api/answer_stream.h"
#include "services/api/reply_watch.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kDefaultTimeout = 30s;
constexpr std::chrono::milliseconds kDefaultDeadline = 120s;
constexpr std::chrono::milliseconds kDefaultDownloadDeadline = 300s;
// Answers at least this large are decoded on a thread of their own, so the window keeps answering.
constexpr qsizetype kDecodeAsideBytes = 512 * 1024;
constexpr qint64 kDefaultJsonBodyLimit = qint64(64) * 1024 * 1024;
constexpr qint64 kDefaultFileBodyLimit = qint64(1024) * 1024 * 1024;
constexpr qint64 kRawReadBufferBytes = qint64(4) * 1024 * 1024;

std::atomic<qint64> g_connectTimeoutMs { kDefaultTimeout.count() };
std::atomic<qint64> g_receiveTimeoutMs { kDefaultTimeout.count() };
std::atomic<qint64> g_deadlineMs { kDefaultDeadline.count() };
std::atomic<qint64> g_downloadDeadlineMs { kDefaultDownloadDeadline.count() };
std::atomic<qint64> g_jsonBodyLimit { kDefaultJsonBodyLimit };
std::atomic<qint64> g_fileBodyLimit { kDefaultFileBodyLimit };

// The manager of one thread. Before it goes, it ends every request still on it, so that the
// coroutines awaiting them resume (and fail) instead of waiting for ever; requests started while
// it closes fail at once. A worker's goes when its thread ends, the main thread's at the start of
// the application's end (endMainThreadManager).
class ClosingManager final : public QNetworkAccessManager
{
public:
    ClosingManager() { setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy); }
    ~ClosingManager() override
    {
        m_closing = true;
        for (QNetworkReply *reply : findChildren<QNetworkReply *>())
            reply->abort();
    }
    Q_DISABLE_COPY_MOVE(ClosingManager)

    bool isClosing() const { return m_closing; }

private:
    bool m_closing = false;
};

thread_local QPointer<ClosingManager> t_manager;

// The main thread's manager goes at the start of the application's end, while its events are
// still delivered: a request still under way then (a refresh behind a screen already closed)
// ends there with Qt's HTTP thread. Among the application's children it would go only after the
// event loop, which leaves that thread's objects and the request behind, and starts the
// request's timers where none can run.
void endMainThreadManager()
{
    delete t_manager.data();
}

ClosingManager &managerOfThread()
{
    if (!t_manager) {
        t_manager = new ClosingManager();
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == thread) {
            t_manager->setParent(app);
            qAddPostRoutine(endMainThreadManager);
        } else
            QObject::connect(thread, &QThread::finished, t_manager.data(), &QObject::deleteLater);
    }
    return *t_manager;
}

constexpr int kMaxRedirects = 5;

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// What the client answers to a redirect to another scheme, host or port.
const QString kDotSegmentRefused
    = QStringLiteral("ข้อมูล \".\" หรือ \"..\" ใช้เป็นส่วนหนึ่งของที่อยู่ไม่ได้ จึงไม่ได้ส่งคำขอ (A path segment of \".\" or \"..\" "
                     "cannot be sent as data)");
const QString kRedirectRefused = QStringLiteral(
    "เซิร์ฟเวอร์ส่งต่อคำขอไปยังเซิร์ฟเวอร์อื่น จึงไม่ดำเนินการต่อ (The server redirected the request to another server, "
    "which is refused)");

bool isReadMethod(const QString &method)
{
    return method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0
        || method.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
}

QString redirectOfWriteMessage(int status, const QString &method)
{
    return QStringLiteral("เซิร์ฟเวอร์ตอบการส่งต่อ (redirect ") + QString::number(status)
        + QStringLiteral(") จึงไม่ได้บันทึกคำขอ (The server answered a ") + method.toUpper()
        + QStringLiteral(" with a redirect ") + QString::number(status)
        + QStringLiteral(", which is not followed: nothing was sent again)");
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

bool hasBody(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

bool hasBody(const ApiCall &call)
{
    return !call.options.rawBody.isNull() || hasBody(call.json);
}

QByteArray bodyBytes(const ApiCall &call)
{
    if (!call.options.rawBody.isNull())
        return call.options.rawBody;
    return hasBody(call.json) ? jsonBytes(call.json) : QByteArray();
}

bool isHeader(const std::pair<QByteArray, QByteArray> &header, QByteArrayView name)
{
    return QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0;
}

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
        if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
            continue;
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : value.toList())
                pairs.append(encodePart(key) + QLatin1Char('=') + encodePart(queryValueText(item)));
            continue;
        }
        pairs.append(encodePart(key) + QLatin1Char('=') + encodePart(queryValueText(value)));
    }
    return pairs.join(QLatin1Char('&'));
}

// A name or file name inside a quoted Content-Disposition parameter.
QByteArray dispositionText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return bytes;
}

bool isJsonType(const QByteArray &contentType)
{
    return contentType.isEmpty() || contentType.toLower().contains("json");
}

QJsonValue decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.isEmpty())
        return QJsonValue::Null;
    if (isJsonType(contentType))
        return ApiTransport::parseJsonBody(body);
    return QString::fromUtf8(body);
}

// The answer as it arrived; its body is decoded by decodeAnswerBody.
ApiResponse readAnswer(QNetworkReply &reply, int status, QByteArray body)
{
    ApiResponse answer;
    answer.statusCode = status;
    answer.url = reply.url();
    answer.headers = reply.rawHeaderPairs();
    answer.rawBody = std::move(body);
    return answer;
}

// What a body read on a worker thread gives back: its value, or what the reader threw.
struct DecodedBody
{
    QJsonValue value;
    std::exception_ptr failure;
};

// A large body (and every body a call reads itself) is read on a worker thread while the event
// loop goes on; the result comes back through a future, which also hands over a reading that
// ended before it was awaited.
QCoro::Task<QJsonValue> decodeAnswerBody(std::function<QJsonValue()> read, bool aside)
{
    if (!aside)
        co_return read();
    QFuture<DecodedBody> reading = QtConcurrent::run([read = std::move(read)] {
        DecodedBody result;
        try {
            result.value = read();
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    });
    const DecodedBody decoded = co_await reading;
    if (decoded.failure)
        std::rethrow_exception(decoded.failure);
    co_return decoded.value;
}

// What a stream threw, as the request throws it: a record or a count past its limit is refused for
// its size like a body past its own.
[[noreturn]] void rethrowStreamFailure(std::exception_ptr failure, const ApiRequestInfo &info)
{
    try {
        std::rethrow_exception(failure);
    } catch (const core::JsonListStream::TooLarge &tooLarge) {
        throw ApiFailure::refused(ApiFailure::Refusal::AnswerTooLarge, tooLarge.message(), info);
    }
}

// Errors Qt reports for an answer that arrived with a failing status, as opposed to a transfer
// that broke.
bool isStatusLevel(QNetworkReply::NetworkError error)
{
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
    case QNetworkReply::ContentReSendError: // dropped while awaited; a one-shot body is not sent again
        return ApiFailure::Kind::ConnectionError;
    default:
        return ApiFailure::Kind::Unknown;
    }
}

// The body of every write, read once: Qt would otherwise send the request again by itself when a
// kept-alive connection drops while the answer is awaited, and the server may already have
// applied it (a server that does not know a key would record it twice). Without a rewind the drop
// reaches the caller as a connection failure, an unclear answer the caller settles with its key.
class OneShotBody final : public QIODevice
{
public:
    // Not a QBuffer: Qt reads a QBuffer's bytes directly and could send them again.
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_data.size()) - m_read);
        std::memcpy(data, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A write's body through the read-once device; a body-less write gets an empty one, since Qt
// re-sends a request without an upload device freely.
QNetworkReply *startOneShot(
    QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb, const QByteArray &data)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneShotBody(data);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, device);
    device->setParent(reply);
    return reply;
}

QNetworkReply *startReply(QNetworkAccessManager &manager, QNetworkRequest request, const ApiCall &call)
{
    const QByteArray verb = call.method.toUpper().toLatin1();
    if (!call.multipartBody.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, call.multipartBody.contentType);
        return startOneShot(manager, std::move(request), verb, call.multipartBody.bytes);
    }
    const bool body = hasBody(call);
    const QByteArray data = bodyBytes(call);
    if (verb == "GET" && !body)
        return manager.get(request);
    if (verb == "DELETE" && !body)
        return manager.deleteResource(request);
    if (verb == "HEAD")
        return manager.head(request);
    // Every write (POST, PUT, PATCH, and any request with a body).
    return startOneShot(manager, std::move(request), verb, data);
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

// Written out whole, so that it goes through the same read-once body as every other write
// (QHttpMultiPart's own device rewinds, which lets Qt send it again).
MultipartBody MultipartBody::of(const QList<MultipartField> &fields)
{
    const QByteArray boundary
        = "boundary_.oOo._" + QUuid::createUuid().toRfc4122().toHex() + QUuid::createUuid().toRfc4122().toHex();
    MultipartBody body;
    body.contentType = "multipart/form-data; boundary=\"" + boundary + '"';
    for (const MultipartField &field : fields) {
        body.bytes += "--" + boundary + "\r\n";
        body.bytes += "Content-Disposition: form-data; name=\"" + dispositionText(field.name) + '"';
        if (!field.fileName.isEmpty()) {
            body.bytes += "; filename=\"" + dispositionText(field.fileName) + "\"\r\nContent-Type: "
                + (field.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : field.contentType);
        }
        body.bytes += "\r\n\r\n";
        body.bytes += field.data;
        body.bytes += "\r\n";
    }
    body.bytes += "--" + boundary + "--\r\n";
    return body;
}

// ---------------------------------------------------------------------------------------------
// Encoding

QString ApiTransport::segment(const QString &text)
{
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(text).replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encodePart(text);
}

QString ApiTransport::valueText(const QVariant &value)
{
    return variantText(value);
}

void ApiTransport::setHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

QUrl ApiTransport::buildUrl(const QString &base, const QString &path, const ApiQuery &query)
{
    QString address;
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        address = path;
    } else {
        address = base;
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        address += path;
    }
    const QString encoded = encodeQuery(query);
    if (!encoded.isEmpty())
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + encoded;
    return QUrl(address);
}

// ---------------------------------------------------------------------------------------------
// Sending

QNetworkAccessManager &ApiTransport::networkManager()
{
    return managerOfThread();
}

std::chrono::milliseconds ApiTransport::connectTimeout()
{
    return std::chrono::milliseconds(g_connectTimeoutMs.load());
}

std::chrono::milliseconds ApiTransport::receiveTimeout()
{
    return std::chrono::milliseconds(g_receiveTimeoutMs.load());
}

void ApiTransport::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    g_connectTimeoutMs.store(connect.count());
    g_receiveTimeoutMs.store(receive.count());
}

std::chrono::milliseconds ApiTransport::deadline()
{
    return std::chrono::milliseconds(g_deadlineMs.load());
}

void ApiTransport::setDeadline(std::chrono::milliseconds deadline)
{
    g_deadlineMs.store(deadline.count());
}

std::chrono::milliseconds ApiTransport::downloadDeadline()
{
    return std::chrono::milliseconds(g_downloadDeadlineMs.load());
}

void ApiTransport::setDownloadDeadline(std::chrono::milliseconds deadline)
{
    g_downloadDeadlineMs.store(deadline.count());
}

void ApiTransport::resetTimeouts()
{
    setTimeouts(kDefaultTimeout, kDefaultTimeout);
    setDeadline(kDefaultDeadline);
    setDownloadDeadline(kDefaultDownloadDeadline);
}

qint64 ApiTransport::jsonBodyLimit()
{
    return g_jsonBodyLimit.load();
}

std::chrono::microseconds ApiTransport::streamDeadlinePerRecord()
{
    return std::chrono::microseconds(120);
}

QJsonValue ApiTransport::parseJsonBody(const QByteArray &body)
{
    if (body.isEmpty())
        return QJsonValue::Null;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    return QString::fromUtf8(body);
}

qint64 ApiTransport::fileBodyLimit()
{
    return g_fileBodyLimit.load();
}

void ApiTransport::setBodyLimits(qint64 json, qint64 file)
{
    g_jsonBodyLimit.store(json);
    g_fileBodyLimit.store(file);
}

void ApiTransport::resetBodyLimits()
{
    setBodyLimits(kDefaultJsonBodyLimit, kDefaultFileBodyLimit);
}

QCoro::Task<ApiResponse> ApiTransport::send(ApiCall call)
{
    QUrl url = buildUrl(call.baseUrl, call.path, call.query);
    // QUrl reads "%2E" as "." and the request line drops dot segments, so a segment of "." or
    // ".." taken from data would reach another route ("/users/../password" is "/password").
    // No address can carry such a segment as data: the request is not sent.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")))
        throw ApiFailure(ApiFailure::Kind::Unknown, kDotSegmentRefused,
            ApiRequestInfo { call.method, call.path, call.baseUrl, url, {} });
    // Written out once: a redirect sends these same bytes on.
    if (call.multipartBody.isEmpty() && !call.multipart.isEmpty())
        call.multipartBody = MultipartBody::of(call.multipart);
    const bool multipart = !call.multipartBody.isEmpty();
    ReplyLimits limits;
    limits.connect = call.options.connectTimeout.value_or(connectTimeout());
    limits.idle = call.options.receiveTimeout.value_or(receiveTimeout());
    limits.deadline = call.options.deadline;
    if (!limits.deadline && !multipart)
        limits.deadline = call.options.rawBytes ? std::max(downloadDeadline(), limits.connect + limits.idle)
                                                : std::max(deadline(), limits.connect + limits.idle);
    limits.maxBodyBytes = call.options.maxBodyBytes.value_or(call.options.rawBytes ? fileBodyLimit() : jsonBodyLimit());
    if (call.options.stream && !call.options.rawBytes) {
        limits.stream = call.options.stream;
        limits.deadlinePerRecord = streamDeadlinePerRecord();
    }

    // Tied to an owner: once it is gone, the request ends as owner-gone whatever the reply did.
    const bool owned = !call.cancelWith.isNull();
    ApiRequestInfo info;
    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    ReplyWatch *watch = nullptr;
    // Redirects are followed here rather than by Qt: only to the same scheme, host and port, so the
    // token and the body stay with the server, and the body is sent again from the call itself.
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        info = ApiRequestInfo { call.method, call.path, call.baseUrl, url, {} };
        bool hasContentType = false;
        if (!call.options.idempotencyKey.isEmpty())
            setHeader(call.headers, QByteArrayLiteral("Idempotency-Key"), call.options.idempotencyKey.toLatin1());
        for (const auto &header : std::as_const(call.headers)) {
            if (isHeader(header, "Content-Type")) {
                if (multipart)
                    continue; // the multipart body names its own type and boundary
                hasContentType = true;
            }
            request.setRawHeader(header.first, header.second);
            info.headers.append(
                { header.first, isHeader(header, "Authorization") ? QByteArrayLiteral("<redacted>") : header.second });
        }
        if (!multipart && hasBody(call) && !hasContentType)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

        if (owned && !call.cancelWith)
            throw ApiFailure::ownerGone(info);
        // Past the application's end no manager is made again: none would be ended.
        if (!QCoreApplication::instance())
            throw ApiFailure(ApiFailure::Kind::Cancel, QStringLiteral("The client is shutting down"), info);
        ClosingManager &manager = managerOfThread();
        if (manager.isClosing())
            throw ApiFailure(ApiFailure::Kind::Cancel, QStringLiteral("The client is shutting down"), info);
        reply.reset(startReply(manager, request, call));
        // A file's bytes are kept once, in the body being read: Qt holds no more than this much
        // of it unread, whatever the event loop is doing meanwhile.
        if (call.options.rawBytes)
            reply->setReadBufferSize(kRawReadBufferBytes);
        watch = new ReplyWatch(reply.get(), limits, call.options.onSendProgress);
        if (call.cancelWith) {
            // Later, not inside the owner's destructor: whatever resumes then finds the owner gone.
            QNetworkReply *pending = reply.get();
            QObject::connect(call.cancelWith, &QObject::destroyed, pending,
                [pending] { QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection); });
        }
        co_await reply.get();
        if (owned && !call.cancelWith)
            throw ApiFailure::ownerGone(info);

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (watch->timedOut() || watch->answerTooLarge() || !isRedirectStatus(status) || location.isEmpty())
            break;
        const QUrl target = url.resolved(QUrl::fromEncoded(location));
        if (!sameOrigin(url, target))
            throw ApiFailure::refused(ApiFailure::Refusal::RedirectElsewhere, kRedirectRefused, info);
        if (hop + 1 >= kMaxRedirects)
            throw ApiFailure(ApiFailure::Kind::Unknown, QStringLiteral("Too many redirects"), info);
        // A write never continues as a GET (the answer to that GET would read as the write's
        // own); 307 and 308 repeat it as it was.
        if (status != 307 && status != 308 && !isReadMethod(call.method))
            throw ApiFailure::refused(
                ApiFailure::Refusal::RedirectOfWrite, redirectOfWriteMessage(status, call.method), info);
        url = target;
    }

    const QNetworkReply::NetworkError error = reply->error();
    if (const std::exception_ptr failed = watch->streamFailure())
        rethrowStreamFailure(failed, info);
    if (const auto kind = watch->timedOut()) {
        const QString message = watch->deadlinePassed() ? ReplyWatch::deadlineMessage(watch->timedOutAfter())
                                                        : ReplyWatch::timeoutMessage(*kind, watch->timedOutAfter());
        throw ApiFailure(*kind, message, info);
    }
    if (watch->answerTooLarge())
        throw ApiFailure::refused(
            ApiFailure::Refusal::AnswerTooLarge, ReplyWatch::tooLargeMessage(limits.maxBodyBytes), info);
    if (error == QNetworkReply::InsecureRedirectError)
        throw ApiFailure::refused(ApiFailure::Refusal::RedirectElsewhere, kRedirectRefused, info);
    if (error == QNetworkReply::OperationCanceledError)
        throw ApiFailure(ApiFailure::Kind::Cancel, reply->errorString(), info);
    if (error == QNetworkReply::SslHandshakeFailedError) {
        throw ApiFailure(
            watch->sawCertificateErrors() ? ApiFailure::Kind::BadCertificate : ApiFailure::Kind::ConnectionError,
            reply->errorString(), info);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<ApiResponse> answer;
    if (status > 0) {
        answer = readAnswer(*reply, status, watch->takeBody());
        StreamPump *const pump = watch->pump();
        const bool accepted = error == QNetworkReply::NoError && status >= 200 && status < 300;
        if (pump && accepted) {
            // The rest of the body is with the stream: its thread ends the reading.
            std::exception_ptr streamFailed;
            std::function<QJsonValue()> finish = [pump] { return pump->finishBlocking(); };
            try {
                answer->data = co_await decodeAnswerBody(std::move(finish), true);
            } catch (...) {
                streamFailed = std::current_exception();
            }
            // The owner is asked first: one gone meanwhile is told only that, so the failure
            // handling of a service no longer there never runs.
            if (owned && !call.cancelWith)
                throw ApiFailure::ownerGone(info);
            if (streamFailed)
                rethrowStreamFailure(streamFailed, info);
        } else if (!pump && !call.options.rawBytes) {
            const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            std::function<QJsonValue()> read;
            bool aside = answer->rawBody.size() >= kDecodeAsideBytes;
            if (accepted && call.options.readJsonBody && isJsonType(contentType)) {
                // The call's own reader takes the body, so it is freed as soon as it is read.
                read = [reader = call.options.readJsonBody, body = std::exchange(answer->rawBody, {})]() mutable {
                    return reader(std::move(body));
                };
                aside = true;
            } else {
                read = [body = answer->rawBody, contentType] { return decodeBody(body, contentType); };
            }
            std::exception_ptr readFailed;
            try {
                answer->data = co_await decodeAnswerBody(std::move(read), aside);
            } catch (...) {
                readFailed = std::current_exception();
            }
            if (owned && !call.cancelWith)
                throw ApiFailure::ownerGone(info);
            if (readFailed)
                std::rethrow_exception(readFailed);
        }
    }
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
