/*
 * Holds the sale in progress and keeps its figures in step with its lines. Edits to lines or
 * quantities change m_items, notify the listeners at once and restart a single-shot timer; when it
 * fires, _performCalculation stores a CartCalculation, made on the device or, if that throws, by
 * the sale service, and then the automatic promotions may rewrite m_discounts. The totals are
 * worked out on request from the lines, that stored calculation and the discounts, so subtotal and
 * VAT can trail an edit until the pause ends. The stock check and the promotion hints work only
 * after the settings provider and the UI context have been handed in. Coroutines that wait for a
 * server keep a guard on this object and leave its members alone once it is gone.
 */
#include "providers/cart_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "models/category.h"
#include "models/product_group.h"
#include "models/promotion.h"
#include "models/shop_settings.h"
#include "providers/settings_provider.h"
#include "services/api_exceptions.h"
#include "services/auto_promotion_engine.h"
#include "services/payment_method_service.h"
#include "services/sale_service.h"
#include "services/storage_service.h"
#include "utils/number_format.h"

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };
const QString kOwner = QStringLiteral("CartProvider");
const QString kRepriceFailed = QStringLiteral("ไม่สามารถคำนวณราคาใหม่ได้: ");
// Quantities are kilograms to three decimals at most, but their sums carry binary noise (0.1 + 0.2
// of a 0.3 kg stock leaves 5.6e-17, not 0): the stock check compares them with this slack.
constexpr double kQuantitySlack = 1e-9;

// Works for record types that have an id and a name. The first record with the id wins, and an
// unknown id gives no value instead of an empty name.
template <class T> std::optional<QString> nameIn(const QList<T> &records, qint64 id)
{
    for (const T &record : records) {
        if (record.id == id)
            return record.name;
    }
    return std::nullopt;
}

} // namespace

CartProvider::CartProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_saleService(std::make_shared<SaleService>())
    , m_paymentMethodService(std::make_shared<PaymentMethodService>())
{
    // Starting a running QTimer restarts it, so a burst of edits costs one calculation: edits at
    // 0, 100 and 200 ms lead to a single one at about 500 ms.
    m_recalculationTimer.setSingleShot(true);
    m_recalculationTimer.setInterval(kRecalculationPauseMs);
    // A timer's slot cannot await, so the coroutine is started detached; true asks for the
    // automatic promotions after the calculation.
    connect(&m_recalculationTimer, &QTimer::timeout, this,
        [this] { core::runDetached(_performCalculation(true), kOwner); });
}

CartProvider::~CartProvider() = default;

// A price list chosen at the counter goes before the customer's own; without either there is no
// list and products sell at their base price.
std::optional<qint64> CartProvider::effectivePricelistId() const
{
    if (m_selectedPricelistId)
        return m_selectedPricelistId;
    return m_selectedCustomer ? m_selectedCustomer->pricelistId : std::nullopt;
}

std::optional<QString> CartProvider::effectivePricelistName() const
{
    // The name follows the same precedence as the id. A chosen list without a name gives no name,
    // so the customer's list name is not shown for another list.
    if (m_selectedPricelistId)
        return m_selectedPricelistName;
    if (m_selectedCustomer && m_selectedCustomer->pricelistId)
        return m_selectedCustomer->pricelistName;
    return std::nullopt;
}

// ---- Totals ----

double CartProvider::total() const
{
    // Summed from the lines as they stand now, without waiting for a calculation.
    double sum = 0;
    for (const CartItem &item : m_items)
        sum += item.price * item.quantity;
    return sum;
}

// Falls back to the plain line sum until a calculation exists. After that the stored summary
// answers, even while a newer edit is still waiting for the timer.
double CartProvider::subtotal() const
{
    return m_lastCalculation ? m_lastCalculation->summary.subtotal : total();
}

double CartProvider::tax() const
{
    return m_lastCalculation ? m_lastCalculation->summary.tax : 0;
}

double CartProvider::totalDiscount() const
{
    double sum = 0;
    for (const Discount &discount : m_discounts)
        sum += discount.amount;
    return sum;
}

// Spreads the discounts over subtotal and VAT in proportion. With subtotal 100, VAT 7 and
// discounts of 10.70 the factor is 96.30 / 107 = 0.9, which leaves 90 here and 6.30 in
// taxAfterDiscount.
double CartProvider::subtotalAfterDiscount() const
{
    if (m_discounts.isEmpty())
        return subtotal();
    const double g = subtotal() + tax();
    // A gross of 0 cannot be divided by; the subtotal is then returned without the discounts.
    if (g == 0)
        return subtotal();
    return subtotal() * ((g - totalDiscount()) / g);
}

// Must use the same factor as subtotalAfterDiscount, because grandTotal adds the two and only then
// comes to the gross less the discounts.
double CartProvider::taxAfterDiscount() const
{
    if (m_discounts.isEmpty())
        return tax();
    const double g = subtotal() + tax();
    if (g == 0)
        return tax();
    return ((g - totalDiscount()) / g) * tax();
}

double CartProvider::totalPayments() const
{
    double sum = 0;
    for (const Payment &payment : m_payments)
        sum += payment.amount;
    return sum;
}

// The payments may fall one satang short, which absorbs rounding: for a total of 100.00, paying
// 99.99 passes and 99.98 does not. An empty cart cannot be checked out.
bool CartProvider::canCheckout() const
{
    return !m_items.isEmpty() && !checkoutRefusal()
        && numfmt::toSatang(totalPayments()) - numfmt::toSatang(grandTotal()) >= -1;
}

std::optional<QString> CartProvider::checkoutRefusal() const
{
    // The finite test comes first so that NaN or infinity is not converted to satang; such a total
    // is refused with the same text as a negative one.
    if (!std::isfinite(grandTotal()) || numfmt::toSatang(grandTotal()) < 0)
        return QStringLiteral("ยอดรวมติดลบ: ส่วนลดมากกว่ายอดสินค้าที่เหลือในตะกร้า กรุณาลบส่วนลดก่อนชำระเงิน");
    return std::nullopt;
}

// ---- What the selling screen hands in ----

void CartProvider::setSettingsProvider(SettingsProvider *settings)
{
    m_settingsProvider = settings;
}

SettingsProvider *CartProvider::settingsProvider() const
{
    return m_settingsProvider;
}

void CartProvider::setUiContext(std::optional<CartUiContext> context)
{
    m_uiContext = std::move(context);
}

// A stored context that no longer reports itself alive counts as none. Callers therefore ask again
// right before use instead of keeping an earlier answer.
std::optional<CartUiContext> CartProvider::uiContext() const
{
    if (m_uiContext && m_uiContext->isAlive())
        return m_uiContext;
    return std::nullopt;
}

// ---- Lines ----

double CartProvider::_calculateEffectivePrice(const Product &product) const
{
    // A list that has no price for this product falls through to the product's base price.
    if (const std::optional<qint64> list = effectivePricelistId()) {
        if (const std::optional<double> listed = product.getPriceFromPricelist(*list))
            return *listed;
    }
    return product.price;
}

CartItem CartProvider::_lineFor(const Product &product, double quantity) const
{
    const bool customerList = m_selectedCustomer && m_selectedCustomer->pricelistId;
    CartItem item;
    item.productId = product.id;
    item.productName = product.name;
    item.price = _calculateEffectivePrice(product);
    item.quantity = quantity;
    item.useTax = product.useTax;
    item.isWeight = product.isWeight;
    item.isSerial = product.isSerial;
    item.productType = product.productType;
    item.productGroupId = product.productGroupId;
    item.categoryId = product.categoryId;
    item.imageUrl = product.fullImageUrl();
    item.appliedPricelistId = effectivePricelistId();
    if (m_selectedPricelistName)
        item.pricelistName = m_selectedPricelistName;
    else if (customerList)
        item.pricelistName = QStringLiteral("Customer Pricelist");
    // Filled whenever a list is in force, even if the list has no price for this product; it then
    // equals the line's price.
    if (m_selectedPricelistId || customerList)
        item.originalPrice = product.price;
    return item;
}

bool CartProvider::refusesPrice(const QString &productName, double price)
{
    // A price of 0 is accepted. NaN and infinity are caught before the conversion to satang.
    if (std::isfinite(price) && numfmt::toSatang(price) >= 0)
        return false;
    const QString text = QStringLiteral("ราคาสินค้าไม่ถูกต้อง: ") + productName + QStringLiteral(" (")
        + (std::isfinite(price) ? numfmt::formatFixed(price, 2) : QStringLiteral("ไม่ใช่ตัวเลข"))
        + QStringLiteral(") ไม่ได้เพิ่มลงตะกร้า");
    kLog.warning(QStringLiteral("Line refused, its price is below 0 or not a number: ") + productName);
    _setError(text);
    // The error message is set with or without a screen; the pop-up is an addition for a screen
    // that is still alive.
    if (const std::optional<CartUiContext> context = uiContext(); context && context->showError)
        context->showError(text, 3000);
    return true;
}

void CartProvider::_addProductLine(const Product &product, double quantity, bool merge)
{
    // Both checks report their own refusal, so returning here is enough. They run before the first
    // change to m_items, which leaves the cart as it was.
    if (refusesPrice(product.name, _calculateEffectivePrice(product)) || !_checkStockBeforeAdd(product, quantity))
        return;
    if (merge) {
        for (CartItem &item : m_items) {
            // A packaging line is passed over because its quantity counts packages, while the
            // quantity added here is in base units. The line merged into keeps the price it
            // already has.
            if (item.productId == product.id && item.packagingId == 0) {
                item.quantity += quantity;
                recalculateCart();
                notifyListeners();
                return;
            }
        }
    }
    m_items.append(_lineFor(product, quantity));
    recalculateCart();
    notifyListeners();
}

void CartProvider::addProduct(const Product &product)
{
    _addProductLine(product, 1, true);
}

void CartProvider::addProductWithQuantity(const Product &product, double quantity)
{
    _addProductLine(product, quantity, true);
}

// Passes the same price and stock checks as a plain line. The quantity is taken as given and is
// not derived from the number of serial numbers.
void CartProvider::addProductWithSerialNumbers(
    const Product &product, const QStringList &serialNumbers, double quantity)
{
    if (refusesPrice(product.name, _calculateEffectivePrice(product)) || !_checkStockBeforeAdd(product, quantity))
        return;
    CartItem item = _lineFor(product, quantity);
    item.serialNumbers = serialNumbers;
    m_items.append(item);
    recalculateCart();
    notifyListeners();
}

// The lock needs both settings on; a setting that is absent counts as disabled and letter case is
// ignored. m_settingsProvider must not be null, which _checkStockBeforeAdd tests before calling.
bool CartProvider::_stockLockEnabled() const
{
    const auto enabled = [this](const QString &name) {
        return m_settingsProvider->getSettingValue(name).value_or(QStringLiteral("disabled")).toLower()
            == QStringLiteral("enabled");
    };
    return enabled(QStringLiteral("show_pos_stock")) && enabled(QStringLiteral("lock_zero_product"));
}

// A product whose stock is counted may not be sold past what the counter holds when the shop
// asks for it. Every line of the product counts in base units, packaging lines included, as the
// deduction after the sale takes them.
bool CartProvider::_checkStockBeforeAdd(const Product &product, double quantityToAdd)
{
    // Products of other types are not held to a stock figure.
    if (product.productType != Product::kGeneral)
        return true;
    const std::optional<CartUiContext> context = uiContext();
    // The order matters: _stockLockEnabled reads through m_settingsProvider, so the null test has
    // to come before it.
    if (!m_settingsProvider || !context || !_stockLockEnabled())
        return true;
    try {
        if (!context->stockQuantities)
            return true;
        const std::optional<double> stock = context->stockQuantities->getStockQuantity(product.id);
        // No figure for the product means its stock is unknown, which does not block the sale.
        if (!stock)
            return true;
        double inCart = 0;
        for (const CartItem &item : std::as_const(m_items)) {
            if (item.productId == product.id)
                inCart += item.actualStockDeduction();
        }
        const double remaining = *stock - inCart;
        // With a stock of 5 and 3 already in the cart, 2 remain: adding 2 passes, adding 3 is
        // refused. The first condition refuses once nothing is left, however small the quantity
        // asked for.
        if (remaining > kQuantitySlack && quantityToAdd <= remaining + kQuantitySlack)
            return true;
        const QString text = QStringLiteral("สินค้าหมด: ") + product.name + QStringLiteral(" (สต็อกคงเหลือ: ")
            + numfmt::formatFixed(*stock, 0) + u')';
        _setError(text);
        if (context->showError)
            context->showError(text, 3000);
        return false;
    } catch (const std::exception &e) {
        // A check that throws must not stop the counter from selling, so control falls through to
        // the accepting return.
        kLog.warning(QStringLiteral("Stock check failed, the line is added: ") + QString::fromUtf8(e.what()));
    }
    return true;
}

// Checks the price but not the stock. An existing line of the product gains one unit and keeps its
// own price, so the price passed in counts only for a new line.
void CartProvider::addItem(qint64 productId, const QString &productName, bool useTax, double price)
{
    if (refusesPrice(productName, price))
        return;
    for (CartItem &item : m_items) {
        if (item.productId == productId) {
            item.quantity += 1;
            recalculateCart();
            notifyListeners();
            return;
        }
    }
    CartItem item;
    item.productId = productId;
    item.productName = productName;
    item.useTax = useTax;
    item.price = price;
    item.quantity = 1;
    item.appliedPricelistId = m_selectedCustomer ? m_selectedCustomer->pricelistId : std::nullopt;
    m_items.append(item);
    recalculateCart();
    notifyListeners();
}

void CartProvider::updateItemQuantity(qint64 productId, double quantity)
{
    // Removal goes by product, whereas a positive quantity changes one line: with two lines of a
    // product, 0 removes both and 4 sets the first alone.
    if (quantity <= 0) {
        removeItem(productId);
        return;
    }
    for (CartItem &item : m_items) {
        if (item.productId == productId) {
            item.quantity = quantity;
            recalculateCart();
            notifyListeners();
            return;
        }
    }
}

void CartProvider::removeItem(qint64 productId)
{
    // removeIf returns how many lines went; with none there is nothing to announce or calculate.
    if (m_items.removeIf([productId](const CartItem &item) { return item.productId == productId; }) == 0)
        return;
    recalculateCart();
    notifyListeners();
}

// Addresses a single line, which matters when a product has several. An index outside the list is
// ignored without an error message.
void CartProvider::updateItemQuantityAt(qsizetype index, double quantity)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (quantity <= 0) {
        removeItemAt(index);
        return;
    }
    m_items[index].quantity = quantity;
    recalculateCart();
    notifyListeners();
}

// Leaves the discounts alone, so they can exceed what the remaining lines come to; checkoutRefusal
// then blocks the checkout.
void CartProvider::removeItemAt(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    recalculateCart();
    notifyListeners();
}

void CartProvider::updateItemPackagingAt(qsizetype index, std::optional<double> price, qint64 packagingId,
    std::optional<QString> packagingName, double pricePerPackage, double quantityPerPackage)
{
    if (index < 0 || index >= m_items.size())
        return;
    const CartItem &line = m_items.at(index);
    // An explicit price wins. Otherwise a packaging id other than 0 takes the package price, and
    // 0, which means no packaging, returns to the line's original price or keeps the current one
    // when none is recorded.
    const double newPrice
        = price ? *price : (packagingId != 0 ? pricePerPackage : line.originalPrice.value_or(line.price));
    // line refers into m_items itself. The right side of an assignment is evaluated first, so the
    // copy is complete before operator[] may detach the list and before the element is
    // overwritten.
    m_items[index]
        = line.copyWithPackaging(packagingId, std::move(packagingName), newPrice, pricePerPackage, quantityPerPackage);
    recalculateCart();
    notifyListeners();
}

// Changes the first line of the product only, and its quantity becomes the number of serial
// numbers. An empty list gives a quantity of 0 and the line stays.
void CartProvider::updateItemSerialNumbers(qint64 productId, const QStringList &serialNumbers)
{
    for (CartItem &item : m_items) {
        if (item.productId == productId) {
            item.serialNumbers = serialNumbers;
            item.quantity = serialNumbers.size();
            recalculateCart();
            notifyListeners();
            return;
        }
    }
}

void CartProvider::updateItemSerialNumbersAt(qsizetype index, const QStringList &serialNumbers)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].serialNumbers = serialNumbers;
    m_items[index].quantity = serialNumbers.size();
    recalculateCart();
    notifyListeners();
}

void CartProvider::updateItemOrderNoteAt(qsizetype index, std::optional<QString> note)
{
    if (index < 0 || index >= m_items.size())
        return;
    // A note has no effect on the price, so listeners are told but no calculation is started.
    m_items[index].orderNote = std::move(note);
    notifyListeners();
}

// ---- Customer, price list, points, payments ----

void CartProvider::setSelectedCustomer(std::optional<Customer> customer)
{
    m_selectedCustomer = std::move(customer);
    // Has to follow the assignment, because it compares the record's owner with the customer now
    // selected.
    _dropPackageUsageOfOtherCustomer();
    notifyListeners();
}

QCoro::Task<void> CartProvider::selectCustomer(std::optional<Customer> customer)
{
    m_selectedCustomer = std::move(customer);
    _dropPackageUsageOfOtherCustomer();
    // A list chosen at the counter outranks the customer's, so the labels are then still right. A
    // customer without a list leaves the labels as they are.
    if (!m_selectedPricelistId && (!m_selectedCustomer || m_selectedCustomer->pricelistId))
        _recalculateCartPrices();
    // Runs once control is back in the event loop. Passing this as the context object cancels the
    // call if the provider is destroyed first.
    QTimer::singleShot(0, this, [this] { notifyListeners(); });
    co_return;
}

void CartProvider::clearCustomer()
{
    m_selectedCustomer.reset();
    _dropPackageUsageOfOtherCustomer();
    notifyListeners();
}

// Changes labels only, since new prices need the Product records that
// recalculateCartPricesWithProducts receives. The original price is cleared along with them.
void CartProvider::_recalculateCartPrices()
{
    if (m_items.isEmpty())
        return;
    notifyListeners();
    const std::optional<qint64> id = effectivePricelistId();
    const std::optional<QString> name = effectivePricelistName();
    for (CartItem &item : m_items) {
        item.appliedPricelistId = id;
        item.pricelistName = name;
        item.originalPrice.reset();
    }
    kLog.info(QStringLiteral("Relabelled the lines with price list ") + name.value_or(QStringLiteral("(none)")));
    notifyListeners();
}

// The products are taken by value because the coroutine's frame must own them while it is
// suspended.
QCoro::Task<void> CartProvider::recalculateCartPricesWithProducts(QList<Product> products)
{
    auto alive = core::aliveGuard(this);
    try {
        notifyListeners();
        const std::optional<qint64> id = effectivePricelistId();
        const std::optional<QString> name = effectivePricelistName();
        QHash<qint64, qsizetype> byId;
        // Maps each id to a position in products so that a line finds its product without a
        // search; if an id occurs twice, the later product wins.
        for (qsizetype i = 0; i < products.size(); ++i)
            byId.insert(products.at(i).id, i);
        for (CartItem &item : m_items) {
            const auto found = byId.constFind(item.productId);
            // A package's price is the package's own, which no price list knows.
            if (found == byId.cend() || item.packagingId != 0)
                continue;
            const Product &product = products.at(*found);
            // The base price is the starting point and the list may replace it. Base 100 with a
            // list price of 90 gives price 90 and original price 100; without a list price the
            // line has 100 and no original price.
            item.price = product.price;
            item.originalPrice.reset();
            if (id) {
                if (const std::optional<double> listed = product.getPriceFromPricelist(*id)) {
                    item.price = *listed;
                    item.originalPrice = product.price;
                }
            }
            item.appliedPricelistId = id;
            item.pricelistName = name;
        }
        notifyListeners();
        if (!m_items.isEmpty())
            co_await recalculateCartImmediate();
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(kRepriceFailed + text);
        // The failure may arrive after a wait during which the provider was destroyed. The log is
        // not a member and can still be written, but the error message is one.
        if (alive)
            _setError(kRepriceFailed + text);
    }
}

void CartProvider::selectWorker(std::optional<Worker> worker)
{
    m_selectedWorker = std::move(worker);
    notifyListeners();
}

void CartProvider::setSaleNotes(std::optional<QString> note1, std::optional<QString> note2)
{
    m_saleNote1 = std::move(note1);
    m_saleNote2 = std::move(note2);
    notifyListeners();
}

void CartProvider::setDebtDueDate(std::optional<QString> dueDate)
{
    m_debtDueDate = std::move(dueDate);
    notifyListeners();
}

// Only stores the choice; lines already in the cart keep their prices until
// recalculateCartPricesWithProducts runs.
void CartProvider::setSelectedPricelist(std::optional<qint64> id, std::optional<QString> name)
{
    m_selectedPricelistId = id;
    m_selectedPricelistName = std::move(name);
    notifyListeners();
}

void CartProvider::addDeductPoints(qint64 points)
{
    // Adds to earlier redemptions in the same sale: 50 and then 30 make 80. clearCart sets it back
    // to 0.
    m_pointsToDeduct += points;
    notifyListeners();
}

void CartProvider::setReceivedAmount(double amount)
{
    m_receivedAmount = amount;
    notifyListeners();
}

void CartProvider::setPackageUsage(std::optional<QJsonObject> usage)
{
    _storePackageUsage(std::move(usage));
    notifyListeners();
}

void CartProvider::_storePackageUsage(std::optional<QJsonObject> usage)
{
    // The stored record is what completion sends; it mirrors this cart's own, except a record a
    // recorded sale could not send: those rights were used, so it waits for that customer's next
    // sale whatever happens to the cart.
    m_packageUsage = std::move(usage);
    // The member is set before storage is tried, so a storage failure is logged and the record in
    // memory stays usable.
    try {
        if (m_packageUsage) {
            StorageService::savePackageUsageTemp(*m_packageUsage);
        } else if (const std::optional<QJsonObject> stored = StorageService::loadPackageUsageTemp()) {
            // The presence of the key decides, not its value, because the sale's id may be null.
            if (stored->contains(kUsedInRecordedSale))
                kLog.line(core::mark::info, QStringLiteral("Package usage of a recorded sale kept for its next post"));
            else
                StorageService::clearPackageUsageTemp();
        }
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Package usage not stored: ") + QString::fromUtf8(failure.what()));
    }
}

void CartProvider::_dropPackageUsageOfOtherCustomer()
{
    // Rights chosen for one customer never follow the cart to another.
    if (!m_packageUsage)
        return;
    // An owner that cannot be read as a number counts as another customer, and the record is
    // dropped.
    const std::optional<qint64> owner = _parseInt(m_packageUsage->value(u"customer_id"));
    if (!m_selectedCustomer || !owner || *owner != m_selectedCustomer->id)
        _storePackageUsage(std::nullopt);
}

void CartProvider::addPayment(qint64 methodId, const QString &methodName, double amount)
{
    // Payments are not merged by method: two in cash stay two entries, and removePayment picks one
    // of them by its index.
    m_payments.append(Payment { methodId, methodName, amount });
    notifyListeners();
    core::runDetached(_showPaymentOnCustomerDisplay(methodName, amount), QStringLiteral("CartProvider"));
    _syncToCustomerDisplay();
}

void CartProvider::removePayment(qsizetype index)
{
    if (index < 0 || index >= m_payments.size())
        return;
    m_payments.removeAt(index);
    notifyListeners();
    _hidePaymentOnCustomerDisplay();
    _syncToCustomerDisplay();
}

QCoro::Task<void> CartProvider::loadPaymentMethods()
{
    auto alive = core::aliveGuard(this);
    // The local copy keeps the service alive through the wait even if the provider is destroyed
    // meanwhile.
    const std::shared_ptr<PaymentMethodService> service = m_paymentMethodService;
    using Family = StorageService::Family;
    std::exception_ptr failure;
    try {
        // An empty stored list does not count as an answer, however fresh it is; the server is
        // asked instead.
        if (!StorageService::isPaymentMethodsCacheExpired()) {
            QList<PaymentMethod> stored = StorageService::loadList<PaymentMethod>(Family::PaymentMethods);
            if (!stored.isEmpty()) {
                m_paymentMethods = std::move(stored);
                notifyListeners();
                co_return;
            }
        }
        QList<PaymentMethod> methods = co_await service->getActivePaymentMethods();
        // After the wait the provider may be gone, so this test has to come before the first use
        // of a member.
        if (!alive)
            co_return;
        m_paymentMethods = methods;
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
    // Assigned directly, without _setError, so that listeners are notified once at the end, when
    // the fallback list is in place too.
    m_errorMessage = QStringLiteral("Failed to load payment methods: ") + text;
    try {
        // Reading the store can throw as well and gets its own handler. If nothing is stored, the
        // methods already in memory stay.
        QList<PaymentMethod> stored = StorageService::loadList<PaymentMethod>(Family::PaymentMethods);
        if (!stored.isEmpty())
            m_paymentMethods = std::move(stored);
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Stored payment methods unreadable: ") + QString::fromUtf8(e.what()));
    }
    notifyListeners();
}

// ---- Discounts ----

double CartProvider::_discountBase() const
{
    // Adding the discounts back gives the gross again: 90 + 6.30 + 10.70 = 107.
    return subtotalAfterDiscount() + taxAfterDiscount() + totalDiscount();
}

void CartProvider::_setError(const QString &message)
{
    m_errorMessage = message;
    notifyListeners();
}

// A discount larger than what the earlier discounts leave of the total would make the total
// negative: it is refused, compared in whole satang.
bool CartProvider::_refuseDiscount(double amount)
{
    // With a gross of 107.00 and 100.00 already given, 7.00 is accepted and 7.01 refused.
    if (numfmt::toSatang(amount) > numfmt::toSatang(_discountBase()) - numfmt::toSatang(totalDiscount())) {
        _setError(QStringLiteral("ส่วนลดต้องไม่เกินยอดรวม"));
        return true;
    }
    return false;
}

void CartProvider::addPercentageDiscount(double percent)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(percent > 0 && percent <= 100)) {
        _setError(QStringLiteral("เปอร์เซ็นต์ต้องอยู่ระหว่าง 0-100"));
        return;
    }
    // The percentage is taken from the gross and does not compound: on 107, two discounts of 10
    // percent take 10.70 each.
    const double amount = (_discountBase() * percent) / 100;
    if (_refuseDiscount(amount))
        return;
    // The amount is fixed at this moment; lines changed later do not rescale it. A discount given
    // by hand carries the promotion id 0.
    m_discounts.append(Discount { std::nullopt, amount,
        QStringLiteral("ส่วนลด ") + numfmt::formatShortest(percent) + QStringLiteral("% (")
            + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท)"),
        0, std::nullopt });
    // A discount that went through clears the message of an earlier refusal.
    m_errorMessage.reset();
    notifyListeners();
    _syncToCustomerDisplay();
}

void CartProvider::addAmountDiscount(double amount)
{
    if (!(amount > 0)) {
        _setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return;
    }
    if (_refuseDiscount(amount))
        return;
    m_discounts.append(Discount { std::nullopt, amount,
        QStringLiteral("ส่วนลด ") + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท"), 0, std::nullopt });
    m_errorMessage.reset();
    notifyListeners();
    _syncToCustomerDisplay();
}

void CartProvider::addPromotionDiscount(const QString &description, std::optional<qint64> promotionId, double amount)
{
    if (!(amount > 0)) {
        _setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return;
    }
    if (_refuseDiscount(amount))
        return;
    // A promotion without an id is stored with 0, the same value as a discount given by hand, so
    // the id alone does not tell them apart.
    m_discounts.append(Discount { std::nullopt, amount, description, promotionId.value_or(0), std::nullopt });
    m_errorMessage.reset();
    notifyListeners();
    _syncToCustomerDisplay();
}

void CartProvider::removeDiscount(qsizetype index)
{
    if (index < 0 || index >= m_discounts.size())
        return;
    // No calculation is needed, because the totals read m_discounts each time they are asked for.
    m_discounts.removeAt(index);
    notifyListeners();
    _syncToCustomerDisplay();
}

void CartProvider::replaceDiscounts(const std::function<bool(const Discount &)> &replaced, const QList<Discount> &added)
{
    // Calling an empty std::function throws, so without a predicate nothing is removed and the new
    // discounts are just appended.
    if (replaced)
        m_discounts.removeIf(replaced);
    m_discounts.append(added);
    notifyListeners();
}

QCoro::Task<void> CartProvider::clearCart()
{
    // Stopped first, so that a calculation still waiting for an edit of the old cart does not run
    // on the emptied one.
    m_recalculationTimer.stop();
    m_items.clear();
    m_payments.clear();
    m_discounts.clear();
    m_receivedAmount = 0;
    m_pointsToDeduct = 0;
    m_isCalculating = false;
    m_selectedCustomer.reset();
    m_selectedWorker.reset();
    m_debtDueDate.reset();
    m_saleNote1.reset();
    m_saleNote2.reset();
    m_selectedPricelistId.reset();
    m_selectedPricelistName.reset();
    m_lastCalculation.reset();
    _storePackageUsage(std::nullopt);
    m_pendingIsThisCart = false; // a pending sale stays, but no later cart takes its place
    notifyListeners();
    _hidePaymentOnCustomerDisplay();
    _syncToCustomerDisplay();
    co_return;
}

// ---- Calculation ----

void CartProvider::recalculateCart()
{
    m_recalculationTimer.start();
}

QCoro::Task<void> CartProvider::recalculateCartImmediate(bool calculateAutoPromotion)
{
    // The waiting timer would only repeat the calculation made here.
    m_recalculationTimer.stop();
    co_await _performCalculation(calculateAutoPromotion);
}

QCoro::Task<void> CartProvider::_performCalculation(bool calculateAutoPromotion)
{
    auto alive = core::aliveGuard(this);
    // Dropping the stored calculation brings subtotal and VAT back to 0; otherwise they would go
    // on showing the lines that were removed.
    if (m_items.isEmpty()) {
        m_lastCalculation.reset();
        m_isCalculating = false;
        notifyListeners();
        _syncToCustomerDisplay();
        co_return;
    }
    m_isCalculating = true;
    notifyListeners();
    std::exception_ptr failure;
    try {
        co_await _performLocalCalculation();
        // Once the provider is gone, even resetting the calculating flag would write to freed
        // memory.
        if (!alive)
            co_return;
        m_isCalculating = false;
        notifyListeners();
        _syncToCustomerDisplay();
        // Comes after the calculation because the promotions start from _discountBase, which reads
        // it. Should this step throw, the handler below logs it and the new calculation stands.
        if (calculateAutoPromotion)
            _calculateAutomaticPromotion();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // The previous calculation is not cleared on failure, so the totals go on answering from it.
    kLog.warning(QStringLiteral("Failed to calculate cart: ") + describeFailure(failure));
    m_isCalculating = false;
    notifyListeners();
    _syncToCustomerDisplay();
}

QCoro::Task<void> CartProvider::_performLocalCalculation()
{
    try {
        m_lastCalculation = CartCalculation::local(m_items, VatSettings::from(m_shopSettings.get()));
        co_return;
    } catch (const std::exception &e) {
        kLog.failure(QStringLiteral("Local calculation failed: ") + QString::fromUtf8(e.what()));
    }
    // Stands after the handler because co_await is not allowed inside a catch block; it is reached
    // only when the local calculation threw.
    co_await _performApiCalculation();
}

QCoro::Task<void> CartProvider::_performApiCalculation()
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<SaleService> service = m_saleService;
    QList<QJsonObject> lines;
    // The request lines are built before the wait, so edits made while the server answers do not
    // alter what was sent.
    for (const CartItem &item : std::as_const(m_items)) {
        lines.append({ { QStringLiteral("product_id"), item.productId }, { QStringLiteral("quantity"), item.quantity },
            { QStringLiteral("price"), item.price } });
    }
    try {
        const CartCalculation calculation = co_await service->calculateCart(lines);
        if (!alive)
            co_return;
        m_lastCalculation = calculation;
        kLog.success(QStringLiteral("API Calculation Complete"));
    } catch (...) {
        kLog.failure(QStringLiteral("API calculation failed: ") + describeCurrentFailure());
        // Rethrown so that _performCalculation learns of the failure and ends the calculating
        // state.
        throw;
    }
}

void CartProvider::setProductNameLookup(std::function<std::optional<QString>(qint64)> lookup)
{
    m_productName = std::move(lookup);
}

void CartProvider::_calculateAutomaticPromotion()
{
    AutoPromotionInput input;
    input.promotions = m_promotions.get();
    // Without stored promotions the discounts stay as they are and listeners are not notified
    // again.
    if (input.promotions.isEmpty())
        return;
    input.items = m_items;
    input.discounts = m_discounts;
    input.now = core::Clock::now();
    // The gross before discounts; those already given travel separately in input.discounts.
    input.grossTotal = _discountBase();
    input.productName = m_productName;
    // The group and category lists are read from the store at most once per pass.
    auto groups = std::make_shared<std::optional<QList<ProductGroup>>>();
    // The lambda holds a shared pointer, so copies of the std::function use one cache. The
    // optional inside tells a list not yet loaded from one that was loaded and is empty.
    input.groupName = [groups](qint64 id) {
        if (!*groups)
            *groups = StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups);
        return nameIn(**groups, id);
    };
    auto categories = std::make_shared<std::optional<QList<Category>>>();
    input.categoryName = [categories](qint64 id) {
        if (!*categories)
            *categories = StorageService::loadList<Category>(StorageService::Family::Categories);
        return nameIn(**categories, id);
    };
    const AutoPromotionResult result = AutoPromotionEngine::run(input);
    // The engine's list replaces the whole of m_discounts; a discount it leaves out of the result
    // is gone from the cart.
    m_discounts = result.discounts;
    // When the hint steps ran, an earlier message is cleared even if they produced no hint.
    if (result.hintStepsRan) {
        m_errorMessage.reset();
        // Hints are for a cashier at the selling screen: without its context there is no one to
        // read them.
        if (!result.hints.isEmpty() && uiContext()) {
            const QString text = result.hints.join(u'\n');
            m_errorMessage = text;
            // Shown from the event loop, after this pass has finished. The screen may close in
            // between, so the context is fetched again; without one neither the warning nor the
            // signal goes out.
            QTimer::singleShot(0, this, [this, text] {
                const std::optional<CartUiContext> context = uiContext();
                if (!context)
                    return;
                if (context->showWarning)
                    context->showWarning(text, 5000);
                Q_EMIT promotionHints(text);
            });
        }
    }
    notifyListeners();
    // The automatic promotions' discounts reach the display as any added promotion does.
    _syncToCustomerDisplay();
}
