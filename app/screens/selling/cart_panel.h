#pragma once
// The cart column of the selling screen: the lines of the sale in progress as cards, the totals
// box and the checkout button. Holds no sale state: it reads CartProvider and sends every change
// back to it. It follows the cart by change: a card is kept per line, and a change makes, updates
// or drops only the cards of the lines that differ; the totals' figures are updated in place.
// CartItemCard shows one line and opens the line editor on a tap.
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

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
    CartItemCard(const CartItem &item, qsizetype index, std::function<void(qsizetype)> onRemove,
        std::function<void(qsizetype, double)> onQuantityChanged, std::function<void(CartItemCard *)> onTap,
        QWidget *parent = nullptr);

    const CartItem &item() const { return m_item; }
    qsizetype index() const { return m_index; }
    // Shows another line (or the same line changed) in place; the index follows the cart's.
    void setItem(const CartItem &item);
    void setIndex(qsizetype index) { m_index = index; }
    // Whether the card would look the same for both lines.
    static bool showsAlike(const CartItem &a, const CartItem &b);
    void remove() const { m_onRemove(m_index); }
    void changeQuantity(double quantity) const { m_onQuantityChanged(m_index, quantity); }
    QString quantityChipText() const;
    QString unitPriceText() const;
    QString totalText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _showItem();

    CartItem m_item;
    qsizetype m_index;
    std::function<void(qsizetype)> m_onRemove;
    std::function<void(qsizetype, double)> m_onQuantityChanged;
    std::function<void(CartItemCard *)> m_onTap;
    QLabel *m_name = nullptr;
    QLabel *m_serials = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_unit = nullptr;
    QLabel *m_total = nullptr;
    std::optional<bool> m_shownSpecial;
};

class CartPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanel)

public:
    CartPanel(core::AppScope &scope, std::function<void()> onCheckout, QWidget *parent = nullptr);

    QList<CartItemCard *> cards() const { return m_cards; }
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
    // Follows the cart: only the cards of the lines that differ from what is shown change.
    void follow();
    CartItemCard *_makeCard(const CartItem &item, qsizetype index);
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
    QList<CartItemCard *> m_cards;
    QStringList m_rows;
    // The totals box as built: the kinds of its rows (or -1 while calculating) and each row's
    // amount label, so a new figure in the same rows only sets a text.
    QList<int> m_rowKinds;
    QList<QLabel *> m_rowLabels;
    QList<QLabel *> m_rowAmounts;
};
