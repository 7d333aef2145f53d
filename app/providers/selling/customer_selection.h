#pragma once
// What the customer choice of the counter decides: the ten newest customers on opening, the
// name-or-phone search after a 500 ms pause with its pages appended on scrolling, and what a
// chosen customer does to the cart (customer, its price list, re-priced lines). Owned by the
// selection dialog; fetch failures are told through `failed` for the dialog's red snack bar.
#include "core/change_notifier.h"
#include "models/customers/customer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

class CartProvider;
class CustomerService;
class ProductProvider;

class CustomerSelection final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerSelection)

public:
    static constexpr int kRecentFetch = 100;
    static constexpr int kRecentShown = 10;
    static constexpr int kSearchPageSize = 20;
    static constexpr int kSearchPauseMs = 500;

    CustomerSelection(CartProvider &cart, ProductProvider &products, QObject *parent = nullptr);
    ~CustomerSelection() override;

    const QString &searchText() const { return m_searchText; }
    int currentPage() const { return m_currentPage; }
    bool isLoading() const { return m_loading; }
    const QList<Customer> &customers() const { return m_customers; }
    bool hasMorePages() const { return m_morePages; }
    int fetchCount() const { return m_fetchCount; }

    QCoro::Task<void> loadRecent();
    // Every change of the search field's text.
    void onSearchChanged(const QString &text);
    QCoro::Task<void> search(QString text, int page);
    // The list was scrolled to its very end.
    void onScrolledToEnd();
    // Sets the customer and its price list on the cart and waits for the re-pricing.
    QCoro::Task<void> choose(Customer customer);

    // The newest `count` of `customers` by creation time.
    static QList<Customer> newest(QList<Customer> customers, int count);

Q_SIGNALS:
    void failed(const QString &message);

private:
    CartProvider &m_cart;
    ProductProvider &m_products;
    std::shared_ptr<CustomerService> m_service;
    QString m_searchText;
    int m_currentPage = 1;
    bool m_loading = false;
    QList<Customer> m_customers;
    bool m_morePages = true;
    int m_fetchCount = 0;
};
