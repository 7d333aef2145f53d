#pragma once
// The application-wide holder of the sale in progress, which every screen and the scanned-code
// road reach: the customer, worker, notes, points and payments itself, and through its parts the
// lines (CartLines), prices and calculation (CartPricing), discounts (CartDiscounts), held bills
// (CartHeldBills), completion (CartCompletion, CartPendingSale, CartAfterEffects) and the
// customer display (CartDisplayPush), all over one CartState; the parts reach the holder only as
// their CartHost. Every change notifies the screens.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/settings/payment_method.h"
#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_completion.h"
#include "providers/selling/cart_discounts.h"
#include "providers/selling/cart_display_push.h"
#include "providers/selling/cart_held_bills.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_keeper.h"
#include "providers/selling/cart_lines.h"
#include "providers/selling/cart_pending_sale.h"
#include "providers/selling/cart_pricing.h"
#include "providers/selling/cart_state.h"
#include "providers/selling/cart_ui_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PaymentMethodService;
class ProductProvider;
class SaleService;
class SettingsProvider;

class CartProvider final : public core::ChangeNotifier, private CartHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartProvider)

public:
    explicit CartProvider(QObject *parent = nullptr);
    ~CartProvider() override;

    static constexpr int kRecalculationPauseMs = 300;

    // ---- State ----
    QList<CartItem> &items() { return m_state.items; }
    const QList<CartItem> &items() const { return m_state.items; }
    const QList<Payment> &payments() const { return m_state.payments; }
    const QList<Discount> &discounts() const { return m_state.discounts; }
    const std::optional<Customer> &selectedCustomer() const { return m_state.customer; }
    const std::optional<qint64> &selectedPricelistId() const { return m_state.pricelistId; }
    const std::optional<QString> &selectedPricelistName() const { return m_state.pricelistName; }
    qint64 pointsToDeduct() const { return m_state.pointsToDeduct; }
    double receivedAmount() const { return m_state.receivedAmount; }
    const std::optional<QString> &errorMessage() const { return m_state.errorMessage; }
    bool isCalculating() const { return m_state.isCalculating; }
    const std::optional<CartCalculation> &lastCalculation() const { return m_state.lastCalculation; }
    const QList<HeldBill> &heldBills() const { return m_heldBills.bills(); }
    qint64 nextHoldNumber() const { return m_heldBills.nextHoldNumber(); }
    int heldBillsCount() const { return int(heldBills().size()); }
    bool hasHeldBills() const { return !heldBills().isEmpty(); }
    const QList<PaymentMethod> &paymentMethods() const { return m_paymentMethods; }
    // The package rights chosen for the point-discount lines, parked until the sale completes.
    const std::optional<QJsonObject> &packageUsage() const { return m_state.packageUsage; }

    std::optional<qint64> effectivePricelistId() const { return m_state.effectivePricelistId(); }
    std::optional<QString> effectivePricelistName() const { return m_state.effectivePricelistName(); }

    // ---- Totals (never rounded) ----
    double total() const { return m_state.total(); } // the lines' price x quantity
    double subtotal() const { return m_state.subtotal(); }
    double tax() const { return m_state.tax(); } // the last calculation's VAT, 0 without one
    double totalDiscount() const { return m_state.totalDiscount(); }
    bool hasDiscount() const { return !m_state.discounts.isEmpty(); }
    double subtotalAfterDiscount() const { return m_state.subtotalAfterDiscount(); }
    double recordedSubtotalAfterDiscount() const { return m_state.recordedSubtotalAfterDiscount(); }
    double recordedSubtotalBeforeDiscount() const { return m_state.recordedSubtotalBeforeDiscount(); }
    double taxAfterDiscount() const { return m_state.taxAfterDiscount(); }
    double grandTotal() const { return m_state.grandTotal(); }
    double totalPayments() const { return m_state.totalPayments(); }
    bool canCheckout() const { return m_state.canCheckout(); }
    // Why the cart cannot be checked out whatever is paid: a grand total below 0 (discounts beyond
    // what the lines leave, after a line was removed or lowered); none otherwise.
    std::optional<QString> checkoutRefusal() const { return m_state.checkoutRefusal(); }
    bool hasVatItems() const { return tax() > 0; }

    // ---- What the selling screen hands in when it loads (the stock check and the hints need
    // both; without them a new line is never refused) ----
    void setSettingsProvider(SettingsProvider *settings);
    SettingsProvider *settingsProvider() const override;
    void setUiContext(std::optional<CartUiContext> context);
    std::optional<CartUiContext> uiContext() const override;

    // ---- Lines ----
    // One unit, merged into the first plain line of the product (no packaging); refused, with
    // the cart unchanged, when the shop locks products out of stock and none is left.
    void addProduct(const Product &product) { m_lines.addProduct(product, 1, true); }
    // As addProduct, with that quantity; false when refused.
    bool addProductWithQuantity(const Product &product, double quantity)
    {
        return m_lines.addProduct(product, quantity, true);
    }
    // Always a new line carrying those serial numbers.
    void addProductWithSerialNumbers(const Product &product, const QStringList &serialNumbers, double quantity)
    {
        m_lines.addProductWithSerialNumbers(product, serialNumbers, quantity);
    }
    void addItem(qint64 productId, const QString &productName, bool useTax, double price)
    {
        m_lines.addItem(productId, productName, useTax, price);
    }
    // One package unit of a scanned package barcode at the unit's own price: one more on the line
    // of that product and unit, else a new line (labelled "พิเศษ" under a price list, which does not
    // reprice it). No stock check. False, with the cart unchanged, when the price is refused.
    bool addPackageUnit(const Product &product, const ProductPackaging &unit)
    {
        return m_lines.addPackageUnit(product, unit);
    }
    // A second weighing of a product adds to its first line, whatever that line's unit (no stock
    // check): false, with the cart unchanged, when the product has no line yet.
    bool addToFirstLineOf(qint64 productId, double quantity) { return m_lines.addToFirstLineOf(productId, quantity); }
    // True, with the cashier told (errorMessage and the red message) and a console line, when a
    // line at this price may not be added: below 0 or not a number. The add operations ask it;
    // code that appends lines itself asks it first.
    bool refusesPrice(const QString &productName, double price) { return m_lines.refusesPrice(productName, price); }
    void updateItemQuantity(qint64 productId, double quantity) { m_lines.updateQuantity(productId, quantity); }
    // Taken off by the cashier: a timer's bill on the line goes with it (dropBilledTimeNotHeld).
    void removeItem(qint64 productId);
    void updateItemQuantityAt(qsizetype index, double quantity) { m_lines.updateQuantityAt(index, quantity); }
    void removeItemAt(qsizetype index);
    void updateItemPackagingAt(qsizetype index, std::optional<double> price, qint64 packagingId,
        std::optional<QString> packagingName, double pricePerPackage, double quantityPerPackage)
    {
        m_lines.updatePackagingAt(
            index, price, packagingId, std::move(packagingName), pricePerPackage, quantityPerPackage);
    }
    void updateItemSerialNumbers(qint64 productId, const QStringList &serialNumbers)
    {
        m_lines.updateSerialNumbers(productId, serialNumbers);
    }
    // The line itself gets the serial numbers and their count as its quantity: two lines of one
    // serial product are edited one by one.
    void updateItemSerialNumbersAt(qsizetype index, const QStringList &serialNumbers)
    {
        m_lines.updateSerialNumbersAt(index, serialNumbers);
    }
    void updateItemOrderNoteAt(qsizetype index, std::optional<QString> note)
    {
        m_lines.updateOrderNoteAt(index, std::move(note));
    }

    // ---- Customer, price list, points, payments ----
    void setSelectedCustomer(std::optional<Customer> customer);
    // Sets the customer; without a chosen price list, and for no customer or one with a price
    // list, the lines are relabelled with the effective price list (prices unchanged). Listeners
    // hear of it after the next frame.
    QCoro::Task<void> selectCustomer(std::optional<Customer> customer);
    void clearCustomer();
    void selectWorker(std::optional<Worker> worker);
    void clearWorker() { selectWorker(std::nullopt); }
    const std::optional<Worker> &selectedWorker() const { return m_state.worker; }
    void setSaleNotes(std::optional<QString> note1, std::optional<QString> note2);
    const std::optional<QString> &saleNote1() const { return m_state.saleNote1; }
    const std::optional<QString> &saleNote2() const { return m_state.saleNote2; }
    void setDebtDueDate(std::optional<QString> dueDate);
    const std::optional<QString> &debtDueDate() const { return m_state.debtDueDate; }
    void setSelectedPricelist(std::optional<qint64> id, std::optional<QString> name);
    // Re-prices the lines of these products by the effective price list, then calculates at once.
    // Packaging lines keep their package price.
    QCoro::Task<void> recalculateCartPricesWithProducts(QList<Product> products)
    {
        return m_pricing.repriceWith(std::move(products));
    }
    void addDeductPoints(qint64 points);
    // The line a points-for-a-product redemption adds (one unit, merged as addItem merges).
    using RedeemedLine = CartDiscounts::RedeemedLine;
    // A points redemption, all or nothing: the line (when given), the promotion's discount and the
    // points to deduct. The discount must be above 0 and within the total that includes the
    // line, less the discounts already given; otherwise nothing changes and errorMessage says why.
    bool redeemPoints(const QString &description, qint64 promotionId, double amount, qint64 points,
        std::optional<RedeemedLine> line = std::nullopt)
    {
        return m_discounts.redeemPoints(description, promotionId, amount, points, line);
    }
    void setReceivedAmount(double amount);
    void setPackageUsage(std::optional<QJsonObject> usage);
    void addPayment(qint64 methodId, const QString &methodName, double amount);
    void removePayment(qsizetype index);
    // The payment at `index` now of `amount` (the checkout's typed payment following its field);
    // the customer display follows. An index outside the list: nothing.
    void setPaymentAmountAt(qsizetype index, double amount);
    // The stored list while it is fresh and not empty, else the server's active list (stored
    // again). Never throws: a failure sets errorMessage and falls back to a stored list of any age.
    QCoro::Task<void> loadPaymentMethods();

    // ---- Discounts: none may take the grand total below zero ----
    void addPercentageDiscount(double percent) { m_discounts.addPercentage(percent); }
    void addAmountDiscount(double amount) { m_discounts.addAmount(amount); }
    void addPromotionDiscount(const QString &description, std::optional<qint64> promotionId, double amount)
    {
        m_discounts.addPromotion(description, promotionId, amount);
    }
    void removeDiscount(qsizetype index) { m_discounts.remove(index); }
    // Removes the lines `replaced` picks and appends `added` as they are (a package's rights),
    // then notifies once; no recalculation.
    void replaceDiscounts(const std::function<bool(const Discount &)> &replaced, const QList<Discount> &added)
    {
        m_discounts.replace(replaced, added);
    }

    QCoro::Task<void> clearCart() override;

    // ---- Calculation ----
    // Restarts the 300 ms pause; when it ends the cart is calculated with the automatic pass.
    void recalculateCart() { m_pricing.schedule(); }
    QCoro::Task<void> recalculateCartImmediate(bool calculateAutoPromotion = true)
    {
        return m_pricing.calculateNow(calculateAutoPromotion);
    }

    // ---- Held bills ----
    QCoro::Task<void> initializeHeldBills() { return m_heldBills.initialize(); }
    QCoro::Task<bool> holdCurrentBill() { return m_heldBills.holdCurrent(); }
    QCoro::Task<bool> resumeHeldBill(qint64 holdNumber) { return m_heldBills.resume(holdNumber); }
    QCoro::Task<bool> deleteHeldBill(qint64 holdNumber);

    // ---- Completion of the sale ----
    bool isProcessing() const { return m_completion.isProcessing(); }
    // The after-effects of the last completed sale that failed (the sale itself stands).
    const QStringList &afterEffectFailures() const { return m_completion.afterEffectFailures(); }
    // The credit-balance payments are covered by the customer's wallet; otherwise errorMessage says why.
    QCoro::Task<bool> validateCreditBalance() { return m_completion.validateCreditBalance(); }
    // Validates, posts the sale, runs the after-effects and clears the cart; none (with
    // errorMessage) when refused or when the post failed. Refused while a sale is being posted.
    QCoro::Task<std::optional<Sale>> completeSale(std::optional<qint64> shiftId)
    {
        return m_completion.completeSale(shiftId);
    }
    static std::optional<qint64> _parseInt(const QJsonValue &value) { return CartAfterEffects::parseInt(value); }

    // ---- The pending sale: one checkout ends as exactly one sale, across lost answers and
    // restarts. completeSale writes it before posting and settles it as the answer says. ----
    using PendingOutcome = CartPendingSale::Outcome;
    // How far the server's clock is taken to be behind when a sale is looked up before any
    // answer told the difference (once one did, the measured difference is used, bounded to
    // KeyedWriteServers::kMaxClockOffset).
    static constexpr std::chrono::seconds kClockDrift { 120 };
    // Settles a sale left pending by an earlier run, before the counter takes a new one: it is
    // posted again with its key where the server honours keys, else looked up by its content.
    // Recorded -> its remaining after-effects run once and it becomes recoveredSale (for its
    // receipt); not recorded -> its cart comes back (parked as a held bill when another cart is in
    // progress) and keeps its key for the same sale paid again; not known (no definite answer,
    // the look-up failed) -> it stays, errorMessage says so.
    QCoro::Task<PendingOutcome> resolvePendingSale(std::optional<qint64> openShift = std::nullopt)
    {
        return m_pending.resolve(openShift);
    }
    bool hasPendingSale() const { return m_pending.hasPending(); }
    // The sale an earlier run recorded, whose receipt was not yet printed.
    const std::optional<Sale> &recoveredSale() const { return m_pending.recoveredSale(); }
    void forgetRecoveredSale() { m_pending.forgetRecoveredSale(); }
    // After an answer that was not definite: what the checkout did about it (found the sale
    // recorded, or posted it again with its key), for the cashier.
    const std::optional<QString> &saleNotice() const { return m_pending.saleNotice(); }
    // The earlier sales' after-effects the server refused when the counter's start sent them again.
    const QStringList &keptAfterEffectsRefused() const { return m_pending.keptRefused(); }
    // The completed sale's receipt is done (printed, or none to print): its record goes.
    void finishPendingSale() { m_pending.finish(); }

    // ---- The cart in progress, kept on the device as it changes (CartKeeper) ----
    // At the start of the counter, into an empty cart: the cart a killed or restarted run of the
    // same user rang up in the shift still open on this terminal. Answers its number of lines
    // (0: nothing restored).
    QCoro::Task<int> restoreKeptCart();
    // The kept cart goes: the one the counter started with was settled as a pending sale.
    void forgetKeptCart() { m_keeper.forget(); }
    // Every change so far is in the store (before something that must not outlive it is dropped).
    QCoro::Task<void> flushKeptCart() { return m_keeper.flush(); }

    // ---- A timer's billed time (ResourceTimerStore), kept until the sale that holds it ----
    // The products on a line of the cart, of a held bill or of the pending sale not yet recorded.
    QSet<qint64> productsHeld();
    // The cashier took the lines off by hand (a line, the clear button, a held bill deleted, the
    // cart made a quotation or replaced by one): a billed time whose product no longer is on any
    // line held goes.
    void dropBilledTimeNotHeld();
    // clearCart for the cashier's own clears, with dropBilledTimeNotHeld after it.
    QCoro::Task<void> clearCartByHand();
    // At the start of the counter, after the pending sale and the kept cart: each billed time on
    // no line held comes back into the cart as its product's hours, once; answers how many.
    QCoro::Task<int> restoreBilledTime(ProductProvider &products);

    // Product names for the promotions' descriptions (the selling screen's catalogue); none
    // until the screen hands one in.

    // ---- Customer display (the second window that faces the customer) ----
    static constexpr std::chrono::milliseconds kBeamSlipDelay { 12000 };
    // The cart as the display reads it: "items", "discounts", "summary", "paymentMethod".
    QJsonObject customerDisplayCart() const { return m_display.cart(); }
    // True once a display window was opened in this run (closing it by hand is not noticed).
    bool isCustomerDisplayActive() const { return m_display.isActive(); }
    QCoro::Task<bool> hasSecondaryDisplay() const { return m_display.hasSecondaryDisplay(); }
    // Opens one more display window and sends it the cart; a failure shows on the context.
    QCoro::Task<void> openCustomerDisplay(std::optional<CartUiContext> context)
    {
        return m_display.open(std::move(context));
    }
    // The payment gateway's QR code for the display; the "Beam" QR slip prints 12 s later, and
    // only while `stillWaiting` says a sale still waits for this QR: a slip printed after the sale
    // was paid or the checkout closed could be paid by a customer with nothing to pay for.
    QCoro::Task<void> sendBeamQRCodeToDisplay(QString qrData, double amount, std::function<bool()> stillWaiting = {})
    {
        return m_display.sendBeamQRCode(std::move(qrData), amount, std::move(stillWaiting), kBeamSlipDelay);
    }

Q_SIGNALS:
    // The automatic promotions' hints, after the frame, while the selling screen's context lives;
    // the selling screen shows them in its orange message.
    void promotionHints(const QString &text);
    // The points redemption of the customer just cleared or replaced was taken back; the selling
    // screen shows the text in its orange message.
    void pointsRedemptionDropped(const QString &text);

private:
    static std::optional<double> _parseDouble(const QJsonValue &value) { return CartAfterEffects::parseDouble(value); }

    // ---- What the parts ask of their host (they share m_state) ----
    QObject *hostObject() override { return this; }
    void notifyCartChanged() override { notifyListeners(); }
    void _setError(const QString &message) override;
    void announcePromotionHints(const QString &text) override { Q_EMIT promotionHints(text); }
    void _takeSnapshot(const HeldBill &bill, bool withPayments) override;

    void _storePackageUsage(std::optional<QJsonObject> usage);
    void _dropPackageUsageOfOtherCustomer();
    // Sets the customer; what was chosen for the one before (package rights, points) stays only
    // when it is the same customer.
    void _changeCustomer(std::optional<Customer> customer);

    std::shared_ptr<SaleService> m_saleService;
    std::shared_ptr<PaymentMethodService> m_paymentMethodService;
    QPointer<SettingsProvider> m_settingsProvider;
    std::optional<CartUiContext> m_uiContext;
    QList<PaymentMethod> m_paymentMethods;
    CartState m_state;
    // Each part is handed the parts made before it that it calls.
    CartDisplayPush m_display;
    CartPricing m_pricing;
    CartLines m_lines;
    CartDiscounts m_discounts;
    CartHeldBills m_heldBills;
    CartAfterEffects m_afterEffects;
    CartPendingSale m_pending;
    CartCompletion m_completion;
    CartKeeper m_keeper { m_state, m_pending }; // last: its final write ends before the parts go
};
