/*
 * Keeps the one purchase order being written, new or an existing draft, and passes the other order
 * requests to the service. An order begins with initializeNewOrder() or loadExistingOrder(), is
 * changed by the setters and line methods, which recompute the totals where these depend on the
 * change, and is sent by createPurchaseOrder() once saveProblem() finds nothing. Load tickets let
 * the newest load alone write the shared fields. Action keys let a repeated confirmation or
 * creation go out under the key of an unsettled attempt. After each wait, members are touched only
 * if the provider still exists.
 */
#include "providers/purchasing/purchase_order_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/purchasing/supplier_service.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("PurchaseOrderProvider") };

// loadExistingOrder() both throws this text and compares against it, so the two uses must share
// this constant.
const QString kOnlyDrafts = QStringLiteral("สามารถแก้ไขได้เฉพาะใบสั่งซื้อที่มีสถานะ draft เท่านั้น");

// To the satang; a figure that overflowed stays what it is, so the save still refuses it (the
// rounding would read it as 0).
double orderSatang(double value)
{
    return std::isfinite(value) ? numfmt::roundTo(value, 2) : value;
}

// A line's total as the server keeps it: quantity × cost, to the satang.
double purchaseLineTotal(double quantity, double unitCost)
{
    // For example 1.333 × 10 gives 13.33. The product of two finite figures can still overflow; it
    // then stays infinite and saveProblem() refuses the line.
    return orderSatang(quantity * unitCost);
}

} // namespace

PurchaseOrderProvider::PurchaseOrderProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_orderDate(core::Clock::now())
{
}

void PurchaseOrderProvider::setSettingsProvider(SettingsProvider *settings)
{
    // Totals already worked out keep the earlier rate until the next _calculateTotals().
    m_settings = settings;
}

SettingsProvider *PurchaseOrderProvider::settingsProvider() const
{
    return m_settings;
}

PurchaseOrderProvider::~PurchaseOrderProvider() = default;

QCoro::Task<PaginationResponse<PurchaseOrder>> PurchaseOrderProvider::getPurchaseOrders(
    int page, int perPage, PurchaseOrderFilters filters)
{
    co_return co_await m_service.getPurchaseOrders(page, perPage, std::move(filters));
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::getPurchaseOrder(qint64 id)
{
    co_return co_await m_service.getPurchaseOrder(id);
}

// Confirms under a key kept per order id, so a retry of an attempt whose key is still held uses
// the same key. The failure is stored first, the key is told how the attempt ended, and then the
// failure is thrown on to the caller.
QCoro::Task<void> PurchaseOrderProvider::confirmPurchaseOrder(qint64 id)
{
    const QPointer<PurchaseOrderProvider> alive(this);
    const QString sent = m_confirmKeys[id].begin();
    std::exception_ptr failure;
    try {
        co_await m_service.confirmPurchaseOrder(id, sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        // Looked up again rather than kept as a reference across the wait: another confirmation
        // may have changed the map meanwhile.
        ActionKey &ended = m_confirmKeys[id];
        if (failure)
            ended.failed(failure);
        else
            ended.succeeded();
        // A key no longer held has nothing to repeat; dropping it keeps the map from growing with
        // every confirmed order.
        if (!ended.isHeld())
            m_confirmKeys.remove(id);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::cancelPurchaseOrder(qint64 id)
{
    co_return co_await m_service.cancelPurchaseOrder(id);
}

QCoro::Task<QList<QJsonObject>> PurchaseOrderProvider::getReceivedDetails(qint64 id)
{
    co_return co_await m_service.getPurchaseOrderReceivedDetails(id);
}

// The key comes from the caller and is not remembered here, unlike the confirmation and creation
// keys.
QCoro::Task<PurchaseOrder> PurchaseOrderProvider::confirmReceivedWithDetails(
    qint64 id, QJsonObject payload, QString idempotencyKey)
{
    co_return co_await m_service.confirmPurchaseOrderReceivedWithDetails(
        id, std::move(payload), std::move(idempotencyKey));
}

// --- The order in progress.

double PurchaseOrderProvider::vatRate() const
{
    // A percentage, not a fraction: 7.0 means 7 %, and it applies while no settings are attached.
    return m_settings ? m_settings->vatRate() : 7.0;
}

// Worked in the satang, in the order the server keeps an order: each line rounded, their sum,
// then the VAT from that sum and the last figure as the difference or the sum of the other two.
// The form, the saved order and its document then show the same three figures.
void PurchaseOrderProvider::_calculateTotals()
{
    const double rate = vatRate();
    double sum = 0;
    // Rounded again here because lines of a loaded order carry the total they came with, not one
    // from purchaseLineTotal().
    for (const PurchaseOrderItem &item : std::as_const(m_items))
        sum += orderSatang(item.total);
    sum = orderSatang(sum);
    // Prices without VAT: at 7 %, lines adding up to 100.00 give a tax of 7.00 and a total of
    // 107.00.
    if (m_isTaxExclusive) {
        m_subtotal = sum;
        m_tax = orderSatang((rate / 100.0) * sum);
        m_total = orderSatang(sum + m_tax);
    } else {
        // Prices with VAT inside: at 7 %, a sum of 100.00 holds 700 / 107 = 6.54 of tax, and the
        // subtotal is the remaining 93.46. Taking the difference keeps subtotal plus tax equal to
        // the total.
        m_total = sum;
        m_tax = orderSatang((sum * rate) / (rate + 100.0));
        m_subtotal = orderSatang(sum - m_tax);
    }
}

// Resets the order's own fields and leaves the tax mode, the error, the load-failed mark and the
// creation key to the callers. It does not notify, so a caller can finish its other changes first.
void PurchaseOrderProvider::emptyOrder()
{
    m_orderNumber.clear();
    m_selectedSupplier.reset();
    m_orderDate = core::Clock::now();
    m_items = {};
    m_subtotal = 0;
    m_tax = 0;
    m_total = 0;
    m_isEditing = false;
    m_editingOrderId.reset();
    m_editingNotes.reset();
}

QCoro::Task<void> PurchaseOrderProvider::initializeNewOrder()
{
    // A new order whose save ended unclear is the order in progress until it is settled: the form
    // opened again shows it as it was sent, and its save sends it again under its key.
    if (m_createKey.isUnclear()) {
        notifyListeners();
        co_return;
    }
    auto alive = core::aliveGuard(this);
    // Each load takes a new ticket. An answer that is no longer the latest is dropped without
    // touching m_isLoading, which by then belongs to the newer load.
    const quint64 ticket = m_loadTicket.begin();
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    try {
        QString number = co_await m_service.getNextPurchaseOrderNumber();
        if (!alive || !m_loadTicket.isLatest(ticket))
            co_return;
        // Emptied once the number has arrived, and before it is stored, because emptyOrder()
        // clears m_orderNumber.
        emptyOrder();
        m_orderNumber = std::move(number);
        // emptyOrder() leaves the tax mode of the previous order, so a new order sets its own
        // starting mode.
        m_isTaxExclusive = true;
        m_loadFailed = false;
        _calculateTotals();
    } catch (...) {
        if (!alive || !m_loadTicket.isLatest(ticket))
            co_return;
        m_error = describeCurrentFailure();
    }
    m_isLoading = false;
    notifyListeners();
}

// Loads a draft into the form's fields. A failure is recorded in m_error for the form and also
// thrown, so the caller must be ready to catch it.
QCoro::Task<void> PurchaseOrderProvider::loadExistingOrder(qint64 orderId)
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_loadTicket.begin();
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    try {
        PurchaseOrder order = co_await m_service.getPurchaseOrder(orderId);
        if (!alive || !m_loadTicket.isLatest(ticket))
            co_return;
        // Checked before any field is taken over; the throw lands in the handler below like a
        // failed request.
        if (order.status != u"draft")
            throw AppError(kOnlyDrafts);
        m_orderNumber = order.orderNumber;
        m_orderDate = order.orderDate;
        m_isTaxExclusive = order.isTaxExclusive;
        m_items = order.items;
        m_isEditing = true;
        m_editingOrderId = order.id;
        m_editingNotes = order.notes;
        if (order.supplierId > 0) {
            // This is a second wait, during which another load may start or the provider may go,
            // so the same check follows it.
            co_await _loadSupplierFromId(order.supplierId);
            if (!alive || !m_loadTicket.isLatest(ticket))
                co_return;
        }
        m_loadFailed = false;
        // The order's stored totals are not taken over; they are worked out anew from its lines at
        // the present VAT rate.
        _calculateTotals();
    } catch (...) {
        // The fields now belong to a newer load, or are gone, so nothing is written; the caller
        // still gets the exception.
        if (!alive || !m_loadTicket.isLatest(ticket))
            throw;
        const QString text = describeCurrentFailure();
        m_error = text == kOnlyDrafts ? QStringLiteral("Exception: ") + text : text;
        // Nothing of a draft that could not be loaded stays to be saved over it or as a new order.
        emptyOrder();
        // Makes saveProblem() refuse every save until a later initializeNewOrder() or
        // loadExistingOrder() succeeds.
        m_loadFailed = true;
        m_isLoading = false;
        notifyListeners();
        throw;
    }
    m_isLoading = false;
    notifyListeners();
}

// Selects the supplier of a loaded order. Its own failures are logged and not thrown, so the draft
// still opens without its supplier.
QCoro::Task<void> PurchaseOrderProvider::_loadSupplierFromId(qint64 supplierId)
{
    auto alive = core::aliveGuard(this);
    SupplierService suppliers;
    try {
        const PaginationResponse<Supplier> page = co_await suppliers.getSuppliers();
        if (!alive)
            co_return;
        // Stands in when the answer does not hold the supplier. It carries the real id, so saving
        // the draft still sends the right supplier_id.
        Supplier placeholder;
        placeholder.id = supplierId;
        placeholder.name = QStringLiteral("Unknown Supplier");
        m_selectedSupplier = placeholder;
        for (const Supplier &supplier : page.data())
            if (supplier.id == supplierId) {
                m_selectedSupplier = supplier;
                break;
            }
    } catch (...) {
        if (!alive)
            co_return;
        kLog.given(core::mark::warning, QStringLiteral("Failed to load supplier: ") + describeCurrentFailure());
        // With no supplier selected, saveProblem() asks for one before the draft can be saved.
        m_selectedSupplier.reset();
    }
}

void PurchaseOrderProvider::setSupplier(std::optional<Supplier> supplier)
{
    m_selectedSupplier = std::move(supplier);
    notifyListeners();
}

void PurchaseOrderProvider::setOrderDate(QDateTime date)
{
    m_orderDate = std::move(date);
    notifyListeners();
}

void PurchaseOrderProvider::setIsTaxExclusive(bool exclusive)
{
    // Line prices stay as entered; just their reading changes. Lines adding up to 107.00 at 7 %
    // total 114.49 when exclusive and 107.00 when inclusive.
    m_isTaxExclusive = exclusive;
    _calculateTotals();
    notifyListeners();
}

// Adds a product by base units, merging it into the line of the same product that has no
// packaging. A line entered in packages is left alone, because its package figures would no longer
// fit a changed quantity.
void PurchaseOrderProvider::addOrderItem(const Product &product, double quantity, double unitCost)
{
    const auto plain = std::find_if(m_items.begin(), m_items.end(),
        [&product](const PurchaseOrderItem &item) { return item.productId == product.id && !item.packagingName; });
    if (plain == m_items.end()) {
        PurchaseOrderItem item;
        item.productId = product.id;
        item.productName = product.name;
        item.isWeight = product.isWeight;
        item.quantity = quantity;
        item.unitPrice = unitCost;
        item.total = purchaseLineTotal(quantity, unitCost);
        m_items.append(item);
    } else {
        // The newest cost applies to the whole merged line: 10 at 5.00 and then 5 at 6.00 become
        // 15 at 6.00, total 90.00.
        const double merged = plain->quantity + quantity;
        *plain = plain->copyWith(
            merged, unitCost, purchaseLineTotal(merged, unitCost), std::nullopt, std::nullopt, std::nullopt);
    }
    _calculateTotals();
    notifyListeners();
}

// Replaces the figures of one line. Quantity and cost are per base unit even when a packaging is
// given: 2 packs of 12 at 120 each arrive as 24 at 10, total 240. An index outside the list is
// ignored without a notification.
void PurchaseOrderProvider::updateOrderItem(int index, double quantity, double unitCost,
    std::optional<QString> packagingName, std::optional<double> pricePerPackage,
    std::optional<double> quantityPerPackage)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The line editor hands back an empty name and zeros for no packaging. Turning them into
    // absent values matters to addOrderItem(), which recognises a plain line by its missing name.
    if (packagingName && packagingName->isEmpty()) {
        packagingName.reset();
        pricePerPackage.reset();
        quantityPerPackage.reset();
    }
    m_items[index] = m_items.at(index).copyWith(quantity, unitCost, purchaseLineTotal(quantity, unitCost),
        std::move(packagingName), pricePerPackage, quantityPerPackage);
    _calculateTotals();
    notifyListeners();
}

void PurchaseOrderProvider::removeOrderItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The lines behind it move up by one, so an index taken before this call may now mean another
    // line.
    m_items.removeAt(index);
    _calculateTotals();
    notifyListeners();
}

void PurchaseOrderProvider::clearNewOrder()
{
    // The user gave the order up: a save of it that ended unclear is no longer sent again.
    m_createKey = ActionKey();
    emptyOrder();
    notifyListeners();
}

// Returns the first thing that stops a save, or none, and changes nothing itself.
std::optional<QString> PurchaseOrderProvider::saveProblem() const
{
    // Tested first: a failed load leaves an emptied order, for which the next checks would ask for
    // a supplier instead of telling the real cause.
    if (m_loadFailed)
        return QStringLiteral("โหลดใบสั่งซื้อไม่สำเร็จ จึงบันทึกไม่ได้ กรุณาเปิดใบสั่งซื้ออีกครั้ง");
    if (!m_selectedSupplier)
        return QStringLiteral("กรุณาเลือกซัพพลายเออร์");
    if (m_items.isEmpty())
        return QStringLiteral("กรุณาเพิ่มรายการสินค้า");
    if (m_orderNumber.isEmpty())
        return QStringLiteral("เลขที่ใบสั่งซื้อไม่ถูกต้อง");
    // Written as !(x > 0) so that NaN fails too, since each comparison with NaN is false. The
    // total is tested apart, as two finite figures can multiply to infinity.
    for (const PurchaseOrderItem &item : m_items)
        if (item.productId <= 0 || !(item.quantity > 0) || !(item.unitPrice > 0) || !std::isfinite(item.quantity)
            || !std::isfinite(item.unitPrice) || !std::isfinite(item.total))
            return QStringLiteral("ข้อมูลรายการสินค้าไม่ถูกต้อง");
    // The figures sent are finite and never below 0, whatever the VAT rate.
    for (const double figure : { m_subtotal, m_tax, m_total })
        if (!std::isfinite(figure) || figure < 0)
            return QStringLiteral("ยอดรวมไม่ถูกต้อง");
    return std::nullopt;
}

QJsonObject PurchaseOrderProvider::orderBody() const
{
    QJsonArray lines;
    for (const PurchaseOrderItem &item : m_items)
        lines.append(item.toCreateJson());
    // An edited draft keeps its own notes; a new order has none.
    const QString notes = m_isEditing ? m_editingNotes.value_or(QString()) : QString();
    // The id 0 is a fallback for no supplier; createPurchaseOrder() does not get here in that
    // case, because saveProblem() stops it.
    return QJsonObject { { QStringLiteral("supplier_id"), m_selectedSupplier ? m_selectedSupplier->id : 0 },
        { QStringLiteral("order_date"), datetime::toDateParam(m_orderDate) },
        { QStringLiteral("subtotal"), m_subtotal }, { QStringLiteral("tax"), m_tax },
        { QStringLiteral("total"), m_total }, { QStringLiteral("is_tax_exclusive"), m_isTaxExclusive },
        { QStringLiteral("notes"), notes }, { QStringLiteral("items"), lines } };
}

// Saves the order in progress, as an update when a draft is being edited and as a new order
// otherwise. It returns true after success; on a failed request the lines stay in place and
// m_error holds the text, so the user can correct and save again.
QCoro::Task<bool> PurchaseOrderProvider::createPurchaseOrder()
{
    // While an order is prepared, loaded or saved, a save would send the lines of the moment
    // before (or the same order twice): it sends nothing and changes nothing.
    if (m_isLoading)
        co_return false;
    if (const std::optional<QString> problem = saveProblem()) {
        m_error = *problem;
        notifyListeners();
        co_return false;
    }
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    // Fixed before the wait, so that the request and the handling of its key follow the same
    // choice even if the editing fields change.
    const std::optional<qint64> editing = m_isEditing ? m_editingOrderId : std::nullopt;
    // A new order whose save ended unclear goes again as it was sent, under the same key.
    if (editing || !m_createKey.isUnclear())
        m_sentBody = orderBody();
    // The request works from its own copy, independent of later changes to m_sentBody.
    const QJsonObject body = m_sentBody;
    try {
        if (editing) {
            co_await m_service.updatePurchaseOrder(*editing, body);
        } else {
            // Just a creation carries a key, since repeating it could make a second order; an
            // update names the order it changes.
            const QString key = m_createKey.begin();
            co_await m_service.createPurchaseOrder(body, key);
        }
        if (!alive)
            co_return false;
    } catch (const ValidationException &failure) {
        if (!alive)
            co_return false;
        // The key learns of the failure here as well; whether it counts as unclear decides if the
        // next save repeats m_sentBody or builds a new body.
        if (!editing)
            m_createKey.failed(std::current_exception());
        m_error = failure.errorMessage();
        m_isLoading = false;
        notifyListeners();
        co_return false;
    } catch (...) {
        if (!alive)
            co_return false;
        if (!editing)
            m_createKey.failed(std::current_exception());
        m_error = describeCurrentFailure();
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    if (!editing)
        m_createKey.succeeded();
    // Also clears the editing mark and id, so the next save cannot go to the draft just stored.
    emptyOrder();
    m_isLoading = false;
    notifyListeners();
    co_return true;
}
