/*
 * Takes a checkout from the cart's state to a recorded sale. completeSale claims the shared
 * CartState, runs the refusal checks, builds a request from the cart and posts it through the
 * pending sale, whose after-effects must follow the post. A refusal or failed post leaves a
 * message and no sale, while failed after-effects are only listed beside a sale that stands. The
 * claim has to be given back on each path where the host still lives, or later checkouts would be
 * refused.
 */
#include "providers/selling/cart_completion.h"

#include "core/coro.h"
#include "models/promotions/promotion.h"
#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_pending_sale.h"
#include "providers/selling/cart_state.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

} // namespace

CartCompletion::CartCompletion(
    CartHost &host, CartState &state, CartAfterEffects &afterEffects, CartPendingSale &pending)
    : m_host(host)
    , m_state(state)
    , m_afterEffects(afterEffects)
    , m_pending(pending)
{
}

bool CartCompletion::isProcessing() const
{
    return m_state.isProcessing;
}

// Holds the names from the last completed sale until the next one passes its checks and empties
// the list.
const QStringList &CartCompletion::afterEffectFailures() const
{
    return m_state.afterEffectFailures;
}

// Adds up the credit payments and compares them with the customer's balance in whole satang, so
// float remainders cannot decide: payments of 60 and 50 against a balance of 100 give 11000 >
// 10000 and are refused. Without a customer it answers true, and _refusalBeforeSale is what stops
// a credit payment then. An exception counts as a refusal.
QCoro::Task<bool> CartCompletion::validateCreditBalance()
{
    try {
        if (!m_state.customer)
            co_return true;
        double sum = 0;
        for (const Payment &payment : std::as_const(m_state.payments)) {
            if (CartAfterEffects::isCreditPayment(payment))
                sum += payment.amount;
        }
        if (sum == 0 || numfmt::toSatang(sum) <= numfmt::toSatang(m_state.customer->creditBalance))
            co_return true;
        m_host._setError(QStringLiteral("ยอด credit balance ไม่เพียงพอ\nมีอยู่: ")
            + numfmt::formatFixed(m_state.customer->creditBalance, 2) + QStringLiteral(" บาท\nต้องการ: ")
            + numfmt::formatFixed(sum, 2) + QStringLiteral(" บาท"));
    } catch (const std::exception &failure) {
        m_host._setError(QStringLiteral("ไม่สามารถตรวจสอบ credit balance ได้: ") + describeFailure(failure));
    }
    co_return false;
}

// Asks for a customer when a line sells a promotion package, but only while the shop setting is
// on. If the check itself fails, that is logged and the sale may go on.
std::optional<QString> CartCompletion::_checkPromotionPackageBeforeCheckout() const
{
    try {
        if (!m_afterEffects.settingOn(QStringLiteral("cart_check_promotion_product")))
            return std::nullopt;
        QSet<qint64> sold;
        for (const Promotion &promotion : CartAfterEffects::packagePromotions()) {
            if (promotion.sellProductId)
                sold.insert(*promotion.sellProductId);
        }
        const bool hasPackageLine = std::any_of(m_state.items.cbegin(), m_state.items.cend(),
            [&sold](const CartItem &item) { return sold.contains(item.productId); });
        if (hasPackageLine && !m_state.customer)
            return QStringLiteral("กรุณาเลือกลูกค้าก่อนทำการขาย Package Promotion");
    } catch (const std::exception &failure) {
        kLog.warning(QStringLiteral("Package promotion check failed: ") + describeFailure(failure));
    }
    return std::nullopt;
}

// Answers the first reason found, or nothing when the sale may be posted. It only reads the state,
// so the caller can release its claim before showing the message.
std::optional<QString> CartCompletion::_refusalBeforeSale(double total, double received) const
{
    // The more specific refusal is asked for only when the cart has lines; an empty cart goes
    // straight to canCheckout and its general message.
    if (!m_state.items.isEmpty())
        if (const std::optional<QString> refusal = m_state.checkoutRefusal())
            return refusal;
    if (!m_state.canCheckout())
        return QStringLiteral("Cannot complete sale. Check cart and payments.");
    if (const std::optional<QString> refusal = _checkPromotionPackageBeforeCheckout())
        return refusal;
    if (!m_state.customer
        && std::any_of(m_state.items.cbegin(), m_state.items.cend(), CartAfterEffects::isCreditTopUpLine))
        return QStringLiteral("กรุณาเลือกลูกค้าก่อนขายสินค้า Credit Balance");
    if (!m_state.customer
        && std::any_of(m_state.payments.cbegin(), m_state.payments.cend(), CartAfterEffects::isCreditPayment))
        return QStringLiteral("กรุณาเลือกลูกค้าก่อนชำระด้วย Customer Credit Balance");
    // Points are spent from the customer's balance: never more than it holds.
    if (m_state.pointsToDeduct > 0
        && (!m_state.customer || double(m_state.pointsToDeduct) > m_state.customer->totalPoints + 1e-9))
        return QStringLiteral("แต้มสะสมของลูกค้าไม่พอสำหรับการแลก: มี ")
            + numfmt::formatQuantity(m_state.customer ? m_state.customer->totalPoints : 0)
            + QStringLiteral(" แต้ม ต้องใช้ ") + QString::number(m_state.pointsToDeduct) + QStringLiteral(" แต้ม");
    // Only cash can be paid above the bill (the change comes out of it): the shop server refuses
    // a transfer, card or debt above it with the same words.
    qint64 nonCash = 0;
    // With a total of 100, a transfer of 100 beside 50 in cash passes, while a transfer of 120 is
    // refused even though it covers the bill.
    for (const Payment &payment : m_state.payments)
        if (!payment.isCash())
            nonCash += numfmt::toSatang(payment.amount);
    if (nonCash > numfmt::toSatang(total))
        return QStringLiteral("ยอดชำระที่ไม่ใช่เงินสดต้องไม่เกินยอดที่ต้องชำระ");
    // One satang short is tolerated: for a total of 100.00, 99.99 passes and 99.98 is refused. The
    // payments are held to the same limit on their own, since the received amount may have been
    // entered separately.
    if (numfmt::toSatang(received) < numfmt::toSatang(total) - 1)
        return QStringLiteral("Received amount must be >= total amount");
    if (numfmt::toSatang(m_state.totalPayments()) < numfmt::toSatang(total) - 1)
        return QStringLiteral("Total payments must be >= total amount");
    return std::nullopt;
}

// Copies the cart's values into the request, so later changes to the cart do not reach it.
// Customer, discounts, points and worker are filled in only when the cart has them.
SaleRequest CartCompletion::_saleRequest(std::optional<qint64> shiftId, double total, double received) const
{
    SaleRequest request;
    request.items = m_state.items;
    request.payments = m_state.payments;
    request.total = total;
    request.receivedAmount = received;
    // Change leaves the drawer: only the cash part of the payments can give it (a debt or a
    // transfer paid above the bill gives none).
    request.changeAmount
        = std::min(numfmt::roundTo(std::max(received - total, 0.0), 2), Payment::cashChange(m_state.payments, total));
    request.shiftId = shiftId;
    if (m_state.customer) {
        request.customerId = m_state.customer->id;
        request.pricelistId = m_state.customer->pricelistId;
    }
    request.hasDiscount = !m_state.discounts.isEmpty();
    if (request.hasDiscount)
        request.discountList = m_state.discounts;
    if (m_state.pointsToDeduct >= 1)
        request.deductPoints = m_state.pointsToDeduct;
    if (m_state.worker)
        request.workerId = m_state.worker->id;
    request.dueDate = m_state.debtDueDate;
    request.saleNote1 = m_state.saleNote1;
    request.saleNote2 = m_state.saleNote2;
    return request;
}

// Answers the recorded sale, or nothing when it was refused or the post failed. Callers learn of
// failed after-effects from afterEffectFailures, not from the answer.
QCoro::Task<std::optional<Sale>> CartCompletion::completeSale(std::optional<qint64> shiftId)
{
    // One sale per checkout: a second call while the first is being posted (a socket
    // confirmation and a tap at once) is refused without touching the sale under way.
    if (!m_state.beginProcessing()) {
        kLog.warning(QStringLiteral("completeSale refused: a sale is already being posted"));
        co_return std::nullopt;
    }
    const double total = m_state.grandTotal();
    // A received amount of 0 counts as not entered, and the sum of the payments stands in: 60 and
    // 40 give 100.
    double received = m_state.receivedAmount > 0 ? m_state.receivedAmount : m_state.totalPayments();
    if (const std::optional<QString> refusal = _refusalBeforeSale(total, received)) {
        // Refused before anything was posted: the claim goes before the error is told.
        m_state.endProcessing();
        m_host._setError(*refusal);
        co_return std::nullopt;
    }
    // Levels a difference below one satang, such as 100.00 against 100.004, so no stray fraction
    // is posted. A full satang is left as it is.
    if (std::abs(received - total) < 0.01 - 1e-9)
        received = total;

    // The host may be destroyed during either wait below, so the guard is checked after each one
    // before the state or host is touched.
    auto alive = core::aliveGuard(m_host.hostObject());
    m_afterEffects.ensureServices();
    m_state.errorMessage.reset();
    m_state.afterEffectFailures.clear();
    m_pending.forgetNotice();
    m_host.notifyCartChanged();
    try {
        // Written to the device before the post and settled by its answer.
        const Sale sale = co_await m_pending.post(_saleRequest(shiftId, total, received));
        // The post has already been answered here, so the sale is returned even though the host is
        // gone.
        if (!alive)
            co_return sale;
        const QStringList failed = co_await m_pending.runAfterEffects();
        if (!alive)
            co_return sale;
        m_state.afterEffectFailures = failed;
        // The clear runs on its own, and the caller gets the sale without waiting for it to
        // finish.
        core::runDetached(m_host.clearCart(), QStringLiteral("CartProvider"));
        m_state.endProcessing();
        m_host.notifyCartChanged();
        co_return sale;
    } catch (const std::exception &failure) {
        if (!alive)
            co_return std::nullopt;
        // Set directly, because the notification below tells the listeners once the claim is
        // released. This method clears the cart only after a recorded sale, so here the lines and
        // payments remain for another try.
        m_state.errorMessage = QStringLiteral("Failed to complete sale: ") + describeFailure(failure);
    }
    m_state.endProcessing();
    m_host.notifyCartChanged();
    co_return std::nullopt;
}
