/*
 * Gives route handlers a read-only view of one request: checked placeholders, decoded query
 * values, the JSON body, headers and the user's role. It also passes a body producer back to the
 * server through a slot the server owns.
 */
#include "request_context.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace standin {

// The query is kept encoded so that an escaped "%26" inside a value is not taken for a separator;
// queryValue decodes it later.
RequestContext::RequestContext(
    const QHttpServerRequest &request, QString path, QHash<QString, QString> params, QString routePattern)
    : m_request(request)
    , m_path(std::move(path))
    , m_routePattern(std::move(routePattern))
    , m_params(std::move(params))
    , m_query(request.url().query(QUrl::FullyEncoded))
{
}

std::optional<qint64> RequestContext::intParam(const QString &name) const
{
    const QString text = m_params.value(name);
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong alone would also accept "-5" or " 5"; only the digits 0 to 9 pass here.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // A digit string too large for 64 bits ends as none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool RequestContext::hasQuery(const QString &key) const
{
    return m_query.hasQueryItem(key);
}

QString RequestContext::queryValue(const QString &key) const
{
    return m_query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<QJsonObject> RequestContext::jsonBody() const
{
    const QByteArray body = m_request.body();
    if (body.trimmed().isEmpty())
        return QJsonObject {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray RequestContext::header(const QByteArray &name) const
{
    const QList<QPair<QByteArray, QByteArray>> headers = m_request.headers();
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RequestContext::hasAnyRole(const QStringList &roles) const
{
    return m_user && roles.contains(m_user->role);
}

} // namespace standin

namespace standin {

// Only stores the producer; nothing is produced during this call.
bool RequestContext::streamBody(std::function<std::optional<QByteArray>()> parts) const
{
    if (!m_streamSlot)
        return false;
    *m_streamSlot = std::move(parts);
    return true;
}

} // namespace standin
