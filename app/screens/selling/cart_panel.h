#pragma once
// The cart column of the selling screen: the lines of the sale in progress as cards, the totals
// box and the checkout button. Holds no sale state: it reads CartProvider and sends every change
// back to it; rebuilt whenever the cart or the settings notify. CartItemCard shows one line and
// opens the line editor on a tap.
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QFrame>
#include <QWidget>
#include <functional>

namespace core {
class AppScope;
}
class CartProvider;
class ProductProvider;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SettingsProvider;

class CartItemCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartItemCard)

public:
    CartItemCard(const CartItem &item, qsizetype index, std::function<void()> onRemove,
        std::function<void(double)> onQuantityChanged, std::function<void(CartItemCard *)> onTap,
        QWidget *parent = nullptr);

    const CartItem &item() const { return m_item; }
    qsizetype index() const { return m_index; }
    void remove() const { m_onRemove(); }
    void changeQuantity(double quantity) const { m_onQuantityChanged(quantity); }
    QString quantityChipText() const;
    QString unitPriceText() const;
    QString totalText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CartItem m_item;
    qsizetype m_index;
    std::function<void()> m_onRemove;
    std::function<void(double)> m_onQuantityChanged;
    std::function<void(CartItemCard *)> m_onTap;
};

class CartPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanel)

public:
    CartPanel(core::AppScope &scope, std::function<void()> onCheckout, QWidget *parent = nullptr);

    QList<CartItemCard *> cards() const;
    // The totals rows as shown, "label|amount" each (tests and screenshots read them).
    QStringList totalsRows() const { return m_rows; }
    // Opens the remove confirmation for the line; its answer removes the line.
    void confirmRemove(qsizetype index);
    // Removes the line and, when it was the last, writes the dubious-operation record.
    void removeLine(qsizetype index);
    // Opens the line editor for a card.
    void openEditor(CartItemCard *card);

private:
    // The remove question; a yes removes the line.
    QCoro::Task<void> askRemove(qsizetype index);
    void rebuild();
    void rebuildTotals();
    void scrollToEnd();

    core::AppScope &m_scope;
    CartProvider &m_cart;
    ProductProvider &m_products;
    SettingsProvider &m_settings;
    std::function<void()> m_onCheckout;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_lines = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_totals = nullptr;
    QVBoxLayout *m_totalsLayout = nullptr;
    QPushButton *m_checkout = nullptr;
    QStringList m_rows;
};
