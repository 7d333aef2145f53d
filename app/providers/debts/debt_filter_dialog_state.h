#pragma once
// What the debt filter dialog holds while open: its own copies of the all-debts tab's filters, and
// the customer search run as the user types (3 characters or more; only the latest search's
// answer is shown, a failed one as no results). Typing never changes the chosen customer.
// Owned by the dialog; nothing reaches the tab until it is applied.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "providers/debts/debt_list_state.h"
#include "providers/shared/latest_request.h"

#include <QCoroTask>
#include <QList>

class DebtFilterDialogState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtFilterDialogState)

public:
    explicit DebtFilterDialogState(DebtTabState::Filters filters, QObject *parent = nullptr);

    const DebtTabState::Filters &filters() const { return m_filters; }
    const QList<Customer> &results() const { return m_results; }
    bool isSearching() const { return m_searching; }
    bool showsResults() const { return m_showResults; }
    int searchCount() const { return m_searchCount; }

    void setStatus(std::optional<QString> status);
    void setStartDate(std::optional<QDate> date);
    void setEndDate(std::optional<QDate> date);
    // The search for a changed text: below 3 characters it hides the results and asks nothing.
    QCoro::Task<void> search(QString text);
    void selectCustomer(const Customer &customer);
    void clearCustomer();
    void clearFilters();

private:
    DebtTabState::Filters m_filters;
    QList<Customer> m_results;
    bool m_searching = false;
    bool m_showResults = false;
    int m_searchCount = 0;
    LatestRequest m_latest;
};
