/*
 * Edits a private copy of the debt filters and runs the customer search that feeds the customer
 * filter. Typing calls search(), which fills the result list; picking a result writes its id and
 * name into the filters and closes the list. Each change ends by notifying the listeners, and one
 * shared ticket decides which search answer may still be written.
 */
#include "providers/debts/debt_filter_dialog_state.h"

#include "services/customers/customer_service.h"

#include <QPointer>

DebtFilterDialogState::DebtFilterDialogState(DebtTabState::Filters filters, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_filters(std::move(filters))
{
}

void DebtFilterDialogState::setStatus(std::optional<QString> status)
{
    m_filters.status = std::move(status);
    notifyListeners();
}

void DebtFilterDialogState::setStartDate(std::optional<QDate> date)
{
    m_filters.startDate = date;
    notifyListeners();
}

void DebtFilterDialogState::setEndDate(std::optional<QDate> date)
{
    m_filters.endDate = date;
    notifyListeners();
}

QCoro::Task<void> DebtFilterDialogState::search(QString text)
{
    const QPointer<DebtFilterDialogState> alive(this);
    // The ticket is taken before the length check, so a short text also outdates a running search:
    // going from "abc" back to "ab" drops the answer for "abc".
    const quint64 ticket = m_latest.begin();
    if (text.size() < 3) {
        m_results.clear();
        m_showResults = false;
        m_searching = false;
        notifyListeners();
        co_return;
    }
    m_showResults = true;
    m_searching = true;
    ++m_searchCount;
    notifyListeners();
    QList<Customer> found;
    try {
        const CustomerService customers;
        const PaginationResponse<Customer> page = co_await customers.getCustomers(1, 100, text);
        found = page.data();
    } catch (...) {
        found.clear(); // a failed search shows as no results
    }
    // alive is tested first: the object may be gone after the wait, and m_latest must not be read
    // then.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_results = found;
    m_searching = false;
    notifyListeners();
}

void DebtFilterDialogState::selectCustomer(const Customer &customer)
{
    m_latest.drop(); // a search still under way no longer shows
    m_filters.customerId = customer.id;
    m_filters.customerName = customer.name;
    m_results.clear();
    m_showResults = false;
    m_searching = false;
    notifyListeners();
}

void DebtFilterDialogState::clearCustomer()
{
    m_latest.drop();
    m_filters.customerId.reset();
    m_filters.customerName.reset();
    m_results.clear();
    m_showResults = false;
    m_searching = false;
    notifyListeners();
}

void DebtFilterDialogState::clearFilters()
{
    m_filters = DebtTabState::Filters {};
    notifyListeners();
}
