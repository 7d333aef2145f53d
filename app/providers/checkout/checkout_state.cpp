/*
 * Runs one checkout: it keeps the typed amount and the chosen method, while the payments and
 * totals stay in the shared cart. Typing and preset taps take the same path: an excess is refused
 * for a non-cash method, a debt is capped, the cart gets the received amount and the field's own
 * payment follows it. _onAmountChanged() then adds a payment by itself when the amount covers the
 * bill, or shows the add button after a pause. handleCheckout() lets one run through at a time,
 * and _checkout() tests the money, completes the sale and prints. Views redraw on changed, and
 * texts for the cashier leave through message.
 */
#include "providers/checkout/checkout_state.h"

#include "core/coro.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/kept_after_effects.h"
#include "utils/number_format.h"

#include <QCoroTimer>
#include <QRegularExpression>

namespace {

const core::Logger kLog { QStringLiteral("CheckoutScreen") };

// a - b >= -0.01, in whole satang.
bool covers(double a, double b)
{
    // Whole satang keep floating-point noise out of the test. 99.99 against 100.00 gives 9999 -
    // 10000 = -1 and covers; 99.98 gives -2 and does not.
    return numfmt::toSatang(a) - numfmt::toSatang(b) >= -1;
}

} // namespace

CheckoutState::CheckoutState(CartProvider &cart, QObject *parent)
    : QObject(parent)
    , m_cart(cart)
{
    m_amountTimer.setSingleShot(true);
    m_amountTimer.setInterval(kAddButtonPauseMs);
    // The timer is started again at each edit that falls short of the bill, so the button appears
    // only once the typing has paused.
    connect(&m_amountTimer, &QTimer::timeout, this, [this] {
        m_addButtonShown = true;
        Q_EMIT changed();
    });
    // The cart's changes are passed on as this object's own, so a view has one signal to listen
    // to.
    connect(&m_cart, &core::ChangeNotifier::changed, this, &CheckoutState::changed);
}

double CheckoutState::amountDue() const
{
    return m_cart.subtotalAfterDiscount() + m_cart.taxAfterDiscount();
}

double CheckoutState::paid() const
{
    return m_cart.totalPayments();
}

bool CheckoutState::acceptsAmountText(const QString &text)
{
    // Empty text has to pass, or the field could not be cleared. "12", "12." and "12.50" pass as
    // well; ".5", "-1" and "1.234" do not.
    static const QRegularExpression form(QStringLiteral("^(\\d+(\\.\\d{0,2})?)?$"));
    return form.match(text).hasMatch();
}

double CheckoutState::typedAmount() const
{
    bool ok = false;
    const double value = m_amountText.toDouble(&ok);
    // Empty or unreadable text counts as 0.
    return ok ? value : 0;
}

bool CheckoutState::editAmount(const QString &text)
{
    if (!acceptsAmountText(text))
        return false;
    bool ok = false;
    const double asked = text.toDouble(&ok);
    // The amount is judged before the text is stored, so a refusal leaves the old text and the
    // payment that goes with it untouched.
    if (_refuseAboveLeft(ok ? asked : 0)) {
        Q_EMIT changed(); // the field shows the amount it kept
        return false;
    }
    m_amountText = text;
    double amount = typedAmount();
    if (_capDebt(amount))
        m_amountText = numfmt::formatFixed(amount, 2);
    m_cart.setReceivedAmount(amount);
    // The field's own payment is brought up to date first, because _onAmountChanged() looks for it
    // to decide whether a payment must be added.
    _followField(amount);
    _onAmountChanged();
    Q_EMIT changed();
    return true;
}

bool CheckoutState::_isNonCash() const
{
    // The temporary Payment of 0 only lends its isCash() rule. Debt is left out because _capDebt()
    // lowers it instead of refusing it, and with no method chosen nothing is refused.
    return m_selectedMethod && !isDebtMethod(m_selectedMethod->name)
        && !Payment { m_selectedMethod->id, m_selectedMethod->name, 0 }.isCash();
}

double CheckoutState::leftToPay() const
{
    // The field's own payment is not counted, since the new amount takes its place. With 500 due,
    // another payment of 200 and an own one of 100, the field may say 500 - 200 = 300.
    const double left = numfmt::roundTo(amountDue() - _othersPaid(), 2);
    return numfmt::toSatang(left) > 0 ? left : 0.0;
}

bool CheckoutState::_refuseAboveLeft(double amount)
{
    // A transfer or a card pays exactly what it says and gives no change: more than what is left
    // would be money the shop never hands back.
    if (_isNonCash() && numfmt::toSatang(amount) > numfmt::toSatang(leftToPay())) {
        m_amountError = QStringLiteral("ยอดชำระเกินยอดคงเหลือ");
        return true;
    }
    // An accepted amount also clears the error left by an earlier refusal.
    m_amountError.reset();
    return false;
}

void CheckoutState::_followField(double amount)
{
    // The payment the field added by itself is what the field says until confirm: typing on
    // ("200" then "2000") changes it, emptying the field takes it away.
    const std::optional<qsizetype> own = _ownPayment();
    if (!own)
        return;
    if (numfmt::toSatang(amount) <= 0) {
        // The record is dropped before the cart changes, so a listener woken by the cart does not
        // find the index of a payment that is gone. Clearing m_autoAdded lets the next covering
        // amount be added again.
        m_autoPayment.reset();
        m_autoAdded = false;
        m_cart.removePayment(*own);
        return;
    }
    // Record and cart must carry the same amount, because _ownPayment() knows the payment by its
    // index and amount together.
    m_autoPayment->second = amount;
    m_cart.setPaymentAmountAt(*own, amount);
}

double CheckoutState::exactAmount() const
{
    return m_cart.payments().isEmpty() ? amountDue() : remaining();
}

QList<double> CheckoutState::presetAmounts() const
{
    QList<double> amounts { exactAmount() };
    // The exact amount comes first and is not repeated: a bill of 100 gives 100, 5, 10, 20, 50,
    // 500, 1000.
    for (const double value : { 5.0, 10.0, 20.0, 50.0, 100.0, 500.0, 1000.0 }) {
        if (!amounts.contains(value))
            amounts.append(value);
    }
    return amounts;
}

QString CheckoutState::presetLabel(double value, double exactAmount)
{
    // Plain equality is enough, as the first preset is the very value that exactAmount() returned.
    if (value == exactAmount)
        return QStringLiteral("รับพอดี");
    return QStringLiteral("฿") + numfmt::formatGrouped(value, 0);
}

void CheckoutState::tapPreset(double value)
{
    // Taps add up: with 100 in the field, a tap on 50 makes it 150.00.
    double amount = typedAmount() + value;
    if (_refuseAboveLeft(amount)) {
        Q_EMIT changed();
        return;
    }
    _capDebt(amount);
    m_amountText = numfmt::formatFixed(amount, 2);
    m_cart.setReceivedAmount(amount);
    _followField(amount);
    _onAmountChanged();
    Q_EMIT changed();
}

std::optional<qsizetype> CheckoutState::_ownPayment() const
{
    const QList<Payment> &payments = m_cart.payments();
    // The index alone is not trusted: when the amount stored there differs from the recorded one,
    // the entry counts as somebody else's payment and the field no longer changes it.
    if (m_autoPayment && m_autoPayment->first < payments.size()
        && numfmt::toSatang(payments.at(m_autoPayment->first).amount) == numfmt::toSatang(m_autoPayment->second))
        return m_autoPayment->first;
    return std::nullopt;
}

double CheckoutState::_othersPaid() const
{
    const std::optional<qsizetype> own = _ownPayment();
    return paid() - (own ? m_cart.payments().at(*own).amount : 0.0);
}

double CheckoutState::debtCap() const
{
    const double left = numfmt::roundTo(amountDue() - _othersPaid(), 2);
    return numfmt::toSatang(left) > 0 ? left : 0.0;
}

bool CheckoutState::_capDebt(double &amount)
{
    if (!m_selectedMethod || !isDebtMethod(m_selectedMethod->name))
        return false;
    const double cap = debtCap();
    // An amount equal to the cap passes unchanged. True tells the caller that the amount was
    // lowered and the field's text must be written again; when nothing is left the cap is 0, which
    // addPayment() then refuses.
    if (numfmt::toSatang(amount) <= numfmt::toSatang(cap))
        return false;
    amount = cap;
    _show(QStringLiteral("ยอดติดหนี้ต้องไม่เกินยอดคงเหลือ ") + numfmt::formatCounterBaht(cap), MessageKind::Warning, 4000);
    return true;
}

std::optional<double> CheckoutState::changeAmount() const
{
    if (m_selectedMethod && isDebtMethod(m_selectedMethod->name))
        return std::nullopt;
    // The payments as they will be posted: the entry's own automatic payment is the typed
    // amount (it may have been typed on), any other entry is a payment with the selected method.
    QList<Payment> payments = m_cart.payments();
    const double typed = typedAmount();
    if (const std::optional<qsizetype> own = _ownPayment())
        payments[*own].amount = typed;
    else if (typed > 0 && m_selectedMethod)
        payments.append(Payment { m_selectedMethod->id, m_selectedMethod->name, typed });
    const double change = Payment::cashChange(payments, amountDue());
    // No change is reported as nullopt rather than 0, the same answer a debt gets.
    if (numfmt::toSatang(change) <= 0)
        return std::nullopt;
    return change;
}

double CheckoutState::remainder() const
{
    // Unlike remaining(), this may go below zero: 180 due and 200 paid give -20 here and 0 there.
    return numfmt::roundTo(amountDue() - paid(), 2);
}

double CheckoutState::remaining() const
{
    const double left = numfmt::roundTo(amountDue() - paid(), 2);
    return numfmt::toSatang(left) > 0 ? left : 0.0;
}

void CheckoutState::_onAmountChanged()
{
    const double typed = typedAmount();
    const double due = amountDue();
    // While the field's own payment is in, it follows the field: it is never added twice.
    const bool own = _ownPayment().has_value();
    if (!own && !covers(paid(), due))
        m_autoAdded = false;
    // The typed amount is held against the whole bill, not against what is left. With 500 due and
    // 200 already paid, typing 300 adds nothing by itself; the add button comes up after the
    // pause.
    if (covers(typed, due)) {
        m_amountTimer.stop();
        m_addButtonShown = false;
        // The flag stops a second automatic payment when the first is no longer recognised as the
        // field's own, and typed > 0 keeps a bill of zero from adding an empty one.
        if (!own && !m_autoAdded && typed > 0) {
            m_autoAdded = true;
            core::runDetached(_autoAddPayment(typed), QStringLiteral("CheckoutScreen"));
        }
        return;
    }
    m_addButtonShown = false;
    // Starting a timer that already runs begins its pause anew.
    m_amountTimer.start();
}

void CheckoutState::selectMethod(const PaymentMethod &method)
{
    if (!method.isActive)
        return;
    // Set before the checks below, because both judge the amount by the selected method.
    m_selectedMethod = method;
    double amount = typedAmount();
    if (_refuseAboveLeft(amount)) {
        // What was typed for cash is more than this method may pay: it pays what is left.
        amount = leftToPay();
        m_amountText = numfmt::formatFixed(amount, 2);
        m_cart.setReceivedAmount(amount);
        _followField(amount);
        _onAmountChanged();
    } else if (_capDebt(amount)) {
        m_amountText = numfmt::formatFixed(amount, 2);
        m_cart.setReceivedAmount(amount);
        _onAmountChanged();
    }
    Q_EMIT changed();
}

void CheckoutState::setDefaultPaymentMethod()
{
    const QList<PaymentMethod> &methods = m_cart.paymentMethods();
    // The first method in the cart's order that has id 1 or a cash name wins. Without one the
    // first method of the list serves, and an empty list gets a built-in cash method, so a method
    // is always selected afterwards.
    const auto cash = std::find_if(methods.cbegin(), methods.cend(), [](const PaymentMethod &m) {
        const QString name = m.name.toLower();
        return m.id == 1 || name.contains(QStringLiteral("เงินสด")) || name.contains(QLatin1String("cash"));
    });
    if (cash != methods.cend())
        m_selectedMethod = *cash;
    else if (!methods.isEmpty())
        m_selectedMethod = methods.first();
    else
        m_selectedMethod = PaymentMethod { 1, QStringLiteral("เงินสด"), true, false, 0, {}, {} };
    Q_EMIT changed();
}

bool CheckoutState::isDebtMethod(const QString &name)
{
    const QString lower = name.toLower();
    // The whole name must match here, while the PromptPay test below looks for a part of it.
    return lower == u"debt" || lower == u"ติดหนี้";
}

bool CheckoutState::isPromptPayMethod(const QString &name)
{
    QString compact = name.toLower();
    // Spaces are removed first, so "Prompt Pay QR" becomes "promptpayqr" and matches.
    compact.remove(u' ');
    return compact.contains(QLatin1String("promptpay")) || compact.contains(QStringLiteral("พร้อมเพย์"));
}

QCoro::Task<void> CheckoutState::addPayment()
{
    if (!m_selectedMethod) {
        _show(QStringLiteral("กรุณาเลือกวิธีการชำระ"), MessageKind::Info, 4000);
        co_return;
    }
    if (isDebtMethod(m_selectedMethod->name) && !m_cart.selectedCustomer()) {
        _show(QStringLiteral("กรุณาเลือกลูกค้าก่อนทำการขายแบบเครดิต/หนี้"), MessageKind::Error, 3000);
        co_return;
    }
    bool ok = false;
    double amount = m_amountText.toDouble(&ok);
    if (ok)
        _capDebt(amount);
    // Empty text fails to convert and is refused here, as is a debt capped to 0.
    if (!ok || numfmt::toSatang(amount) <= 0) {
        _show(QStringLiteral("Please enter a valid amount"), MessageKind::Info, 4000);
        co_return;
    }
    // A copy is taken because the selection is reset below, while the PromptPay test still needs
    // the method that was paid with.
    const PaymentMethod method = *m_selectedMethod;
    m_cart.addPayment(method.id, method.name, amount);
    m_amountText.clear();
    _onAmountChanged();
    m_selectedMethod.reset();
    m_cart.setReceivedAmount(0);
    setDefaultPaymentMethod();
    // The QR wait starts once the payment is in the cart, with the amount after the debt cap.
    if (isPromptPayMethod(method.name) && m_hooks.startQrFlows)
        m_hooks.startQrFlows(amount);
    Q_EMIT changed();
}

QCoro::Task<void> CheckoutState::_autoAddPayment(double amount)
{
    if (!m_selectedMethod)
        co_return;
    auto alive = core::aliveGuard(this);
    // The selection may change while the pay-later dialog is open, so the method is copied before
    // the wait.
    const PaymentMethod method = *m_selectedMethod;
    m_cart.addPayment(method.id, method.name, amount);
    // The last index is recorded as the field's own payment, which relies on the cart adding at
    // the end.
    m_autoPayment = std::make_pair(m_cart.payments().size() - 1, amount);
    m_cart.setReceivedAmount(amount);
    if (isDebtMethod(method.name) && m_hooks.payLater) {
        const std::optional<QJsonObject> result = co_await m_hooks.payLater(amount, m_cart.selectedCustomer());
        if (!alive)
            co_return;
        // No result means the pay-later step was given up: the payment is taken out again and no
        // QR wait starts.
        if (!result) {
            m_autoPayment.reset();
            if (!m_cart.payments().isEmpty())
                m_cart.removePayment(m_cart.payments().size() - 1);
            Q_EMIT changed();
            co_return;
        }
        if (result->value(u"customer").isObject()) {
            co_await m_cart.selectCustomer(Customer::fromJson(result->value(u"customer").toObject()));
            if (!alive)
                co_return;
        }
        // A due date that is not text sets none, so a date from an earlier answer does not stay;
        // the two notes below are read the same way.
        m_cart.setDebtDueDate(result->value(u"due_date").isString()
                ? std::optional<QString>(result->value(u"due_date").toString())
                : std::nullopt);
        const auto note = [&result](const char *key) {
            const QJsonValue value = result->value(QLatin1String(key));
            return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        m_cart.setSaleNotes(note("sale_note1"), note("sale_note2"));
    }
    if (isPromptPayMethod(method.name) && m_hooks.startQrFlows)
        m_hooks.startQrFlows(amount);
    Q_EMIT changed();
}

void CheckoutState::removePayment(qsizetype index)
{
    // The recorded index has to follow the list: with the own payment at 2, removing 0 moves it to
    // 1, and removing 2 itself forgets it.
    if (m_autoPayment && m_autoPayment->first == index)
        m_autoPayment.reset();
    else if (m_autoPayment && m_autoPayment->first > index)
        --m_autoPayment->first;
    m_cart.removePayment(index);
    Q_EMIT changed();
}

bool CheckoutState::canConfirm() const
{
    // m_checkingOut covers the stretches of a checkout in which the cart is not processing yet,
    // such as the pause after the front dialog closes.
    return m_cart.canCheckout() && !m_cart.isProcessing() && !m_checkingOut;
}

QCoro::Task<bool> CheckoutState::handleCheckout()
{
    // One sale per checkout: a tap and a payment confirmation arriving together post once.
    if (m_checkingOut || m_cart.isProcessing()) {
        kLog.warning(QStringLiteral("Checkout already in progress; the second confirmation is ignored"));
        co_return false;
    }
    // Set before the first wait, so a confirmation arriving during any later one meets the check
    // above.
    m_checkingOut = true;
    Q_EMIT changed();
    auto alive = core::aliveGuard(this);
    const bool recorded = co_await _checkout();
    // The page may have gone during the checkout; the result is still returned, but the flag and
    // the signal belong to a living object.
    if (alive) {
        m_checkingOut = false;
        Q_EMIT changed();
    }
    co_return recorded;
}

QCoro::Task<bool> CheckoutState::_checkout()
{
    auto alive = core::aliveGuard(this);
    if (m_hooks.closeFrontQrDialog && m_hooks.closeFrontQrDialog()) {
        // The pause is taken only when the hook says it closed a dialog.
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        if (!alive)
            co_return false;
    }
    // The sums are read after the pause, so a payment changed during it is counted.
    const double due = amountDue();
    double received = typedAmount();
    const QList<Payment> &payments = m_cart.payments();
    // Several payments count by their sum, a single one by its own amount, and with none the typed
    // amount stands in.
    if (payments.size() > 1)
        received = paid();
    else if (payments.size() == 1)
        received = payments.first().amount;
    if (!covers(received, due)) {
        _show(QStringLiteral("เงินที่รับต้องมากกว่าหรือเท่ากับยอดขาย"), MessageKind::Error, 4000);
        co_return false;
    }
    // This catches an amount typed but never added: 200 in the field for a bill of 180 with no
    // payments passes the test above and stops here with 0 paid.
    if (!covers(paid(), due)) {
        _show(QStringLiteral("ยอดรวมการชำระเงินต้องมากกว่าหรือเท่ากับยอดขาย"), MessageKind::Error, 4000);
        co_return false;
    }
    m_cart.setReceivedAmount(received);
    if (!m_cart.canCheckout()) {
        _show(m_cart.checkoutRefusal().value_or(QStringLiteral("ไม่สามารถทำการขายได้ โปรดตรวจสอบยอดการชำระเงิน")),
            MessageKind::Error, 4000);
        co_return false;
    }
    const bool creditOk = co_await m_cart.validateCreditBalance();
    if (!alive)
        co_return false;
    if (!creditOk) {
        _show(m_cart.errorMessage().value_or(QStringLiteral("ยอด credit balance ไม่เพียงพอ")), MessageKind::Error, 5000);
        co_return false;
    }
    std::optional<qint64> shiftId;
    try {
        // A shift that cannot be read does not stop the sale; it is logged and the sale goes on
        // without a shift id.
        if (m_hooks.currentShiftId)
            shiftId = m_hooks.currentShiftId();
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Shift not available: ") + QString::fromUtf8(failure.what()));
    }
    const std::optional<Sale> sale = co_await m_cart.completeSale(shiftId);
    // With the page gone the messages and the receipt are left out, but the caller still learns
    // whether a sale was recorded.
    if (!alive)
        co_return bool(sale);
    if (!sale) {
        _show(m_cart.errorMessage().value_or(QStringLiteral("Failed to complete sale")), MessageKind::Error, 5000);
        co_return false;
    }
    // After an answer that was not definite: whether the sale was found or posted again.
    if (m_cart.saleNotice())
        _show(*m_cart.saleNotice(), MessageKind::Info, 6000);
    // The sale stands; after-effects the server refused are listed for the cashier to follow up,
    // those still awaiting its answer apart: they are sent again by themselves, never by hand.
    QStringList refused;
    QStringList awaiting;
    for (const QString &entry : m_cart.afterEffectFailures())
        (keptafter::isAwaiting(entry) ? awaiting : refused) << entry;
    if (!refused.isEmpty())
        _show(QStringLiteral("บันทึกการขายแล้ว แต่ขั้นตอนต่อไปนี้ไม่สำเร็จ: ") + refused.join(QStringLiteral(", ")),
            MessageKind::Error, 8000);
    if (!awaiting.isEmpty())
        _show(QStringLiteral("บันทึกการขายแล้ว ") + awaiting.join(QStringLiteral(", "))
                + QStringLiteral(" (จะส่งอีกครั้งโดยอัตโนมัติ)"),
            MessageKind::Warning, 8000);
    if (m_hooks.printReceipt) {
        // The cart is application-wide: it outlives this state, and its record goes after the print.
        QPointer<CartProvider> cart(&m_cart);
        co_await m_hooks.printReceipt(*sale);
        if (cart)
            cart->finishPendingSale();
    } else {
        m_cart.finishPendingSale();
    }
    // The answer is about the sale alone: refused after-effects leave it true.
    co_return true;
}

void CheckoutState::_show(const QString &text, MessageKind kind, int durationMs)
{
    Q_EMIT message(text, kind, durationMs);
}
