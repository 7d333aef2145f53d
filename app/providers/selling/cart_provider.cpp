/*
 * Holds the sale in progress and ties its parts together over one CartState. The setters write
 * into that state and then notify, and the changed signal also leads to the keeper that stores the
 * cart on the device. Every change of customer made here goes through _changeCustomer, which takes
 * back package rights and point redemptions that belonged to someone else. Package usage is
 * written through _storePackageUsage, so that the state and its stored record move together.
 * Payment changes also sync the customer display.
 */
#include "providers/selling/cart_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/sales/sale_service.h"
#include "services/selling/kept_cart_store.h"
#include "services/settings/payment_method_service.h"
#include "services/storage/storage_service.h"

#include <QTimer>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

} // namespace

// Members are built in the order the header declares them, and each part takes references to
// earlier ones, so reordering the declarations can hand out unbuilt parts. The promotions lambda
// names m_discounts, which is built after m_pricing; that works because it is only called once a
// calculation runs.
CartProvider::CartProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_saleService(std::make_shared<SaleService>())
    , m_paymentMethodService(std::make_shared<PaymentMethodService>())
    , m_display(*this, m_state)
    , m_pricing(*this, m_state, m_saleService, kRecalculationPauseMs, m_display,
          [this] { m_discounts.applyAutomaticPromotions(); })
    , m_lines(*this, m_state, m_pricing)
    , m_discounts(*this, m_state, m_display, m_pricing, m_lines)
    , m_heldBills(*this, m_state, m_pricing)
    , m_afterEffects(*this)
    , m_pending(*this, m_state, m_saleService, kClockDrift, m_afterEffects, m_heldBills, m_pricing)
    , m_completion(*this, m_state, m_afterEffects, m_pending)
{
    // The keeper learns of changes through this signal, so a write to m_state without a
    // notification does not reach it this way.
    connect(this, &core::ChangeNotifier::changed, this, [this] { m_keeper.cartChanged(); });
}

QCoro::Task<int> CartProvider::restoreKeptCart()
{
    // A cart already in progress wins: the kept one is not taken, and the keeper is told of the
    // current cart instead.
    if (!m_state.items.isEmpty()) {
        m_keeper.cartChanged();
        co_return 0;
    }
    const std::optional<KeptCart> kept = m_keeper.takeKept();
    if (!kept)
        co_return 0;
    auto alive = core::aliveGuard(this);
    _takeSnapshot(kept->cart, false);
    // KeptCart carries the notes beside its bill, so the snapshot does not bring them and they are
    // set separately.
    m_state.saleNote1 = kept->saleNote1;
    m_state.saleNote2 = kept->saleNote2;
    notifyListeners();
    co_await m_pricing.calculateNow(true);
    if (!alive)
        co_return 0;
    co_return int(m_state.items.size());
}

CartProvider::~CartProvider() = default;

// ---- What the selling screen hands in ----

void CartProvider::setSettingsProvider(SettingsProvider *settings)
{
    m_settingsProvider = settings;
}

SettingsProvider *CartProvider::settingsProvider() const
{
    // The pointer is a QPointer, so this answers null once the settings provider has been
    // destroyed.
    return m_settingsProvider;
}

void CartProvider::setUiContext(std::optional<CartUiContext> context)
{
    m_uiContext = std::move(context);
}

std::optional<CartUiContext> CartProvider::uiContext() const
{
    // A context that is no longer alive counts as none, so callers need only test the optional.
    if (m_uiContext && m_uiContext->isAlive())
        return m_uiContext;
    return std::nullopt;
}

// ---- Customer, price list, points, payments ----

void CartProvider::_changeCustomer(std::optional<Customer> customer)
{
    // The old id is copied before the move overwrites the customer. From 7 to 7 the redemptions
    // stay; from 7 to 9, from 7 to none, or from none to 7 they are dropped. Notifying about the
    // new customer is left to the callers.
    const std::optional<qint64> before = m_state.customer ? std::optional<qint64>(m_state.customer->id) : std::nullopt;
    m_state.customer = std::move(customer);
    // Comes before the early return because the usage names its own customer and is checked
    // against that, not against the previous selection.
    _dropPackageUsageOfOtherCustomer();
    if (m_state.customer && before == m_state.customer->id)
        return;
    // Points are the customer's own: a redemption never follows the cart to another customer or
    // to none, and the total is worked out again without it.
    if (!m_discounts.dropPointsRedemptions())
        return;
    const QString text = QStringLiteral("ยกเลิกการใช้แต้มของลูกค้าเดิมแล้ว");
    kLog.warning(text);
    recalculateCart();
    if (const std::optional<CartUiContext> context = uiContext(); context && context->showWarning)
        context->showWarning(text, 4000);
    Q_EMIT pointsRedemptionDropped(text);
}

void CartProvider::setSelectedCustomer(std::optional<Customer> customer)
{
    _changeCustomer(std::move(customer));
    notifyListeners();
}

QCoro::Task<void> CartProvider::selectCustomer(std::optional<Customer> customer)
{
    _changeCustomer(std::move(customer));
    if (!m_state.pricelistId && (!m_state.customer || m_state.customer->pricelistId))
        m_pricing.relabelLines();
    // The zero timer delivers this on a later pass of the event loop, and having `this` as its
    // context cancels it if the provider is destroyed first.
    QTimer::singleShot(0, this, [this] { notifyListeners(); });
    co_return;
}

void CartProvider::clearCustomer()
{
    _changeCustomer(std::nullopt);
    notifyListeners();
}

void CartProvider::selectWorker(std::optional<Worker> worker)
{
    m_state.worker = std::move(worker);
    notifyListeners();
}

void CartProvider::setSaleNotes(std::optional<QString> note1, std::optional<QString> note2)
{
    m_state.saleNote1 = std::move(note1);
    m_state.saleNote2 = std::move(note2);
    notifyListeners();
}

void CartProvider::setDebtDueDate(std::optional<QString> dueDate)
{
    m_state.debtDueDate = std::move(dueDate);
    notifyListeners();
}

// Stores the choice only: lines already in the cart keep their prices and labels until they are
// repriced with their products.
void CartProvider::setSelectedPricelist(std::optional<qint64> id, std::optional<QString> name)
{
    m_state.pricelistId = id;
    m_state.pricelistName = std::move(name);
    notifyListeners();
}

// Adds to what is already to be deducted: 50 and then 30 makes 80.
void CartProvider::addDeductPoints(qint64 points)
{
    m_state.pointsToDeduct += points;
    notifyListeners();
}

void CartProvider::setReceivedAmount(double amount)
{
    m_state.receivedAmount = amount;
    notifyListeners();
}

void CartProvider::setPackageUsage(std::optional<QJsonObject> usage)
{
    _storePackageUsage(std::move(usage));
    notifyListeners();
}

void CartProvider::_storePackageUsage(std::optional<QJsonObject> usage)
{
    // The stored record is what completion sends; it always mirrors this cart's own.
    m_state.packageUsage = std::move(usage);
    // A storage failure is logged and goes no further; the cart keeps the usage in memory.
    try {
        if (m_state.packageUsage)
            StorageService::savePackageUsageTemp(*m_state.packageUsage);
        else if (StorageService::loadPackageUsageTemp())
            StorageService::clearPackageUsageTemp();
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Package usage not stored: ") + QString::fromUtf8(failure.what()));
    }
}

void CartProvider::_dropPackageUsageOfOtherCustomer()
{
    // Rights chosen for one customer never follow the cart to another.
    if (!m_state.packageUsage)
        return;
    // Usage whose customer_id gives no number counts as another customer's and is dropped, as is
    // usage for 7 when the cart has customer 9 or none.
    const std::optional<qint64> owner = _parseInt(m_state.packageUsage->value(u"customer_id"));
    if (!m_state.customer || !owner || *owner != m_state.customer->id)
        _storePackageUsage(std::nullopt);
}

void CartProvider::addPayment(qint64 methodId, const QString &methodName, double amount)
{
    m_state.payments.append(Payment { methodId, methodName, amount });
    notifyListeners();
    // Detached because this method is no coroutine; the payment is already in the state when the
    // display is synced.
    core::runDetached(m_display.showPayment(methodName, amount), QStringLiteral("CartProvider"));
    m_display.sync();
}

void CartProvider::removePayment(qsizetype index)
{
    // An index outside the list changes nothing and sends no notification.
    if (index < 0 || index >= m_state.payments.size())
        return;
    m_state.payments.removeAt(index);
    notifyListeners();
    m_display.hidePayment();
    m_display.sync();
}

void CartProvider::setPaymentAmountAt(qsizetype index, double amount)
{
    if (index < 0 || index >= m_state.payments.size())
        return;
    m_state.payments[index].amount = amount;
    notifyListeners();
    m_display.sync();
}

QCoro::Task<void> CartProvider::loadPaymentMethods()
{
    auto alive = core::aliveGuard(this);
    // The copy keeps the service alive during the request, even if the provider goes.
    const std::shared_ptr<PaymentMethodService> service = m_paymentMethodService;
    using Family = StorageService::Family;
    std::exception_ptr failure;
    try {
        if (!StorageService::isPaymentMethodsCacheExpired()) {
            QList<PaymentMethod> stored = StorageService::loadList<PaymentMethod>(Family::PaymentMethods);
            if (!stored.isEmpty()) {
                m_paymentMethods = std::move(stored);
                notifyListeners();
                co_return;
            }
        }
        QList<PaymentMethod> methods = co_await service->getActivePaymentMethods();
        if (!alive)
            co_return;
        m_paymentMethods = methods;
        // An empty answer is stored too, but the check above passes over an empty stored list, so
        // the next call asks the server again.
        StorageService::saveList(Family::PaymentMethods, methods);
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    const QString text = describeFailure(failure);
    kLog.failure(QStringLiteral("Failed to load payment methods: ") + text);
    // Set directly rather than through _setError, so the error and the fallback list reach the
    // listeners in the one notification at the end.
    m_state.errorMessage = QStringLiteral("Failed to load payment methods: ") + text;
    // Has its own try so that an unreadable store ends as a warning. With nothing usable stored,
    // the list already in memory stays.
    try {
        QList<PaymentMethod> stored = StorageService::loadList<PaymentMethod>(Family::PaymentMethods);
        if (!stored.isEmpty())
            m_paymentMethods = std::move(stored);
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Stored payment methods unreadable: ") + QString::fromUtf8(e.what()));
    }
    notifyListeners();
}

void CartProvider::_takeSnapshot(const HeldBill &bill, bool withPayments)
{
    m_state.take(bill, withPayments);
    // A bill without package usage also clears the stored record of the cart it replaces. No
    // notification is sent from here.
    _storePackageUsage(bill.packageUsage);
}

void CartProvider::_setError(const QString &message)
{
    m_state.errorMessage = message;
    notifyListeners();
}

QCoro::Task<void> CartProvider::clearCart()
{
    // Stopped first, so a calculation still waiting for its pause does not run on the emptied
    // cart.
    m_pricing.stop();
    m_state.clearSale();
    _storePackageUsage(std::nullopt);
    m_pending.cartCleared(); // a pending sale stays, but no later cart takes its place
    // Sent after all the resets, so listeners, the keeper among them, find the cart empty and no
    // longer tied to a pending sale.
    notifyListeners();
    m_display.hidePayment();
    m_display.sync();
    co_return;
}
