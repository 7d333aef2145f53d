#pragma once
// One page of a server list: the page object under "pagination" (Pagination) and the page's
// records with it (PaginationResponse). Services build them; the paging controls read them.
#include "core/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <utility>

class Pagination final
{
public:
    Pagination() = default;
    Pagination(int currentPage, int totalPages, int total, bool hasNext, bool hasPrevious);

    // Reads "current_page" (1), "total_pages" (1), "total_records" else "total" (0), "has_next"
    // (false), "has_previous" else "has_prev" (false). "per_page", "next_page", "prev_page",
    // "previous_page", "from" and "to" are not kept but must be integers when present.
    // Throws core::JsonError on a wrong kind or a number beyond an int. Pages are clamped to
    // 1..1,000,000 (total pages 0..1,000,000) and the total to 0..1,000,000,000.
    static Pagination fromJson(const QJsonObject &json);

    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }
    bool hasNext() const { return m_hasNext; }
    bool hasPrevious() const { return m_hasPrevious; }

    friend bool operator==(const Pagination &, const Pagination &) = default;

private:
    int m_currentPage = 1;
    int m_totalPages = 1;
    int m_total = 0;
    bool m_hasNext = false;
    bool m_hasPrevious = false;
};

// A page of records of type T with its Pagination.
template <typename T> class PaginationResponse final
{
public:
    PaginationResponse() = default;
    PaginationResponse(QList<T> data, Pagination pagination)
        : m_data(std::move(data))
        , m_pagination(std::move(pagination))
    {
    }

    // "data" must be a list of objects, each given to `builder` (a callable taking a
    // const QJsonObject & and returning a T); "pagination" must be an object. Throws
    // core::JsonError otherwise; the builder's own exceptions pass through.
    template <typename Builder> static PaginationResponse fromJson(const QJsonObject &json, Builder &&builder)
    {
        const core::JsonReader reader(json);
        const QJsonArray items = reader.requireArray(QStringLiteral("data"));
        const Pagination pagination = Pagination::fromJson(reader.requireObject(QStringLiteral("pagination")));
        QList<T> data;
        data.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonValue item = items.at(i);
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("JSON field \"data[%1]\": not an object").arg(i));
            data.append(builder(item.toObject()));
        }
        return PaginationResponse(std::move(data), pagination);
    }

    const QList<T> &data() const { return m_data; }
    const Pagination &pagination() const { return m_pagination; }

    friend bool operator==(const PaginationResponse &a, const PaginationResponse &b)
    {
        return a.m_pagination == b.m_pagination && a.m_data == b.m_data;
    }

private:
    QList<T> m_data;
    Pagination m_pagination;
};
