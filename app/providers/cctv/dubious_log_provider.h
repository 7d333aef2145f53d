#pragma once
// The application-wide holder of the dubious-operation log: the records and per-type totals of the
// last query, and the one door through which the counter screens write a record. Lives as long as
// the application; logout leaves it as it is.
#include "core/change_notifier.h"
#include "models/cctv/dubious_log.h"
#include "providers/shared/latest_request.h"
#include "services/cctv/dubious_log_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class SettingsProvider;

class DubiousLogProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DubiousLogProvider)

public:
    explicit DubiousLogProvider(QObject *parent = nullptr);

    const QList<DubiousLog> &logs() const { return m_logs; }
    const QList<DubiousLogSummary> &summary() const { return m_summary; }
    bool isLoading() const { return m_isLoading; }
    DubiousLogService &service() { return m_service; }

    // Replaces the records and totals with the answer of the query, every page of it (100 records
    // each). On a failure both keep their contents and the failure reaches the caller. Notifies at
    // the start and at the end. Only the latest load's answer (or failure) is kept; an earlier
    // one still running ends without a change.
    QCoro::Task<void> loadLogs(std::optional<QString> startDate, std::optional<QString> endDate,
        std::optional<QString> operationType = std::nullopt, std::optional<qint64> userId = std::nullopt);

    // Writes one record; a non-empty list gets it in front (an empty one stays empty until the next
    // load). Notifies and passes a failure on.
    QCoro::Task<DubiousLog> createLog(QString notes, QString operationType, std::optional<qint64> shiftId,
        std::optional<double> amount = std::nullopt, std::optional<qint64> relatedId = std::nullopt);

    // What every writer does after its own operation succeeded: when the shop setting "log_dubious"
    // is "enabled" (missing counts as "disabled") it writes the record; a failure is printed with
    // `failurePrefix` and goes no further. Never fails; true when a record was written.
    static bool isLoggingEnabled(const SettingsProvider *settings);
    QCoro::Task<bool> logIfEnabled(const SettingsProvider *settings, QString notes, QString operationType,
        std::optional<qint64> shiftId, std::optional<double> amount = std::nullopt,
        std::optional<qint64> relatedId = std::nullopt, QString failurePrefix = defaultFailurePrefix());
    static QString defaultFailurePrefix() { return QStringLiteral("Failed to log dubious operation: "); }

private:
    DubiousLogService m_service;
    QList<DubiousLog> m_logs;
    QList<DubiousLogSummary> m_summary;
    bool m_isLoading = false;
    LatestRequest m_latestLoad;
};
