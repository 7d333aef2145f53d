#pragma once
// What the counter's price-list choice decides: its options ("ราคาปกติ" first, then each active
// list, loaded once), the list in effect, whether a pick needs the customer's consent first (a
// customer of another list is selected), and the re-pricing of the cart after a pick.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class CartProvider;
class ProductProvider;

class PricelistSelectorState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistSelectorState)

public:
    PricelistSelectorState(CartProvider &cart, ProductProvider &products, QObject *parent = nullptr);

    static QString normalName();
    // The option's "id", none for the normal price.
    static std::optional<qint64> idOf(const QJsonObject &option);

    const QList<QJsonObject> &options() const { return m_options; }
    bool isLoading() const { return m_loading; }
    std::optional<qint64> effectiveId() const;
    // Whether a pick of that id changes nothing.
    bool isInEffect(std::optional<qint64> id) const { return id == effectiveId(); }
    // The selected customer's name when the pick departs from that customer's list.
    std::optional<QString> mismatchedCustomer(std::optional<qint64> id) const;

    // Loads the options; a failure leaves none.
    QCoro::Task<void> loadOptions();
    // Puts the list into effect (dropping the customer first when asked) and prices the cart by
    // it; a failure of the pricing reaches only the console.
    QCoro::Task<void> apply(std::optional<qint64> id, bool dropCustomer);

private:
    QPointer<CartProvider> m_cart;
    QPointer<ProductProvider> m_products;
    QList<QJsonObject> m_options;
    bool m_loading = false;
};
