/*
 * Builds a JSON picture of the cart from the shared state and hands it to the one
 * CustomerDisplayManager, which owns the customer's window. Cart updates and payment announcements
 * are skipped while no window is open. A payment by QR code can also print a paper slip:
 * showPayment and sendBeamQRCode both end in _printQrSlip, where the shop's settings decide
 * whether anything is printed. The waiting methods take a guard on the holder before their first
 * wait, because the holder may be gone when they continue.
 */
#include "providers/selling/cart_display_push.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/owned_delay.h"
#include "providers/checkout/shop_qr_payment.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_state.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/printing/printer_service.h"
#include "services/selling/customer_display_manager.h"

#include <QJsonArray>

namespace {
const core::Logger kLog { QStringLiteral("CartProvider") };
} // namespace

CartDisplayPush::CartDisplayPush(CartHost &host, const CartState &state)
    : m_host(host)
    , m_state(state)
{
}

// The map is built anew from the state at each call, so whoever sends it must call this after the
// change it wants shown.
QJsonObject CartDisplayPush::cart() const
{
    QJsonArray items;
    for (const CartItem &line : m_state.items) {
        // A line without an image sends null under "imageUrl" instead of leaving the key out, so
        // every line has the same keys.
        const QJsonObject product {
            { QStringLiteral("id"), line.productId },
            { QStringLiteral("name"), line.productName },
            { QStringLiteral("sku"), QString() },
            { QStringLiteral("imageUrl"), line.imageUrl ? QJsonValue(*line.imageUrl) : QJsonValue(QJsonValue::Null) },
        };
        items.append(QJsonObject {
            { QStringLiteral("product"), product },
            { QStringLiteral("quantity"), line.quantity },
            { QStringLiteral("price"), line.price },
            { QStringLiteral("total"), line.total() },
        });
    }
    QJsonArray discounts;
    for (const Discount &discount : m_state.discounts)
        discounts.append(QJsonObject {
            { QStringLiteral("name"), discount.description }, { QStringLiteral("amount"), discount.amount } });
    const QJsonObject summary {
        { QStringLiteral("subtotal"), m_state.subtotal() },
        { QStringLiteral("tax"), m_state.tax() },
        { QStringLiteral("totalDiscount"), m_state.totalDiscount() },
        { QStringLiteral("grandTotal"), m_state.grandTotal() },
    };
    // One method name stands for the whole payment: with cash entered first and a card second,
    // cash is sent. The empty check comes first because constFirst() needs at least one payment.
    return QJsonObject {
        { QStringLiteral("items"), items },
        { QStringLiteral("discounts"), discounts },
        { QStringLiteral("summary"), summary },
        { QStringLiteral("paymentMethod"),
            m_state.payments.isEmpty() ? QJsonValue(QJsonValue::Null)
                                       : QJsonValue(m_state.payments.constFirst().methodName) },
    };
}

// The test is whether the manager has a window id, not what the id is, so an id of 0 would count
// as open too.
bool CartDisplayPush::isActive() const
{
    return CustomerDisplayManager::instance().windowId().has_value();
}

QCoro::Task<bool> CartDisplayPush::hasSecondaryDisplay() const
{
    co_return CustomerDisplayManager::instance().isSecondaryDisplayAvailable();
}

void CartDisplayPush::sync()
{
    if (!isActive())
        return;
    try {
        CustomerDisplayManager &display = CustomerDisplayManager::instance();
        display.hideIdleScreen();
        display.sendCartUpdate(cart());
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error syncing to customer display: ") + QString::fromUtf8(error.what()));
    }
}

// The name is taken by value because the coroutine may still run after the caller's string is
// gone.
QCoro::Task<void> CartDisplayPush::showPayment(QString methodName, double amount)
{
    if (!isActive())
        co_return;
    auto alive = core::aliveGuard(m_host.hostObject());
    try {
        CustomerDisplayManager::instance().showPayment();
        // Case and spaces are dropped before the match, so "Prompt Pay" becomes "promptpay" and
        // goes on to the slip. "Cash" stops here, with the payment already announced on the
        // display.
        QString compact = methodName.toLower();
        compact.remove(QLatin1Char(' '));
        if (!m_host.settingsProvider() || !compact.contains(QStringLiteral("prompt")))
            co_return;
        // The mode picks the title of the slip; with a mode other than these two no slip is
        // printed.
        const QString mode = m_host.settingsProvider()->qrCodeMode().toLower();
        if (mode == u"promptpay")
            co_await _printQrSlip(QStringLiteral("PromptPay"), amount);
        else if (mode == u"maemanee")
            co_await _printQrSlip(QStringLiteral("MaeMaNee (SCB)"), amount);
    } catch (...) {
        if (alive)
            kLog.failure(QStringLiteral("Error showing payment on customer display: ") + describeCurrentFailure());
    }
}

void CartDisplayPush::hidePayment()
{
    if (isActive())
        CustomerDisplayManager::instance().hidePayment();
}

// Shows the code at once, waits slipDelay, then prints the slip if the payment is still awaited. A
// payment settled during the delay therefore uses no paper.
QCoro::Task<void> CartDisplayPush::sendBeamQRCode(
    QString qrData, double amount, std::function<bool()> stillWaiting, std::chrono::milliseconds slipDelay)
{
    if (qrData.trimmed().isEmpty())
        co_return;
    auto alive = core::aliveGuard(m_host.hostObject());
    try {
        CustomerDisplayManager::instance().showBeamQRCode(qrData, amount);
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error sending Beam QR to customer display: ") + QString::fromUtf8(error.what()));
        // A code that could not be shown gets no slip either.
        co_return;
    }
    co_await core::OwnedDelay { m_host.hostObject(), slipDelay };
    // The holder is tested first, so stillWaiting is not called once the holder is gone. An empty
    // stillWaiting counts as still waiting.
    if (!alive || (stillWaiting && !stillWaiting()))
        co_return;
    co_await _printQrSlip(QStringLiteral("Beam"), amount);
}

// Both settings switches must be on, otherwise it returns without a console line. Failures in
// rendering or printing are caught here, so they do not reach the payment steps that called it.
QCoro::Task<void> CartDisplayPush::_printQrSlip(QString title, double amount)
{
    QPointer<SettingsProvider> settings = m_host.settingsProvider();
    if (!settings || !settings->frontQrPayment() || !settings->enableQrPrint())
        co_return;
    try {
        const QString shopName = settings->getSettingValue(QStringLiteral("shop_name")).value_or(QString());
        const QList<QByteArray> images
            = co_await shopqr::renderSlip(QrPaymentSlipWidget(amount, shopName, title), *settings, nullptr);
        // The printer can refuse by answering false without throwing, so the answer is logged as
        // well as the exceptions.
        const bool printed = co_await PrinterService().printReceiptImage(3, images);
        if (printed)
            kLog.success(QStringLiteral("QR slip printed: ") + title);
        else
            kLog.failure(QStringLiteral("QR slip not printed: ") + title);
    } catch (...) {
        kLog.failure(QStringLiteral("Error printing QR slip: ") + describeCurrentFailure());
    }
}

QCoro::Task<void> CartDisplayPush::open(std::optional<CartUiContext> context)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    CustomerDisplayManager::ErrorNotice showError;
    if (context && context->showError) {
        // The notice keeps its own copy of the context, since the manager may call it after the
        // caller's is gone, and asks isAlive() each time before using the screen.
        showError = [lent = *context](const QString &text, int durationMs) {
            if (lent.isAlive())
                lent.showError(text, durationMs);
        };
    }
    // The cart map is made before the wait, so the window is given the cart as it was when opening
    // was asked.
    co_await CustomerDisplayManager::instance().openCustomerDisplay(showError, cart());
    if (!alive)
        co_return;
    if (m_host.settingsProvider() && m_host.settingsProvider()->idleScreenImageUrl().value_or(QString()).size() > 0)
        CustomerDisplayManager::instance().sendIdleConfig();
}
