#pragma once
// What a stand-in route handler sees of one HTTP request: method, decoded path, path placeholders,
// query values, the JSON body and the signed-in user the token check found.
#include <QHash>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace standin {

using HttpMethod = QHttpServerRequest::Method;

// The user whose live session token a request carried, as the token check read it.
struct AuthUser
{
    qint64 id = 0;
    QString username;
    QString role;
    QString shopName;
    std::optional<qint64> defaultPosTerminalId;
    // False when the account was switched off or deleted after the session opened: such a session
    // may still read its profile (which tells the client the account is suspended) and sign out.
    bool active = true;
};

class RequestContext final
{
public:
    // routePattern is the matched route's pattern ("/api/products/:id"); empty for an unknown path.
    RequestContext(
        const QHttpServerRequest &request, QString path, QHash<QString, QString> params, QString routePattern = {});

    const QHttpServerRequest &request() const { return m_request; }
    HttpMethod method() const { return m_request.method(); }
    // The request path with each segment percent-decoded.
    const QString &path() const { return m_path; }
    const QString &routePattern() const { return m_routePattern; }

    // The value of the placeholder ":name" of the matched route pattern; empty when there is none.
    QString param(const QString &name) const { return m_params.value(name); }
    // The placeholder read as a whole number; none when it is missing or not a plain integer.
    std::optional<qint64> intParam(const QString &name) const;

    bool hasQuery(const QString &key) const;
    // The fully decoded query value ("+" stays a plus sign, "%2B" too); empty when absent.
    QString queryValue(const QString &key) const;

    // The body parsed as a JSON object: an empty body gives an empty object, anything that is not
    // a JSON object gives none.
    std::optional<QJsonObject> jsonBody() const;
    // A request header (names compare case-insensitively); empty when absent.
    QByteArray header(const QByteArray &name) const;

    // The signed-in user, set by the token check; none on public routes.
    const std::optional<AuthUser> &user() const { return m_user; }
    void setUser(AuthUser user) { m_user = std::move(user); }
    // True when a user is signed in and their role is one of the given texts (compared exactly).
    bool hasAnyRole(const QStringList &roles) const;

    // Where a route may hand its body's producer to be sent as it is made (streamed_body.h); the
    // server that dispatched the request sets it. streamBody answers false when there is none (a
    // test dispatching directly), and the route then answers whole.
    void setStreamSlot(std::function<std::optional<QByteArray>()> *slot) { m_streamSlot = slot; }
    bool streamBody(std::function<std::optional<QByteArray>()> parts) const;

private:
    const QHttpServerRequest &m_request;
    QString m_path;
    QString m_routePattern;
    QHash<QString, QString> m_params;
    QUrlQuery m_query;
    std::optional<AuthUser> m_user;
    std::function<std::optional<QByteArray>()> *m_streamSlot = nullptr;
};

} // namespace standin
