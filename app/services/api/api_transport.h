#pragma once
// The HTTP transport under every REST client: builds the request (address, query and multipart
// encoding, headers), sends it on the calling thread's shared QNetworkAccessManager, lets a
// ReplyWatch guard it, and turns the outcome into an ApiResponse or a thrown ApiFailure. It knows
// nothing of tokens, sessions or console lines; BaseApiService adds those around it.
#include "services/api/api_failure.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AnswerStream;
class QNetworkAccessManager;

// Query parameters in order. Values are sent in their text form (flags as "true"/"false");
// a list value repeats the key; an invalid (null) QVariant leaves the key out. Keys and values
// are fully percent-encoded, so "+" arrives as "+".
using ApiQuery = QList<std::pair<QString, QVariant>>;

// One part of a multipart/form-data body.
struct MultipartField final
{
    QString name;
    QByteArray data;
    QString fileName; // empty for a plain text field
    QByteArray contentType; // for a file; "application/octet-stream" when empty

    static MultipartField text(QString name, const QString &value);
    static MultipartField file(QString name, QString fileName, QByteArray bytes, QByteArray contentType = {});
};

// A multipart/form-data body written out whole: its content type (which names the boundary) and
// its bytes. Each build draws a new boundary, so a write that may be sent again builds its body
// once and keeps it with its "Idempotency-Key": every attempt then sends the same bytes.
struct MultipartBody final
{
    QByteArray contentType;
    QByteArray bytes;

    static MultipartBody of(const QList<MultipartField> &fields);
    bool isEmpty() const { return bytes.isEmpty(); }
};

// Per-request choices. Unset limits take the client's (ApiTransport::connectTimeout,
// receiveTimeout, deadline and the body limits).
struct RequestOptions final
{
    HttpHeaders headers; // added to (or replacing) the default headers
    // From the first connection attempt until the request starts going out.
    std::optional<std::chrono::milliseconds> connectTimeout;
    // Longest silence while the request is sent and while the answer arrives.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // The whole request, queueing included. Unset: the client's deadline, extended to the
    // request's own connect and receive limits when those are longer; raw-byte downloads (exports,
    // backups) have the longer download deadline; uploads, which may run long while they make
    // progress, have none.
    std::optional<std::chrono::milliseconds> deadline;
    // The largest body accepted: unset, the JSON limit, or the file limit for raw bytes.
    std::optional<qint64> maxBodyBytes;
    bool rawBytes = false; // keep the body as bytes only (ApiResponse::data stays null)
    // Reads the body of a 2xx JSON answer in place of the usual parse, always on a worker thread:
    // for an answer the caller turns into records straight from its bytes (the whole catalogue),
    // keeping them itself. It is handed the body (ApiResponse::rawBody stays empty, so the bytes
    // go as soon as they are read) and answers what ApiResponse::data holds; what it throws, the
    // request throws. Other answers (an error status, another content type) are parsed as usual.
    std::function<QJsonValue(QByteArray body)> readJsonBody;
    // Reads a 2xx JSON answer as its bytes arrive instead (services/api/answer_stream.h): no
    // limit on the whole body, which the stream bounds record by record, and a deadline that
    // grows with the records read (streamDeadlinePerRecord). ApiResponse::data is what the
    // stream's finish() answers.
    std::shared_ptr<AnswerStream> stream;
    bool anyStatusIsAnswer = false; // an answer of any status is returned instead of thrown
    std::function<void(qint64 sent, qint64 total)> onSendProgress; // upload progress
    // A write that moves money or stock: the "Idempotency-Key" header, made on the device and
    // kept with the pending write, so that a repeat after an ambiguous failure is recorded once.
    // Empty: none sent. It goes with the request through a same-origin 307/308 as well.
    QString idempotencyKey;
    // A JSON body as the caller wrote it (jsontext::write keeps the ".0" of whole reals that
    // Qt's writer drops); when not null it is sent as it is, with the JSON content type, in
    // place of the call's JSON value.
    QByteArray rawBody;
};

// One HTTP call for BaseApiService::transport (clients with their own rules: no token, other
// base address, other time-outs).
struct ApiCall final
{
    QString method = QStringLiteral("GET");
    QString baseUrl;
    QString path; // appended to baseUrl; an absolute "http(s)://" address is used as it is
    ApiQuery query;
    HttpHeaders headers;
    QJsonValue json = QJsonValue::Undefined; // the JSON body; null/undefined sends none
    QList<MultipartField> multipart; // non-empty: a multipart/form-data body instead
    // A multipart body already written out, sent as it is (in place of `multipart`).
    MultipartBody multipartBody;
    RequestOptions options;
    // When this object is destroyed the request is cancelled: it fails with
    // ApiFailure::ownerGone (Kind::Cancel), also when its answer had already arrived, so that
    // nothing resumes as if the owner were still there.
    QPointer<QObject> cancelWith;
};

class ApiTransport final
{
public:
    ApiTransport() = delete;

    // Sends the call and completes with the answer (2xx, or any status when the options say so)
    // or throws ApiFailure. Redirects are followed only to the same scheme, host and port; any
    // other is refused (ApiFailure::Refusal::RedirectElsewhere), so the token and the body never
    // reach another server. A request other than GET or HEAD is never turned into a GET: a 301,
    // 302 or 303 to it is refused (Refusal::RedirectOfWrite); 307 and 308 keep its method, body
    // and headers. Certificates are always checked in full.
    static QCoro::Task<ApiResponse> send(ApiCall call);
    // The shared manager of the calling thread. When it is destroyed, every request still on it
    // fails with Kind::Cancel first, so nothing awaits it for ever.
    static QNetworkAccessManager &networkManager();

    // --- Time-outs of every client (30 s each, and 120 s for a whole request); tests shorten them.
    static std::chrono::milliseconds connectTimeout();
    static std::chrono::milliseconds receiveTimeout();
    static std::chrono::milliseconds deadline();
    static void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    static void setDeadline(std::chrono::milliseconds deadline);
    // The whole of a raw-byte download (300 s).
    static std::chrono::milliseconds downloadDeadline();
    static void setDownloadDeadline(std::chrono::milliseconds deadline);
    static void resetTimeouts(); // all of them

    // --- Body limits: 64 MiB for answers read as JSON or text, 1 GiB for raw-byte downloads
    // (files); tests make them small. They bound memory: an answer is read as it arrives and
    // refused once it passes its limit. JSON answers of 512 KiB and more are parsed off this thread.
    static qint64 jsonBodyLimit();
    static qint64 fileBodyLimit();
    static void setBodyLimits(qint64 json, qint64 file);
    static void resetBodyLimits(); // both
    // An answer read as it streams has no limit on its whole body but the deadline grows by this
    // much per record read (10 minutes for 5,000,000), from the usual deadline up.
    static std::chrono::microseconds streamDeadlinePerRecord();

    // A body as the usual parse reads it: the JSON object or list, else the text; null when empty.
    static QJsonValue parseJsonBody(const QByteArray &body);

    // --- Encoding.
    // Percent-encodes one path segment ("a/b c" -> "a%2Fb%20c"; "." and ".." are encoded too).
    static QString segment(const QString &text);
    // base + path (a path that is an absolute "http(s)://" address replaces the base) + query.
    static QUrl buildUrl(const QString &base, const QString &path, const ApiQuery &query);
    // A value as one line of text: texts as they are, JSON (and maps, lists) compact.
    static QString valueText(const QVariant &value);
    // Sets a header, replacing one of the same name (case-insensitive).
    static void setHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value);
};
