/*
 * Carries a purchase order form from opening to saving, while the order's lines, supplier, date
 * and tax choice live in a PurchaseOrderProvider. open() has to finish first: it loads the lists
 * and lets prepare() fill the provider, and until then changes are dropped silently. Scans, picks,
 * line edits and header choices pass the acceptsChanges() test and go to the provider, whose
 * change signal comes back out through this object. The object itself keeps the order it was
 * given, the products created here and how the opening went.
 */
#include "providers/purchasing/purchase_order_form_state.h"

#include "core/clock.h"

#include "core/console_log.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/barcode_lookup_service.h"
#include "services/products/packaging_cache_service.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

const core::Logger kLog { QStringLiteral("PurchaseOrderFormState") };

} // namespace

PurchaseOrderFormState::PurchaseOrderFormState(Holders holders, std::optional<PurchaseOrder> order, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_orders(&holders.orders)
    , m_suppliers(&holders.suppliers)
    , m_products(&holders.products)
    , m_settings(&holders.settings)
    , m_categories(&holders.categories)
    , m_order(std::move(order))
{
    // A change in the orders, suppliers or settings holder is passed on as this object's own, so a
    // listener can watch this object alone for them. The product and category holders are not
    // connected.
    connect(m_orders, &core::ChangeNotifier::changed, this, &PurchaseOrderFormState::notifyListeners);
    connect(m_suppliers, &core::ChangeNotifier::changed, this, &PurchaseOrderFormState::notifyListeners);
    connect(m_settings, &core::ChangeNotifier::changed, this, &PurchaseOrderFormState::notifyListeners);
}

// m_orders is tested first because the last test reads through it. A load failure keeps the result
// false, so neither changes nor a save reach the provider.
bool PurchaseOrderFormState::isReady() const
{
    return m_orders && !m_opening && !m_loadFailure && !m_orders->isLoading();
}

// The lock concerns new orders: with an order given at construction this is false whatever the
// provider says.
bool PurchaseOrderFormState::isLocked() const
{
    return !isEdit() && m_orders && m_orders->isOrderLocked();
}

// A true result also means m_orders is set, which the setters below rely on when they use it
// without a test of their own.
bool PurchaseOrderFormState::acceptsChanges() const
{
    return isReady() && !isLocked();
}

// isLocked() is not tested here: a locked order takes no changes but can still be sent again when
// the provider allows it.
bool PurchaseOrderFormState::canSave() const
{
    return isReady() && m_orders->canSave();
}

QCoro::Task<void> PurchaseOrderFormState::open()
{
    // The awaits can outlast the owner of this object, so members are touched after them only once
    // this pointer has been tested.
    const QPointer<PurchaseOrderFormState> alive(this);
    m_opening = true;
    m_loadFailure.reset();
    notifyListeners();
    if (!m_orders || !m_suppliers || !m_products || !m_settings)
        co_return;
    m_orders->setSettingsProvider(m_settings);
    // All swallow their own failures: the picker or the catalogue is then empty or stale. The
    // categories are what the new product of a scanned code may be filed in.
    QCoro::Task<void> supplierLoad = m_suppliers->loadSuppliers();
    // A QCoro task starts running when it is called, so the loads are all under way before the
    // first await, and the wait is about that of the slowest load, not their sum.
    QCoro::Task<void> productLoad = m_products->loadProducts();
    std::optional<QCoro::Task<void>> categoryLoad;
    if (m_categories)
        categoryLoad.emplace(m_categories->loadCategories());
    co_await std::move(supplierLoad);
    co_await std::move(productLoad);
    if (categoryLoad)
        co_await std::move(*categoryLoad);
    if (!alive)
        co_return;
    co_await prepare();
    if (!alive)
        co_return;
    // Opening ends even when prepare() recorded a failure; isReady() then stays false through
    // m_loadFailure.
    m_opening = false;
    notifyListeners();
}

// Ends with a new order in the provider, with the given draft loaded into it by id, or with
// m_loadFailure set. An order without an id cannot be loaded and counts as a failure at once.
QCoro::Task<void> PurchaseOrderFormState::prepare()
{
    const QPointer<PurchaseOrderFormState> alive(this);
    const QPointer<PurchaseOrderProvider> orders = m_orders;
    if (!orders)
        co_return;
    if (!m_order) {
        co_await orders->initializeNewOrder();
        co_return;
    }
    if (!m_order->id) {
        m_loadFailure = QStringLiteral("ไม่พบใบสั่งซื้อ");
        co_return;
    }
    // The text is taken inside the handler, while the exception is still current; members are
    // written only after the test that this object still exists.
    QString failure;
    try {
        co_await orders->loadExistingOrder(*m_order->id);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !orders)
        co_return;
    if (!failure.isEmpty()) {
        kLog.failure(QStringLiteral("Could not load the draft: ") + failure);
        m_loadFailure = orders->error().value_or(failure);
    }
}

// Products made here come after the holder's, so when both lists carry the same product the
// holder's entry is found first.
QList<Product> PurchaseOrderFormState::products() const
{
    QList<Product> all = m_products ? m_products->products() : QList<Product>();
    all.append(m_created);
    return all;
}

std::optional<Product> PurchaseOrderFormState::productForCode(const QList<Product> &products, const QString &code)
{
    // Only the stored barcode is trimmed, so the code has to arrive trimmed, as scan() passes it.
    const auto sameCode
        = [&code](const Product &product) { return product.barcode && product.barcode->trimmed() == code; };
    // Two passes let a general product late in the list win over another type met earlier with the
    // same barcode.
    for (const Product &product : products)
        if (sameCode(product) && product.productType == Product::kGeneral)
            return product;
    for (const Product &product : products)
        if (sameCode(product))
            return product;
    return std::nullopt;
}

PurchaseOrderFormState::Scan PurchaseOrderFormState::scan(const QString &code)
{
    Scan scan;
    scan.code = code.trimmed();
    if (scan.code.isEmpty() || !acceptsChanges())
        return scan;
    const std::optional<Product> product = productForCode(products(), scan.code);
    if (!product) {
        // A carton's or pack's code belongs to its product already: a new product of that code
        // would give two records one barcode.
        if (const std::optional<ProductPackaging> unit = PackagingCacheService().findByBarcode(scan.code)) {
            scan.kind = Scan::Kind::packagingCode;
            scan.message = packagingCodeText(*unit, products());
            return scan;
        }
        scan.kind = Scan::Kind::unknown;
        return scan;
    }
    const QList<PurchaseOrderItem> &items = m_orders->items();
    // Only the first line of the product grows: 24 pieces at 10.00 become 25 at 10.00, and no
    // second line is added.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PurchaseOrderItem &line = items.at(i);
        if (line.productId != product->id)
            continue;
        // One more base unit: the line no longer counts in a packaging unit.
        const double quantity = line.quantity + 1;
        // The line may refer into the list that changes here, so the new quantity is worked out
        // before the call and the loop ends after it.
        m_orders->updateOrderItem(int(i), quantity, line.unitPrice);
        scan.kind = Scan::Kind::increased;
        scan.message = QStringLiteral("เพิ่มจำนวน ") + product->name + QStringLiteral(" → ")
            + numfmt::formatQuantity(quantity, false);
        return scan;
    }
    m_orders->addOrderItem(*product, 1, product->cost);
    scan.kind = Scan::Kind::added;
    scan.message = QStringLiteral("เพิ่มสินค้า: ") + product->name;
    return scan;
}

// The catalogue's name replaces the one stored with the unit; if the resulting name is empty, the
// product's id is shown instead.
QString PurchaseOrderFormState::packagingCodeText(const ProductPackaging &unit, const QList<Product> &catalogue)
{
    QString product = unit.productName.value_or(QString());
    for (const Product &known : catalogue) {
        if (known.id == unit.productId) {
            product = known.name;
            break;
        }
    }
    if (product.isEmpty())
        product = QStringLiteral("รหัส ") + QString::number(unit.productId);
    return QStringLiteral("บาร์โค้ดนี้เป็นของหน่วย \"") + unit.name + QStringLiteral("\" ของสินค้า \"") + product
        + QStringLiteral("\" จึงไม่เพิ่มเป็นสินค้าใหม่");
}

// Uses no member, so it needs no test that the form still exists. A barcode the service does not
// know leaves both the result and the warning empty.
QCoro::Task<PurchaseOrderFormState::LookUp> PurchaseOrderFormState::lookUp(QString code)
{
    LookUp result;
    try {
        const BarcodeLookupResult answer = co_await BarcodeLookupService::searchBarcode(code);
        if (answer.found) {
            purchaseorderlines::LookedUp found;
            found.name = answer.productName;
            found.barcode = answer.barcode;
            // One price fills both fields. A price that cannot be read becomes 0 rather than none,
            // which checkNewPrice() refuses and checkNewCost() accepts.
            found.price = found.cost = purchaseorderlines::numberOf(answer.price);
            result.found = found;
        }
    } catch (const BarcodeLookupError &e) {
        result.warning = QStringLiteral("ไม่สามารถค้นหาข้อมูลจาก API: ") + e.description();
    } catch (...) {
        result.warning = QStringLiteral("ไม่สามารถค้นหาข้อมูลจาก API: ") + describeCurrentFailure();
    }
    co_return result;
}

QList<Category> PurchaseOrderFormState::categoryChoices() const
{
    return m_categories ? m_categories->categories() : QList<Category>();
}

QCoro::Task<PurchaseOrderFormState::FormOutcome> PurchaseOrderFormState::createScannedProduct(
    Product product, double quantity)
{
    const QPointer<PurchaseOrderFormState> alive(this);
    const QPointer<ProductProvider> products = m_products;
    FormOutcome outcome;
    if (!products) {
        outcome.message = QStringLiteral("ไม่สามารถบันทึกสินค้าลงฐานข้อมูล: ") + QStringLiteral("ไม่พบรายการสินค้า");
        co_return outcome;
    }
    try {
        const ProductSaveResult saved = co_await products->createProduct(std::move(product));
        if (!alive)
            co_return outcome;
        // Remembered before the line is added, so a later scan of the same code finds the product
        // even when the order could not take the line.
        m_created.append(saved.product);
        // The product exists on the server now; a form saving or gone meanwhile adds no line.
        if (!m_orders || !acceptsChanges()) {
            // refused stays false here: the product was made, so the same fields must not be sent
            // again.
            outcome.message = QStringLiteral("ไม่สามารถเพิ่มสินค้าในใบสั่งซื้อได้ในขณะนี้");
            co_return outcome;
        }
        m_orders->addOrderItem(saved.product, quantity, saved.product.cost);
        outcome.ok = true;
        outcome.message = QStringLiteral("เพิ่มสินค้า \"") + saved.product.name + QStringLiteral("\" สำเร็จ");
    } catch (const ValidationException &refused) {
        // The server's own words on each field it refused, not only that it refused.
        QStringList reasons;
        for (const QStringList &messages : refused.fieldErrors())
            reasons.append(messages);
        outcome.message = QStringLiteral("ไม่สามารถบันทึกสินค้าลงฐานข้อมูล: ") + refused.errorMessage()
            + (reasons.isEmpty() ? QString() : QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + u')');
        outcome.refused = true;
        outcome.fieldErrors = refused.fieldErrors();
    } catch (...) {
        // Both handlers touch only local values, so they work even when the form went away during
        // the await.
        outcome.message = QStringLiteral("ไม่สามารถบันทึกสินค้าลงฐานข้อมูล: ") + describeCurrentFailure();
        outcome.refused = true;
    }
    co_return outcome;
}

void PurchaseOrderFormState::addPicked(const Product &product, double quantity, double unitCost)
{
    if (acceptsChanges())
        m_orders->addOrderItem(product, quantity, unitCost);
}

std::optional<PurchaseOrderFormState::LineInput> PurchaseOrderFormState::lineInput(qsizetype index) const
{
    if (!m_orders || index < 0 || index >= m_orders->items().size())
        return std::nullopt;
    LineInput input;
    input.line = m_orders->items().at(index);
    try {
        // Only active units are offered. A cache that cannot be read leaves the list empty, and
        // the line can still be edited in base units.
        for (const ProductPackaging &unit : PackagingCacheService().getPackagingsForProduct(input.line.productId))
            if (unit.isActive)
                input.units.append(unit);
    } catch (...) {
        kLog.warning(QStringLiteral("Could not read the packaging units: ") + describeCurrentFailure());
    }
    // The cost stays 0 when the catalogue no longer has the product.
    for (const Product &product : products())
        if (product.id == input.line.productId) {
            input.baseUnitCost = product.cost;
            break;
        }
    return input;
}

// The index is tested again because the lines can change while the editor is open. Quantity and
// cost arrive in base units, and the package values are empty when no unit was chosen.
void PurchaseOrderFormState::applyEdit(qsizetype index, const PurchaseOrderLineEdit::Saved &saved)
{
    if (!acceptsChanges() || index < 0 || index >= m_orders->items().size())
        return;
    m_orders->updateOrderItem(int(index), saved.quantity, saved.unitCost, saved.packagingName, saved.pricePerPackage,
        saved.quantityPerPackage);
}

void PurchaseOrderFormState::removeLine(qsizetype index)
{
    if (acceptsChanges())
        m_orders->removeOrderItem(int(index));
}

QList<Supplier> PurchaseOrderFormState::supplierChoices() const
{
    return m_suppliers ? m_suppliers->suppliers() : QList<Supplier>();
}

void PurchaseOrderFormState::setSupplier(const Supplier &supplier)
{
    if (acceptsChanges())
        m_orders->setSupplier(supplier);
}

void PurchaseOrderFormState::setOrderDate(const QDate &day)
{
    // Only the day changes: an order set for 14:30 keeps that time on the new date.
    if (acceptsChanges())
        m_orders->setOrderDate(core::Clock::at(day, m_orders->orderDate().time()));
}

void PurchaseOrderFormState::setTaxExclusive(bool exclusive)
{
    if (acceptsChanges())
        m_orders->setIsTaxExclusive(exclusive);
}

QString PurchaseOrderFormState::taxLabel() const
{
    const double rate = m_settings ? m_settings->vatRate() : 7.0;
    return QStringLiteral("ภาษี (") + numfmt::formatFixed(rate, 1) + QStringLiteral("%):");
}

QString PurchaseOrderFormState::lineTitle(const PurchaseOrderItem &item)
{
    if (item.productName && !item.productName->isEmpty())
        return *item.productName;
    return QStringLiteral("สินค้า ID: ") + QString::number(item.productId);
}

QString PurchaseOrderFormState::unitCostText(const PurchaseOrderItem &item)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(item.unitPrice, 2) + QStringLiteral(" ต่อหน่วย");
}

QString PurchaseOrderFormState::totalText(const PurchaseOrderItem &item)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(item.total, 2);
}

QString PurchaseOrderFormState::packagingChip(const PurchaseOrderItem &item)
{
    if (!item.packagingName || item.packagingName->isEmpty())
        return {};
    return *item.packagingName + QStringLiteral(" (")
        + numfmt::formatQuantity(item.quantityPerPackage.value_or(0), false) + QStringLiteral(" ชิ้น/แพ็ค)");
}

QString PurchaseOrderFormState::quantityChip(const PurchaseOrderItem &item)
{
    return QStringLiteral("จำนวน: ") + numfmt::formatQuantity(item.quantity, item.isWeight)
        + (item.isWeight ? QStringLiteral(" kg") : QStringLiteral(" ชิ้น"));
}

QString PurchaseOrderFormState::packageCount(const PurchaseOrderItem &item)
{
    if (!item.packagingName || item.packagingName->isEmpty())
        return {};
    const double perPackage = item.quantityPerPackage.value_or(0);
    // The negated test refuses NaN as well as zero and negative sizes. With 12 to a package, 24
    // pieces give 2.00 packages.
    if (!(perPackage > 0))
        return {};
    const double packages = item.quantity / perPackage;
    if (!(packages > 0) || !std::isfinite(packages))
        return {};
    return u'(' + numfmt::formatFixed(packages, 2) + u' ' + *item.packagingName + u')';
}

bool PurchaseOrderFormState::sameCards(const QList<PurchaseOrderItem> &a, const QList<PurchaseOrderItem> &b)
{
    const auto shown = [](const PurchaseOrderItem &item) {
        // A field newly shown on a card has to be added here, or a change in it alone would count
        // as no change.
        return std::tuple(item.productId, item.productName, item.isWeight, item.quantity, item.unitPrice, item.total,
            item.packagingName, item.pricePerPackage, item.quantityPerPackage);
    };
    // Passing both ends of both lists makes lists of different lengths unequal without reading
    // past the shorter one.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [&](const auto &x, const auto &y) { return shown(x) == shown(y); });
}

QString PurchaseOrderFormState::money(double amount)
{
    return numfmt::formatBaht(amount);
}

QCoro::Task<PurchaseOrderFormState::FormOutcome> PurchaseOrderFormState::save()
{
    FormOutcome outcome;
    if (!canSave()) {
        outcome.message = m_loadFailure.value_or(QStringLiteral("เกิดข้อผิดพลาด"));
        co_return outcome;
    }
    const QPointer<PurchaseOrderFormState> alive(this);
    const QPointer<PurchaseOrderProvider> orders = m_orders;
    // The same call saves new and edited orders; here only the success message tells them apart.
    const bool saved = co_await orders->createPurchaseOrder();
    // When the form or the provider is gone, the outcome stays not ok and carries no message.
    if (!alive || !orders)
        co_return outcome;
    outcome.ok = saved;
    if (saved)
        outcome.message = isEdit() ? QStringLiteral("แก้ไขใบสั่งซื้อสำเร็จ") : QStringLiteral("สร้างใบสั่งซื้อสำเร็จ");
    else
        outcome.message = orders->error().value_or(QStringLiteral("เกิดข้อผิดพลาด"));
    co_return outcome;
}
