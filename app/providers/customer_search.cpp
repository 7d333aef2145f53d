/*
 * Filters loaded customers by a case-insensitive part of the name, then puts the selected one
 * first if it is not among them, so it stays on offer.
 */
#include "providers/customer_search.h"

QList<Customer> customersearch::offered(
    const QList<Customer> &loaded, const std::optional<Customer> &selected, const QString &searchText)
{
    QList<Customer> found;
    const QString needle = searchText.toLower();
    for (const Customer &customer : loaded) {
        if (needle.isEmpty() || customer.name.toLower().contains(needle))
            found.append(customer);
    }
    if (selected && !found.contains(*selected))
        found.prepend(*selected);
    return found;
}
