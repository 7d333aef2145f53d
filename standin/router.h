#pragma once
// The stand-in's route table: method + path pattern to handler, with guards that run before every
// guarded route under a path prefix (the single place where request checks such as a token go).
#include "request_context.h"

#include <QHttpServerResponse>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace standin {

using RouteHandler = std::function<QHttpServerResponse(const RequestContext &)>;
// A guard answers a response to stop the request, or none to let it through; a guard that lets
// it through may record what it learnt on the context (the token check sets the user).
using RouteGuard = std::function<std::optional<QHttpServerResponse>(RequestContext &)>;

// Guarded routes pass the guards of their path prefix; public ones (a login) skip them.
enum class RouteAccess { Guarded, Public };

class Router final
{
public:
    // Pattern segments beginning with ':' are placeholders ("/api/products/:id"). Adding a route with
    // a method and pattern that already exist replaces the earlier handler. When several patterns
    // match a path, the one with more literal segments wins ("/api/products/all" over ":id").
    void addRoute(
        HttpMethod method, const QString &pattern, RouteHandler handler, RouteAccess access = RouteAccess::Guarded);
    bool removeRoute(HttpMethod method, const QString &pattern);
    bool hasRoute(HttpMethod method, const QString &pattern) const;
    // The handler now registered for the route, so a replacement can delegate to it; empty if none.
    RouteHandler handler(HttpMethod method, const QString &pattern) const;

    // Runs before every guarded route whose pattern lies under the prefix ("/api" covers "/api" and
    // "/api/..."), in the order the guards were added. Guards also run before the 404 or 405 of a
    // path under their prefix, so an unknown path needs a token as a known one does; the context's
    // routePattern() is then empty.
    void addGuard(const QString &pathPrefix, RouteGuard guard);

    // Answers a request: the matched handler's response, a guard's refusal, 404 for an unknown path
    // or 405 for a known path with another method.
    // `stream`, when given, is where a route may hand a body to be sent as it is made
    // (RequestContext::streamBody); the response then carries only the answer's status.
    QHttpServerResponse dispatch(
        const QHttpServerRequest &request, std::function<std::optional<QByteArray>()> *stream = nullptr) const;

    // Every registered route, in registration order.
    struct RouteEntry
    {
        HttpMethod method;
        QString pattern; // normalised: "/api/products/:id"
        RouteAccess access;
    };
    QList<RouteEntry> routes() const;

    // Splits a path into percent-decoded segments, ignoring empty ones.
    static QStringList pathSegments(const QString &encodedPath);
    // Whether the segments begin with every segment of the prefix.
    static bool underPrefix(const QStringList &segments, const QStringList &prefix);

private:
    struct Route
    {
        HttpMethod method;
        QString pattern;
        QStringList segments;
        int literalCount = 0;
        RouteHandler handler;
        RouteAccess access;
    };
    struct Guard
    {
        QStringList prefix;
        RouteGuard check;
    };

    static bool matches(const Route &route, const QStringList &segments, QHash<QString, QString> *params);
    // The first refusal of the guards whose prefix covers the segments; none when all let it through.
    std::optional<QHttpServerResponse> runGuards(const QStringList &segments, RequestContext &context) const;
    qsizetype indexOf(HttpMethod method, const QString &pattern) const;

    QList<Route> m_routes;
    QList<Guard> m_guards;
};

} // namespace standin
