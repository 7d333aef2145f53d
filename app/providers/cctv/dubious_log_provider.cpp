#include "providers/cctv/dubious_log_provider.h"

#include <QPointer>

#include "core/console_log.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"

namespace {

const core::Logger kLog { QStringLiteral("DubiousLogProvider") };
// A bound on one load (100,000 records), so a server that keeps announcing pages cannot hold it.
constexpr int kMaxPages = 1000;

} // namespace

DubiousLogProvider::DubiousLogProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> DubiousLogProvider::loadLogs(std::optional<QString> startDate, std::optional<QString> endDate,
    std::optional<QString> operationType, std::optional<qint64> userId)
{
    const QPointer<DubiousLogProvider> alive(this); // the service is the holder's own (see the catch)
    const quint64 ticket = m_latestLoad.begin();
    m_isLoading = true;
    notifyListeners();
    try {
        // Every page is read, so the list holds what the totals count. The first answer's page
        // count bounds the walk: records written meanwhile never make it run on.
        DubiousLogPage first = co_await m_service.getDubiousLogs(startDate, endDate, operationType, userId);
        QList<DubiousLog> logs = std::move(first.logs);
        const int lastPage = qMin(first.pagination.totalPages(), kMaxPages);
        for (int page = 2; page <= lastPage; ++page) {
            DubiousLogPage next = co_await m_service.getDubiousLogs(startDate, endDate, operationType, userId, page);
            if (next.logs.isEmpty())
                break;
            logs.append(next.logs);
        }
        if (!alive || !m_latestLoad.isLatest(ticket))
            co_return; // a later load holds the say
        m_logs = std::move(logs);
        m_summary = std::move(first.summary);
        m_isLoading = false;
        notifyListeners();
    } catch (...) {
        if (!alive)
            throw;
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        m_isLoading = false;
        notifyListeners();
        throw;
    }
}

QCoro::Task<DubiousLog> DubiousLogProvider::createLog(QString notes, QString operationType,
    std::optional<qint64> shiftId, std::optional<double> amount, std::optional<qint64> relatedId)
{
    // The entry may be written after the holder is gone (a screen closed meanwhile): the answer
    // still goes to the caller, but nothing of the holder is touched.
    const QPointer<DubiousLogProvider> alive(this);
    try {
        DubiousLog log = co_await m_service.createDubiousLog(notes, operationType, amount, relatedId, shiftId);
        if (!alive)
            co_return log;
        if (!m_logs.isEmpty())
            m_logs.prepend(log);
        notifyListeners();
        co_return log;
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
}

bool DubiousLogProvider::isLoggingEnabled(const SettingsProvider *settings)
{
    return settings
        && settings->getSettingValue(QStringLiteral("log_dubious")).value_or(QString()) == QLatin1String("enabled");
}

QCoro::Task<bool> DubiousLogProvider::logIfEnabled(const SettingsProvider *settings, QString notes,
    QString operationType, std::optional<qint64> shiftId, std::optional<double> amount, std::optional<qint64> relatedId,
    QString failurePrefix)
{
    if (!isLoggingEnabled(settings))
        co_return false;
    try {
        co_await createLog(notes, operationType, shiftId, amount, relatedId);
        co_return true;
    } catch (...) {
        kLog.given(core::mark::cross, failurePrefix + describeCurrentFailure());
        co_return false;
    }
}
