#pragma once
// The page a list request asks for, read the same way by every paged route: "page" from 1 and the
// page size under "per_page". A value that is not a whole number, or is below 1, gives the
// default; one above its bound gives the bound, so no page number or size can push the offset
// arithmetic out of range.
#include <QString>
#include <QtGlobal>

namespace standin {

class RequestContext;

struct PageRequest
{
    static constexpr qint64 kMaxPage = 1'000'000;
    static constexpr qint64 kMaxPerPage = 10'000;

    qint64 page = 1;
    qint64 perPage = 10;

    qint64 offset() const { return (page - 1) * perPage; }

    static PageRequest read(const RequestContext &context, qint64 defaultPerPage, qint64 maxPerPage = kMaxPerPage,
        const QString &sizeKey = QStringLiteral("per_page"));
};

} // namespace standin
