/*
 * Works out what a refund of chosen sale lines gives back, and posts it. The chosen lines and
 * quantities sit in m_quantities; the amount, discount share and VAT share are derived from them
 * in whole satang, so that successive partial refunds add up to what the sale charged. calculate()
 * must have succeeded for the current choice before blocker() lets process() go on. process()
 * copies everything into a Posting, which postKept() keeps for a resend under its key while post()
 * talks to the server.
 */
#include "providers/sales/refund_state.h"

#include "core/console_log.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/product_catalogue.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("RefundScreen") };

// Rounds instead of truncating: 19.99 * 100 comes out just under 1999 in a double, and a plain
// cast would lose a satang.
qint64 satang(double amount)
{
    return std::llround(amount * 100);
}

} // namespace

RefundState::RefundState(Sale sale, Links links, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_sale(std::move(sale))
    , m_links(std::move(links))
{
    // Reads m_sale, not the sale parameter, which has been moved from by now.
    kLog.info(QStringLiteral("Refund for sale ") + QString::number(m_sale.id.value_or(0)) + QStringLiteral(": ")
        + QString::number(m_sale.items.size()) + QStringLiteral(" items, ") + QString::number(m_sale.discounts.size())
        + QStringLiteral(" discounts"));
}

// The small tolerance absorbs floating-point residue. A line of 0.3 refunded as 0.1 + 0.2 leaves a
// tiny negative number, which becomes 0, as does any quantity refunded beyond the line's own.
double RefundState::refundableQuantity(const CartItem &line)
{
    const double left = line.quantity - line.refundedQuantity;
    return left > 1e-9 ? left : 0.0;
}

bool RefundState::isFullyRefunded(const CartItem &line)
{
    // The exact comparison with 0.0 works because refundableQuantity() returns a literal 0.0 for
    // anything within its tolerance.
    return line.isFullyRefunded || refundableQuantity(line) == 0.0;
}

// Builds and returns the set without storing it; it takes effect only once handed to
// setWeighedProducts().
QSet<qint64> RefundState::loadWeighedProducts()
{
    ProductCatalogue catalogue;
    catalogue.load();
    QSet<qint64> weighed;
    for (const Product &product : catalogue.products())
        if (product.isWeight)
            weighed.insert(product.id);
    kLog.line(core::mark::package,
        QStringLiteral("Loaded ") + QString::number(catalogue.products().size())
            + QStringLiteral(" products to cache (Refund Screen)"));
    return weighed;
}

void RefundState::setWeighedProducts(QSet<qint64> weighed)
{
    m_weighed = std::move(weighed);
    notifyListeners();
}

QString RefundState::quantityStartText(double maximum, qint64 productId) const
{
    // A weighed product starts with three decimals, 1.25 as "1.250"; any other is cut down to
    // whole units, 2.7 as "2".
    return isWeighed(productId) ? numfmt::formatFixed(maximum, 3) : QString::number(qint64(std::floor(maximum)));
}

std::optional<double> RefundState::acceptedQuantity(const QString &text, double maximum)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    if (value > 0 && value <= maximum + 1e-9)
        return value;
    return std::nullopt;
}

QString RefundState::quantityError(double maximum, qint64 productId) const
{
    return QStringLiteral("กรุณาใส่จำนวน 0.001-") + numfmt::formatQuantity(maximum, isWeighed(productId));
}

// Keeps at most one entry per sale line, since _stepOf() adds up every entry and a duplicate would
// be refunded twice. Replacing in place also keeps the order in which lines were chosen.
void RefundState::setQuantity(qsizetype line, double quantity)
{
    for (auto &entry : m_quantities) {
        if (entry.first == line) {
            entry.second = quantity;
            notifyListeners();
            return;
        }
    }
    m_quantities.append({ line, quantity });
    notifyListeners();
}

void RefundState::removeItem(qsizetype line)
{
    m_quantities.removeIf([line](const QPair<qsizetype, double> &entry) { return entry.first == line; });
    // With nothing chosen there is nothing to calculate, and without m_calculation refundAmount()
    // and refundTax() answer 0.
    if (m_quantities.isEmpty())
        m_calculation.reset();
    notifyListeners();
}

// Positions come from m_quantities and index the sale's items. The null for a position out of
// range is what lets callers skip such an entry.
const CartItem *RefundState::lineAt(qsizetype line) const
{
    return line >= 0 && line < m_sale.items.size() ? &m_sale.items.at(line) : nullptr;
}

QString RefundState::lineTitle(const CartItem &line)
{
    if (line.packagingId <= 0 || !line.packagingName || line.packagingName->isEmpty())
        return line.productName;
    return line.productName + QStringLiteral(" (") + *line.packagingName + u')';
}

void RefundState::toggleDiscount(const Discount &)
{
    // A discount's share follows the lines chosen: it is not the user's to take or leave.
}

namespace {

// `amount` shared over the weights in proportion, the rounding remainder on the last one.
QList<qint64> refundSharedOut(qint64 amount, const QList<qint64> &weights, qint64 whole)
{
    QList<qint64> shares(weights.size(), 0);
    // With a whole of 0 the division has no meaning and nothing is shared out; with no weights
    // there is no last share to take the remainder.
    if (whole == 0 || weights.isEmpty())
        return shares;
    // whole must be the sum of the weights. For example, 100 over weights 1, 1, 1 gives 33 and 33,
    // and the last takes 100 - 66 = 34.
    qint64 given = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        shares[i] = std::llround(double(amount) * double(weights.at(i)) / double(whole));
        given += shares.at(i);
    }
    shares.last() = amount - given;
    return shares;
}

// What a refund step of `quantity` gives back of `whole` (a line's amount in satang): the share of
// the units refunded after it less the share of those refunded before it, each rounded. The step
// that returns the last units gives back the remainder, so the steps add up to `whole`.
qint64 refundStepShare(qint64 whole, const CartItem &line, double quantity)
{
    // Also keeps the clamp below valid, as its upper bound must not be under 0.
    if (!(line.quantity > 0))
        return 0;
    const double before = std::clamp(line.refundedQuantity, 0.0, line.quantity);
    const double after = std::min(before + quantity, line.quantity);
    // For 1000 satang over 3 units, the running share is 333, 667 and 1000, so three steps of one
    // unit give 333, 334 and 333. Rounding each step on its own would give 999.
    const auto upTo = [&](double units) {
        return units >= line.quantity - 1e-9 ? whole : std::llround(double(whole) * units / line.quantity);
    };
    return upTo(after) - upTo(before);
}

} // namespace

// perLine holds one amount per sale line, in the sale's order, because the positions in
// m_quantities index it directly.
qint64 RefundState::_stepOf(const QList<qint64> &perLine) const
{
    qint64 sum = 0;
    for (const auto &[position, quantity] : m_quantities) {
        const CartItem *line = lineAt(position);
        if (line && position < perLine.size())
            sum += refundStepShare(perLine.at(position), *line, quantity);
    }
    return sum;
}

QList<double> RefundState::discountShares() const
{
    // The chosen lines' share of the bill's discounts: what they came to before the discounts
    // less what they took; shared over the discounts in proportion, the remainder on the last.
    const qint64 share = _stepOf(lineGross()) - _stepOf(linePaid());
    // With discounts of 30.00 and 10.00 and a share of 2000 satang, the result is 15.00 and 5.00.
    // It has one entry per discount in the sale's order, which selectedDiscounts() relies on to
    // match them up.
    QList<qint64> amounts;
    qint64 whole = 0;
    for (const Discount &discount : m_sale.discounts) {
        amounts.append(numfmt::toSatang(discount.amount));
        whole += amounts.constLast();
    }
    QList<double> shares;
    for (const qint64 satang : refundSharedOut(share, amounts, whole))
        shares.append(double(satang) / 100);
    return shares;
}

// Despite the name, nothing here is picked by the user: these are copies of the sale's discounts,
// each amount replaced by its share for the chosen lines. A share that rounds to 0 satang is left
// out.
QList<Discount> RefundState::selectedDiscounts() const
{
    const QList<double> shares = discountShares();
    QList<Discount> selected;
    for (qsizetype i = 0; i < m_sale.discounts.size() && i < shares.size(); ++i) {
        if (numfmt::toSatang(shares.at(i)) == 0)
            continue;
        Discount discount = m_sale.discounts.at(i);
        discount.amount = shares.at(i);
        selected.append(discount);
    }
    return selected;
}

double RefundState::selectedDiscountTotal() const
{
    qint64 total = 0;
    for (const Discount &discount : selectedDiscounts())
        total += numfmt::toSatang(discount.amount);
    return double(total) / 100;
}

// The calculation only unlocks the figure. The amount itself is derived from the sale's own totals
// by refundCap(), not taken from the calculated total.
double RefundState::refundAmount() const
{
    if (!m_calculation)
        return 0;
    return refundCap();
}

double RefundState::refundTax() const
{
    if (!m_calculation)
        return 0;
    // The chosen lines' step share of the sale's VAT: the steps of a whole sale give back exactly
    // the VAT it charged, as they give back its total.
    return double(_stepOf(lineTax())) / 100;
}

QList<qint64> RefundState::lineTax() const
{
    const QList<qint64> paid = linePaid();
    bool anyTaxed = false;
    for (const CartItem &line : m_sale.items)
        anyTaxed = anyTaxed || line.useTax;
    // A record that names no taxed line but charged VAT (written before lines kept the flag)
    // shares it over every line.
    QList<qsizetype> taxed;
    // Weights are what the lines cost after discounts, and taxed remembers which sale line each
    // weight belongs to, since skipped lines make the positions differ.
    QList<qint64> weights;
    qint64 whole = 0;
    for (qsizetype i = 0; i < m_sale.items.size() && i < paid.size(); ++i) {
        if (anyTaxed && !m_sale.items.at(i).useTax)
            continue;
        taxed.append(i);
        weights.append(paid.at(i));
        whole += paid.at(i);
    }
    QList<qint64> out(paid.size(), 0);
    // For lines paid 100.00, 50.00 and 300.00, the second untaxed, a VAT of 28.00 is shared as
    // 7.00, 0 and 21.00.
    const QList<qint64> shares = refundSharedOut(numfmt::toSatang(m_sale.tax), weights, whole);
    for (qsizetype k = 0; k < taxed.size(); ++k)
        out[taxed.at(k)] = shares.at(k);
    return out;
}

double RefundState::refundSubtotal() const
{
    return double(numfmt::toSatang(refundAmount()) + numfmt::toSatang(selectedDiscountTotal())
               - numfmt::toSatang(refundTax()))
        / 100;
}

namespace {

// The sale's line totals and their sum, and its discounts' sum, in satang.
struct RefundBasis
{
    QList<qint64> totals;
    qint64 whole = 0;
    qint64 discount = 0;
};

// Covers the whole sale, not the chosen lines. Each line is rounded before it is added, so whole
// is exactly the sum of totals, as refundSharedOut() needs.
RefundBasis refundBasisOf(const Sale &sale)
{
    RefundBasis basis;
    for (const Discount &entry : sale.discounts)
        basis.discount += numfmt::toSatang(entry.amount);
    for (const CartItem &line : sale.items) {
        basis.totals.append(numfmt::toSatang(line.price * line.quantity));
        basis.whole += basis.totals.constLast();
    }
    return basis;
}

} // namespace

// What each line came to before discounts, with VAT that was added on top spread in. Lines of
// 100.00 and 50.00, a 15.00 discount and a total of 144.45 make 159.45 before discounts, shared as
// 106.30 and 53.15. Without a positive total the line totals stand in.
QList<qint64> RefundState::lineGross() const
{
    const RefundBasis basis = refundBasisOf(m_sale);
    // Where prices include VAT the bill before discounts is the lines' own total.
    const qint64 before = m_sale.total > 0 ? numfmt::toSatang(m_sale.total) + basis.discount : basis.whole;
    return refundSharedOut(before, basis.totals, basis.whole);
}

// Gross less the line's share of the discounts. In the example of lineGross() the discount splits
// into 10.00 and 5.00, leaving 96.30 and 48.15, which add up to the 144.45 charged.
QList<qint64> RefundState::linePaid() const
{
    const RefundBasis basis = refundBasisOf(m_sale);
    const QList<qint64> gross = lineGross();
    const QList<qint64> discounts = refundSharedOut(basis.discount, basis.totals, basis.whole);
    QList<qint64> paid;
    for (qsizetype i = 0; i < basis.totals.size(); ++i)
        paid.append(gross.at(i) - discounts.at(i));
    return paid;
}

double RefundState::refundCap() const
{
    // A negative result, possible when a line's discount share exceeds its gross, is raised to 0.
    return double(std::max(_stepOf(linePaid()), qint64(0))) / 100;
}

// The first reason found wins, and the order matters: the amounts are meaningful only once lines
// are chosen and the calculation matches them.
RefundState::Blocker RefundState::blocker() const
{
    if (m_quantities.isEmpty())
        return Blocker::noItems;
    if (!isCalculationCurrent())
        return Blocker::notCalculated;
    // Money is compared in whole satang: a refund below 0 would take money from the customer.
    if (satang(refundAmount()) < 0)
        return Blocker::negativeAmount;
    if (numfmt::toSatang(refundAmount()) > numfmt::toSatang(refundCap()))
        return Blocker::aboveCap;
    return Blocker::none;
}

QString RefundState::blockerText(Blocker blocker) const
{
    switch (blocker) {
    case Blocker::noItems:
        return QStringLiteral("กรุณาเลือกสินค้าที่ต้องการคืน");
    case Blocker::notCalculated:
        return QStringLiteral("กำลังคำนวณยอดคืน กรุณารอสักครู่...");
    case Blocker::negativeAmount:
        return QStringLiteral("ยอดเงินคืนต่ำกว่า 0 กรุณาลดส่วนลดที่เลือก");
    case Blocker::aboveCap:
        return QStringLiteral("ยอดคืนเงินเกินยอดที่ลูกค้าชำระ (สูงสุด ") + numfmt::formatBaht(refundCap()) + QStringLiteral(")");
    case Blocker::none:
        break;
    }
    return QString();
}

// Entries whose position matches no sale line are skipped. Unlike refundItems(), this leaves the
// packaging out.
QList<QJsonObject> RefundState::calculationItems() const
{
    QList<QJsonObject> items;
    for (const auto &[position, quantity] : m_quantities) {
        const CartItem *line = lineAt(position);
        if (!line)
            continue;
        items.append({ { QStringLiteral("product_id"), line->productId }, { QStringLiteral("quantity"), quantity },
            { QStringLiteral("price"), line->price } });
    }
    return items;
}

// Returns the failure text only to the latest call. No text can mean success, an empty choice, or
// a call that was overtaken or outlived the state.
QCoro::Task<std::optional<QString>> RefundState::calculate()
{
    const QPointer<RefundState> alive(this);
    // Taken before the empty check, so clearing the choice also outdates a request still under
    // way, whose answer would otherwise bring a calculation back.
    const quint64 round = m_calculationRound.begin();
    if (m_quantities.isEmpty()) {
        m_calculation.reset();
        notifyListeners();
        co_return std::nullopt;
    }
    // The choice can change during the wait, so the calculation is later recorded against this
    // copy rather than against what m_quantities holds by then.
    const QList<QPair<qsizetype, double>> asked = m_quantities;
    const QList<QJsonObject> items = calculationItems();
    QJsonArray list;
    for (const QJsonObject &item : items)
        list.append(item);
    kLog.line(core::mark::magnifier,
        QStringLiteral("Calculating refund with items: ")
            + QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    try {
        const CartCalculation calculation = co_await m_service.calculateCart(items);
        // alive is tested first because m_calculationRound is itself a member of the state.
        if (!alive || !m_calculationRound.isLatest(round))
            co_return std::nullopt;
        kLog.success(QStringLiteral("Refund calculation: subtotal=") + QString::number(calculation.summary.subtotal)
            + QStringLiteral(", tax=") + QString::number(calculation.summary.tax) + QStringLiteral(", total=")
            + QString::number(calculation.summary.total));
        m_calculation = calculation;
        m_calculatedFor = asked;
        notifyListeners();
        co_return std::nullopt;
    } catch (...) {
        const QString text = describeCurrentFailure();
        if (!alive || !m_calculationRound.isLatest(round))
            co_return std::nullopt;
        kLog.failure(QStringLiteral("Failed to calculate refund: ") + text);
        // An older calculation is dropped as well, so a failed attempt cannot leave an amount on
        // show for a different choice.
        m_calculation.reset();
        notifyListeners();
        co_return text;
    }
}

// Asks the server only when lines are chosen and the calculation is out of date. No failure text
// does not prove a current calculation, since calculate() may have been overtaken; process()
// checks blocker() again.
QCoro::Task<std::optional<QString>> RefundState::settleCalculation()
{
    if (m_quantities.isEmpty() || isCalculationCurrent())
        co_return std::nullopt;
    const std::optional<QString> failure = co_await calculate();
    co_return failure;
}

PaymentMethod RefundState::builtInCash()
{
    PaymentMethod cash;
    cash.id = 1;
    cash.name = QStringLiteral("เงินสด");
    cash.isActive = true;
    cash.isSystem = false;
    cash.displayOrder = 0;
    return cash;
}

// Takes the first method, in list order, with id 1 or a cash word anywhere in its name; lowering
// the name lets "CASH" match. Failing that, the first method of the list serves.
PaymentMethod RefundState::defaultPaymentMethod(const QList<PaymentMethod> &methods)
{
    for (const PaymentMethod &method : methods) {
        const QString name = method.name.toLower();
        if (method.id == 1 || name.contains(QStringLiteral("เงินสด")) || name.contains(QStringLiteral("cash")))
            return method;
    }
    return methods.isEmpty() ? builtInCash() : methods.first();
}

PaymentMethod RefundState::preselectedMethod(const QList<PaymentMethod> &methods) const
{
    const bool payLater = std::any_of(
        m_sale.payments.cbegin(), m_sale.payments.cend(), [](const Payment &payment) { return payment.isPayLater(); });
    if (payLater) {
        for (const PaymentMethod &method : methods) {
            // A throwaway payment carrying only the method's name, so that methods are judged by
            // the same isPayLater() rule as the sale's payments.
            Payment named;
            named.methodName = method.name;
            if (method.isActive && named.isPayLater())
                return method;
        }
    }
    return defaultPaymentMethod(methods);
}

QString RefundState::RefundOutcome::successText() const
{
    QString text = billNumber.isEmpty() ? QStringLiteral("คืนเงินสำเร็จ (ไม่ได้รับเลขบิลคืนเงิน)")
                                        : QStringLiteral("คืนเงินสำเร็จ: ") + billNumber;
    // The debt is mentioned only from one satang upwards. A 100.00 refund that lowers a debt by
    // 40.00 reads as 40.00 off the debt and 60.00 paid out.
    if (numfmt::toSatang(debtReduced) > 0)
        text += QStringLiteral(" ลดยอดหนี้ ") + numfmt::formatFixed(debtReduced, 2) + QStringLiteral(" บาท คืนเงิน ")
            + numfmt::formatFixed(paidOut, 2) + QStringLiteral(" บาท");
    return text;
}

QList<QJsonObject> RefundState::refundItems() const
{
    QList<QJsonObject> items;
    for (const auto &[position, quantity] : m_quantities) {
        const CartItem *line = lineAt(position);
        if (!line)
            continue;
        QJsonObject item { { QStringLiteral("product_id"), line->productId }, { QStringLiteral("quantity"), quantity },
            { QStringLiteral("price"), line->price } };
        // The key is sent only for a line sold in a packaging; an id of 0 or less means none, as
        // in lineTitle().
        if (line->packagingId > 0)
            item.insert(QStringLiteral("packaging_id"), line->packagingId);
        items.append(item);
    }
    return items;
}

// Everything a posting needs, copied out of the state: the posting outlives it.
struct RefundState::Posting
{
    qint64 saleId = 0;
    QList<QJsonObject> items;
    QJsonObject payment;
    QList<Discount> discounts;
    double amount = 0;
    QString methodName;
    // Guarded pointers, because these providers may be destroyed while the request is under way.
    QPointer<SettingsProvider> settings;
    QPointer<DubiousLogProvider> dubiousLog;
    std::optional<qint64> shiftId;
    // The same refund sent again (after a failure that said nothing definite) carries the same key.
    QString idempotencyKey;
};

// The order of the checks is the contract: a running refund is not started twice, a locked one is
// sent again exactly as kept, and only a new one is checked and built.
QCoro::Task<RefundState::RefundOutcome> RefundState::process(
    PaymentMethod method, std::optional<double> confirmedAmount)
{
    RefundOutcome outcome;
    if (m_key.isRunning())
        co_return outcome;
    // The resend ignores the method and amount passed in. isLocked() may be true only while
    // m_unclearPosting is set, as it is dereferenced here.
    if (isLocked()) {
        const RefundOutcome resent = co_await postKept(*m_unclearPosting);
        co_return resent;
    }
    if (blocker() != Blocker::none) {
        outcome.message = blockerText(blocker());
        co_return outcome;
    }
    // Stops a refund whose amount moved after the user confirmed it: 150.00 confirmed against
    // 149.50 now asks again. Without a confirmed amount the check is skipped.
    if (confirmedAmount && satang(*confirmedAmount) != satang(refundAmount())) {
        outcome.message = QStringLiteral("ยอดเงินคืนเปลี่ยนไป กรุณายืนยันอีกครั้ง");
        co_return outcome;
    }
    Posting posting;
    posting.saleId = m_sale.id.value_or(0);
    posting.items = refundItems();
    posting.amount = numfmt::roundTo(refundAmount(), 2);
    posting.payment = { { QStringLiteral("method_id"), method.id }, { QStringLiteral("amount"), posting.amount } };
    posting.discounts = selectedDiscounts();
    posting.methodName = method.name;
    posting.settings = m_links.settings;
    posting.dubiousLog = m_links.dubiousLog;
    if (m_links.shift && m_links.shift->currentShift())
        posting.shiftId = m_links.shift->currentShift()->id;
    const RefundOutcome posted = co_await postKept(std::move(posting));
    co_return posted;
}

// Takes the posting by value on purpose: on a resend the argument comes from *m_unclearPosting,
// the very object replaced below.
QCoro::Task<RefundState::RefundOutcome> RefundState::postKept(Posting posting)
{
    const QPointer<RefundState> alive(this);
    posting.idempotencyKey = m_key.begin();
    // Kept before the request goes out, and copied before the move on the next line empties
    // posting, so an unanswered refund can be repeated with the same contents.
    m_unclearPosting = std::make_shared<Posting>(posting);
    const RefundOutcome posted = co_await post(std::move(posting));
    if (!alive)
        co_return posted;
    if (posted.ok) {
        m_key.succeeded();
        m_unclearPosting.reset();
    } else {
        // The kept posting is not dropped on failure; m_key receives the exception itself, not its
        // wording, to judge the attempt by.
        m_key.failed(posted.failure);
    }
    co_return posted;
}

// Works from the posting alone and touches no member of the state, so it can finish after the
// state is gone. A failed request is reported in the outcome instead of being thrown.
QCoro::Task<RefundState::RefundOutcome> RefundState::post(Posting posting)
{
    RefundOutcome outcome;
    kLog.line(core::mark::magnifier,
        QStringLiteral("Creating refund for sale ") + QString::number(posting.saleId) + QStringLiteral(": ")
            + QString::number(posting.items.size()) + QStringLiteral(" items, ")
            + QString::number(posting.discounts.size()) + QStringLiteral(" discounts, ") + posting.methodName
            + QStringLiteral(" ฿") + numfmt::formatFixed(posting.amount, 2));
    // A service of the posting's own: the request is not cut off when the screen closes.
    const SaleService service;
    try {
        const QList<QJsonObject> payments { posting.payment };
        const std::optional<QList<Discount>> sent
            = posting.discounts.isEmpty() ? std::nullopt : std::optional<QList<Discount>>(posting.discounts);
        const QJsonObject bill
            = co_await service.createRefund(posting.saleId, posting.items, payments, sent, posting.idempotencyKey);
        const QJsonValue number = bill.value(u"bill_number");
        // A missing or null number gives an empty string, and one sent as a JSON number is turned
        // into text.
        outcome.billNumber = number.isNull() ? QString() : number.toVariant().toString();
        const QJsonValue reduced = bill.value(u"debt_reduced");
        const QJsonValue paidOut = bill.value(u"paid_out");
        // Anything but a finite number counts as no debt reduced, and a negative one is raised to
        // 0.
        outcome.debtReduced = reduced.isDouble() && std::isfinite(reduced.toDouble())
            ? std::max(numfmt::roundTo(reduced.toDouble(), 2), 0.0)
            : 0.0;
        // If the answer does not say what was paid out, it is the rest of the refund: 100.00 with
        // 40.00 off the debt leaves 60.00.
        outcome.paidOut = paidOut.isDouble() && std::isfinite(paidOut.toDouble())
            ? std::max(numfmt::roundTo(paidOut.toDouble(), 2), 0.0)
            : numfmt::roundTo(posting.amount - outcome.debtReduced, 2);
    } catch (...) {
        outcome.message = describeCurrentFailure();
        outcome.failure = std::current_exception();
        co_return outcome;
    }
    // Set before the log entry is attempted, since by this point the server has accepted the
    // refund.
    outcome.ok = true;
    if (outcome.billNumber.isEmpty())
        kLog.warning(
            QStringLiteral("Refund recorded without a bill number for sale ") + QString::number(posting.saleId));
    // The refund stands whatever happens to its record.
    if (posting.dubiousLog) {
        const QString notes = QStringLiteral("เลขบิล ")
            + (outcome.billNumber.isEmpty() ? QStringLiteral("(ไม่มีเลขบิล)") : outcome.billNumber);
        const QString type = QStringLiteral("cancel_bill");
        const QString failurePrefix = QStringLiteral("Failed to log refund: ");
        co_await posting.dubiousLog->logIfEnabled(
            posting.settings.data(), notes, type, posting.shiftId, posting.amount, posting.saleId, failurePrefix);
    }
    co_return outcome;
}
