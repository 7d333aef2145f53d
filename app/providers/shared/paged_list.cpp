/*
 * Keeps the request, the totals and the loading and error flags that a paged list shows, whatever
 * its record type. A load calls begin, then took or failed if its ticket is still the latest, and
 * each of them notifies the listeners.
 */
#include "providers/shared/paged_list.h"

#include "services/api/api_exceptions.h"

std::optional<QString> PageRequest::searchOrNone() const
{
    if (search.isEmpty())
        return std::nullopt;
    return search;
}

PagedListBase::PagedListBase(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

PagedListBase::Face PagedListBase::face() const
{
    // With rows shown and this option on, loading and failure are both passed over and the face
    // stays rows.
    const bool rowsStay = m_rowsStayShown && !isEmpty();
    if (m_loading && !rowsStay)
        return Face::loading;
    if (m_error && !rowsStay)
        return Face::failed;
    return isEmpty() ? Face::empty : Face::rows;
}

void PagedListBase::setSearch(const QString &text)
{
    m_request.search = text;
    m_request.page = 1;
}

void PagedListBase::setPage(int page)
{
    m_request.page = page;
}

void PagedListBase::setPerPage(int perPage)
{
    m_request.perPage = perPage;
    // The old page number would point at other rows: page 3 starts at row 21 with 10 per page, but
    // at row 101 with 50.
    m_request.page = 1;
}

quint64 PagedListBase::begin()
{
    m_loading = true;
    m_error.reset();
    notifyListeners();
    return m_latest.begin();
}

void PagedListBase::took(const Pagination &pagination)
{
    m_totalRecords = pagination.total();
    m_totalPages = pagination.totalPages();
    // The server's page replaces the one asked for, so the next load starts from the page really
    // shown.
    m_request.page = pagination.currentPage();
    m_loading = false;
    ++m_loadCount;
    notifyListeners();
}

void PagedListBase::took(const Pagination &pagination, const std::optional<QString> &failure)
{
    // Set before the shared part runs, because that part notifies and listeners must already see
    // the error.
    m_error = failure;
    took(pagination);
}

void PagedListBase::failed(const std::exception_ptr &failure)
{
    m_error = m_failureText ? m_failureText(failure) : describeFailure(failure);
    m_loading = false;
    ++m_loadCount;
    notifyListeners();
}
