/*
 * Runs the count-sheet form on a sheet that lives in the shared StockAdjustmentProvider, adding
 * its own flags, the chosen location and a table of weighed goods. open() has to finish before
 * adjustment() yields a sheet, and scanning, counting and saving are refused without one. Saving,
 * confirming and deleting follow one path: refuse by the flags, mark the form busy, await the
 * provider, check that the form still exists, then clear busy and answer with an outcome.
 */
#include "providers/stock/stock_adjustment_form_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "utils/number_format.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("StockAdjustmentFormScreen") };
const QString kNeedLines = QStringLiteral("กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ");

} // namespace

StockAdjustmentFormState::StockAdjustmentFormState(StockAdjustmentProvider &adjustments,
    StockLocationProvider &locations, ProductProvider &products, std::optional<qint64> adjustmentId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_adjustments(adjustments)
    , m_locations(locations)
    , m_products(products)
    , m_adjustmentId(adjustmentId)
{
    // Changes in the provider are passed on to the form's listeners. setNotes() and removeLine()
    // send no notice of their own, so they depend on this link.
    connect(&m_adjustments, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
    // The search dialog follows the product list as it loads.
    connect(&m_products, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

const QList<StockLocation> &StockAdjustmentFormState::locations() const
{
    return m_locations.stockLocations();
}

// The provider's current sheet may have been left there by something else, so it counts only if
// this form started or opened it, or if its id is the form's. The pointer leads into the
// provider's own optional: fetch it again after an await or a change of sheet instead of keeping
// it.
const StockAdjustment *StockAdjustmentFormState::adjustment() const
{
    const std::optional<StockAdjustment> &current = m_adjustments.currentAdjustment();
    if (m_loading || !current)
        return nullptr;
    return m_started || (m_adjustmentId && current->id == m_adjustmentId) ? &*current : nullptr;
}

QString StockAdjustmentFormState::title() const
{
    return m_editMode ? QStringLiteral("แก้ไขการนับสต็อก") : QStringLiteral("สร้างการนับสต็อก");
}

QString StockAdjustmentFormState::headerNumber() const
{
    if (m_editMode) {
        const StockAdjustment *shown = adjustment();
        return shown ? shown->adjustmentNumber.value_or(QString()) : QString();
    }
    return QStringLiteral("เลขที่: ") + m_adjustments.nextNumber().value_or(QStringLiteral("กำลังโหลด..."));
}

bool StockAdjustmentFormState::isWeight(const StockAdjustmentItem &line) const
{
    return m_weighed.value(line.productId, line.isWeight);
}

QCoro::Task<void> StockAdjustmentFormState::open()
{
    const QPointer<StockAdjustmentFormState> alive(this);
    const ProductCatalogue &cache = m_products.catalogue();
    // The flags are copied once, before the product load below is started. Products that arrive
    // later are not added, and for those isWeight() falls back to the line's own flag.
    for (const Product &product : cache.products())
        m_weighed.insert(product.id, product.isWeight);
    kLog.given(QStringLiteral("📦 Loaded ") + QString::number(m_weighed.size())
        + QStringLiteral(" products to cache (Stock Adjustment)"));
    // Detached, so the sheet opens without waiting for the product list.
    core::runDetached(m_products.loadProducts(), QStringLiteral("StockAdjustmentFormScreen"));
    if (m_locations.stockLocations().isEmpty())
        co_await m_locations.loadStockLocations();
    if (!alive)
        co_return;
    if (!m_adjustmentId) {
        co_await m_adjustments.loadNextNumber();
        if (!alive)
            co_return;
        // Without a location no draft is started: adjustment() stays null and checkLines() refuses
        // a save.
        if (!m_locations.stockLocations().isEmpty()) {
            const StockLocation &first = m_locations.stockLocations().constFirst();
            m_chosenLocationId = first.id;
            m_started = true;
            m_adjustments.startNewAdjustment(first.id, first.name);
        }
    } else {
        co_await m_adjustments.loadAdjustmentById(*m_adjustmentId);
        if (!alive)
            co_return;
        const std::optional<StockAdjustment> &current = m_adjustments.currentAdjustment();
        // If the load failed, the provider may still hold another sheet or none; comparing ids
        // keeps that one from being edited under this form's id.
        if (current && current->id == m_adjustmentId) {
            m_editMode = true;
            m_started = true;
            m_confirmed = current->isConfirmed();
            m_chosenLocationId = current->stockLocationId;
        }
    }
    // Cleared last, because adjustment() hides the sheet while this is set and listeners so never
    // see a half-opened form.
    m_loading = false;
    notifyListeners();
}

// Scanning and searching share this test, so both offer the same kinds of product.
bool StockAdjustmentFormState::isCountable(const Product &product)
{
    return product.productType == Product::kGeneral || product.productType == Product::kRawMaterial;
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::scan(QString code)
{
    const QString trimmed = code.trimmed();
    // A blank code, a confirmed sheet or no sheet is passed over quietly: the outcome is ok and
    // has no text.
    if (trimmed.isEmpty() || m_confirmed || !adjustment())
        co_return ClosingOutcome { true, {}, false };
    m_products.setSearchQuery(code);
    const Product *found = m_products.catalogue().findActiveByBarcode(trimmed, &StockAdjustmentFormState::isCountable);
    if (!found)
        co_return ClosingOutcome { false, QStringLiteral("ไม่พบสินค้า"), false };
    co_return co_await addProduct(found->id);
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::addProduct(qint64 productId)
{
    const QPointer<StockAdjustmentFormState> alive(this);
    if (m_confirmed || !adjustment() || !m_chosenLocationId)
        co_return ClosingOutcome { true, {}, false };
    // Copied before the await so that a location chosen meanwhile can be noticed afterwards.
    const qint64 location = *m_chosenLocationId;
    const std::optional<StockLocationProduct> stock = co_await m_adjustments.getProductStock(location, productId);
    if (!alive)
        co_return ClosingOutcome {};
    // The form may have moved to another location or sheet meanwhile: the count belongs to the old one.
    if (!stock || m_chosenLocationId != location || !adjustment())
        co_return ClosingOutcome { false, QStringLiteral("ไม่พบข้อมูลสต็อกของสินค้านี้"), false };
    StockAdjustmentItem line;
    line.productId = productId;
    line.productName = stock->productName;
    line.productBarcode = stock->barcode;
    line.isWeight = m_weighed.value(productId, stock->isWeight);
    // A NaN or infinite stock figure would carry over into the difference, so it is counted as 0.
    line.systemQuantity = std::isfinite(stock->currentQuantity) ? stock->currentQuantity : 0.0;
    line.countedQuantity = 1;
    // With 12 in the system the line goes out with 1 counted and a difference of 1 - 12 = -11.
    line.difference = 1 - line.systemQuantity;
    m_adjustments.addOrUpdateItem(line);
    m_unsaved = true;
    notifyListeners();
    co_return ClosingOutcome { true, {}, false };
}

QList<Product> StockAdjustmentFormState::searchProducts(const QString &text) const
{
    QList<Product> found;
    for (const Product &product : m_products.products()) {
        if (!product.isActive || !isCountable(product))
            continue;
        if (text.isEmpty() || product.name.contains(text, Qt::CaseInsensitive)
            || (product.barcode && product.barcode->contains(text, Qt::CaseInsensitive)))
            found.append(product);
    }
    return found;
}

QString StockAdjustmentFormState::searchText() const
{
    return m_products.searchQuery();
}

void StockAdjustmentFormState::setSearchText(const QString &text)
{
    m_products.setSearchQuery(text);
}

void StockAdjustmentFormState::chooseLocation(qint64 locationId)
{
    // Refused while busy because a running confirmation reads the current sheet again after its
    // save; a new draft put in its place would be taken for the saved one.
    if (m_confirmed || m_busy)
        return;
    const auto found = std::find_if(m_locations.stockLocations().cbegin(), m_locations.stockLocations().cend(),
        [locationId](const StockLocation &location) { return location.id == locationId; });
    // An id that is not among the loaded locations leaves the sheet and the choice unchanged.
    if (found == m_locations.stockLocations().cend())
        return;
    m_chosenLocationId = locationId;
    // In edit mode the next save still changes the opened sheet (its id is the form's).
    m_started = true;
    m_adjustments.startNewAdjustment(found->id, found->name);
}

void StockAdjustmentFormState::setNotes(const QString &notes)
{
    if (!m_confirmed)
        m_adjustments.updateNotes(notes);
}

void StockAdjustmentFormState::saveCount(int index, const QString &text)
{
    const StockAdjustment *shown = adjustment();
    if (m_confirmed || !shown || index < 0 || index >= shown->items.size())
        return;
    bool ok = false;
    double counted = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(counted) || counted < 0)
        counted = 0;
    m_adjustments.updateItem(index, shown->items.at(index).copyWith(counted));
    m_unsaved = true;
    notifyListeners();
}

void StockAdjustmentFormState::removeLine(int index)
{
    if (!m_confirmed)
        m_adjustments.removeItem(index);
}

// An empty result means go ahead. save() and confirm() need this check before runSave(), which
// dereferences adjustment() without testing it.
std::optional<ClosingOutcome> StockAdjustmentFormState::checkLines() const
{
    const StockAdjustment *shown = adjustment();
    if (!shown || shown->items.isEmpty())
        return ClosingOutcome { false, kNeedLines, false };
    return std::nullopt;
}

ClosingOutcome StockAdjustmentFormState::failed(const QString &fallback) const
{
    // The provider's own error text comes first; the fallback serves only when it has none.
    return ClosingOutcome { false, m_adjustments.error().value_or(fallback), false };
}

void StockAdjustmentFormState::setBusy(bool busy)
{
    m_busy = busy;
    notifyListeners();
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::runSave()
{
    const QPointer<StockAdjustmentFormState> alive(this);
    // A copy, since the provider's current sheet can be replaced while the request is under way.
    // The caller must have made sure that a sheet exists.
    const StockAdjustment shown = *adjustment();
    bool saved = false;
    if (m_adjustmentId)
        saved = co_await m_adjustments.updateAdjustment(*m_adjustmentId, shown);
    else
        saved = co_await m_adjustments.createAdjustment(shown);
    if (!alive)
        co_return ClosingOutcome {};
    if (!saved)
        co_return failed();
    m_unsaved = false;
    // The last field is true for a newly created sheet and false for an update, which leaves the
    // form on the same sheet.
    co_return ClosingOutcome { true, QStringLiteral("บันทึกเอกสารสำเร็จ"), !m_adjustmentId };
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::save()
{
    if (m_busy || m_confirmed)
        co_return ClosingOutcome {};
    if (const std::optional<ClosingOutcome> refused = checkLines())
        co_return *refused;
    const QPointer<StockAdjustmentFormState> alive(this);
    setBusy(true);
    ClosingOutcome outcome = co_await runSave();
    if (!alive)
        co_return ClosingOutcome {};
    // After an update the sheet is read back while the form is still busy, so no other save,
    // confirmation or deletion starts in between. The outcome remains that of the save, whatever
    // the reload brings.
    if (outcome.ok && m_adjustmentId) {
        co_await m_adjustments.loadAdjustmentById(*m_adjustmentId);
        if (!alive)
            co_return ClosingOutcome {};
    }
    setBusy(false);
    co_return outcome;
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::confirm()
{
    // A sheet without an id has not been stored yet, so there is nothing to confirm until save()
    // has created it.
    if (m_busy || m_confirmed || !m_adjustmentId)
        co_return ClosingOutcome {};
    if (const std::optional<ClosingOutcome> refused = checkLines())
        co_return *refused;
    const QPointer<StockAdjustmentFormState> alive(this);
    setBusy(true);
    // A confirmation whose answer was lost is sent again under its kept key without a save first:
    // the server may have confirmed the sheet already, and it refuses a save of a confirmed sheet.
    // A sheet changed since must be saved, and then a confirmed one is refused as it should be.
    // A form opened again on such a sheet holds what the server has, unchanged: it is resent too.
    const bool resend = m_adjustments.hasUnansweredConfirmation(*m_adjustmentId)
        && (m_confirmSent ? *adjustment() == *m_confirmSent : !m_unsaved);
    // Suppose a confirmation went out with 5 counted and its answer was lost. If the sheet still
    // equals that copy, only the confirmation is repeated; if the count is now 6, the sheets
    // differ and it is saved first. Without a copy in this form, m_unsaved decides.
    if (!resend) {
        const ClosingOutcome saved = co_await runSave();
        if (!alive)
            co_return ClosingOutcome {};
        if (!saved.ok) {
            setBusy(false);
            co_return saved;
        }
        // Taken after the save and before the confirmation goes out, so that a later attempt can
        // compare against exactly what was sent, even if this one gets no answer.
        m_confirmSent = *adjustment();
    }
    const bool confirmed = co_await m_adjustments.confirmAdjustment(*m_adjustmentId);
    if (!alive)
        co_return ClosingOutcome {};
    setBusy(false);
    if (!confirmed)
        co_return failed();
    // Together with m_confirmed this makes leavesAtOnce() true.
    m_unsaved = false;
    m_confirmed = true;
    co_return ClosingOutcome { true, QStringLiteral("ยืนยันการนับสต็อกสำเร็จ"), true };
}

QCoro::Task<ClosingOutcome> StockAdjustmentFormState::remove()
{
    // A draft that was never stored has no id and so nothing to delete; a confirmed sheet is
    // refused too.
    if (m_busy || m_confirmed || !m_adjustmentId)
        co_return ClosingOutcome {};
    const QPointer<StockAdjustmentFormState> alive(this);
    setBusy(true);
    const bool deleted = co_await m_adjustments.deleteAdjustment(*m_adjustmentId);
    if (!alive)
        co_return ClosingOutcome {};
    setBusy(false);
    if (!deleted)
        co_return failed();
    // The edits went with the sheet, so leaving the form has nothing left to hold it back.
    m_unsaved = false;
    co_return ClosingOutcome { true, QStringLiteral("ลบเอกสารสำเร็จ"), true };
}

QString StockAdjustmentFormState::countFilter(const QString &text, bool isWeight)
{
    static const QRegularExpression weighed(QStringLiteral("^\\d*(\\.\\d{0,3})?"));
    static const QRegularExpression pieces(QStringLiteral("^\\d*"));
    // Keeps the longest valid beginning and drops the rest: "12.3456" becomes "12.345" for weighed
    // goods and "12" for pieces. Both patterns also match nothing, so "abc" gives an empty text.
    return (isWeight ? weighed : pieces).match(text).captured(0);
}

QString StockAdjustmentFormState::stepCount(const QString &text, int delta)
{
    bool ok = false;
    qint64 value = text.trimmed().toLongLong(&ok);
    // A decimal text does not read as a whole number: "1.5" counts as 0, and "+1" then gives "1".
    if (!ok)
        value = 0;
    // "0" with -1 stays "0", and "999999" with +1 stays "999999".
    return QString::number(std::clamp<qint64>(value + delta, 0, 999999));
}

QString StockAdjustmentFormState::quantityText(double quantity, bool isWeight)
{
    return numfmt::formatQuantity(quantity, isWeight);
}

QString StockAdjustmentFormState::differenceText(double difference, bool isWeight)
{
    // A difference of 3 gets a "+", while 0 and -3 get no sign, so the text alone does not tell a
    // shortage.
    return (difference > 0 ? QStringLiteral("+") : QString()) + numfmt::formatQuantity(std::abs(difference), isWeight);
}

QString StockAdjustmentFormState::totalText(const std::optional<double> &value)
{
    // A missing total is shown as 0.
    return numfmt::formatGroupedUpTo(value.value_or(0.0), 3);
}
