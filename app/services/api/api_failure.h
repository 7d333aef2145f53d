#pragma once
// What the REST client hands back: the answer of a request (ApiResponse) or the failure of one
// (ApiFailure, thrown), together with the request as it went out (ApiRequestInfo).
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The request as it was sent, kept on a failure. The "Authorization" header is kept by name
// only: its value is replaced, so a failure never carries the session token.
struct ApiRequestInfo final
{
    QString method; // "GET", "POST", ...
    QString path; // as the service gave it, e.g. "/products/12"
    QString baseUrl; // the base address the request was sent to
    QUrl url; // the full address, query included
    HttpHeaders headers;

    bool hasHeader(QByteArrayView name) const; // case-insensitive
    QByteArray header(QByteArrayView name) const;
};

// One HTTP answer: status, headers, the raw body and, unless raw bytes were asked for, the body
// decoded (JSON when it is JSON, otherwise its text; null when empty).
struct ApiResponse final
{
    int statusCode = 0;
    QUrl url;
    HttpHeaders headers;
    QByteArray rawBody;
    QJsonValue data;

    QByteArray header(QByteArrayView name) const; // case-insensitive, empty when absent
    QJsonObject object() const { return data.toObject(); } // empty unless the body is an object
    bool isJsonObject() const { return data.isObject(); }
    // The body for console lines: compact JSON, or the text as received, with the members that
    // name a secret masked and cut to a few kilobytes (consoleExcerpt).
    QString bodyText() const;
};

// A failed request, as the client reports it. Kinds are in a fixed order that the failure
// mapping relies on. An error status carries the answer; the other kinds carry none.
class ApiFailure final : public std::exception
{
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse, // an answer arrived with a status outside 2xx
        Cancel,
        ConnectionError,
        Unknown,
    };

    // An answer the client itself refused, whatever the server meant by it. Its message is the
    // user's text (Thai, then English), shown as it is.
    enum class Refusal {
        None,
        AnswerTooLarge, // the body passed the request's size limit
        RedirectElsewhere, // a redirect to another scheme, host or port
        RedirectOfWrite, // a 301, 302 or 303 answer to a request other than GET or HEAD
    };

    ApiFailure(Kind kind, QString message, ApiRequestInfo request, std::optional<ApiResponse> response = {});
    static ApiFailure refused(Refusal refusal, QString message, ApiRequestInfo request);
    // The object the request was tied to (ApiCall::cancelWith, a service's own) was destroyed
    // while the request was under way. A cancellation (Kind::Cancel) that whoever handles it must
    // let pass without touching that object: it is gone.
    static ApiFailure ownerGone(ApiRequestInfo request);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; } // may be empty
    const ApiRequestInfo &request() const { return m_request; }
    const std::optional<ApiResponse> &response() const { return m_response; }
    std::optional<int> statusCode() const;
    bool isConnectionKind() const; // connection error or one of the three time-outs
    Refusal refusal() const { return m_refusal; }
    bool isOwnerGone() const { return m_ownerGone; }

    // "connectionTimeout", "sendTimeout", ..., "unknown".
    static QString kindName(Kind kind);
    // "ApiFailure [kindName]: message"; what() is the same in UTF-8.
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    Refusal m_refusal = Refusal::None;
    bool m_ownerGone = false;
    QString m_message;
    ApiRequestInfo m_request;
    std::optional<ApiResponse> m_response;
    QByteArray m_what;
};

// A text from a server made fit for a console line: members of JSON (whole JSON texts included)
// that name a password, token, key, PIN or another secret are masked, and the text is cut to a
// few kilobytes with a note of its full length.
QString consoleExcerpt(const QString &text);
