/*
 * Filters customers already in memory or asks the server for matches; a failed server search gives
 * no list at all, which callers can tell apart from an empty list for no match.
 */
#include "providers/customers/customer_search.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_service.h"

QList<Customer> customersearch::offered(
    const QList<Customer> &loaded, const std::optional<Customer> &selected, const QString &searchText)
{
    QList<Customer> found;
    const QString needle = searchText.toLower();
    for (const Customer &customer : loaded) {
        if (needle.isEmpty() || customer.name.toLower().contains(needle))
            found.append(customer);
    }
    // The check keeps a selected customer who is already among the matches from being listed a
    // second time.
    if (selected && !found.contains(*selected))
        found.prepend(*selected);
    return found;
}

QCoro::Task<std::optional<QList<Customer>>> customersearch::serverSearch(QString text, QString owner)
{
    try {
        const CustomerService customers;
        const PaginationResponse<Customer> page = co_await customers.getCustomers(1, 20, text);
        co_return page.data();
    } catch (...) {
        core::Logger { owner }.failure(QStringLiteral("Error searching customers: ") + describeCurrentFailure());
    }
    co_return std::nullopt;
}
