/*
 * Joins the sales filter to a paged list. The setters only change the filter; load starts the
 * list, which calls back into fetch, and fetch reads the filter at that moment, so a change has to
 * be made before load to count in that request.
 */
#include "providers/sales/sales_list_state.h"

#include "providers/login/auth_provider.h"
#include "providers/sales/sales_provider.h"
#include "services/api/api_exceptions.h"

#include <algorithm>

SalesListState::SalesListState(SalesProvider &sales, AuthProvider &auth, const QDateTime &now, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_sales(sales)
    , m_auth(auth)
    , m_filter(saleshistory::SalesListFilter::initial(now))
    , m_list([this](PageRequest request) { return fetch(std::move(request)); })
{
    // A failure keeps the rows shown before; the screen shows its text on a snack bar.
    m_list.setKeepsRowsOnFailure(true);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
}

void SalesListState::setDateRange(const QDate &start, const QDate &end)
{
    // Days picked in reverse are put in order: 9 May and 2 May give a period from 2 May to 9 May.
    m_filter.startDate = std::min(start, end);
    m_filter.endDate = std::max(start, end);
}

void SalesListState::clearDates()
{
    m_filter.startDate.reset();
    m_filter.endDate.reset();
}

QCoro::Task<PagedListBase::Reply> SalesListState::load()
{
    return m_list.load();
}

QCoro::Task<PaginationResponse<Sale>> SalesListState::fetch(PageRequest request) const
{
    // No signed-in user gives an empty id, so currentUser() is tested before id() is read.
    const std::optional<qint64> me
        = m_auth.currentUser() ? std::optional<qint64>(m_auth.currentUser()->id()) : std::nullopt;
    return m_sales.getSales(m_filter.billNumber, request.page, request.perPage, m_filter.startText(),
        m_filter.endText(), m_filter.userIdFor(me));
}
