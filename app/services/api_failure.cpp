/*
 * Gives read access to a request, its answer and the failure thrown for it: headers by name, the
 * body as text, the status and a printable form. The header lookups share one search, and the
 * failure's text is built once, in the constructor, from its kind and message.
 */
#include "services/api_failure.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Returns the first match, ignoring case, so "content-type" finds "Content-Type". The pointer
// leads into the caller's list and holds only while that list is alive and unchanged.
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
    const auto *found = findHeader(headers, name);
    // An absent header and one with an empty value both give an empty array here; hasHeader tells
    // them apart.
    return found ? found->second : QByteArray();
}

QByteArray ApiResponse::header(QByteArrayView name) const
{
    const auto *found = findHeader(headers, name);
    return found ? found->second : QByteArray();
}

QString ApiResponse::bodyText() const
{
    if (data.isObject())
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    if (data.isArray())
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    if (data.isString())
        return data.toString();
    // Reached when data is neither object, array nor string, for example when it was left null
    // because the caller asked for raw bytes.
    return QString::fromUtf8(rawBody);
}

// toString() reads m_kind and m_message while m_what is being initialised, so both must be
// declared before m_what.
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
    QString text = QStringLiteral("ApiFailure [") + kindName(m_kind) + QStringLiteral("]");
    if (!m_message.isEmpty())
        text += QStringLiteral(": ") + m_message;
    return text;
}
