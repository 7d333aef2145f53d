/*
 * Keeps a list of routes and a list of guards, and turns each request into one response. Patterns
 * and request paths go through the same splitting, so registration, lookup and matching compare
 * decoded segments in one form. Dispatch picks the best matching route, runs the guards if the
 * route is guarded, then calls its handler with a context that carries the placeholder values.
 * Both lists keep insertion order, and that order settles ties between routes and the sequence of
 * guards.
 */
#include "router.h"

#include "json_reply.h"

#include <QUrl>

namespace standin {

namespace {

// Gives patterns that differ only in slashes one spelling, so they name the same route:
// "api//products/" becomes "/api/products", and an empty pattern becomes "/".
QString normalisedPattern(const QString &pattern)
{
    return QLatin1Char('/') + Router::pathSegments(pattern).join(QLatin1Char('/'));
}

} // namespace

QStringList Router::pathSegments(const QString &encodedPath)
{
    QStringList segments;
    const QStringList raw = encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    segments.reserve(raw.size());
    // Decoding comes after the split, so an encoded slash stays inside its segment: "/api/x/a%2Fb"
    // gives "api", "x", "a/b" and not four segments.
    for (const QString &segment : raw)
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return segments;
}

// Compares the pattern text, placeholder names included: "/x/:id" and "/x/:code" are two routes
// here although they match the same paths.
qsizetype Router::indexOf(HttpMethod method, const QString &pattern) const
{
    const QString wanted = normalisedPattern(pattern);
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].method == method && m_routes[i].pattern == wanted)
            return i;
    }
    return -1;
}

void Router::addRoute(HttpMethod method, const QString &pattern, RouteHandler handler, RouteAccess access)
{
    Route route;
    route.method = method;
    route.pattern = normalisedPattern(pattern);
    route.segments = pathSegments(pattern);
    // Dispatch ranks matches by this count: "/api/products/:id" scores 2 and "/api/products/all"
    // scores 3.
    for (const QString &segment : std::as_const(route.segments)) {
        if (!segment.startsWith(QLatin1Char(':')))
            ++route.literalCount;
    }
    route.handler = std::move(handler);
    route.access = access;

    const qsizetype existing = indexOf(method, pattern);
    // A replacement takes the old route's position, so its rank among equally specific routes does
    // not change.
    if (existing >= 0)
        m_routes[existing] = std::move(route);
    else
        m_routes.append(std::move(route));
}

bool Router::removeRoute(HttpMethod method, const QString &pattern)
{
    const qsizetype existing = indexOf(method, pattern);
    if (existing < 0)
        return false;
    m_routes.removeAt(existing);
    return true;
}

bool Router::hasRoute(HttpMethod method, const QString &pattern) const
{
    return indexOf(method, pattern) >= 0;
}

// Returns a copy, so the caller can still call the earlier handler after addRoute has replaced it.
RouteHandler Router::handler(HttpMethod method, const QString &pattern) const
{
    const qsizetype existing = indexOf(method, pattern);
    return existing >= 0 ? m_routes[existing].handler : RouteHandler {};
}

// The prefix is held as segments rather than text, so "/api" covers "/api/x" but not "/apix".
void Router::addGuard(const QString &pathPrefix, RouteGuard guard)
{
    m_guards.append(Guard { pathSegments(pathPrefix), std::move(guard) });
}

bool Router::matches(const Route &route, const QStringList &segments, QHash<QString, QString> *params)
{
    // A placeholder stands for exactly one segment, so paths of another length cannot match.
    if (route.segments.size() != segments.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &expected = route.segments[i];
        if (expected.startsWith(QLatin1Char(':')))
            found.insert(expected.mid(1), segments[i]);
        else if (expected != segments[i])
            return false;
    }
    // Written only after a full match; a failed attempt leaves the caller's map untouched.
    if (params)
        *params = std::move(found);
    return true;
}

bool Router::underPrefix(const QStringList &segments, const QStringList &prefix)
{
    // An empty prefix passes this check and the loop, so a guard added for "/" covers every path.
    if (prefix.size() > segments.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (segments[i] != prefix[i])
            return false;
    }
    return true;
}

QList<Router::RouteEntry> Router::routes() const
{
    QList<RouteEntry> entries;
    entries.reserve(m_routes.size());
    for (const Route &route : m_routes)
        entries.append(RouteEntry { route.method, route.pattern, route.access });
    return entries;
}

std::optional<QHttpServerResponse> Router::runGuards(const QStringList &segments, RequestContext &context) const
{
    // Guards share one context, so a later guard sees what an earlier one recorded; the first
    // refusal ends the loop.
    for (const Guard &guard : m_guards) {
        if (!underPrefix(segments, guard.prefix))
            continue;
        if (std::optional<QHttpServerResponse> refusal = guard.check(context))
            return refusal;
    }
    return std::nullopt;
}

QHttpServerResponse Router::dispatch(
    const QHttpServerRequest &request, std::function<std::optional<QByteArray>()> *stream) const
{
    // The path is taken still encoded because pathSegments must split it before it decodes.
    const QStringList segments = pathSegments(request.url().path(QUrl::FullyEncoded));
    const QString path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    const Route *best = nullptr;
    bool pathKnown = false;
    bool pathPublic = false;
    QHash<QString, QString> bestParams;
    for (const Route &route : m_routes) {
        QHash<QString, QString> params;
        if (!matches(route, segments, &params))
            continue;
        // Noted before the method is compared, which is what later separates a 405 from a 404.
        pathKnown = true;
        pathPublic = pathPublic || route.access == RouteAccess::Public;
        if (route.method != request.method())
            continue;
        // Strictly greater, so the earlier route wins a tie: "/api/:a/list" and "/api/items/:b"
        // both score 2 for "/api/items/list". The pointer goes into m_routes, so the table must
        // not change until the handler has returned.
        if (!best || route.literalCount > best->literalCount) {
            best = &route;
            bestParams = std::move(params);
        }
    }
    if (!best) {
        // Whether a path exists is not told to callers without a token.
        if (!pathPublic) {
            RequestContext context(request, path, {});
            if (std::optional<QHttpServerResponse> refusal = runGuards(segments, context))
                return std::move(*refusal);
        }
        if (pathKnown)
            return JsonReply::failure(HttpStatus::MethodNotAllowed, QStringLiteral("ไม่รองรับวิธีเรียกนี้"));
        return JsonReply::notFound(QStringLiteral("ไม่พบเส้นทาง ") + path);
    }

    RequestContext context(request, path, std::move(bestParams), best->pattern);
    context.setStreamSlot(stream);
    if (best->access == RouteAccess::Guarded) {
        if (std::optional<QHttpServerResponse> refusal = runGuards(segments, context))
            return std::move(*refusal);
    }
    return best->handler(context);
}

} // namespace standin
