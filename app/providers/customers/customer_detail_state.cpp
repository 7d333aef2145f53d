/*
 * Loads a customer's credit transactions page by page and keeps them merged in one answer object.
 * A load is refused while another runs, nextCreditPage tells which page to ask for next, and a
 * load's start and end are both announced to listeners.
 */
#include "providers/customers/customer_detail_state.h"

#include "providers/customers/customer_provider.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

CustomerDetailState::CustomerDetailState(CustomerProvider &customers, qint64 customerId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_customers(customers)
    , m_customerId(customerId)
{
}

QJsonArray CustomerDetailState::creditTransactions() const
{
    return m_creditAnswer ? m_creditAnswer->value(u"transactions").toArray() : QJsonArray();
}

std::optional<int> CustomerDetailState::nextCreditPage() const
{
    if (m_creditLoading || !m_creditAnswer)
        return std::nullopt;
    const QJsonValue pagination = m_creditAnswer->value(u"pagination");
    if (!pagination.isObject())
        return std::nullopt;
    // An absent page or total_pages reads as 0, so an empty pagination object gives 0 < 0 and no
    // next page.
    if (pagination[u"page"].toInt() < pagination[u"total_pages"].toInt())
        return m_creditPage + 1;
    return std::nullopt;
}

QCoro::Task<void> CustomerDetailState::_loadCreditTransactions(int page)
{
    if (m_creditLoading)
        co_return;
    const QPointer<CustomerDetailState> alive(this);
    m_creditLoading = true;
    m_creditError.reset();
    notifyListeners();
    try {
        QJsonObject answer = co_await m_customers.getCreditTransactions(m_customerId, page);
        if (!alive)
            co_return;
        // The new answer keeps its own pagination while its transactions become the old ones
        // followed by the new. Page 1 skips this and replaces what was kept.
        if (page > 1 && m_creditAnswer) {
            QJsonArray all = creditTransactions();
            for (const QJsonValue &entry : answer.value(u"transactions").toArray())
                all.append(entry);
            answer.insert(QStringLiteral("transactions"), all);
        }
        m_creditAnswer = answer;
        // Set on success alone, so after page 3 fails this is still 2 and nextCreditPage offers 3
        // again.
        m_creditPage = page;
    } catch (...) {
        if (!alive)
            co_return;
        m_creditError
            = QStringLiteral("ไม่สามารถโหลดประวัติ Credit Balance: ") + describeFailure(std::current_exception());
    }
    m_creditLoading = false;
    notifyListeners();
}
