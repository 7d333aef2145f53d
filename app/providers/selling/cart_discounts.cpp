#include "providers/selling/cart_discounts.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "models/product_groups/product_group.h"
#include "models/products/category.h"
#include "providers/selling/cart_display_push.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_lines.h"
#include "providers/selling/cart_pricing.h"
#include "providers/selling/cart_state.h"
#include "services/selling/auto_promotion_engine.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QTimer>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

template <class T> std::optional<QString> discountNameIn(const QList<T> &records, qint64 id)
{
    for (const T &record : records) {
        if (record.id == id)
            return record.name;
    }
    return std::nullopt;
}

} // namespace

CartDiscounts::CartDiscounts(
    CartHost &host, CartState &state, CartDisplayPush &display, CartPricing &pricing, CartLines &lines)
    : m_host(host)
    , m_state(state)
    , m_display(display)
    , m_pricing(pricing)
    , m_lines(lines)
{
}

void CartDiscounts::_added()
{
    m_state.errorMessage.reset();
    m_host.notifyCartChanged();
    m_display.sync();
}

// A discount larger than what the earlier discounts leave of the total would make the total
// negative: it is refused, compared in whole satang.
bool CartDiscounts::_refuse(double amount)
{
    if (numfmt::toSatang(amount)
        > numfmt::toSatang(m_state.grossBeforeDiscount()) - numfmt::toSatang(m_state.totalDiscount())) {
        m_host._setError(QStringLiteral("ส่วนลดต้องไม่เกินยอดรวม"));
        return true;
    }
    return false;
}

void CartDiscounts::addPercentage(double percent)
{
    if (!(percent > 0 && percent <= 100)) {
        m_host._setError(QStringLiteral("เปอร์เซ็นต์ต้องอยู่ระหว่าง 0-100"));
        return;
    }
    // Rounded once to the satang (27.225 → 27.23): the amount shown in the description is the
    // amount the total takes off.
    const double amount = numfmt::roundTo((m_state.grossBeforeDiscount() * percent) / 100, 2);
    if (_refuse(amount))
        return;
    m_state.discounts.append(Discount { std::nullopt, amount,
        QStringLiteral("ส่วนลด ") + numfmt::formatShortest(percent) + QStringLiteral("% (")
            + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท)"),
        0, std::nullopt, std::nullopt });
    _added();
}

void CartDiscounts::addAmount(double amount)
{
    if (!(amount > 0)) {
        m_host._setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return;
    }
    if (_refuse(amount))
        return;
    m_state.discounts.append(Discount { std::nullopt, amount,
        QStringLiteral("ส่วนลด ") + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท"), 0, std::nullopt,
        std::nullopt });
    _added();
}

void CartDiscounts::addPromotion(const QString &description, std::optional<qint64> promotionId, double amount)
{
    if (!(amount > 0)) {
        m_host._setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return;
    }
    if (_refuse(amount))
        return;
    m_state.discounts.append(
        Discount { std::nullopt, amount, description, promotionId.value_or(0), std::nullopt, std::nullopt });
    _added();
}

void CartDiscounts::remove(qsizetype index)
{
    if (index < 0 || index >= m_state.discounts.size())
        return;
    m_state.discounts.removeAt(index);
    m_host.notifyCartChanged();
    m_display.sync();
}

void CartDiscounts::replace(const std::function<bool(const Discount &)> &replaced, const QList<Discount> &added)
{
    if (replaced)
        m_state.discounts.removeIf(replaced);
    m_state.discounts.append(added);
    m_host.notifyCartChanged();
}

double CartDiscounts::_grossWith(const std::optional<RedeemedLine> &line)
{
    QList<CartItem> lines = m_state.items;
    if (line) {
        const auto same = std::find_if(
            lines.begin(), lines.end(), [&line](const CartItem &item) { return item.productId == line->productId; });
        if (same != lines.end()) {
            same->quantity += 1;
        } else {
            CartItem item;
            item.productId = line->productId;
            item.productName = line->productName;
            item.useTax = line->useTax;
            item.price = line->price;
            item.quantity = 1;
            lines.append(item);
        }
    }
    try {
        const CartSummary summary = CartCalculation::local(lines, VatSettings::from(m_pricing.shopSettings())).summary;
        return summary.subtotal + summary.tax;
    } catch (const std::exception &e) {
        // Without the shop's VAT settings the lines' own amounts stand in for the gross total.
        kLog.warning(QStringLiteral("Redemption total taken from the lines: ") + QString::fromUtf8(e.what()));
        double sum = 0;
        for (const CartItem &item : std::as_const(lines))
            sum += item.price * item.quantity;
        return sum;
    }
}

bool CartDiscounts::redeemPoints(const QString &description, qint64 promotionId, double amount, qint64 points,
    const std::optional<RedeemedLine> &line)
{
    if (line && m_lines.refusesPrice(line->productName, line->price))
        return false;
    if (!std::isfinite(amount) || !(amount > 0)) {
        m_host._setError(QStringLiteral("ส่วนลดต้องมากกว่า 0"));
        return false;
    }
    // The discount is weighed against the total with what this redemption adds, and against what
    // the discounts already given leave of it.
    if (numfmt::toSatang(amount) > numfmt::toSatang(_grossWith(line)) - numfmt::toSatang(m_state.totalDiscount())) {
        m_host._setError(QStringLiteral("ส่วนลดต้องไม่เกินยอดรวม"));
        return false;
    }
    if (line)
        m_lines.addItem(line->productId, line->productName, line->useTax, line->price);
    // Marked as points bought, so the redemption leaves with its customer.
    m_state.discounts.append(Discount { std::nullopt, amount, description, promotionId, line ? 1 : 5,
        line ? std::optional<qint64>(line->productId) : std::nullopt });
    m_state.pointsToDeduct += points;
    _added();
    return true;
}

bool CartDiscounts::dropPointsRedemptions()
{
    QList<qint64> freeUnits;
    for (const Discount &discount : std::as_const(m_state.discounts)) {
        if (discount.isPointsRedemption() && discount.redeemedProductId)
            freeUnits.append(*discount.redeemedProductId);
    }
    const qsizetype dropped = m_state.discounts.removeIf([](const Discount &d) { return d.isPointsRedemption(); });
    if (dropped == 0 && m_state.pointsToDeduct == 0)
        return false;
    m_state.pointsToDeduct = 0;
    // Each free unit was merged into the first line of its product.
    for (const qint64 productId : std::as_const(freeUnits)) {
        const auto line = std::find_if(m_state.items.cbegin(), m_state.items.cend(),
            [productId](const CartItem &item) { return item.productId == productId; });
        if (line != m_state.items.cend()) {
            const qsizetype index = line - m_state.items.cbegin();
            m_lines.updateQuantityAt(index, line->quantity - 1);
        }
    }
    m_host.notifyCartChanged();
    m_display.sync();
    return true;
}

void CartDiscounts::applyAutomaticPromotions()
{
    AutoPromotionInput input;
    input.promotions = m_promotions.get();
    if (input.promotions.isEmpty())
        return;
    input.items = m_state.items;
    input.discounts = m_state.discounts;
    input.now = core::Clock::now();
    input.grossTotal = m_state.grossBeforeDiscount();
    // Product names come from the selling screen's list while it lends its context; without
    // one the lines keep their "สินค้า ID …" names.
    const std::optional<CartUiContext> context = m_host.uiContext();
    if (context && context->productName)
        input.productName = context->productName;
    // The group and category lists are read from the store at most once per pass.
    auto groups = std::make_shared<std::optional<QList<ProductGroup>>>();
    input.groupName = [groups](qint64 id) {
        if (!*groups)
            *groups = StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups);
        return discountNameIn(**groups, id);
    };
    auto categories = std::make_shared<std::optional<QList<Category>>>();
    input.categoryName = [categories](qint64 id) {
        if (!*categories)
            *categories = StorageService::loadList<Category>(StorageService::Family::Categories);
        return discountNameIn(**categories, id);
    };
    const AutoPromotionResult result = AutoPromotionEngine::run(input);
    m_state.discounts = result.discounts;
    // Each hint step (type 3, then type 4) clears the cart's message and leaves its own hints
    // in it; hints are for a cashier at the selling screen: without its context there is no one
    // to read them.
    for (const QStringList &stepHints : result.hintSteps) {
        m_state.errorMessage.reset();
        if (stepHints.isEmpty() || !m_host.uiContext())
            continue;
        const QString text = stepHints.join(u'\n');
        m_state.errorMessage = text;
        CartHost *host = &m_host;
        QTimer::singleShot(0, m_host.hostObject(), [host, text] {
            const std::optional<CartUiContext> context = host->uiContext();
            if (!context)
                return;
            if (context->showWarning)
                context->showWarning(text, CartUiContext::kPromotionHintMs);
            host->announcePromotionHints(text);
        });
    }
    m_host.notifyCartChanged();
    // The automatic promotions' discounts reach the display as any added promotion does.
    m_display.sync();
}
