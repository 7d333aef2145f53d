/*
 * Ties the quotation filters to a paged list, which calls back into fetch whenever it needs a
 * page. The customers offered by the filter are loaded separately and announced to listeners. The
 * list is marked as loading from construction, before any request is made, so the owner is
 * expected to call load.
 */
#include "providers/quotations/quotation_list_state.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

namespace {
// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("QuotationListScreen") };
} // namespace

QuotationListState::QuotationListState(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_list([this](PageRequest request) { return fetch(std::move(request)); })
{
    m_list.setLoading(true); // the page loads as it opens
    m_list.setKeepsRowsOnFailure(true);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + describeFailure(failure);
    });
}

QCoro::Task<PaginationResponse<Quotation>> QuotationListState::fetch(PageRequest request) const
{
    // The filters are read when a page is requested, so a change made through filters() shows only
    // after the next load.
    const Filters filters = m_filters;
    return m_service.getQuotations(
        request.page, filters.status, filters.customerId, filters.startDate, filters.endDate);
}

QCoro::Task<PagedListBase::Reply> QuotationListState::load()
{
    return m_list.load();
}

QCoro::Task<void> QuotationListState::loadCustomers()
{
    const QPointer<QuotationListState> alive(this);
    try {
        const PaginationResponse<Customer> page = co_await m_customerService.getCustomers(1, 1000);
        if (!alive)
            co_return;
        m_customers = page.data();
        notifyListeners();
    } catch (...) {
        // If the state went during the wait, the failure is dropped without a console line.
        if (alive)
            kLog.failure(QStringLiteral("Error loading customers: ") + describeCurrentFailure());
    }
}
