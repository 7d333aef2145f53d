/*
 * Works out who owes a pay-later sale and by when, from a customer, that customer's payment term
 * and the time the caller passes in. The due date follows the selected customer until setDueDate
 * marks it as picked. That mark holds when a loaded list arrives, but choosing a customer drops
 * it. fetchCustomers is static and only returns its list, so the caller must hand it to
 * setLoadedCustomers.
 */
#include "providers/checkout/debt_payment_state.h"

#include "core/clock.h"

#include "providers/customers/customer_search.h"
#include "services/api/failure_text.h"
#include "services/customers/customer_service.h"
#include "utils/date_time.h"

// The due date reads m_selected because the parameter has been moved from by then; this needs
// m_selected declared before m_dueDate.
DebtPaymentState::DebtPaymentState(double amount, std::optional<Customer> customer, const QDateTime &now)
    : m_amount(amount)
    , m_selected(std::move(customer))
    , m_dueDate(dueFrom(m_selected, now))
{
}

QDateTime DebtPaymentState::dueFrom(const std::optional<Customer> &customer, const QDateTime &now)
{
    // A missing, zero or negative term makes the debt due today; a term of 30 counted from 1 March
    // gives 31 March.
    if (customer && customer->defaultPaymentTerm && *customer->defaultPaymentTerm > 0)
        return core::Clock::inShop(now).addDays(*customer->defaultPaymentTerm);
    return core::Clock::inShop(now);
}

void DebtPaymentState::setLoadedCustomers(QList<Customer> customers, const QDateTime &now)
{
    m_customers = std::move(customers);
    if (m_selected) {
        // A selected customer the list lacks stays selected as it was, since the list may hold
        // only part of the shop's customers.
        const auto fresh = std::find(m_customers.cbegin(), m_customers.cend(), *m_selected);
        if (fresh != m_customers.cend())
            m_selected = *fresh;
    }
    if (!m_duePicked)
        m_dueDate = dueFrom(m_selected, now);
}

QList<Customer> DebtPaymentState::offered(const QString &searchText) const
{
    return customersearch::offered(m_customers, m_selected, searchText);
}

void DebtPaymentState::choose(std::optional<Customer> customer, const QDateTime &now)
{
    m_selected = std::move(customer);
    m_dueDate = dueFrom(m_selected, now);
    m_duePicked = false;
}

QString DebtPaymentState::daysText(const QDateTime &now) const
{
    // Whole shop days from today to the due day, whatever the hour of either.
    const qint64 days = core::Clock::inShop(now).date().daysTo(core::Clock::inShop(m_dueDate).date());
    if (days == 0)
        return QStringLiteral("ชำระวันนี้");
    if (days == 1)
        return QStringLiteral("ชำระพรุ่งนี้ (1 วัน)");
    return QStringLiteral("ระยะเวลา ") + QString::number(days) + QStringLiteral(" วัน");
}

std::optional<QJsonObject> DebtPaymentState::result(const QString &purchaseOrder, const QString &note) const
{
    if (!m_selected)
        return std::nullopt;
    // A blank note becomes JSON null rather than an empty string, and "  A7 " becomes "A7".
    const auto trimmedOrNull = [](const QString &text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
    };
    return QJsonObject { { QStringLiteral("customer"), m_selected->toJson() },
        { QStringLiteral("due_date"), datetime::toDateParam(m_dueDate) },
        { QStringLiteral("sale_note1"), trimmedOrNull(purchaseOrder) },
        { QStringLiteral("sale_note2"), trimmedOrNull(note) } };
}

QCoro::Task<DebtPaymentState::FetchedCustomers> DebtPaymentState::fetchCustomers()
{
    FetchedCustomers fetched;
    // A failure leaves the list empty, so only the failure text tells it from a shop without
    // customers.
    try {
        const CustomerService service;
        const PaginationResponse<Customer> page = co_await service.getCustomers(1, 1000);
        fetched.customers = page.data();
    } catch (const std::exception &failure) {
        fetched.failure = describeFailure(failure);
    }
    co_return fetched;
}
