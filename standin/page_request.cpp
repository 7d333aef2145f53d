/*
 * Turns a list request's query values into a page number and size that stay within bounds.
 */
#include "page_request.h"

#include "request_context.h"

#include <algorithm>

namespace standin {

namespace {

qint64 boundedQueryInt(const RequestContext &context, const QString &key, qint64 fallback, qint64 high)
{
    bool ok = false;
    const qint64 value = context.queryValue(key).trimmed().toLongLong(&ok);
    // A missing key or a number too large for 64 bits also fails to parse, so it gives the
    // fallback, not the upper bound.
    if (!ok || value < 1)
        return fallback;
    return std::min(value, high);
}

} // namespace

PageRequest PageRequest::read(
    const RequestContext &context, qint64 defaultPerPage, qint64 maxPerPage, const QString &sizeKey)
{
    PageRequest request;
    request.page = boundedQueryInt(context, QStringLiteral("page"), 1, kMaxPage);
    request.perPage = boundedQueryInt(context, sizeKey, defaultPerPage, maxPerPage);
    return request;
}

} // namespace standin
