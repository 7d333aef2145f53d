/*
 * Drives one stock-count form on top of the shared CountingProvider, which holds the count itself.
 * Opening drops the held count, then starts an empty one or builds one from the loaded counting. A
 * scanned code becomes a product, the product becomes the dialog's input, and the dialog's
 * quantities go back to the holder as a new or edited line. Saving checks the busy flag, the name
 * and the lines, in that order, before the holder sends the count. After a wait, members are
 * touched only if a QPointer shows the form still exists, since it can be destroyed meanwhile.
 */
#include "providers/counting/counting_form_state.h"

#include "core/clock.h"
#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/selling/stored_product_search.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("CountingFormState") };

} // namespace

CountingFormState::CountingFormState(
    CountingProvider &holder, ProductProvider *products, std::optional<qint64> countingId, QObject *parent)
    : QObject(parent)
    , m_holder(holder)
    , m_products(products)
    , m_countingId(countingId)
{
}

bool CountingFormState::canCompare() const
{
    if (!isNew())
        return true;
    return m_holder.cache() && !m_holder.cache()->items.isEmpty();
}

QString CountingFormState::defaultName()
{
    const QDate today = core::Clock::now().date();
    // Day and month are not padded and the year is QDate's Gregorian one: 5 March 2025 ends in
    // 5/3/2025.
    return QStringLiteral("การนับสินค้า %1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year());
}

QCoro::Task<std::optional<QString>> CountingFormState::open()
{
    const QPointer<CountingFormState> alive(this);
    m_loadFailed = false;
    // Codes are looked up in the catalogue stored on the device; a device that has none yet (no
    // page has loaded the products since the sign-in) gets it now, while counting starts.
    if (m_products && !StorageService::hasCache(StorageService::Family::Products))
        core::runDetached(m_products->loadProducts(), QStringLiteral("CountingFormState"));
    // The product load above is not awaited, so the count opens at once; a code scanned before
    // that load ends can find no product.
    try {
        // Dropped before the load, so a saved counting that fails to load leaves no count behind
        // instead of the lines of another one.
        m_holder.clearCache();
        if (isNew()) {
            const QString name = defaultName();
            m_holder.startNewCounting(name);
            co_return name;
        }
        co_await m_holder.loadCounting(*m_countingId);
    } catch (...) {
        if (!alive)
            co_return std::nullopt;
        kLog.failure(QStringLiteral("Could not open the counting: ") + describeCurrentFailure());
        m_loadFailed = true;
        // loadCounting notified before m_loadFailed was set, so listeners are told again now that
        // the flag can be read.
        m_holder.notifyListeners();
        co_return std::nullopt;
    }
    if (!alive)
        co_return std::nullopt;
    // The holder keeps its last counting after a failed load: only this counting's answer builds
    // the count.
    const std::optional<Counting> &counting = m_holder.currentCounting();
    // If counting 12 was asked for and the holder still has 7, this ends as a failed load and the
    // lines of 7 are not used.
    if (!counting || counting->id != *m_countingId) {
        m_loadFailed = true;
        m_holder.notifyListeners();
        co_return std::nullopt;
    }
    // The built cache carries the counting's id, which makes the next save update that counting
    // instead of creating another.
    m_holder.setCache(m_holder.cacheFromCounting(*counting));
    co_return counting->countingName;
}

std::optional<Product> CountingFormState::productForCode(const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Product &product : storedsearch::loadOffered(storedsearch::Offer::StockCount)) {
        // The first match in the offered list wins. Only the scanned text is trimmed: " ab12 "
        // finds the barcode "AB12", while a product without a barcode is passed over.
        if (product.isActive && product.barcode && product.barcode->compare(wanted, Qt::CaseInsensitive) == 0)
            return product;
    }
    return std::nullopt;
}

void CountingFormState::setScanning(bool scanning)
{
    _setBusy(scanning);
}

// Scanning and saving share this one flag, which is not a counter, so the two must not overlap:
// the first to end clears it for both.
void CountingFormState::_setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// existing stays empty here, and that is what later makes applyQuantities add a line instead of
// replacing one.
CountingFormState::QuantityInput CountingFormState::inputForProduct(const Product &product) const
{
    QuantityInput input;
    input.productId = product.id;
    input.productName = product.name;
    input.productBarcode = product.barcode;
    input.packagings = m_holder.getPackagingsForProduct(product.id);
    return input;
}

std::optional<CountingFormState::QuantityInput> CountingFormState::inputForLine(qint64 productId) const
{
    const CountingCacheItem *line = m_holder.cache() ? m_holder.cache()->itemFor(productId) : nullptr;
    if (!line)
        return std::nullopt;
    QuantityInput input;
    input.productId = line->productId;
    input.productName = line->productName;
    input.productBarcode = line->productBarcode;
    input.packagings = m_holder.getPackagingsForProduct(productId);
    // The line belongs to the holder's cache, so the dialog gets a copy; the packagings just read
    // go into that copy and the held line stays as it is.
    CountingCacheItem existing = *line;
    existing.availablePackagings = input.packagings;
    input.existing = std::move(existing);
    return input;
}

// The choice rests on what inputForLine or inputForProduct put into the input, not on a new look
// at the cache. The holder's AppError (no count, a save running, an edited line gone) passes
// through to the caller.
void CountingFormState::applyQuantities(const QuantityInput &input, const CountingCacheItem::Quantities &quantities)
{
    if (input.existing)
        m_holder.updateProductQuantityInCache(quantities, input.productId);
    else
        m_holder.addProductToCache(
            input.packagings, quantities, input.productBarcode, input.productId, input.productName);
}

void CountingFormState::removeLine(qint64 productId)
{
    m_holder.removeProductFromCache(productId);
}

void CountingFormState::setName(const QString &name)
{
    // setCountingName has no check of its own for a running save, unlike the line edits, so the
    // name is held still here.
    if (m_holder.isSaving())
        return;
    try {
        m_holder.setCountingName(name);
    } catch (...) {
        kLog.warning(QStringLiteral("Could not store the counting name: ") + describeCurrentFailure());
    }
}

// The name is taken by value because the coroutine must not depend on the caller's string across
// its wait.
QCoro::Task<CountingFormState::SaveResult> CountingFormState::save(QString name)
{
    if (m_busy)
        co_return SaveResult { SaveEnding::failed, QStringLiteral("กำลังทำงาน กรุณารอสักครู่") };
    // Stored ahead of the checks, so the text typed is kept in the count even when the save is
    // then refused.
    setName(name);
    if (name.trimmed().isEmpty())
        co_return SaveResult { SaveEnding::nameMissing };
    if (!m_holder.cache() || m_holder.cache()->items.isEmpty())
        co_return SaveResult { SaveEnding::noLines };
    const QPointer<CountingFormState> alive(this);
    // Set only after the checks, so a refused save leaves the flag as it found it.
    _setBusy(true);
    SaveResult result;
    try {
        const CountingProvider::SyncResult synced = co_await m_holder.syncCacheToApi();
        result = SaveResult { SaveEnding::saved, {}, synced.undeletedLines };
    } catch (...) {
        // A failed sync comes back as a result with its text instead of an exception.
        result = SaveResult { SaveEnding::failed, describeCurrentFailure() };
    }
    if (alive)
        _setBusy(false);
    co_return result;
}
