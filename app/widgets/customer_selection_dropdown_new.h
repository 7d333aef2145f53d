#pragma once
// The counter's compact customer control: who the sale's customer is (or "เลือกลูกค้า"), a tap
// opens the customer selection dialog, and its close button clears the customer (the price list
// stays). It holds nothing of its own and follows the cart.
#include <QFrame>

namespace core {
class AppScope;
}
class CartProvider;
class QLabel;
class QToolButton;

class CustomerSelectionDropdownNew final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerSelectionDropdownNew)

public:
    explicit CustomerSelectionDropdownNew(core::AppScope &scope, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    core::AppScope &m_scope;
    CartProvider &m_cart;
    QLabel *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_divider = nullptr;
    QToolButton *m_clear = nullptr;
};
