/*
 * Fetches the customers offered at the counter and applies the chosen one to the cart. An empty
 * search field leads to loadRecent, a typed text leads to search after a pause, and scrolling to
 * the end asks search for the next page. Both fetches share the list, the loading flag and the
 * paging fields, notify on start and end, and report failures through a signal.
 */
#include "providers/selling/customer_selection.h"

#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_service.h"

#include <QTimer>
#include <algorithm>

CustomerSelection::CustomerSelection(CartProvider &cart, ProductProvider &products, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_cart(cart)
    , m_products(products)
    , m_service(std::make_shared<CustomerService>())
{
}

CustomerSelection::~CustomerSelection() = default;

QList<Customer> CustomerSelection::newest(QList<Customer> customers, int count)
{
    // The sort is stable, so customers with equal creation times keep the order in which they
    // arrived.
    std::stable_sort(customers.begin(), customers.end(),
        [](const Customer &a, const Customer &b) { return a.createdAt > b.createdAt; });
    if (customers.size() > count)
        customers.resize(count);
    return customers;
}

QCoro::Task<void> CustomerSelection::loadRecent()
{
    auto alive = core::aliveGuard(this);
    // The local copy keeps the service alive through the wait even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<CustomerService> service = m_service;
    m_loading = true;
    ++m_fetchCount;
    notifyListeners();
    try {
        const PaginationResponse<Customer> page = co_await service->getCustomers(1, kRecentFetch);
        if (!alive)
            co_return;
        m_customers = newest(page.data(), kRecentShown);
        m_morePages = false; // the recent customers are never paged
        m_loading = false;
        notifyListeners();
    } catch (...) {
        // A failure can also arrive after the dialog has closed, so the check is repeated before
        // members are touched or the signal is sent.
        if (!alive)
            co_return;
        m_loading = false;
        notifyListeners();
        // The description is taken inside the catch block because it depends on the exception
        // being handled.
        Q_EMIT failed(QStringLiteral("ไม่สามารถโหลดข้อมูลลูกค้า: ") + describeCurrentFailure());
    }
}

void CustomerSelection::onSearchChanged(const QString &text)
{
    m_searchText = text;
    m_currentPage = 1;
    // The old results go at once, so the list is empty during the pause and does not show matches
    // for an earlier text.
    m_customers.clear();
    m_morePages = true;
    notifyListeners();
    if (text.isEmpty()) {
        core::runDetached(loadRecent(), QStringLiteral("CustomerSelection"));
        return;
    }
    // Each change waits on its own; only the one whose text is still current searches.
    QTimer::singleShot(kSearchPauseMs, this, [this, text] {
        if (m_searchText == text)
            core::runDetached(search(text, 1), QStringLiteral("CustomerSelection"));
    });
}

QCoro::Task<void> CustomerSelection::search(QString text, int page)
{
    if (text.isEmpty())
        co_return;
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<CustomerService> service = m_service;
    m_loading = true;
    ++m_fetchCount;
    notifyListeners();
    try {
        const PaginationResponse<Customer> answer = co_await service->getCustomers(page, kSearchPageSize, text);
        if (!alive)
            co_return;
        // Page 1 replaces the list and later pages extend it: two full pages give 40 customers.
        if (page == 1)
            m_customers = answer.data();
        else
            m_customers.append(answer.data());
        // The page number moves only on success, so after a failed page 3 it is still 2 and the
        // next scroll asks for page 3 again.
        m_currentPage = page;
        m_morePages = answer.pagination().hasNext();
        m_loading = false;
        notifyListeners();
    } catch (...) {
        if (!alive)
            co_return;
        m_loading = false;
        notifyListeners();
        Q_EMIT failed(QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure());
    }
}

void CustomerSelection::onScrolledToEnd()
{
    // The loading test keeps repeated scroll events from requesting the same page twice; the
    // recent list, which has no search text, is not extended.
    if (m_loading || !m_morePages || m_searchText.isEmpty())
        return;
    core::runDetached(search(m_searchText, m_currentPage + 1), QStringLiteral("CustomerSelection"));
}

QCoro::Task<void> CustomerSelection::choose(Customer customer)
{
    // Started without waiting for its end; only the re-pricing below is awaited.
    core::runDetached(m_cart.selectCustomer(customer), QStringLiteral("CustomerSelection"));
    if (customer.pricelistId)
        m_cart.setSelectedPricelist(customer.pricelistId, customer.pricelistName.value_or(QStringLiteral("ราคาพิเศษ")));
    else
        m_cart.setSelectedPricelist(std::nullopt, std::nullopt);
    try {
        co_await m_cart.recalculateCartPricesWithProducts(m_products.products());
    } catch (...) {
        // The cart reports its own re-pricing failures; the choice stands.
    }
}
