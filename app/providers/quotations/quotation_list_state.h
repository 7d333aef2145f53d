#pragma once
// What the quotation list decides and asks for: the filters (status, customer, creation dates),
// the page of quotations they give (only the latest request's answer is shown) and the customers
// the filter offers. Owned by the quotation list screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "models/quotations/quotation.h"
#include "providers/shared/paged_list.h"
#include "services/customers/customer_service.h"
#include "services/quotations/quotation_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

class QuotationListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationListState)

public:
    // The values the filter dialog writes; each optional.
    struct Filters
    {
        std::optional<QString> status; // wire text
        std::optional<qint64> customerId;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
    };

    explicit QuotationListState(QObject *parent = nullptr);

    PagedList<Quotation> &list() { return m_list; }
    const PagedList<Quotation> &list() const { return m_list; }
    Filters &filters() { return m_filters; }
    const QList<Customer> &customers() const { return m_customers; }

    // The filters' page of 50 in the server's order; a failure keeps the rows and reads
    // "ไม่สามารถโหลดข้อมูลได้: " and the failure's text.
    QCoro::Task<PagedListBase::Reply> load();
    // The first 1,000 customers for the filter; a failure only reaches the console.
    QCoro::Task<void> loadCustomers();

private:
    QCoro::Task<PaginationResponse<Quotation>> fetch(PageRequest request) const;

    QuotationService m_service;
    CustomerService m_customerService;
    Filters m_filters;
    QList<Customer> m_customers;
    // After the services: it goes first, so a request the services end on their way finds it gone.
    PagedList<Quotation> m_list;
};
