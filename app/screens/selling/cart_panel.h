#pragma once
// The cart column of the selling screen: the lines of the sale in progress as cards, the totals
// box and the checkout button. Holds no sale state: it reads CartProvider and sends every change
// back to it. It follows the cart by change: the lines are a list model whose rows change only
// where the cart's lines differ, painted as cards by their delegate; the totals' figures are
// updated in place. A tap on a line opens the line editor.
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace core {
class AppScope;
}
class CartLineModel;
class CartProvider;
class ProductProvider;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;
class SettingsProvider;

class CartPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanel)

public:
    // How long the list takes to scroll to a new line.
    static constexpr int kScrollMs = 300;

    CartPanel(core::AppScope &scope, std::function<void()> onCheckout, QWidget *parent = nullptr);

    // The lines as shown, one row a line in cart order (tests and screenshots read them).
    CartLineModel *lineModel() const { return m_model; }
    // The totals rows as shown, "label|amount" each (tests and screenshots read them).
    QStringList totalsRows() const { return m_rows; }
    // Opens the remove confirmation for the line; its answer removes the line.
    void confirmRemove(qsizetype index);
    // Removes the line and, when it was the last, writes the dubious-operation record.
    void removeLine(qsizetype index);
    // Opens the line editor for the line at `index`.
    void openEditor(qsizetype index);

private:
    // The remove question; a yes removes the line.
    QCoro::Task<void> askRemove(qsizetype index);
    // Follows the cart: only the rows of the lines that differ from what is shown change.
    void follow();
    void rebuildTotals();
    // Eases the list from where it is to its end, unless the cashier has scrolled since the change.
    void scrollToEnd();

    core::AppScope &m_scope;
    CartProvider &m_cart;
    ProductProvider &m_products;
    SettingsProvider &m_settings;
    std::function<void()> m_onCheckout;
    QListView *m_view = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
    CartLineModel *m_model = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_totals = nullptr;
    QVBoxLayout *m_totalsLayout = nullptr;
    QPushButton *m_checkout = nullptr;
    QStringList m_rows;
    bool m_keepEnd = false;
    // The totals box holds every row it can show, in their one order, made once: a change of the
    // figures or of which rows apply only sets texts and shows or hides rows, so a scan never
    // makes or polishes a widget there.
    struct TotalsSlot
    {
        int kind = 0;
        QWidget *row = nullptr; // the divider itself, for a divider
        QLabel *label = nullptr;
        QLabel *amount = nullptr;
    };
    void _buildTotals();
    QWidget *m_totalsBusy = nullptr;
    QList<TotalsSlot> m_totalsSlots;
};
