#pragma once
// Answers the shift owner guard's question for one user on one terminal: no shift open, the
// user's own shift, or a shift of another user. Reuses each answer for 120 s, starts a check run
// 500 ms after the first call, lets every caller of the same user and terminal share that run and
// gives up on a run after 10 s; failures are never kept. Also holds the rule that admits only one
// machine into a shift. One application-wide instance, on the event loop's thread, living as long
// as the application: callers still waiting when it is destroyed fail with
// ShiftOwnershipCancelled (resumed from the event loop, after the service is gone).
#include "models/shifts/shift.h"
#include "models/shifts/shift_ownership_result.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class ShiftService;
class TerminalService;
class User;

// A check run that did not end within its time limit. Its message is for the user.
class ShiftOwnershipTimeout final : public AppError
{
public:
    explicit ShiftOwnershipTimeout(std::chrono::milliseconds limit);
};

// The service was destroyed while the caller waited for its check.
class ShiftOwnershipCancelled final : public AppError
{
public:
    ShiftOwnershipCancelled();
};

// The completion handle of one check run, shared by every caller waiting on its key. Completed
// once; later completions are ignored. Internal to ShiftOwnershipService.
class ShiftOwnershipCheckRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftOwnershipCheckRun)

public:
    ShiftOwnershipCheckRun();

    bool isCompleted() const { return m_completed; }
    void complete(const ShiftOwnershipResult &result);
    void fail(std::exception_ptr failure);

    // Waits until the run is completed; its result, or its failure rethrown.
    static QCoro::Task<ShiftOwnershipResult> outcome(std::shared_ptr<ShiftOwnershipCheckRun> run);

    // Ends the run at the time limit; stopped when the run completes.
    QTimer &limitTimer() { return m_limitTimer; }

Q_SIGNALS:
    void completed();

private:
    QTimer m_limitTimer;
    bool m_completed = false;
    std::optional<ShiftOwnershipResult> m_result;
    std::exception_ptr m_failure;
};

class ShiftOwnershipService final : public BaseApiService
{
public:
    // The pause before a check run starts and the longest a run may take; tests shorten them.
    struct Timing
    {
        std::chrono::milliseconds debounce { 500 };
        std::chrono::milliseconds checkLimit { 10'000 };
    };
    // How long a stored answer is served, measured with core::Clock (inclusive).
    static constexpr qint64 kCacheLifetimeMsecs = 120'000;

    ShiftOwnershipService();
    explicit ShiftOwnershipService(Timing timing);
    ~ShiftOwnershipService() override;
    ShiftOwnershipService(const ShiftOwnershipService &) = delete;
    ShiftOwnershipService &operator=(const ShiftOwnershipService &) = delete;

    // Does the user (by id) own the open shift of the terminal? Served from the cache when an
    // answer for the key is at most 120 s old (unless forceRefresh); otherwise joins the check run
    // in progress for the key (forceRefresh too) or starts one after the debounce pause. Fails
    // with the run's failure (the mapped message of a failed shift lookup, or
    // ShiftOwnershipTimeout); failures are not stored.
    QCoro::Task<ShiftOwnershipResult> validateShiftOwnership(
        qint64 userId, qint64 terminalId, bool forceRefresh = false);
    // The same for the logged-in user record (its id is read).
    QCoro::Task<ShiftOwnershipResult> validateShiftOwnership(
        const User &user, qint64 terminalId, bool forceRefresh = false);
    // Forgets every stored answer; check runs in progress still end and store theirs.
    void clearCache();

    // "<user id>_<terminal id>", e.g. "12_3".
    static QString ownershipKey(qint64 userId, qint64 terminalId);
    int cachedAnswerCount() const { return static_cast<int>(m_results.size()); }
    bool isCheckRunning(const QString &key) const { return m_pending.contains(key); }

    // ---- One machine per shift ----
    struct MachineAccess
    {
        bool granted = false;
        std::optional<QString> errorMessage; // set when refused
    };
    static constexpr qint64 kMachineWindowSecs = 6;
    // Whole seconds between the two times, truncated toward zero, taken absolute, at most 6.
    static bool isWithinMachineWindow(const QDateTime &machineTimestamp, const QDateTime &now);
    // Decides whether this machine may sell in the user's own open shift: a stored grant for this
    // shift admits it; a grant for another shift is removed; a shift without a machine timestamp,
    // or one whose timestamp is within the window of core::Clock::now(), admits it and stores the
    // grant; otherwise it is refused with "มีเครื่องอื่นเข้ากะอยู่ กรุณาปิดกะในเครื่องนั้นก่อน".
    static MachineAccess checkMachineAccess(const Shift &shift);

private:
    using CheckRun = std::shared_ptr<ShiftOwnershipCheckRun>;

    bool _isCacheValid(const QString &key) const;
    void _updateCache(const QString &key, const ShiftOwnershipResult &result);
    QCoro::Task<ShiftOwnershipResult> _performOwnershipCheck(qint64 userId, qint64 terminalId);

    QCoro::Task<void> runCheck(QString key, qint64 userId, qint64 terminalId, CheckRun run);
    void onCheckLimit(const QString &key, const CheckRun &run);
    void logRunFailure(const std::exception_ptr &failure) const;
    // Removes the key's pending run and debounce timer, when they still belong to this run.
    void forget(const QString &key, const ShiftOwnershipCheckRun *run);
    void dropTimer(const QString &key);

    Timing m_timing;
    std::shared_ptr<ShiftService> m_shiftService;
    std::shared_ptr<TerminalService> m_terminalService;
    QHash<QString, ShiftOwnershipResult> m_results;
    QHash<QString, QDateTime> m_timestamps;
    QHash<QString, QTimer *> m_timers; // owned; released with deleteLater
    QHash<QString, CheckRun> m_pending;
    // Expires with the service, so work still in flight stops touching it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
