// The completion of the sale in progress: the checks before posting, the post through
// SaleService, the after-effects on the customer's credit, packages and package rights, the
// stock-on-hand cache with its low-stock messages, and the clearing of the cart.
#include "providers/cart_provider.h"

#include "core/coro.h"
#include "models/customer_package.h"
#include "models/promotion.h"
#include "providers/settings_provider.h"
#include "providers/stock_quantity_provider.h"
#include "services/api_exceptions.h"
#include "services/customer_package_service.h"
#include "services/customer_service.h"
#include "services/sale_service.h"
#include "services/storage_service.h"
#include "services/telegram_service.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

// Matches on the lower-cased product name, since a cart line carries no flag for it here. Renaming
// the shop's top-up product so that neither text occurs in it turns the top-up off without an
// error.
bool isCreditTopUpLine(const CartItem &item)
{
    const QString name = item.productName.toLower();
    return name.contains(QLatin1String("credit balance")) || name.contains(QStringLiteral("เครดิตลูกค้า"));
}

// Looks at the payment method's name, not at a product's. validateCreditBalance,
// _refusalBeforeSale and _handleCreditBalanceDeduction share this test, so the payments checked
// and the payments deducted are picked by one rule.
bool isCreditPayment(const Payment &payment)
{
    const QString name = payment.methodName.toLower();
    return name.contains(QLatin1String("customer credit balance")) || name.contains(QStringLiteral("ตัดเครดิตลูกค้า"));
}

// Reads the stored list anew on each call and returns it by value, so a caller can hold the result
// across a co_await. A storage exception passes through to the caller.
QList<Promotion> packagePromotions()
{
    QList<Promotion> found;
    for (const Promotion &promotion : StorageService::loadList<Promotion>(StorageService::Family::Promotions)) {
        if (promotion.promotionType == 8)
            found.append(promotion);
    }
    return found;
}

} // namespace

// A JSON number loses its fraction towards zero (2.9 gives 2, -2.9 gives -2), but text must be a
// whole number: "12" gives 12 while "12.5" gives none. Null, a boolean or a missing key gives none
// too.
std::optional<qint64> CartProvider::_parseInt(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(std::trunc(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

// Accepts a number or its text form with surrounding spaces, so " 1.5 " gives 1.5. Empty or
// non-numeric text gives none rather than 0, which leaves the fallback to the caller.
std::optional<double> CartProvider::_parseDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

// Counts as off when there is no settings provider or no stored value, so a feature behind it runs
// only when a setting says so explicitly.
bool CartProvider::_settingOn(const QString &name) const
{
    const SettingsProvider *settings = settingsProvider();
    if (!settings)
        return false;
    const std::optional<QString> value = settings->getSettingValue(name);
    return value && value->toLower() == u"enabled";
}

// Adds up the credit payments before comparing, because each could fit the balance alone: two of
// 60 against a balance of 100 need 120 and are refused. True without a customer, as there is no
// balance to compare with; _refusalBeforeSale turns that case away.
QCoro::Task<bool> CartProvider::validateCreditBalance()
{
    try {
        if (!m_selectedCustomer)
            co_return true;
        double sum = 0;
        for (const Payment &payment : std::as_const(m_payments)) {
            if (isCreditPayment(payment))
                sum += payment.amount;
        }
        // Compared in satang so that floating-point residue in the sum cannot refuse a payment
        // equal to the balance. A zero sum passes whatever the balance is, even a negative one.
        if (sum == 0 || numfmt::toSatang(sum) <= numfmt::toSatang(m_selectedCustomer->creditBalance))
            co_return true;
        _setError(QStringLiteral("ยอด credit balance ไม่เพียงพอ\nมีอยู่: ")
            + numfmt::formatFixed(m_selectedCustomer->creditBalance, 2) + QStringLiteral(" บาท\nต้องการ: ")
            + numfmt::formatFixed(sum, 2) + QStringLiteral(" บาท"));
    } catch (const std::exception &failure) {
        _setError(QStringLiteral("ไม่สามารถตรวจสอบ credit balance ได้: ") + describeFailure(failure));
    }
    co_return false;
}

// Returns the refusal text, or none when the sale may go on. An exception while reading the
// promotions is logged and also ends in none: this check does not block the checkout when it
// cannot run.
std::optional<QString> CartProvider::_checkPromotionPackageBeforeCheckout() const
{
    try {
        if (!_settingOn(QStringLiteral("cart_check_promotion_product")))
            return std::nullopt;
        // A promotion without a product to sell is left out, as no cart line could match it.
        QSet<qint64> sold;
        for (const Promotion &promotion : packagePromotions()) {
            if (promotion.sellProductId)
                sold.insert(*promotion.sellProductId);
        }
        const bool hasPackageLine = std::any_of(
            m_items.cbegin(), m_items.cend(), [&sold](const CartItem &item) { return sold.contains(item.productId); });
        if (hasPackageLine && !m_selectedCustomer)
            return QStringLiteral("กรุณาเลือกลูกค้าก่อนทำการขาย Package Promotion");
    } catch (const std::exception &failure) {
        kLog.warning(QStringLiteral("Package promotion check failed: ") + describeFailure(failure));
    }
    return std::nullopt;
}

// Answers the first refusal found, so the order decides which message the cashier sees. It changes
// nothing, and completeSale calls it before it raises the processing flag.
std::optional<QString> CartProvider::_refusalBeforeSale(double total, double received) const
{
    // An empty cart skips this question and gets its answer from the checks below.
    if (!m_items.isEmpty())
        if (const std::optional<QString> refusal = checkoutRefusal())
            return refusal;
    if (!canCheckout())
        return QStringLiteral("Cannot complete sale. Check cart and payments.");
    if (const std::optional<QString> refusal = _checkPromotionPackageBeforeCheckout())
        return refusal;
    // Has to be settled before the post: _handleCreditBalanceTopUp does nothing for a sale without
    // a customer, so the money would be taken and no credit added. The credit payment check below
    // has the same reason.
    if (!m_selectedCustomer && std::any_of(m_items.cbegin(), m_items.cend(), isCreditTopUpLine))
        return QStringLiteral("กรุณาเลือกลูกค้าก่อนขายสินค้า Credit Balance");
    if (!m_selectedCustomer && std::any_of(m_payments.cbegin(), m_payments.cend(), isCreditPayment))
        return QStringLiteral("กรุณาเลือกลูกค้าก่อนชำระด้วย Customer Credit Balance");
    // One satang of shortfall is tolerated for rounding. With a total of 100.00 (10000 satang),
    // 99.99 passes because 9999 is not below 9999, and 99.98 is refused.
    if (numfmt::toSatang(received) < numfmt::toSatang(total) - 1)
        return QStringLiteral("Received amount must be >= total amount");
    if (numfmt::toSatang(totalPayments()) < numfmt::toSatang(total) - 1)
        return QStringLiteral("Total payments must be >= total amount");
    return std::nullopt;
}

// Copies the cart's present state into a request of its own, so changes made to the cart while the
// post is awaited do not reach it. The total and received amount come from completeSale, which has
// already checked them.
SaleRequest CartProvider::_saleRequest(std::optional<qint64> shiftId, double total, double received) const
{
    SaleRequest request;
    request.items = m_items;
    request.payments = m_payments;
    request.total = total;
    request.receivedAmount = received;
    request.changeAmount = received - total;
    request.shiftId = shiftId;
    if (m_selectedCustomer) {
        request.customerId = m_selectedCustomer->id;
        request.pricelistId = m_selectedCustomer->pricelistId;
    }
    request.hasDiscount = !m_discounts.isEmpty();
    if (request.hasDiscount)
        request.discountList = m_discounts;
    // Left unset below one point, so the request carries no deduction rather than a zero.
    if (m_pointsToDeduct >= 1)
        request.deductPoints = m_pointsToDeduct;
    if (m_selectedWorker)
        request.workerId = m_selectedWorker->id;
    request.dueDate = m_debtDueDate;
    request.saleNote1 = m_saleNote1;
    request.saleNote2 = m_saleNote2;
    return request;
}

QCoro::Task<std::optional<Sale>> CartProvider::completeSale(std::optional<qint64> shiftId)
{
    // One sale per checkout: a second call while the first is being posted (a socket
    // confirmation and a tap at once) is refused without touching the sale under way.
    if (m_isProcessing) {
        kLog.warning(QStringLiteral("completeSale refused: a sale is already being posted"));
        co_return std::nullopt;
    }
    const double total = subtotalAfterDiscount() + taxAfterDiscount();
    // With no received amount entered, the payments themselves count as received: payments of 250
    // for a total of 250 give a change of 0.
    double received = m_receivedAmount > 0 ? m_receivedAmount : totalPayments();
    if (const std::optional<QString> refusal = _refusalBeforeSale(total, received)) {
        _setError(*refusal);
        co_return std::nullopt;
    }
    // A difference under one satang is rounding, not change: 100.00 received for 99.996 becomes
    // 99.996, so the change is exactly 0. The 1e-9 keeps a difference of a full satang from
    // slipping under the limit through floating-point error.
    if (std::abs(received - total) < 0.01 - 1e-9)
        received = total;

    // The provider can be destroyed while a co_await is pending. After each one the guard is asked
    // before any member is touched.
    auto alive = core::aliveGuard(this);
    // The after-effect methods copy these pointers and use them without a null check, so both must
    // exist before the sale is posted.
    if (!m_customerService)
        m_customerService = std::make_shared<CustomerService>();
    if (!m_packageService)
        m_packageService = std::make_shared<CustomerPackageService>();
    // No co_await lies between the check at the top and this line, so a second call on the same
    // thread cannot slip in between. Moving a co_await above it would open the way to a double
    // post.
    m_isProcessing = true;
    m_errorMessage.reset();
    m_afterEffectFailures.clear();
    m_saleNotice.reset();
    notifyListeners();
    try {
        // Written to the device before the post and settled by its answer (cart_pending_sale.cpp).
        const Sale sale = co_await _postPendingSale(_saleRequest(shiftId, total, received));
        // The sale is recorded by now, so it is returned even though the provider is gone; the
        // after-effects are then not started from here.
        if (!alive)
            co_return sale;
        // Failed steps come back as names and do not undo the sale: it still counts as completed,
        // and the names are kept for display.
        const QStringList failed = co_await _runAfterEffects();
        if (!alive)
            co_return sale;
        m_afterEffectFailures = failed;
        core::runDetached(clearCart(), QStringLiteral("CartProvider"));
        m_isProcessing = false;
        notifyListeners();
        co_return sale;
    } catch (const std::exception &failure) {
        if (!alive)
            co_return std::nullopt;
        m_errorMessage = QStringLiteral("Failed to complete sale: ") + describeFailure(failure);
    }
    // Reached only after a caught failure, since the successful path lowers the flag itself.
    // Without this the flag would stay up and every later checkout would be refused. The cart is
    // left as it was.
    m_isProcessing = false;
    notifyListeners();
    co_return std::nullopt;
}

// Takes the sale by value because a coroutine outlives its caller's temporaries. Each top-up line
// is sent on its own: one that fails adds its name to the list and the next is still tried.
QCoro::Task<QStringList> CartProvider::_handleCreditBalanceTopUp(Sale sale)
{
    QStringList failed;
    if (!sale.customerId)
        co_return failed;
    // A local share keeps the service alive across the co_await even if the provider is destroyed
    // meanwhile.
    const std::shared_ptr<CustomerService> service = m_customerService;
    for (const CartItem &line : std::as_const(sale.items)) {
        if (!isCreditTopUpLine(line) || sale.payments.isEmpty())
            continue;
        try {
            // The whole line total is booked under the first payment's method, even when the sale
            // was paid in several ways. A sale without payments was skipped above, as first()
            // needs an element.
            co_await service->topUpCredit(*sale.customerId, line.total(), sale.payments.first().methodId, sale.id,
                QStringLiteral("Credit top-up from sale #") + sale.billNumber.value_or(QString()));
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Credit top-up failed: ") + describeFailure(failure));
            failed << QStringLiteral("เติม credit balance");
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartProvider::_handleCreditBalanceDeduction(Sale sale)
{
    QStringList failed;
    if (!sale.customerId)
        co_return failed;
    const std::shared_ptr<CustomerService> service = m_customerService;
    // Deducts per payment, not as one sum, so a failure of one leaves the others in effect and is
    // listed once for itself.
    for (const Payment &payment : std::as_const(sale.payments)) {
        if (!isCreditPayment(payment))
            continue;
        try {
            co_await service->deductCredit(*sale.customerId, payment.amount,
                QStringLiteral("Payment for sale #") + sale.billNumber.value_or(QString()), sale.id);
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Credit deduction failed: ") + describeFailure(failure));
            failed << QStringLiteral("หัก credit balance");
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartProvider::_createCustomerPackageAfterSale(Sale sale, bool hadCustomer)
{
    QStringList failed;
    if (!sale.customerId || !hadCustomer || !_settingOn(QStringLiteral("cart_check_promotion_product")))
        co_return failed;
    // Held in the coroutine's own frame, because the iterator found below points into this list
    // and is used again after each co_await.
    const QList<Promotion> promotions = packagePromotions();
    const std::shared_ptr<CustomerPackageService> service = m_packageService;
    for (const CartItem &line : std::as_const(sale.items)) {
        // When several promotions sell the same product, the first in stored order is taken.
        const auto promotion = std::find_if(promotions.cbegin(), promotions.cend(),
            [&line](const Promotion &p) { return p.sellProductId && *p.sellProductId == line.productId; });
        if (promotion == promotions.cend())
            continue;
        // One package is created per whole unit, each by its own call: a quantity of 3 makes
        // three, 2.7 makes two and 0.5 makes none. A failed unit does not stop the rest.
        const qint64 count = qint64(std::trunc(line.quantity));
        for (qint64 i = 0; i < count; ++i) {
            try {
                co_await service->createCustomerPackage(*sale.customerId, promotion->id);
            } catch (const std::exception &failure) {
                kLog.failure(QStringLiteral("Customer package creation failed: ") + describeFailure(failure));
                failed << QStringLiteral("สร้างแพ็คเกจลูกค้า");
            }
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartProvider::_usePackageRightsAfterSale(Sale sale)
{
    QStringList failed;
    const std::shared_ptr<CustomerPackageService> service = m_packageService;
    const std::optional<QJsonObject> record = StorageService::loadPackageUsageTemp();
    if (!record)
        co_return failed;
    const QJsonArray usage = record->value(u"usage_items").toArray();
    if (usage.isEmpty()) {
        // A record that lists no rights has nothing to send now or later, so it is removed.
        StorageService::clearPackageUsageTemp();
        co_return failed;
    }
    // Rights chosen for another customer (or a record without its customer) are never taken
    // from this sale's customer.
    const std::optional<qint64> owner = _parseInt(record->value(u"customer_id"));
    if (!owner || !sale.customerId || *owner != *sale.customerId) {
        // The record is left in the store untouched, and the skip is logged without being listed
        // as a failure.
        kLog.warning(QStringLiteral("Package usage skipped: it was chosen for another customer"));
        co_return failed;
    }
    // Rights the sale used but could not send stay stored, marked, for the customer's next sale.
    const auto keepForNextSale = [&record, &sale] {
        QJsonObject kept = *record;
        // The mark is written once: if a later attempt fails too, the id of the sale that first
        // used the rights is kept and not replaced by the newer one.
        if (!kept.contains(kUsedInRecordedSale))
            kept.insert(kUsedInRecordedSale, sale.id ? QJsonValue(*sale.id) : QJsonValue(QJsonValue::Null));
        try {
            StorageService::savePackageUsageTemp(kept);
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Package usage not kept: ") + describeFailure(failure));
        }
    };
    // The request needs a sale id. Without one nothing is sent, and the rights are kept with a
    // null mark.
    if (!sale.id) {
        keepForNextSale();
        co_return failed;
    }
    PackageUsageRequest request;
    request.saleId = *sale.id;
    for (const QJsonValue &item : usage) {
        // An unreadable product id or quantity becomes 0 and the entry is still sent, so the
        // request has as many products as the record has items.
        request.products.append({ _parseInt(item[u"product_id"]).value_or(0), _parseDouble(item[u"qty"]).value_or(0) });
    }
    // Separates sending from clearing. If the clearing ran inside the same try, its failure would
    // be reported as unused rights and the record would be marked for sending again.
    bool sent = false;
    try {
        co_await service->usePackage(_parseInt(record->value(u"package_id")).value_or(0), request);
        sent = true;
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Package usage failed: ") + describeFailure(failure));
        failed << QStringLiteral("ใช้สิทธิ์แพ็คเกจ");
        keepForNextSale();
    }
    if (sent) {
        try {
            StorageService::clearPackageUsageTemp();
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Sent package usage not cleared: ") + describeFailure(failure));
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartProvider::_deductStockAfterSale(QList<CartItem> lines)
{
    QStringList failed;
    const std::optional<CartUiContext> context = uiContext();
    // The order matters: the context must exist and be alive before its stock pointer is read.
    // With the setting off there is no stock cache to keep up, and that is not a failure.
    if (!context || !context->isAlive() || !context->stockQuantities || !_settingOn(QStringLiteral("show_pos_stock")))
        co_return failed;
    QList<QJsonObject> entries;
    for (const CartItem &line : std::as_const(lines)) {
        // A line without a product type is treated as one that holds stock; a known type other
        // than 1 is left out.
        if (!line.productType || *line.productType == 1)
            entries.append({ { QStringLiteral("productId"), line.productId },
                { QStringLiteral("quantity"), line.actualStockDeduction() },
                { QStringLiteral("productName"), line.productName } });
    }
    if (entries.isEmpty())
        co_return failed;
    try {
        // Every line goes in one call, and its warnings name the products to report. An empty
        // answer sends no message.
        const QList<QJsonObject> warnings = context->stockQuantities->deductMultipleStocks(entries);
        if (!warnings.isEmpty())
            co_await _sendTelegramOutOfStockAlert(warnings);
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Stock deduction failed: ") + describeFailure(failure));
        failed << QStringLiteral("ตัดสต็อก");
    }
    co_return failed;
}

QCoro::Task<void> CartProvider::_sendTelegramOutOfStockAlert(QList<QJsonObject> warnings)
{
    if (!settingsProvider())
        co_return;
    // The setting is read once; the messages go one after another.
    const std::optional<QString> config = settingsProvider()->getSettingValue(QStringLiteral("telegram_config"));
    for (const QJsonObject &warning : std::as_const(warnings)) {
        // The name is escaped because the text is sent as HTML, where a "<" or "&" in it would
        // break the message. The remaining stock is shown without decimals.
        const QString text = QStringLiteral("สินค้า ")
            + TelegramService::escapeHtml(warning.value(u"productName").toString())
            + QStringLiteral(" หมดสต็อกแล้ว กรุณาเติมสินค้า (คงเหลือ: ")
            + numfmt::formatFixed(warning.value(u"remainingStock").toDouble(), 0) + QStringLiteral(" ชิ้น)");
        co_await TelegramService::sendMessageWithConfig(text, config);
    }
}
