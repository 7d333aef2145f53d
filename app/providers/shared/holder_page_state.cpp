/*
 * Loads a list page through a holder and copies the result into the paged list's state. Changing
 * the page or its size stores the new value first, then loads.
 */
#include "providers/shared/holder_page_state.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

HolderPageState::HolderPageState(QObject *parent)
    : PagedListBase(parent)
{
    setLoading(true); // the list loads as it opens
    setRowsStayShown(true);
}

QCoro::Task<void> HolderPageState::load()
{
    const QPointer<HolderPageState> alive(this);
    if (!hasHolder())
        co_return;
    const quint64 ticket = begin();
    std::optional<QString> failure;
    try {
        co_await request();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Checked before take(), so an overtaken answer does not replace the rows of a newer load.
    if (!alive || !isLatest(ticket))
        co_return;
    const std::optional<Answer> answer = failure ? std::nullopt : take();
    if (answer) {
        const Pagination shown(answer->page, answer->totalPages, answer->totalItems, false, false);
        took(shown, answer->error);
    } else {
        // After a failure, or when take() gives nothing, the present page and totals are passed
        // back unchanged.
        took(Pagination(page(), totalPages(), totalRecords(), false, false), failure);
    }
}

QCoro::Task<void> HolderPageState::changePage(int page)
{
    // Pages start at 1, so a request for page 0 loads page 1.
    setPage(std::max(1, page));
    return load();
}

QCoro::Task<void> HolderPageState::changePerPage(int perPage)
{
    setPerPage(std::max(1, perPage));
    return load();
}
