/*
 * Loads workers page by page and shows the device copy while the server is asked for a fresh list.
 * loadMore() and refresh() repeat the last search and filter through loadWorkers(); the three
 * changes share change(), which on success rewrites the device copy and then refreshes.
 * m_isLoading ties these paths together, because loadWorkers() does nothing while it is set.
 * Coroutines that touch members after a wait first check through a QPointer that the holder still
 * lives.
 */
#include "providers/workers/worker_provider.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("WorkerProvider") };

} // namespace

WorkerProvider::WorkerProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> WorkerProvider::loadWorkers(
    int page, std::optional<QString> search, std::optional<bool> isActive, bool append)
{
    // Nothing suspends between this test and setting the flag, so a second call made during the
    // wait is turned away and cannot mix its rows into this answer.
    if (m_isLoading)
        co_return;
    m_isLoading = true;
    m_error.reset();
    // A fresh load drops the old rows at once; the cached ones that take their place are not
    // narrowed by the search or filter. An appending load keeps its rows, as the answer continues
    // them.
    if (!append) {
        m_workers.clear();
        loadWorkersFromCache();
    }
    notifyListeners();
    // Remembered before the wait, so refresh() repeats this request even if it fails.
    m_lastSearch = search;
    m_lastIsActive = isActive;
    QPointer<WorkerProvider> self(this);
    try {
        const WorkerPage answer = co_await m_service.getWorkers(kPageSize, page, search, isActive);
        if (!self)
            co_return;
        if (append)
            m_workers.append(answer.workers);
        else
            m_workers = answer.workers;
        // Changed only by an answer: after a failed loadMore() the number stands, and the next
        // call asks for the same page again.
        m_currentPage = answer.currentPage;
        m_totalPages = answer.totalPages;
        m_total = answer.total;
    } catch (...) {
        const QString failure = describeCurrentFailure();
        if (!self)
            co_return;
        m_error = QStringLiteral("ไม่สามารถโหลดรายการ Worker ได้: ") + failure;
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> WorkerProvider::loadMore()
{
    // At page 1 of 3 this asks for page 2; at 3 of 3, or at the initial 1 of 1, it asks for
    // nothing.
    if (m_currentPage < m_totalPages && !m_isLoading)
        co_await loadWorkers(m_currentPage + 1, m_lastSearch, m_lastIsActive, true);
}

QCoro::Task<void> WorkerProvider::refresh()
{
    co_await loadWorkers(1, m_lastSearch, m_lastIsActive, false);
}

QCoro::Task<QList<Worker>> WorkerProvider::getActiveWorkers()
{
    QPointer<WorkerProvider> self(this);
    try {
        // Awaited here, not returned as a task, so that a failure lands in the handler below.
        co_return co_await m_service.getActiveWorkers();
    } catch (...) {
        const QString failure = describeCurrentFailure();
        if (self)
            m_error = QStringLiteral("ไม่สามารถโหลดรายการ Worker ที่ใช้งานได้: ") + failure;
    }
    co_return QList<Worker> {};
}

void WorkerProvider::loadWorkersFromCache()
{
    try {
        const QList<Worker> cached = StorageService::loadList<Worker>(StorageService::Family::Workers);
        // An empty copy changes nothing and sends no notice.
        if (cached.isEmpty())
            return;
        m_workers = cached;
        // Stands in until the server's total replaces it; the page numbers are left as they were.
        m_total = int(cached.size());
        kLog.given(
            QStringLiteral("💾 Loaded ") + QString::number(cached.size()) + QStringLiteral(" workers from cache"));
        notifyListeners();
    } catch (...) {
        kLog.given(QStringLiteral("❌ Failed to load workers from cache: ") + describeCurrentFailure());
    }
}

QCoro::Task<void> WorkerProvider::refreshCache()
{
    try {
        const QList<Worker> workers = co_await m_service.getActiveWorkers();
        // Reached only after the server has answered, so a failed request leaves the previous copy
        // in place.
        StorageService::saveList(StorageService::Family::Workers, workers);
        kLog.given(QStringLiteral("✅ Worker cache refreshed with ") + QString::number(workers.size())
            + QStringLiteral(" workers"));
    } catch (...) {
        // Goes to the log and not to m_error, so change() still reports success.
        kLog.given(QStringLiteral("❌ Failed to refresh worker cache: ") + describeCurrentFailure());
    }
}

QCoro::Task<bool> WorkerProvider::createWorker(QString name, QString phone)
{
    // The id 0 and the true only fill parameters that the create branch does not read.
    return change(Change::create, 0, std::move(name), std::move(phone), true);
}

QCoro::Task<bool> WorkerProvider::updateWorker(qint64 workerId, QString name, QString phone, bool isActive)
{
    return change(Change::update, workerId, std::move(name), std::move(phone), isActive);
}

QCoro::Task<bool> WorkerProvider::deleteWorker(qint64 workerId)
{
    return change(Change::remove, workerId, QString(), QString(), false);
}

QCoro::Task<bool> WorkerProvider::change(Change kind, qint64 workerId, QString name, QString phone, bool isActive)
{
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    QPointer<WorkerProvider> self(this);
    QString failure;
    try {
        if (kind == Change::create)
            co_await m_service.createWorker(name, phone);
        else if (kind == Change::update)
            co_await m_service.updateWorker(workerId, name, phone, isActive);
        else
            co_await m_service.deleteWorker(workerId);
    } catch (...) {
        failure = describeCurrentFailure();
        if (!self)
            co_return false;
        const QString lead = kind == Change::create ? QStringLiteral("ไม่สามารถสร้าง Worker ได้: ")
            : kind == Change::update ? QStringLiteral("ไม่สามารถแก้ไข Worker ได้: ")
                                     : QStringLiteral("ไม่สามารถลบ Worker ได้: ");
        m_error = lead + failure;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    if (!self)
        co_return false;
    // Cleared before refresh() below: loadWorkers() returns at once while the flag is set, and the
    // list would keep its old rows.
    m_isLoading = false;
    co_await refreshCache();
    // The server has already accepted the change, so the answer is true even with the holder gone.
    if (!self)
        co_return true;
    // A failure of this reload sets m_error, yet the change itself still counts as done.
    co_await refresh();
    co_return true;
}
