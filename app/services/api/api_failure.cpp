/*
 * Holds what a request and its answer tell about a failure, and turns both into text. Text taken
 * from an answer goes through StoredValueMasker first and is cut to console length afterwards, so
 * the masker sees it whole. ApiFailure builds its what() text once, in the constructor; refused()
 * and ownerGone() set their marks after that, so the marks do not show in it.
 */
#include "services/api/api_failure.h"

#include "utils/stored_value_masker.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The longest text of a console line taken from an answer.
constexpr qsizetype kConsoleChars = 4096;

// The limit counts UTF-16 units and leaves out the note added at the end: 5000 units keep 4096 and
// the note names 5000. If unit 4096 is the first half of a pair, 4095 are kept.
QString cutForConsole(const QString &text)
{
    if (text.size() <= kConsoleChars)
        return text;
    qsizetype keep = kConsoleChars;
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    return text.left(keep) + QStringLiteral(" … (cut, ") + QString::number(text.size())
        + QStringLiteral(" characters in all)");
}

// Header names compare without regard to case, as HTTP asks. With a repeated name the first entry
// is found. The pointer leads into the given list and lasts no longer than its entry there.
const std::pair<QByteArray, QByteArray> *findHeader(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0)
            return &header;
    }
    return nullptr;
}

} // namespace

bool ApiRequestInfo::hasHeader(QByteArrayView name) const
{
    return findHeader(headers, name) != nullptr;
}

QByteArray ApiRequestInfo::header(QByteArrayView name) const
{
    // A missing header and one with an empty value both give an empty array; hasHeader() tells
    // them apart.
    const auto *found = findHeader(headers, name);
    return found ? found->second : QByteArray();
}

QByteArray ApiResponse::header(QByteArrayView name) const
{
    const auto *found = findHeader(headers, name);
    return found ? found->second : QByteArray();
}

QString ApiResponse::bodyText() const
{
    // A list or object is masked as a structure and then written compactly. For the rest, a string
    // is taken from data, and other values fall back to the raw bytes.
    if (data.isObject() || data.isArray()) {
        const QJsonValue masked = StoredValueMasker::mask(QString(), data);
        const QJsonDocument document
            = masked.isObject() ? QJsonDocument(masked.toObject()) : QJsonDocument(masked.toArray());
        return cutForConsole(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    }
    return consoleExcerpt(data.isString() ? data.toString() : QString::fromUtf8(rawBody));
}

QString consoleExcerpt(const QString &text)
{
    return cutForConsole(StoredValueMasker::mask(QString(), text).toString());
}

ApiFailure ApiFailure::refused(Refusal refusal, QString message, ApiRequestInfo request)
{
    // The kind stays Unknown, so code that treats refusals differently must ask refusal() before
    // it looks at kind().
    ApiFailure failure(Kind::Unknown, std::move(message), std::move(request));
    failure.m_refusal = refusal;
    return failure;
}

ApiFailure ApiFailure::ownerGone(ApiRequestInfo request)
{
    ApiFailure failure(Kind::Cancel, QStringLiteral("The owner of the request is gone"), std::move(request));
    failure.m_ownerGone = true;
    return failure;
}

// toString() reads m_kind and m_message, so both must be declared before m_what in the class;
// members are initialised in the order of declaration.
ApiFailure::ApiFailure(Kind kind, QString message, ApiRequestInfo request, std::optional<ApiResponse> response)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_request(std::move(request))
    , m_response(std::move(response))
    , m_what(toString().toUtf8())
{
}

std::optional<int> ApiFailure::statusCode() const
{
    // A status of zero or less counts as no status, like a missing response.
    if (!m_response || m_response->statusCode <= 0)
        return std::nullopt;
    return m_response->statusCode;
}

bool ApiFailure::isConnectionKind() const
{
    switch (m_kind) {
    case Kind::ConnectionError:
    case Kind::ConnectionTimeout:
    case Kind::ReceiveTimeout:
    case Kind::SendTimeout:
        return true;
    default:
        return false;
    }
}

QString ApiFailure::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case Kind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case Kind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case Kind::BadCertificate:
        return QStringLiteral("badCertificate");
    case Kind::BadResponse:
        return QStringLiteral("badResponse");
    case Kind::Cancel:
        return QStringLiteral("cancel");
    case Kind::ConnectionError:
        return QStringLiteral("connectionError");
    case Kind::Unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString ApiFailure::toString() const
{
    // A ReceiveTimeout with the message "late" reads "ApiFailure [receiveTimeout]: late"; without
    // a message the text ends at the bracket.
    QString text = QStringLiteral("ApiFailure [") + kindName(m_kind) + QStringLiteral("]");
    if (!m_message.isEmpty())
        text += QStringLiteral(": ") + m_message;
    return text;
}
