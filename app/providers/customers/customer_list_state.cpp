/*
 * Connects a paged list to the customer search on the server. The list calls back into this object
 * for its pages and for the wording of a failure, so load merely hands on the list's own task.
 */
#include "providers/customers/customer_list_state.h"

#include "providers/customers/customer_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/translation_provider.h"

CustomerListState::CustomerListState(CustomerProvider &customers, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_customers(customers)
    , m_list([this](PageRequest request) {
        // The callback captures this and reads m_customers when a page is asked for, so the list
        // must not outlive this object.
        return m_customers.getCustomersWithPagination(request.page, request.perPage, request.searchOrNone());
    })
{
    m_list.setLoading(true); // the indicator shows from the first drawing
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        // The translation is looked up when a failure is worded, not when the state is built.
        return TranslationExtension::tr(QStringLiteral("error_loading_customers"))
            .replace(QStringLiteral("{error}"), describeFailure(failure));
    });
}

QCoro::Task<PagedListBase::Reply> CustomerListState::load()
{
    return m_list.load();
}
