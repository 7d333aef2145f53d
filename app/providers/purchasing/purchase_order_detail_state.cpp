/*
 * Holds one purchase order for its detail screen, decides which actions the screen offers, and
 * runs them through the linked providers and services. load() and receive() replace the held
 * order, and a ticket in m_latest keeps an outdated load from overwriting a newer one. Each
 * coroutine that changes state after waiting first checks that the object still exists, since the
 * screen may close meanwhile. Failures mostly come back as texts or outcomes to show;
 * receivedDetails() and pdf() let theirs reach the caller.
 */
#include "providers/purchasing/purchase_order_detail_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "models/counting/document.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/document_details.h"
#include "providers/stock/stock_location_provider.h"
#include "services/api/api_exceptions.h"
#include "services/counting/document_service.h"
#include "services/printing/receipt_pdf_service.h"
#include "services/purchasing/purchase_order_pdf_service.h"
#include "services/settings/shop_setting_service.h"
#include "services/storage/storage_service.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <cmath>

namespace {

// Must stay above kLog, which is built from it: globals in one source file are initialised in the
// order they are defined.
const QString kDetailOwner = QStringLiteral("PurchaseOrderDetailScreen");
const core::Logger kLog { kDetailOwner };

QString poLowerStatus(const PurchaseOrder &order)
{
    return order.status.toLower();
}

// A failure's text without the leading "Exception: " some services put before it.
QString poWithoutExceptionWord(QString text)
{
    if (text.startsWith(u"Exception: "))
        text.remove(0, 11);
    return text;
}

// A shop setting's text; none when empty or unreadable (with a console line).
QCoro::Task<std::optional<QString>> purchaseSetting(QString name)
{
    try {
        const ShopSettingService settings;
        const ShopSettings setting = co_await settings.getShopSettingByName(name);
        if (!setting.variableValue().isEmpty())
            co_return setting.variableValue();
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to read ") + name + QStringLiteral(": ") + describeCurrentFailure());
    }
    co_return std::nullopt;
}

} // namespace

PurchaseOrderDetailState::PurchaseOrderDetailState(PurchaseOrder order, Links links, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_order(std::move(order))
    , m_links(std::move(links))
{
    // The supplier by id only: its name, phone and address can be a person's and stay off the console.
    kLog.info(QStringLiteral("Order: ") + m_order.orderNumber + QStringLiteral(", supplier id: ")
        + QString::number(m_order.supplierId));
}

QString PurchaseOrderDetailState::title() const
{
    return QStringLiteral("ใบสั่งซื้อ ") + m_order.orderNumber;
}

// Uses the PDF's own status wording, so the screen and the printed order name a status alike.
QString PurchaseOrderDetailState::statusLabel(const QString &status)
{
    return PurchaseOrderPdfService::statusText(status);
}

// The comparison ignores case, and a status outside these four gives an empty tone.
QString PurchaseOrderDetailState::statusTone(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"draft")
        return QStringLiteral("warning");
    if (lower == u"confirmed")
        return QStringLiteral("primary");
    if (lower == u"received")
        return QStringLiteral("success");
    if (lower == u"cancelled")
        return QStringLiteral("error");
    return {};
}

bool PurchaseOrderDetailState::offersEdit() const
{
    return !isLoading() && m_order.isDraft();
}

bool PurchaseOrderDetailState::offersConfirm() const
{
    return offersEdit();
}

// Receiving here and opening a goods document exclude each other: m_instantStock must be on for
// this one and off for offersDocument(). Drafts get neither.
bool PurchaseOrderDetailState::offersReceive() const
{
    return !isLoading() && !m_order.isDraft() && m_instantStock && m_order.canConfirmReceived();
}

bool PurchaseOrderDetailState::offersDocument() const
{
    return !isLoading() && !m_order.isDraft() && !m_instantStock;
}

bool PurchaseOrderDetailState::offersPdf() const
{
    return poLowerStatus(m_order) != u"cancelled";
}

// Unlike offersReceive(), this does not look at isLoading(), so the button does not vanish during
// a load.
bool PurchaseOrderDetailState::showsReceiveButton() const
{
    return m_order.canConfirmReceived() && m_instantStock;
}

bool PurchaseOrderDetailState::showsReceivedPanel() const
{
    return m_order.isReceived();
}

// Without a settings provider the label assumes 7 percent, the same fallback pdf() uses.
QString PurchaseOrderDetailState::taxLabel() const
{
    return numfmt::taxLabel(QStringLiteral("ภาษี"), m_links.settings ? m_links.settings->vatRate() : 7.0);
}

bool PurchaseOrderDetailState::isWeighed(const PurchaseOrderItem &item) const
{
    const auto cached = m_products.constFind(item.productId);
    return cached != m_products.cend() ? cached->isWeight : item.isWeight;
}

QString PurchaseOrderDetailState::productName(const PurchaseOrderItem &item)
{
    return GoodsReceiptState::productName(item);
}

// Needs only a packaging name, whereas GoodsReceiptState::packagingChip also needs a quantity
// above 0. A missing quantity therefore shows as 0, and one that is not finite is caught first
// because converting it to an integer is undefined.
QString PurchaseOrderDetailState::packagingChip(const PurchaseOrderItem &item)
{
    if (!item.packagingName || item.packagingName->isEmpty())
        return {};
    const double perPackage = item.quantityPerPackage.value_or(0.0);
    return QStringLiteral("📦 ") + *item.packagingName + QStringLiteral(" (")
        + QString::number(std::isfinite(perPackage) ? qint64(perPackage) : 0) + QStringLiteral(" ชิ้น/แพ็ค)");
}

QString PurchaseOrderDetailState::quantityText(const PurchaseOrderItem &item) const
{
    const bool weighed = isWeighed(item);
    return QStringLiteral("จำนวน: ") + numfmt::formatQuantity(item.quantity, weighed)
        + (weighed ? QStringLiteral(" kg") : QStringLiteral(" ชิ้น"));
}

// 18 pieces in packages of 12 give 1.50. Nothing to count gives an empty text, so a zero quantity
// shows no "(0.00 …)".
QString PurchaseOrderDetailState::packageCount(const PurchaseOrderItem &item, double quantity)
{
    if (!item.packagingName || item.packagingName->isEmpty() || !item.quantityPerPackage
        || !(*item.quantityPerPackage > 0))
        return {};
    const double packages = quantity / *item.quantityPerPackage;
    if (!(packages > 0) || !std::isfinite(packages))
        return {};
    return u'(' + numfmt::formatFixed(packages, 2) + u' ' + *item.packagingName + u')';
}

// Shown only once the order as a whole counts as received; until then a line's received quantity
// stays hidden even if it is above 0.
QString PurchaseOrderDetailState::receivedText(const PurchaseOrderItem &item) const
{
    if (!m_order.isReceived() || !(item.receivedQuantity > 0))
        return {};
    const bool weighed = isWeighed(item);
    return QStringLiteral("รับแล้ว: ") + numfmt::formatQuantity(item.receivedQuantity, weighed)
        + (weighed ? QStringLiteral(" kg") : QStringLiteral(" ชิ้น"));
}

QString PurchaseOrderDetailState::dateText(const QDateTime &time)
{
    return datetime::formatDate(time);
}

void PurchaseOrderDetailState::loadProductsCache()
{
    m_products = GoodsReceiptState::loadProductCache(kDetailOwner);
    notifyListeners();
}

// Instant stock mode is on unless the stored setting says otherwise: a missing setting or an
// unreadable store leaves it on, while any stored value other than "enabled", in any case, turns
// it off. The first matching entry decides.
void PurchaseOrderDetailState::loadShopSettings()
{
    bool on = true;
    try {
        for (const ShopSettings &setting : StorageService::loadShopSettings()) {
            if (setting.variableName() == u"instant_stock_mode") {
                on = setting.variableValue().toLower() == u"enabled";
                break;
            }
        }
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to read the stored shop settings: ") + describeCurrentFailure());
        on = true;
    }
    m_instantStock = on;
    kLog.info(QStringLiteral("instant_stock_mode: ") + (on ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    notifyListeners();
}

// Counts running operations instead of keeping a flag, because a load and a confirmation can
// overlap: 0, 1, 2, then 1 when the first ends, which is still busy. Each setBusy(true) must be
// paired with one setBusy(false), and the floor at 0 keeps a surplus call from going negative.
void PurchaseOrderDetailState::setBusy(bool busy)
{
    m_busy = qMax(0, m_busy + (busy ? 1 : -1));
    notifyListeners();
}

// Returns a text only when the newest load failed. No text means success, but also a load that was
// overtaken or whose object is gone, so it does not prove that the order was refreshed. On failure
// the order held before stays.
QCoro::Task<std::optional<QString>> PurchaseOrderDetailState::load()
{
    const QPointer<PurchaseOrderDetailState> alive(this);
    const quint64 ticket = m_latest.begin();
    setBusy(true);
    if (m_links.locations)
        core::runDetached(m_links.locations->loadStockLocations(), kDetailOwner); // not awaited
    std::optional<PurchaseOrder> loaded;
    std::optional<QString> failure;
    try {
        if (!m_order.id)
            throw AppError(QStringLiteral("ไม่พบรหัสใบสั่งซื้อ"));
        if (!m_links.orders)
            throw AppError(QStringLiteral("the purchase orders are gone"));
        loaded = co_await m_links.orders->getPurchaseOrder(*m_order.id);
    } catch (...) {
        failure = QStringLiteral("ไม่สามารถโหลดข้อมูลใบสั่งซื้อได้: ") + describeCurrentFailure();
    }
    // From here on members are touched, which is only allowed while the object exists; the result
    // and failure so far live in the coroutine itself.
    if (!alive)
        co_return std::nullopt;
    const bool latest = m_latest.isLatest(ticket);
    // The order is replaced before setBusy notifies, so listeners already read the new one. An
    // overtaken load must still release its busy count, which is why the early return comes after
    // that call.
    if (loaded && latest)
        m_order = *loaded;
    setBusy(false);
    if (!latest)
        co_return std::nullopt;
    co_return failure;
}

// The held order is not changed by a success; its status stays as it was until load() fetches it
// again. The outcome is returned even if this object is destroyed while waiting.
QCoro::Task<ThrownOutcome> PurchaseOrderDetailState::confirm()
{
    const QPointer<PurchaseOrderDetailState> alive(this);
    ThrownOutcome outcome;
    if (!m_order.id || !m_links.orders) {
        outcome.message = QStringLiteral("ไม่พบรหัสใบสั่งซื้อ");
        co_return outcome;
    }
    // One confirmation at a time: a second one while the first runs sends nothing and says nothing.
    if (m_confirming)
        co_return outcome;
    // Set before the first wait, so a second call made while the request runs already sees it.
    m_confirming = true;
    setBusy(true);
    try {
        co_await m_links.orders->confirmPurchaseOrder(*m_order.id);
        outcome.ok = true;
        outcome.message = QStringLiteral("ยืนยันใบสั่งซื้อเรียบร้อยแล้ว");
    } catch (...) {
        outcome.message = QStringLiteral("ไม่สามารถยืนยันใบสั่งซื้อได้: ") + describeCurrentFailure();
        outcome.failure = std::current_exception();
    }
    if (alive) {
        m_confirming = false;
        setBusy(false);
    }
    co_return outcome;
}

QCoro::Task<std::optional<StockLocation>> PurchaseOrderDetailState::defaultLocation()
{
    if (!m_links.locations)
        co_return std::nullopt;
    co_return co_await m_links.locations->getDefaultStockLocation();
}

// A call that cannot start, because a receipt is running or the order or provider is missing,
// returns with neither success, message nor failure, which lets the caller tell "nothing was sent"
// from a failed sending. The caught exception is handed back as well as its text, as
// GoodsReceiptState::endReceipt needs it to settle the key.
QCoro::Task<ThrownOutcome> PurchaseOrderDetailState::receive(QJsonObject payload, QString idempotencyKey)
{
    ThrownOutcome outcome;
    if (m_receiving || !m_order.id || !m_links.orders)
        co_return outcome;
    const QPointer<PurchaseOrderDetailState> alive(this);
    m_receiving = true;
    notifyListeners();
    std::optional<PurchaseOrder> received;
    try {
        received = co_await m_links.orders->confirmReceivedWithDetails(*m_order.id, payload, idempotencyKey);
        outcome.ok = true;
        outcome.message = QStringLiteral("ยืนยันการรับสินค้าสำเร็จ สินค้าได้ถูกเพิ่มเข้าสต็อกแล้ว");
    } catch (...) {
        outcome.message = poWithoutExceptionWord(describeCurrentFailure());
        outcome.failure = std::current_exception();
    }
    if (!alive)
        co_return outcome;
    m_receiving = false;
    if (received) {
        // A load still on its way would bring the order from before the receipt.
        m_latest.drop();
        m_order = *received;
    }
    notifyListeners();
    co_return outcome;
}

// There are three results: a document id, a failure text, or neither when the lookup worked but
// the order has no document. Callers must tell the last two apart.
QCoro::Task<PurchaseOrderDetailState::DocumentLookup> PurchaseOrderDetailState::findGoodsDocument()
{
    DocumentLookup found;
    if (!m_order.id) {
        found.failure = QStringLiteral("ไม่พบรหัสใบสั่งซื้อ");
        co_return found;
    }
    const QPointer<PurchaseOrderDetailState> alive(this);
    setBusy(true);
    try {
        const DocumentService documents;
        const std::optional<Document> document = co_await documents.getDocumentByPurchase(*m_order.id);
        if (document)
            found.documentId = document->id;
    } catch (...) {
        found.failure = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (alive)
        setBusy(false);
    co_return found;
}

// Failures are thrown to whoever awaits the task and not turned into a text, unlike in the other
// lookups here.
QCoro::Task<QList<QJsonObject>> PurchaseOrderDetailState::receivedDetails()
{
    if (!m_order.id || !m_links.orders)
        throw AppError(QStringLiteral("ไม่พบรหัสใบสั่งซื้อ"));
    co_return co_await m_links.orders->getReceivedDetails(*m_order.id);
}

// A true result obliges the caller to call endPrint() on every path, failures included; otherwise
// later prints are refused. False means a print is already running or the order is cancelled.
bool PurchaseOrderDetailState::beginPrint()
{
    if (m_printing || !offersPdf())
        return false;
    m_printing = true;
    notifyListeners();
    return true;
}

void PurchaseOrderDetailState::endPrint()
{
    m_printing = false;
    notifyListeners();
}

QCoro::Task<QByteArray> PurchaseOrderDetailState::pdf(QString assetRoot) const
{
    // Copied before the first wait because a load or receipt may replace m_order meanwhile.
    // Nothing below reads a member, so the document shows one consistent order.
    const PurchaseOrder order = m_order;
    docdetails::ShopDocumentHeader shop;
    // Set beforehand so that the document still carries a shop name when reading the header fails;
    // the failed assignment leaves this value in place.
    shop.shopName = QStringLiteral("ร้านค้า");
    try {
        shop = co_await docdetails::shopDocumentHeader(kDetailOwner, QStringLiteral("ร้านค้า"));
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to read the shop's name: ") + describeCurrentFailure());
    }
    // The shop's own phone setting first; the counter's phone number when it is empty.
    const std::optional<QString> phone = co_await purchaseSetting(QStringLiteral("shop_phone"));
    if (phone)
        shop.phone = phone;
    double vatRate = 7;
    const std::optional<QString> rate = co_await purchaseSetting(QStringLiteral("vat_rate"));
    if (rate) {
        bool ok = false;
        const double parsed = rate->trimmed().toDouble(&ok);
        // Text such as "abc" fails to parse, and "nan" or "inf" parses but is not finite; both
        // keep the 7. " 7.5 " is trimmed and gives 7.5.
        if (ok && std::isfinite(parsed))
            vatRate = parsed;
    }
    const PurchaseOrderPdfService documents(assetRoot);
    co_return co_await documents.generatePurchaseOrderPdf(shop.layout, shop.logo, order, shop.address, shop.shopName,
        vatRate, shop.phone, shop.taxId, order.supplierAddress, order.supplierName, order.supplierPhone);
}

QString PurchaseOrderDetailState::pdfFileName() const
{
    return ReceiptPdfService::documentFileName(QStringLiteral("purchase_order_"), m_order.orderNumber);
}
