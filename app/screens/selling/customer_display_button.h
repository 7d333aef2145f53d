#pragma once
// The counter's customer-display button: while the check for a second display runs it waits;
// with one it opens the display window ("เปิดจอลูกค้า") and is disabled once the window is open
// ("จอลูกค้ากำลังแสดงผล"); without one it stays disabled ("ไม่พบจอที่สอง"). The check runs once
// per opening of the counter. Owned by the button it drives.
#include <QCoroTask>
#include <QObject>
#include <functional>

class CartProvider;
class QToolButton;

class CustomerDisplayButton final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayButton)

public:
    // `showSuccess` shows the counter's green message.
    CustomerDisplayButton(QToolButton *button, CartProvider &cart, std::function<void(const QString &)> showSuccess);

    bool isChecking() const { return m_checking; }
    bool hasSecondaryDisplay() const { return m_hasSecondaryDisplay; }
    // What the button does when clicked.
    QCoro::Task<void> openCustomerDisplay();

private:
    QCoro::Task<void> _checkSecondaryDisplay();
    void _update();

    QToolButton *m_button;
    CartProvider &m_cart;
    std::function<void(const QString &)> m_showSuccess;
    bool m_checking = true;
    bool m_hasSecondaryDisplay = false;
};
