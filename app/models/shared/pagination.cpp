#include "models/shared/pagination.h"

#include <algorithm>
#include <limits>

namespace {

// Paging numbers from a server are clamped before anything counts with them: a page number of
// 2147483647 is no page the lists will ever show.
constexpr qint64 kMaxPages = 1'000'000;
constexpr qint64 kMaxRecords = 1'000'000'000;

int checkedInt(qint64 value, const QString &key)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw core::JsonError(QStringLiteral("JSON field \"pagination.%1\": out of range").arg(key));
    return static_cast<int>(value);
}

int clampedInt(qint64 value, const QString &key, qint64 low, qint64 high)
{
    return static_cast<int>(std::clamp<qint64>(checkedInt(value, key), low, high));
}

} // namespace

Pagination::Pagination(int currentPage, int totalPages, int total, bool hasNext, bool hasPrevious)
    : m_currentPage(currentPage)
    , m_totalPages(totalPages)
    , m_total(total)
    , m_hasNext(hasNext)
    , m_hasPrevious(hasPrevious)
{
}

Pagination Pagination::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("pagination"));
    // Read only to reject a wrong kind: the paging controls do not need them.
    for (const char *unkept : { "per_page", "next_page", "prev_page", "previous_page", "from", "to" })
        reader.maybeInt(QLatin1String(unkept));

    const int currentPage
        = clampedInt(reader.optInt(QStringLiteral("current_page"), 1), QStringLiteral("current_page"), 1, kMaxPages);
    const int totalPages
        = clampedInt(reader.optInt(QStringLiteral("total_pages"), 1), QStringLiteral("total_pages"), 0, kMaxPages);
    const int total
        = clampedInt(reader.maybeIntOf({ QStringLiteral("total_records"), QStringLiteral("total") }).value_or(0),
            QStringLiteral("total"), 0, kMaxRecords);
    const bool hasNext = reader.optBool(QStringLiteral("has_next"), false);
    const bool hasPrevious
        = reader.maybeBoolOf({ QStringLiteral("has_previous"), QStringLiteral("has_prev") }).value_or(false);
    return Pagination(currentPage, totalPages, total, hasNext, hasPrevious);
}
