#pragma once
// What the customer list asks for: one page of customers searched on the server, with its page
// and page size; only the latest request's answer is shown. Owned by the customer list screen.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>

class CustomerProvider;

class CustomerListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerListState)

public:
    explicit CustomerListState(CustomerProvider &customers, QObject *parent = nullptr);

    PagedList<Customer> &list() { return m_list; }
    const PagedList<Customer> &list() const { return m_list; }

    // The page the request names; a failure reads as the "error_loading_customers" text with the
    // failure's own.
    QCoro::Task<PagedListBase::Reply> load();

private:
    CustomerProvider &m_customers;
    PagedList<Customer> m_list;
};
