/*
 * Keeps one tool button in step with two flags held here and the cart's live answer on whether the
 * customer display is open. Construction shows the waiting look and starts the display check
 * detached; its result, and later each opening attempt, ends in _update(). Both coroutines take an
 * alive guard before their await and touch no member after it if this object has gone.
 */
#include "screens/selling/customer_display_button.h"

#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "theme/app_theme.h"

#include <QToolButton>

CustomerDisplayButton::CustomerDisplayButton(
    QToolButton *button, CartProvider &cart, std::function<void(const QString &)> showSuccess)
    : QObject(button)
    , m_button(button)
    , m_cart(cart)
    , m_showSuccess(std::move(showSuccess))
{
    connect(m_button, &QToolButton::clicked, this,
        [this] { core::runDetached(openCustomerDisplay(), QStringLiteral("CustomerDisplayButton")); });
    _update();
    core::runDetached(_checkSecondaryDisplay(), QStringLiteral("CustomerDisplayButton"));
}

QCoro::Task<void> CustomerDisplayButton::_checkSecondaryDisplay()
{
    auto alive = core::aliveGuard(this);
    const bool available = co_await m_cart.hasSecondaryDisplay();
    if (!alive)
        co_return;
    m_hasSecondaryDisplay = available;
    m_checking = false;
    _update();
}

QCoro::Task<void> CustomerDisplayButton::openCustomerDisplay()
{
    // Tested here as well because callers can reach this public method without the button, whose
    // disabled state covers the same cases.
    if (m_checking || !m_hasSecondaryDisplay || m_cart.isCustomerDisplayActive())
        co_return;
    auto alive = core::aliveGuard(this);
    m_button->setEnabled(false);
    co_await m_cart.openCustomerDisplay(m_cart.uiContext());
    if (!alive)
        co_return;
    _update();
    // An attempt that leaves the display closed shows no message, and _update() has already
    // enabled the button for another try.
    if (m_cart.isCustomerDisplayActive() && m_showSuccess)
        m_showSuccess(QStringLiteral("✅ เปิดจอลูกค้าสำเร็จ"));
}

void CustomerDisplayButton::_update()
{
    const bool open = m_cart.isCustomerDisplayActive();
    QString icon = QStringLiteral("tv_off");
    QString tip = QStringLiteral("ไม่พบจอที่สอง");
    if (m_checking) {
        icon = QStringLiteral("hourglass_empty");
        tip = QString();
    } else if (m_hasSecondaryDisplay) {
        icon = open ? QStringLiteral("tv") : QStringLiteral("tv_off");
        tip = open ? QStringLiteral("จอลูกค้ากำลังแสดงผล") : QStringLiteral("เปิดจอลูกค้า");
    }
    m_button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_button->setToolTip(tip);
    m_button->setEnabled(!m_checking && m_hasSecondaryDisplay && !open);
}
