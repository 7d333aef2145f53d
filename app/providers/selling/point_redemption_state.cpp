/*
 * Backs the dialog where a customer's points or package rights are turned into cart discounts.
 * open() fills the two points tabs at once from stored promotions and starts the package load in
 * the background. A points redemption goes from the chosen condition through _redeem() to the
 * cart, which then recalculates. A package goes from selectPackage() through setUsageText() to
 * confirmPackageUsage(), with m_usage holding the typed quantities between those calls. The
 * coroutines take a life guard before they wait, since the dialog may close meanwhile.
 */
#include "providers/selling/point_redemption_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_package_service.h"
#include "services/selling/auto_promotion_engine.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"
#include <QJsonDocument>

#include <QJsonArray>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("PointRedemptionDialog") };
const QString kOwner = QStringLiteral("PointRedemptionDialog");

// The condition list of a promotion's block: "conditions" when it holds a list, else the block.
template <class Condition> QList<Condition> parseConditions(const Promotion &promotion, const QString &failureLine)
{
    QList<Condition> out;
    if (!promotion.jsonPromoText)
        return out;
    const QJsonObject &block = *promotion.jsonPromoText;
    try {
        const QJsonValue list = block.value(u"conditions");
        if (list.isArray()) {
            for (const QJsonValue &element : list.toArray())
                out.append(Condition::fromJson(element.toObject()));
        } else {
            out.append(Condition::fromJson(block));
        }
    } catch (const std::exception &failure) {
        kLog.failure(failureLine + describeFailure(failure));
        kLog.line(QStringLiteral("jsonPromoText type: object"));
        kLog.line(QStringLiteral("jsonPromoText value: ")
            + QString::fromUtf8(QJsonDocument(block).toJson(QJsonDocument::Compact)));
        // One unreadable element drops the whole list, including conditions already read, so a
        // half-read promotion is not offered.
        return {};
    }
    return out;
}

} // namespace

PointRedemptionState::PointRedemptionState(CartProvider &cart, SettingsProvider *settings, ProductProvider *products,
    std::shared_ptr<CustomerPackageService> packages, QObject *parent)
    : QObject(parent)
    , m_cart(cart)
    , m_settings(settings)
    , m_products(products)
    , m_packageService(std::move(packages))
{
    // A caller may pass null for the service; the loads below dereference it without a check, so
    // it is filled in here.
    if (!m_packageService)
        m_packageService = std::make_shared<CustomerPackageService>();
    // Points and usage rows are computed from the cart when read, so a cart change has to reach
    // the view. The condition lists do not follow it: they stay as open() filtered them.
    connect(&m_cart, &core::ChangeNotifier::changed, this, &PointRedemptionState::changed);
}

void PointRedemptionState::open()
{
    // Without settings, or without a stored value, the package tab stays hidden; the comparison
    // ignores case, so "Enabled" shows it as well.
    const std::optional<QString> value
        = m_settings ? m_settings->getSettingValue(QStringLiteral("cart_check_promotion_product")) : std::nullopt;
    m_packageTabShown = value.value_or(QStringLiteral("disabled")).toLower() == u"enabled";
    _loadPointsTab(m_productTab, 1, QStringLiteral("ไม่พบโปรโมชั่นสะสมแต้มที่ใช้งานได้ในปัจจุบัน"),
        &PointRedemptionState::_parsePromotionConditions);
    _loadPointsTab(m_discountTab, 5, QStringLiteral("ไม่พบโปรโมชั่นแต้มแลกส่วนลดที่ใช้งานได้ในปัจจุบัน"),
        &PointRedemptionState::_parsePointDiscountConditions);
    // Runs detached, so open() returns before the packages arrive; the load emits changed() itself
    // when it starts and when it ends.
    if (m_packageTabShown)
        core::runDetached(loadCustomerPackages(), kOwner);
    Q_EMIT changed();
}

double PointRedemptionState::customerPoints() const
{
    const std::optional<Customer> &customer = m_cart.selectedCustomer();
    if (!customer)
        return 0;
    // Points already chosen in this cart are not offered twice.
    return std::max(0.0, customer->totalPoints - double(m_cart.pointsToDeduct()));
}

template <class Condition, class Parse>
void PointRedemptionState::_loadPointsTab(PointsTab<Condition> &tab, qint64 type, const QString &emptyText, Parse parse)
{
    // Starting from a fresh tab also drops the chosen index, which would otherwise point into the
    // previous condition list.
    tab = PointsTab<Condition>();
    try {
        const QList<Promotion> promotions = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        const Promotion *current = AutoPromotionEngine::choose(promotions, type, core::Clock::now());
        if (!current) {
            tab.message = emptyText;
        } else {
            QList<Condition> conditions = parse(*current);
            const double points = customerPoints();
            QList<Condition> affordable;
            for (const Condition &condition : conditions) {
                // A condition costing exactly the balance is kept: with 100 points, one for 100
                // stays and one for 101 goes.
                if (double(condition.point) <= points)
                    affordable.append(condition);
            }
            // The full list is tested before the filtered one, so a promotion without conditions
            // is told apart from a customer with too few points.
            if (conditions.isEmpty())
                tab.message = QStringLiteral("โปรโมชั่นไม่มีเงื่อนไขการแลกแต้ม");
            else if (affordable.isEmpty())
                tab.message = QStringLiteral("แต้มสะสมของลูกค้าไม่เพียงพอสำหรับการใช้โปรโมชั่น");
            // Must be decided at compile time: _loadProductNames() takes product conditions only,
            // so the call would not compile for the discount tab.
            if constexpr (std::is_same_v<Condition, PointRedemptionCondition>)
                _loadProductNames(affordable);
            // Copied into the tab because the loaded promotion list ends with this block.
            tab.promotion = *current;
            tab.conditions = affordable;
        }
    } catch (const std::exception &failure) {
        tab.message = QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure);
    }
    // Reached after a failure as well, so the tab does not stay in its loading state.
    tab.loading = false;
}

QList<PointRedemptionCondition> PointRedemptionState::_parsePromotionConditions(const Promotion &promotion)
{
    return parseConditions<PointRedemptionCondition>(promotion, QStringLiteral("Error parsing promotion conditions: "));
}

QList<PointDiscountCondition> PointRedemptionState::_parsePointDiscountConditions(const Promotion &promotion)
{
    return parseConditions<PointDiscountCondition>(
        promotion, QStringLiteral("Error parsing point discount conditions: "));
}

// Settles on the best name available: a fixed text when the condition has no product id, "สินค้า
// ID 7" when product 7 is not in the provider's list or there is no provider, else the product's
// own name.
void PointRedemptionState::_loadProductNames(QList<PointRedemptionCondition> &conditions) const
{
    for (PointRedemptionCondition &condition : conditions) {
        if (!condition.productId) {
            condition.productName = QStringLiteral("สินค้าไม่ระบุ");
            continue;
        }
        condition.productName = QStringLiteral("สินค้า ID ") + QString::number(*condition.productId);
        if (!m_products)
            continue;
        for (const Product &product : m_products->products()) {
            if (product.id == *condition.productId) {
                condition.productName = product.name;
                break;
            }
        }
    }
}

QString PointRedemptionState::productConditionLabel(const PointRedemptionCondition &condition)
{
    return QString::number(condition.point) + QStringLiteral(" แต้ม แลก ") + condition.productName.value_or(QString());
}

QString PointRedemptionState::discountConditionLabel(const PointDiscountCondition &condition)
{
    return QString::number(condition.point) + QStringLiteral(" แต้ม แลกส่วนลด ")
        + numfmt::formatFixed(condition.discountAmount, 2) + QStringLiteral(" บาท");
}

QString PointRedemptionState::dateText(const QDateTime &when)
{
    const QDate date = when.date();
    return QString::number(date.day()) + u'/' + QString::number(date.month()) + u'/' + QString::number(date.year());
}

QString PointRedemptionState::period(const Promotion &promotion)
{
    return dateText(promotion.startDate) + QStringLiteral(" - ") + dateText(promotion.endDate);
}

void PointRedemptionState::chooseProductCondition(qsizetype index)
{
    // An index outside the list, such as -1, clears the choice. applyPromotion() relies on this
    // when it reads the condition with at(), which needs a valid index.
    m_productTab.chosen = index >= 0 && index < m_productTab.conditions.size() ? std::optional(index) : std::nullopt;
    Q_EMIT changed();
}

void PointRedemptionState::chooseDiscountCondition(qsizetype index)
{
    m_discountTab.chosen = index >= 0 && index < m_discountTab.conditions.size() ? std::optional(index) : std::nullopt;
    Q_EMIT changed();
}

void PointRedemptionState::_show(const QString &text, MessageKind kind, int durationMs)
{
    Q_EMIT message(text, kind, durationMs);
}

QCoro::Task<bool> PointRedemptionState::applyPromotion()
{
    if (!m_productTab.chosen || !m_productTab.promotion) {
        _show(QStringLiteral("กรุณาเลือกเงื่อนไขโปรโมชั่น"), MessageKind::Warning);
        co_return false;
    }
    // Taken by value, so the redemption keeps working with this condition whatever happens to the
    // tab while it waits.
    const PointRedemptionCondition condition = m_productTab.conditions.at(*m_productTab.chosen);
    if (!condition.productId) {
        _show(QStringLiteral("ข้อมูลโปรโมชั่นไม่ถูกต้อง"), MessageKind::Error);
        co_return false;
    }
    auto alive = core::aliveGuard(this);
    try {
        std::optional<Product> product;
        if (m_products) {
            for (const Product &p : m_products->products()) {
                if (p.id == *condition.productId) {
                    product = p;
                    break;
                }
            }
        }
        // Thrown rather than returned so that a missing product ends in the same catch, and the
        // same message, as a failure during the redemption.
        if (!product)
            throw std::runtime_error("Product not found");
        std::optional<CartProvider::RedeemedLine> line
            = CartProvider::RedeemedLine { product->id, product->name, product->useTax, product->price };
        // The discount equals the price of the line added with it: a product at 45 comes in as a
        // line of 45 with 45 taken off, paid for with the condition's points.
        co_return co_await _redeem(QStringLiteral("โปร ") + productConditionLabel(condition),
            m_productTab.promotion->id, product->price, condition.point, std::move(line));
    } catch (const std::exception &failure) {
        if (alive)
            _show(QStringLiteral("ไม่พบสินค้าที่ระบุในโปรโมชั่น: ") + describeFailure(failure), MessageKind::Error);
    }
    co_return false;
}

QCoro::Task<bool> PointRedemptionState::applyPointDiscount()
{
    if (!m_discountTab.chosen || !m_discountTab.promotion) {
        _show(QStringLiteral("กรุณาเลือกเงื่อนไขโปรโมชั่น"), MessageKind::Warning);
        co_return false;
    }
    const PointDiscountCondition condition = m_discountTab.conditions.at(*m_discountTab.chosen);
    auto alive = core::aliveGuard(this);
    try {
        // No line is passed here: this redemption takes an amount off the cart and adds no
        // product.
        co_return co_await _redeem(QStringLiteral("โปร ") + discountConditionLabel(condition),
            m_discountTab.promotion->id, condition.discountAmount, condition.point);
    } catch (const std::exception &failure) {
        if (alive)
            _show(QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure), MessageKind::Error);
    }
    co_return false;
}

QCoro::Task<bool> PointRedemptionState::_redeem(QString description, qint64 promotionId, double amount, qint64 points,
    std::optional<CartProvider::RedeemedLine> line)
{
    // All or nothing: a discount the cart refuses spends no points and adds no line.
    if (!m_cart.redeemPoints(description, promotionId, amount, points, std::move(line))) {
        _show(m_cart.errorMessage().value_or(QStringLiteral("ใช้โปรโมชั่นไม่สำเร็จ")), MessageKind::Error);
        co_return false;
    }
    auto alive = core::aliveGuard(this);
    co_await m_cart.recalculateCartImmediate();
    // The cart has already accepted the redemption, so the answer is true even when the dialog is
    // gone; only the signals must be skipped, as their sender no longer exists.
    if (!alive)
        co_return true;
    Q_EMIT closeRequested();
    _show(QStringLiteral("ใช้โปรโมชั่นสำเร็จ: ") + description, MessageKind::Success, 3000);
    co_return true;
}

// ---- Packages ----

QString PointRedemptionState::packageTitle(const CustomerPackage &package)
{
    return package.promotionName.value_or(QStringLiteral("แพ็คเกจ #") + QString::number(package.id));
}

QCoro::Task<void> PointRedemptionState::loadCustomerPackages()
{
    m_packagesLoading = true;
    m_packagesMessage.reset();
    Q_EMIT changed();
    // Copied before the wait, because the cart's selection may change while the request is
    // running.
    const std::optional<Customer> customer = m_cart.selectedCustomer();
    auto alive = core::aliveGuard(this);
    if (!customer) {
        m_packagesMessage = QStringLiteral("กรุณาเลือกลูกค้าก่อนใช้สิทธิ์จากแพ็คเกจ");
    } else {
        try {
            // The local pointer keeps the service alive until its answer, even if this object,
            // which holds the other reference, is destroyed first.
            const std::shared_ptr<CustomerPackageService> service = m_packageService;
            const QList<CustomerPackage> all = co_await service->getCustomerPackages(customer->id);
            if (!alive)
                co_return;
            // Cleared only once an answer is there, so a failed reload leaves the earlier packages
            // in place beside the error message.
            m_packages.clear();
            for (const CustomerPackage &package : all) {
                if (package.isActive())
                    m_packages.append(package);
            }
            if (m_packages.isEmpty())
                m_packagesMessage = QStringLiteral("ไม่พบแพ็คเกจที่สามารถใช้งานได้");
        } catch (const std::exception &failure) {
            // The wait can also end by throwing, so the guard is checked here too before any
            // member is written.
            if (!alive)
                co_return;
            m_packagesMessage = QStringLiteral("เกิดข้อผิดพลาดในการโหลดแพ็คเกจ: ") + describeFailure(failure);
        }
    }
    m_packagesLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> PointRedemptionState::selectPackage(qint64 packageId)
{
    auto alive = core::aliveGuard(this);
    try {
        const std::shared_ptr<CustomerPackageService> service = m_packageService;
        const CustomerPackage detail = co_await service->getCustomerPackageDetail(packageId);
        if (!alive)
            co_return;
        m_selected = detail;
        m_usage.clear();
        for (const CustomerPackageItem &item : detail.items.value_or(QList<CustomerPackageItem>())) {
            // Keeps one usage entry per product id, in the order of first appearance: items for
            // products 7, 9 and 7 give entries for 7 and 9, both starting at 0. setUsageText()
            // finds its entry by that id.
            const bool known = std::any_of(
                m_usage.cbegin(), m_usage.cend(), [&item](const auto &entry) { return entry.first == item.productId; });
            if (!known)
                m_usage.append({ item.productId, 0.0 });
        }
        Q_EMIT changed();
    } catch (const std::exception &failure) {
        if (alive)
            _show(QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure), MessageKind::Error);
    }
}

void PointRedemptionState::clearSelection()
{
    m_selected.reset();
    m_usage.clear();
    Q_EMIT changed();
}

// Joins three sources by product id on each call: the typed quantity from m_usage, name and rights
// from the selected package, and the quantity from the cart. Nothing is cached, so a changed cart
// shows in the next read. Without a selected package the list is empty.
QList<PointRedemptionState::UsageRow> PointRedemptionState::usageRows() const
{
    QList<UsageRow> rows;
    if (!m_selected)
        return rows;
    const QList<CartItem> &lines = m_cart.items();
    for (const auto &[productId, usage] : m_usage) {
        UsageRow row;
        row.productId = productId;
        row.usage = usage;
        for (const CustomerPackageItem &item : m_selected->items.value_or(QList<CustomerPackageItem>())) {
            if (item.productId == productId) {
                row.name = item.productName.value_or(QStringLiteral("สินค้า #") + QString::number(productId));
                row.rights = item.qty;
                break;
            }
        }
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
            [productId = productId](const CartItem &l) { return l.productId == productId; });
        // A product missing from the cart counts as 0, which makes the cap in setUsageText() 0 as
        // well.
        row.inCart = line != lines.cend() ? line->quantity : 0;
        rows.append(row);
    }
    return rows;
}

std::optional<QString> PointRedemptionState::setUsageText(qint64 productId, const QString &text)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    // Text that is no number, an empty field included, counts as no usage.
    if (!ok)
        value = 0;
    std::optional<QString> shown;
    for (const UsageRow &row : usageRows()) {
        if (row.productId != productId)
            continue;
        // With 5 rights and 3 in the cart, typing 8 stores 3 and returns "3" for the field; typing
        // 2 stores 2 and returns nothing, so the typed text stands. A negative number passes, but
        // confirmation counts only quantities above 0.
        const double cap = std::min(row.rights, row.inCart);
        if (value > cap) {
            value = cap;
            shown = QString::number(qint64(std::trunc(cap)));
        }
    }
    for (auto &entry : m_usage) {
        if (entry.first == productId)
            entry.second = value;
    }
    return shown;
}

// Builds the record the cart keeps for completing the sale. It reads m_selected without a check,
// so it may be called only while a package is selected; confirmPackageUsage() makes sure of that
// first.
QJsonObject PointRedemptionState::_usageRecord() const
{
    QJsonArray items;
    for (const auto &[productId, qty] : m_usage) {
        if (qty > 0)
            items.append(QJsonObject { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), qty } });
    }
    QJsonObject record { { QStringLiteral("package_id"), m_selected->id },
        { QStringLiteral("promotion_id"), m_selected->promotionId },
        { QStringLiteral("promotion_name"),
            m_selected->promotionName ? QJsonValue(*m_selected->promotionName) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("usage_items"), items },
        { QStringLiteral("timestamp"), core::Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) } };
    // Completion sends the rights only for this customer's sale.
    if (m_cart.selectedCustomer())
        record.insert(QStringLiteral("customer_id"), m_cart.selectedCustomer()->id);
    return record;
}

bool PointRedemptionState::confirmPackageUsage()
{
    if (!m_selected) {
        _show(QStringLiteral("กรุณาเลือกแพ็คเกจก่อน"), MessageKind::Warning);
        return false;
    }
    // A package with all quantities at zero would replace the rights kept earlier with an empty
    // record, so it stops here before the cart is touched.
    if (std::none_of(m_usage.cbegin(), m_usage.cend(), [](const auto &entry) { return entry.second > 0; })) {
        _show(QStringLiteral("กรุณาระบุจำนวนการใช้สิทธิ์"), MessageKind::Warning);
        return false;
    }
    // This text opens the description of the discounts made below, and a later confirmation finds
    // them by it; changing its form here means changing earlierPrefix too.
    const QString prefix = m_selected->promotionName.value_or(QStringLiteral("แพ็คเกจ")) + QStringLiteral(" ลด ");
    QList<Discount> added;
    for (const auto &[productId, qty] : m_usage) {
        if (!(qty > 0))
            continue;
        const QList<CartItem> &lines = m_cart.items();
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
            [productId = productId](const CartItem &l) { return l.productId == productId; });
        if (line == lines.cend()) {
            // The lines before it stay, as a cashier would see them; no rights are kept.
            m_cart.replaceDiscounts({}, added);
            _show(QStringLiteral("เกิดข้อผิดพลาด: ไม่พบสินค้าใน cart"), MessageKind::Error);
            return false;
        }
        // The discount is the cart line's unit price times the rights used: 3 rights on a line
        // priced at 40 take off 120.
        added.append(Discount { std::nullopt, line->price * qty, prefix + line->productName, m_selected->promotionId,
            std::nullopt, std::nullopt });
    }
    // A second confirmation replaces the rights kept before and the discounts they gave.
    const std::optional<QJsonObject> earlier = m_cart.packageUsage();
    // Dereferences the earlier record, so it may be called only when there is one, as the line for
    // earlierText does.
    const auto earlierPrefix = [&earlier]() -> QString {
        const QJsonValue name = earlier->value(u"promotion_name");
        return (name.isString() ? name.toString() : QStringLiteral("แพ็คเกจ")) + QStringLiteral(" ลด ");
    };
    const qint64 earlierPromotion
        = earlier ? CartProvider::_parseInt(earlier->value(u"promotion_id")).value_or(-1) : -1;
    const QString earlierText = earlier ? earlierPrefix() : QString();
    m_cart.replaceDiscounts(
        [&](const Discount &d) {
            // Both the promotion and the opening text must match, so a discount of the same
            // promotion with another description stays in the cart. Without an earlier record
            // nothing is removed and the new discounts are simply added.
            return earlier && d.promotionId == earlierPromotion && d.description.startsWith(earlierText);
        },
        added);
    // The rights are recorded only after the discounts for all used products could be built; the
    // missing-line exit above returns before this.
    m_cart.setPackageUsage(_usageRecord());
    _show(QStringLiteral("ใช้สิทธิ์จากแพ็คเกจสำเร็จ"), MessageKind::Success);
    Q_EMIT closeRequested();
    return true;
}
