#pragma once
// The application-wide holder of the sale in progress: its lines, payments and discounts, the
// customer and price list, the last calculation of subtotal and VAT (on the device, the server
// only when that fails), the automatic promotions after each calculation, and the held bills.
// Every change notifies the screens.
#include "core/change_notifier.h"
#include "models/cart_calculation.h"
#include "models/customer.h"
#include "models/held_bill.h"
#include "models/payment_method.h"
#include "models/pending_sale.h"
#include "models/product.h"
#include "models/promotion.h"
#include "models/sale.h"
#include "models/sale_request.h"
#include "models/shop_settings.h"
#include "models/worker.h"
#include "providers/cart_ui_context.h"
#include "services/stored_list_memo.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PaymentMethodService;
struct PackageUsageRequest;
class CustomerPackageService;
class CustomerService;
class SaleService;
class SettingsProvider;

class CartProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartProvider)

public:
    explicit CartProvider(QObject *parent = nullptr);
    ~CartProvider() override;

    static constexpr int kRecalculationPauseMs = 300;

    // ---- State ----
    QList<CartItem> &items() { return m_items; }
    const QList<CartItem> &items() const { return m_items; }
    const QList<Payment> &payments() const { return m_payments; }
    const QList<Discount> &discounts() const { return m_discounts; }
    const std::optional<Customer> &selectedCustomer() const { return m_selectedCustomer; }
    const std::optional<qint64> &selectedPricelistId() const { return m_selectedPricelistId; }
    const std::optional<QString> &selectedPricelistName() const { return m_selectedPricelistName; }
    qint64 pointsToDeduct() const { return m_pointsToDeduct; }
    double receivedAmount() const { return m_receivedAmount; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isCalculating() const { return m_isCalculating; }
    const std::optional<CartCalculation> &lastCalculation() const { return m_lastCalculation; }
    const QList<HeldBill> &heldBills() const { return m_heldBills; }
    qint64 nextHoldNumber() const { return m_nextHoldNumber; }
    int heldBillsCount() const { return int(m_heldBills.size()); }
    bool hasHeldBills() const { return !m_heldBills.isEmpty(); }
    const QList<PaymentMethod> &paymentMethods() const { return m_paymentMethods; }
    // The package rights chosen for the point-discount lines, parked until the sale completes.
    const std::optional<QJsonObject> &packageUsage() const { return m_packageUsage; }
    // The key a package-usage record gains once a recorded sale used its rights: the sale's id
    // (null when the server gave none). A record whose post failed is kept, with it, among the
    // unsent ones and sent when the customer's next sale completes, for the sale that used the
    // rights (that next sale when the server gave no id).
    static inline const QString kUsedInRecordedSale = QStringLiteral("used_in_sale_id");

    std::optional<qint64> effectivePricelistId() const;
    std::optional<QString> effectivePricelistName() const;

    // ---- Totals (never rounded) ----
    double total() const; // the lines' price x quantity
    double subtotal() const;
    double tax() const; // the last calculation's VAT, 0 without one
    double totalDiscount() const;
    bool hasDiscount() const { return !m_discounts.isEmpty(); }
    double subtotalAfterDiscount() const;
    double taxAfterDiscount() const;
    double grandTotal() const { return subtotalAfterDiscount() + taxAfterDiscount(); }
    double totalPayments() const;
    bool canCheckout() const;
    // Why the cart cannot be checked out whatever is paid: a grand total below 0 (discounts beyond
    // what the lines leave, after a line was removed or lowered); none otherwise.
    std::optional<QString> checkoutRefusal() const;
    bool hasVatItems() const { return tax() > 0; }

    // ---- What the selling screen hands in when it loads (the stock check and the hints need
    // both; without them a new line is never refused) ----
    void setSettingsProvider(SettingsProvider *settings);
    SettingsProvider *settingsProvider() const;
    void setUiContext(std::optional<CartUiContext> context);
    std::optional<CartUiContext> uiContext() const;

    // ---- Lines ----
    // One unit, merged into the first plain line of the product (no packaging); refused, with
    // the cart unchanged, when the shop locks products out of stock and none is left.
    void addProduct(const Product &product);
    void addProductWithQuantity(const Product &product, double quantity);
    // Always a new line carrying those serial numbers.
    void addProductWithSerialNumbers(const Product &product, const QStringList &serialNumbers, double quantity);
    void addItem(qint64 productId, const QString &productName, bool useTax, double price);
    // True, with the cashier told (errorMessage and the red message) and a console line, when a
    // line at this price may not be added: below 0 or not a number. The add operations ask it;
    // code that appends lines itself asks it first.
    bool refusesPrice(const QString &productName, double price);
    void updateItemQuantity(qint64 productId, double quantity);
    void removeItem(qint64 productId);
    void updateItemQuantityAt(qsizetype index, double quantity);
    void removeItemAt(qsizetype index);
    void updateItemPackagingAt(qsizetype index, std::optional<double> price, qint64 packagingId,
        std::optional<QString> packagingName, double pricePerPackage, double quantityPerPackage);
    void updateItemSerialNumbers(qint64 productId, const QStringList &serialNumbers);
    // The line itself gets the serial numbers and their count as its quantity: two lines of one
    // serial product are edited one by one.
    void updateItemSerialNumbersAt(qsizetype index, const QStringList &serialNumbers);
    void updateItemOrderNoteAt(qsizetype index, std::optional<QString> note);

    // ---- Customer, price list, points, payments ----
    void setSelectedCustomer(std::optional<Customer> customer);
    // Sets the customer; without a chosen price list, and for no customer or one with a price
    // list, the lines are relabelled with the effective price list (prices unchanged). Listeners
    // hear of it after the next frame.
    QCoro::Task<void> selectCustomer(std::optional<Customer> customer);
    void clearCustomer();
    void selectWorker(std::optional<Worker> worker);
    void clearWorker() { selectWorker(std::nullopt); }
    const std::optional<Worker> &selectedWorker() const { return m_selectedWorker; }
    void setSaleNotes(std::optional<QString> note1, std::optional<QString> note2);
    const std::optional<QString> &saleNote1() const { return m_saleNote1; }
    const std::optional<QString> &saleNote2() const { return m_saleNote2; }
    void setDebtDueDate(std::optional<QString> dueDate);
    const std::optional<QString> &debtDueDate() const { return m_debtDueDate; }
    void setSelectedPricelist(std::optional<qint64> id, std::optional<QString> name);
    // Re-prices the lines of these products by the effective price list, then calculates at once.
    // Packaging lines keep their package price.
    QCoro::Task<void> recalculateCartPricesWithProducts(QList<Product> products);
    void addDeductPoints(qint64 points);
    // The line a points-for-a-product redemption adds (one unit, merged as addItem merges).
    struct RedeemedLine
    {
        qint64 productId = 0;
        QString productName;
        bool useTax = true;
        double price = 0;
    };
    // A points redemption, all or nothing: the line (when given), the promotion's discount and the
    // points to deduct. The discount must be above 0 and within the total that includes the
    // line, less the discounts already given; otherwise nothing changes and errorMessage says why.
    bool redeemPoints(const QString &description, qint64 promotionId, double amount, qint64 points,
        std::optional<RedeemedLine> line = std::nullopt);
    void setReceivedAmount(double amount);
    void setPackageUsage(std::optional<QJsonObject> usage);
    void addPayment(qint64 methodId, const QString &methodName, double amount);
    void removePayment(qsizetype index);
    // The stored list while it is fresh and not empty, else the server's active list (stored
    // again). Never throws: a failure sets errorMessage and falls back to a stored list of any age.
    QCoro::Task<void> loadPaymentMethods();

    // ---- Discounts: none may take the grand total below zero ----
    void addPercentageDiscount(double percent);
    void addAmountDiscount(double amount);
    void addPromotionDiscount(const QString &description, std::optional<qint64> promotionId, double amount);
    void removeDiscount(qsizetype index);
    // Removes the lines `replaced` picks and appends `added` as they are (a package's rights),
    // then notifies once; no recalculation.
    void replaceDiscounts(const std::function<bool(const Discount &)> &replaced, const QList<Discount> &added);

    QCoro::Task<void> clearCart();

    // ---- Calculation ----
    // Restarts the 300 ms pause; when it ends the cart is calculated with the automatic pass.
    void recalculateCart();
    QCoro::Task<void> recalculateCartImmediate(bool calculateAutoPromotion = true);

    // ---- Held bills ----
    QCoro::Task<void> initializeHeldBills();
    QCoro::Task<bool> holdCurrentBill();
    QCoro::Task<bool> resumeHeldBill(qint64 holdNumber);
    QCoro::Task<bool> deleteHeldBill(qint64 holdNumber);

    // ---- Completion of the sale ----
    bool isProcessing() const { return m_isProcessing; }
    // The after-effects of the last completed sale that failed (the sale itself stands).
    const QStringList &afterEffectFailures() const { return m_afterEffectFailures; }
    // The credit-balance payments are covered by the customer's wallet; otherwise errorMessage says why.
    QCoro::Task<bool> validateCreditBalance();
    // Validates, posts the sale, runs the after-effects and clears the cart; none (with
    // errorMessage) when refused or when the post failed. Refused while a sale is being posted.
    QCoro::Task<std::optional<Sale>> completeSale(std::optional<qint64> shiftId);
    static std::optional<qint64> _parseInt(const QJsonValue &value);
    static std::optional<double> _parseDouble(const QJsonValue &value);

    // ---- The pending sale: one checkout ends as exactly one sale, across lost answers and
    // restarts. completeSale writes it before posting and settles it as the answer says. ----
    enum class PendingOutcome { None, Recorded, Restored, Unresolved };
    // How long the device's and the server's clocks may differ when a sale is looked up.
    static constexpr std::chrono::seconds kClockDrift { 120 };
    // Settles a sale left pending by an earlier run, before the counter takes a new one:
    // recorded -> its remaining after-effects run once and it becomes recoveredSale (for its
    // receipt); not recorded -> its cart comes back (parked as a held bill when another cart is in
    // progress); not known (the look-up failed) -> it stays, errorMessage says so.
    QCoro::Task<PendingOutcome> resolvePendingSale();
    bool hasPendingSale() const { return m_pending.has_value(); }
    // The sale an earlier run recorded, whose receipt was not yet printed.
    const std::optional<Sale> &recoveredSale() const { return m_recoveredSale; }
    void forgetRecoveredSale() { m_recoveredSale.reset(); }
    // After an answer that was not definite: what the checkout did about it (found the sale
    // recorded, or posted it again with its key), for the cashier.
    const std::optional<QString> &saleNotice() const { return m_saleNotice; }
    // The completed sale's receipt is done (printed, or none to print): its record goes.
    void finishPendingSale();

    // Product names for the promotions' descriptions (the selling screen's catalogue); none
    // until the screen hands one in.
    void setProductNameLookup(std::function<std::optional<QString>(qint64)> lookup);

    // ---- Customer display (the second window that faces the customer) ----
    static constexpr std::chrono::milliseconds kBeamSlipDelay { 12000 };
    // The cart as the display reads it: "items", "discounts", "summary", "paymentMethod".
    QJsonObject customerDisplayCart() const;
    // True once a display window was opened in this run (closing it by hand is not noticed).
    bool isCustomerDisplayActive() const;
    QCoro::Task<bool> hasSecondaryDisplay() const;
    // Opens one more display window and sends it the cart; a failure shows on the context.
    QCoro::Task<void> openCustomerDisplay(std::optional<CartUiContext> context);
    // The payment gateway's QR code for the display; the "Beam" QR slip prints 12 s later, and
    // only while `stillWaiting` says a sale still waits for this QR: a slip printed after the sale
    // was paid or the checkout closed could be paid by a customer with nothing to pay for.
    QCoro::Task<void> sendBeamQRCodeToDisplay(QString qrData, double amount, std::function<bool()> stillWaiting = {});

Q_SIGNALS:
    // The automatic promotions' hints, after the frame, while the selling screen's context lives
    // (its orange message shows them too).
    void promotionHints(const QString &text);

private:
    QCoro::Task<void> _performCalculation(bool calculateAutoPromotion);
    QCoro::Task<void> _performLocalCalculation();
    QCoro::Task<void> _performApiCalculation();
    void _calculateAutomaticPromotion();
    double _discountBase() const; // the gross total before any discount
    double _grossWith(const std::optional<RedeemedLine> &line); // calculated afresh, the line included
    bool _refuseDiscount(double amount);
    void _setError(const QString &message);
    void _storePackageUsage(std::optional<QJsonObject> usage);
    void _dropPackageUsageOfOtherCustomer();
    void _saveHeldBills();
    void _recalculateCartPrices();
    double _calculateEffectivePrice(const Product &product) const;
    CartItem _lineFor(const Product &product, double quantity) const;
    void _addProductLine(const Product &product, double quantity, bool merge);
    bool _checkStockBeforeAdd(const Product &product, double quantityToAdd = 1);
    bool _stockLockEnabled() const;
    void _syncToCustomerDisplay();
    QCoro::Task<void> _showPaymentOnCustomerDisplay(QString methodName, double amount);
    void _hidePaymentOnCustomerDisplay();
    QCoro::Task<void> _printQrSlip(QString title, double amount);

    std::shared_ptr<SaleService> m_saleService;
    std::shared_ptr<PaymentMethodService> m_paymentMethodService;
    QPointer<SettingsProvider> m_settingsProvider;
    std::optional<CartUiContext> m_uiContext;
    QList<PaymentMethod> m_paymentMethods;
    QList<CartItem> m_items;
    QList<Payment> m_payments;
    QList<Discount> m_discounts;
    std::optional<Customer> m_selectedCustomer;
    std::optional<Worker> m_selectedWorker;
    std::optional<QString> m_saleNote1;
    std::optional<QString> m_saleNote2;
    std::optional<QString> m_debtDueDate;
    std::optional<qint64> m_selectedPricelistId;
    std::optional<QString> m_selectedPricelistName;
    qint64 m_pointsToDeduct = 0;
    double m_receivedAmount = 0;
    std::optional<QJsonObject> m_packageUsage;
    std::optional<QString> m_errorMessage;
    bool m_isCalculating = false;
    std::optional<CartCalculation> m_lastCalculation;
    QTimer m_recalculationTimer;
    QList<HeldBill> m_heldBills;
    QJsonArray m_unreadableHeldBills; // stored bills that cannot be read, written back as they were
    qint64 m_nextHoldNumber = 1;
    bool m_heldBillsInitialized = false;
    std::function<std::optional<QString>(qint64)> m_productName;
    StoredListMemo<ShopSettings> m_shopSettings { StorageService::Family::ShopSettings };
    StoredListMemo<Promotion> m_promotions { StorageService::Family::Promotions };

    bool _settingOn(const QString &name) const;
    std::optional<QString> _checkPromotionPackageBeforeCheckout() const;
    std::optional<QString> _refusalBeforeSale(double total, double received) const;
    SaleRequest _saleRequest(std::optional<qint64> shiftId, double total, double received) const;
    QCoro::Task<QStringList> _handleCreditBalanceTopUp(Sale sale);
    QCoro::Task<QStringList> _handleCreditBalanceDeduction(Sale sale);
    QCoro::Task<QStringList> _createCustomerPackageAfterSale(Sale sale, bool hadCustomer);
    QCoro::Task<QStringList> _usePackageRightsAfterSale(Sale sale);
    static QCoro::Task<QStringList> _sendUnsentPackageUsage(
        std::shared_ptr<CustomerPackageService> service, qint64 customerId, std::optional<qint64> saleId);
    static PackageUsageRequest _packageUsageRequest(const QJsonObject &record, qint64 saleId);
    QCoro::Task<QStringList> _deductStockAfterSale(QList<CartItem> lines);
    QCoro::Task<void> _sendTelegramOutOfStockAlert(QList<QJsonObject> warnings);

    QCoro::Task<Sale> _postPendingSale(SaleRequest request);
    QCoro::Task<Sale> _postWithKey(bool lookUpFirst);
    QCoro::Task<std::optional<Sale>> _lookUpPendingSale(PendingSale pending);
    QCoro::Task<PendingOutcome> _settlePendingSale();
    QCoro::Task<QStringList> _runAfterEffects();
    void _noteRecorded(const Sale &sale);
    void _dropPendingSale();
    HeldBill _cartSnapshot() const;
    // Puts a stored cart back as the cart in progress (its payments only when asked), unpriced.
    void _takeSnapshot(const HeldBill &bill, bool withPayments);
    QCoro::Task<void> _restoreCart(HeldBill cart);
    std::optional<PendingSale> m_pending;
    bool m_pendingLoaded = false;
    bool m_pendingIsThisCart = false; // the cart on the counter is the pending sale's, untouched since
    std::optional<Sale> m_recoveredSale;
    std::optional<QString> m_saleNotice;
    QList<qint64> m_recordedSaleIds; // sales this run recorded: never taken for a pending one

    std::shared_ptr<CustomerService> m_customerService;
    std::shared_ptr<CustomerPackageService> m_packageService;
    bool m_isProcessing = false;
    QStringList m_afterEffectFailures;
};
