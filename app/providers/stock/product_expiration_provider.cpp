/*
 * Each request here awaits one service call, turns whatever it throws into a text, and touches
 * members afterwards only once it knows the provider still exists. The two loads also draw a
 * ticket before waiting, so an answer overtaken by a newer request of the same kind is dropped.
 * Lots and report have separate tickets and loading flags but share one error, so starting either
 * load clears a text left by the other. Bulk creation goes through the single creation and reads
 * that shared error after a failure.
 */
#include "providers/stock/product_expiration_provider.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ProductExpirationProvider") };

} // namespace

ProductExpirationProvider::ProductExpirationProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> ProductExpirationProvider::loadAllExpirations()
{
    // The provider may be destroyed while the coroutine is suspended; a QPointer turns null then
    // and, living in the coroutine frame, can still be tested afterwards.
    const QPointer<ProductExpirationProvider> alive(this);
    const quint64 ticket = m_latestLots.begin();
    m_loadingLots = true;
    m_error.reset();
    notifyListeners();
    std::optional<QList<ProductExpiration>> lots;
    std::optional<QString> failure;
    try {
        lots = co_await m_service.getAllProductExpirations();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // `alive` comes first because the ticket check reads a member. An overtaken load leaves the
    // loading flag alone, since the newer load is still running and will clear it.
    if (!alive || !m_latestLots.isLatest(ticket))
        co_return;
    if (lots) {
        m_expirations = std::move(*lots);
        m_error.reset();
    } else {
        // The lots of the last successful load stay in place beside the error.
        m_error = failure;
        kLog.line(QStringLiteral("Error loading product expirations: ") + *failure);
    }
    m_loadingLots = false;
    notifyListeners();
}

QCoro::Task<void> ProductExpirationProvider::loadExpiringProducts(int days)
{
    const QPointer<ProductExpirationProvider> alive(this);
    const quint64 ticket = m_latestReport.begin();
    m_loadingReport = true;
    m_error.reset();
    notifyListeners();
    std::optional<ExpiringProductsReport> report;
    std::optional<QString> failure;
    try {
        report = co_await m_service.getExpiringProducts(days);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // This ticket belongs to reports alone, so loading the lots meanwhile does not discard a
    // report.
    if (!alive || !m_latestReport.isLatest(ticket))
        co_return;
    if (report) {
        m_expiringReport = std::move(report);
        m_error.reset();
    } else {
        m_error = failure;
        kLog.line(QStringLiteral("Error loading expiring products: ") + *failure);
    }
    m_loadingReport = false;
    notifyListeners();
}

// The texts and the date are taken by value, so the coroutine frame owns them for as long as the
// request runs.
QCoro::Task<bool> ProductExpirationProvider::createProductExpiration(
    QDateTime expirationDate, QString lotNumber, qint64 productId)
{
    const QPointer<ProductExpirationProvider> alive(this);
    std::optional<ProductExpiration> created;
    std::optional<QString> failure;
    try {
        created = co_await m_service.createProductExpiration(expirationDate, lotNumber, productId);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return false;
    if (created) {
        m_expirations.prepend(std::move(*created));
        notifyListeners();
        co_return true;
    }
    m_error = failure;
    kLog.line(QStringLiteral("Error creating product expiration: ") + *failure);
    notifyListeners();
    co_return false;
}

QCoro::Task<bool> ProductExpirationProvider::deleteProductExpiration(qint64 id)
{
    const QPointer<ProductExpirationProvider> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_service.deleteProductExpiration(id);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return false;
    if (!failure) {
        // The list is corrected locally without a reload; an id that is not in it changes nothing.
        m_expirations.removeIf([id](const ProductExpiration &lot) { return lot.id == id; });
        notifyListeners();
        co_return true;
    }
    m_error = failure;
    kLog.line(QStringLiteral("Error deleting product expiration: ") + *failure);
    notifyListeners();
    co_return false;
}

QCoro::Task<BulkExpirationResult> ProductExpirationProvider::createMultipleExpirations(QList<ExpirationEntry> entries)
{
    const QPointer<ProductExpirationProvider> alive(this);
    BulkExpirationResult result;
    for (const ExpirationEntry &entry : entries) {
        const bool created = co_await createProductExpiration(entry.expirationDate, entry.lotNumber, entry.productId);
        // The entry under way when the provider went is counted neither way: if that happens
        // during the third of five, success and failed add up to 2.
        if (!alive)
            co_return result;
        if (created) {
            ++result.success;
        } else {
            ++result.failed;
            // The text is read straight after the failed creation, before the next entry can
            // overwrite m_error.
            result.errors.append(entry.lotNumber + QStringLiteral(": ") + m_error.value_or(QString()));
        }
    }
    co_return result;
}
