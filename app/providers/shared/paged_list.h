#pragma once
// The state of a paged list screen: what it asks for (search text, page, page size), the page the
// server answered (its records and totals), and the faces that follow (loading, failed, empty,
// rows). Only the latest request's answer is taken: a slower answer to an older request arrives
// dropped, its failure too. Owned by its screen, or by the screen's state object; a request that
// ends after it is gone touches nothing.
#include "core/change_notifier.h"
#include "core/release_aside.h"
#include "models/shared/pagination.h"
#include "providers/shared/latest_request.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// What one page request asks for.
struct PageRequest
{
    QString search; // trimmed as given by the screen; empty: no search
    int page = 1;
    int perPage = 10;

    // The search as a request carries it: none when empty.
    std::optional<QString> searchOrNone() const;
};

// The part of the list state that does not depend on the record type.
class PagedListBase : public core::ChangeNotifier
{
public:
    // What became of one load.
    enum class Reply { shown, failed, dropped };
    // What the list page shows: the spinner, the failure, the text for no rows, or the rows.
    enum class Face { loading, failed, empty, rows };
    // The failure's text as the page shows it.
    // Give such a lambda the return type "-> QString": a concatenation would otherwise return a
    // string builder that still refers to the lambda's dead temporaries.
    using FailureText = std::function<QString(const std::exception_ptr &failure)>;

    const PageRequest &request() const { return m_request; }
    const QString &search() const { return m_request.search; }
    int page() const { return m_request.page; }
    int perPage() const { return m_request.perPage; }
    int totalPages() const { return m_totalPages; }
    int totalRecords() const { return m_totalRecords; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // Loads that ended with an answer or a failure shown.
    int loadCount() const { return m_loadCount; }
    virtual bool isEmpty() const = 0;
    Face face() const;
    // A page before or after the shown one.
    bool hasPrevious() const { return page() > 1; }
    bool hasNext() const { return page() < totalPages(); }

    // None of these loads; they set what the next load asks for.
    void setSearch(const QString &text); // back to page 1
    void setPage(int page);
    void setPerPage(int perPage); // back to page 1
    // Before the first answer: the faces start loading (a list that loads when it opens) or not.
    void setLoading(bool loading) { m_loading = loading; }

    // How a failure reads (the failure's own text unless set), and whether the shown rows go with
    // it (they do unless set otherwise).
    void setFailureText(FailureText text) { m_failureText = std::move(text); }
    void setKeepsRowsOnFailure(bool keeps) { m_keepsRows = keeps; }
    // Whether rows already shown stay the face while a later load runs or after it failed (they
    // do not unless set): the spinner and the failure then show only over an empty list.
    void setRowsStayShown(bool stay) { m_rowsStayShown = stay; }

protected:
    explicit PagedListBase(QObject *parent);

    // A new request: loading, no failure; its ticket tells its answer from a later request's.
    quint64 begin();
    bool isLatest(quint64 ticket) const { return m_latest.isLatest(ticket); }
    // The answer of the latest request: its totals and page.
    void took(const Pagination &pagination);
    // The same for an answer that carries its own failure text beside its page.
    void took(const Pagination &pagination, const std::optional<QString> &failure);
    void failed(const std::exception_ptr &failure);
    bool keepsRowsOnFailure() const { return m_keepsRows; }

private:
    PageRequest m_request;
    int m_totalPages = 0;
    int m_totalRecords = 0;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_loadCount = 0;
    LatestRequest m_latest;
    FailureText m_failureText;
    bool m_keepsRows = false;
    bool m_rowsStayShown = false;
};

template <class Record> class PagedList final : public PagedListBase
{
public:
    // Starts the request for one page (a service's or holder's coroutine, called with the request).
    using Fetch = std::function<QCoro::Task<PaginationResponse<Record>>(PageRequest request)>;

    explicit PagedList(Fetch fetch, QObject *parent = nullptr)
        : PagedListBase(parent)
        , m_fetch(std::move(fetch))
    {
    }

    const QList<Record> &records() const { return m_records; }
    bool isEmpty() const override { return m_records.isEmpty(); }

    // Asks for the page the request names. The answer or failure of a request that a later one
    // overtook is dropped, as is anything after the list is gone.
    QCoro::Task<Reply> load()
    {
        const QPointer<PagedListBase> alive(this);
        const quint64 ticket = begin();
        QCoro::Task<PaginationResponse<Record>> answering = m_fetch(request());
        std::exception_ptr failure;
        try {
            PaginationResponse<Record> answer = co_await std::move(answering);
            if (!alive || !isLatest(ticket)) {
                core::releaseAside(std::move(answer));
                co_return Reply::dropped;
            }
            // A large page's records are freed on a worker when the next page replaces them.
            core::releaseAside(std::exchange(m_records, answer.data()));
            took(answer.pagination());
            co_return Reply::shown;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive || !isLatest(ticket))
            co_return Reply::dropped;
        if (!keepsRowsOnFailure())
            m_records.clear();
        failed(failure);
        co_return Reply::failed;
    }

private:
    Fetch m_fetch;
    QList<Record> m_records;
};
