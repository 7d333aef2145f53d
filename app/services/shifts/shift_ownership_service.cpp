/*
 * Decides whether a user may work in the shift open on a terminal, sharing one server check
 * between callers who ask the same question. validateShiftOwnership answers from the cache or
 * waits on a run in m_pending; a new run gets a debounce timer, whose timeout starts runCheck.
 * runCheck arms the time limit, awaits the two look-ups of _performOwnershipCheck, then stores the
 * answer and completes the run, which wakes the waiting callers. Cache, timers and pending runs
 * share the key from ownershipKey, and m_alive tells a resumed coroutine whether the service still
 * exists. The machine rule at the end is separate: it is static and works on the grant kept by
 * StorageService.
 */
#include "services/shifts/shift_ownership_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "models/users/user.h"
#include "services/api/api_exceptions.h"
#include "services/shifts/shift_service.h"
#include "services/storage/storage_service.h"
#include "services/terminals/terminal_service.h"
#include "utils/date_time.h"

#include <QCoroSignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

const core::Logger kLog { QStringLiteral("ShiftOwnershipService") };

QVariant detail(const QString &text)
{
    return text;
}

const QString kCheckOperation = QStringLiteral("ตรวจสอบความเป็นเจ้าของ shift");
const QString kUnknownUser = QStringLiteral("Unknown User");
const QString kOtherMachine = QStringLiteral("มีเครื่องอื่นเข้ากะอยู่ กรุณาปิดกะในเครื่องนั้นก่อน");

// Whole seconds are shown as seconds, anything else in milliseconds: 10000 ms gives 10 with the
// Thai word for seconds, 1500 ms gives "1500 ms".
QString limitText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0)
        return QString::number(limit.count() / 1000) + QStringLiteral(" วินาที");
    return QString::number(limit.count()) + QStringLiteral(" ms");
}

QString ownershipFlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Thrown inside a check whose service has gone; nobody is waiting for it any more.
class ServiceGone final : public std::runtime_error
{
public:
    ServiceGone()
        : std::runtime_error("the ownership service was destroyed during a check")
    {
    }
};

} // namespace

ShiftOwnershipTimeout::ShiftOwnershipTimeout(std::chrono::milliseconds limit)
    : AppError(QStringLiteral("การตรวจสอบความเป็นเจ้าของ shift หมดเวลา (") + limitText(limit) + QLatin1Char(')'))
{
}

ShiftOwnershipCancelled::ShiftOwnershipCancelled()
    : AppError(QStringLiteral("การตรวจสอบความเป็นเจ้าของ shift ถูกยกเลิก"))
{
}

// ---- ShiftOwnershipCheckRun ----

ShiftOwnershipCheckRun::ShiftOwnershipCheckRun()
{
    m_limitTimer.setSingleShot(true);
    m_limitTimer.setTimerType(Qt::PreciseTimer);
}

void ShiftOwnershipCheckRun::complete(const ShiftOwnershipResult &result)
{
    // The first ending wins. An answer, the time limit and the service's destructor can compete
    // for the same run, and the callers must see a single outcome.
    if (m_completed)
        return;
    m_completed = true;
    m_result = result;
    m_limitTimer.stop();
    // Emitted last, because a caller that resumes on this signal reads the stored result or
    // failure straight away.
    Q_EMIT completed();
}

// The failure must not be null: outcome() tells a failed run from a successful one by this pointer
// alone and would otherwise read a result that was not set.
void ShiftOwnershipCheckRun::fail(std::exception_ptr failure)
{
    if (m_completed)
        return;
    m_completed = true;
    m_failure = std::move(failure);
    m_limitTimer.stop();
    Q_EMIT completed();
}

// Static, with the run passed by value, so the coroutine frame keeps the run alive during the wait
// even if the service has already dropped it.
QCoro::Task<ShiftOwnershipResult> ShiftOwnershipCheckRun::outcome(std::shared_ptr<ShiftOwnershipCheckRun> run)
{
    // The signal is emitted once per run, so waiting on a run that is already completed would not
    // end.
    if (!run->m_completed)
        co_await qCoro(run.get(), &ShiftOwnershipCheckRun::completed);
    if (run->m_failure)
        std::rethrow_exception(run->m_failure);
    co_return ShiftOwnershipResult(*run->m_result); // a copy: every waiting caller reads it
}

// ---- ShiftOwnershipService ----

ShiftOwnershipService::ShiftOwnershipService()
    : ShiftOwnershipService(Timing {})
{
}

ShiftOwnershipService::ShiftOwnershipService(Timing timing)
    : BaseApiService(QStringLiteral("ShiftOwnershipService"))
    , m_timing(timing)
    , m_shiftService(std::make_shared<ShiftService>())
    , m_terminalService(std::make_shared<TerminalService>())
{
}

ShiftOwnershipService::~ShiftOwnershipService()
{
    // The timers go first, so no debounce timeout can start a check during destruction. Runs still
    // in their pause are in m_pending too, and failing them releases callers whose check would now
    // not start.
    qDeleteAll(std::exchange(m_timers, {}));
    // Every caller still waiting ends with a failure. They resume from the event loop, when the
    // service is gone; a check still running drops its late answer.
    for (const CheckRun &run : std::exchange(m_pending, {}))
        run->fail(std::make_exception_ptr(ShiftOwnershipCancelled()));
}

QString ShiftOwnershipService::ownershipKey(qint64 userId, qint64 terminalId)
{
    return QString::number(userId) + QLatin1Char('_') + QString::number(terminalId);
}

QCoro::Task<ShiftOwnershipResult> ShiftOwnershipService::validateShiftOwnership(
    qint64 userId, qint64 terminalId, bool forceRefresh)
{
    const QString key = ownershipKey(userId, terminalId);
    logOperation(QStringLiteral("กำลังตรวจสอบความเป็นเจ้าของ shift"),
        detail(QStringLiteral("user: ") + QString::number(userId) + QStringLiteral(", terminal: ")
            + QString::number(terminalId) + QStringLiteral(", forceRefresh: ") + ownershipFlagText(forceRefresh)));

    if (!forceRefresh && _isCacheValid(key)) {
        logOperation(QStringLiteral("ใช้ข้อมูลจาก cache"), detail(QStringLiteral("key: ") + key));
        // A copy: QCoro moves from any non-const lvalue handed to co_return.
        co_return ShiftOwnershipResult(*m_results.constFind(key));
    }

    // value() gives a null pointer for an unknown key, which is what separates joining a run from
    // starting one.
    CheckRun run = m_pending.value(key);
    if (run) {
        logOperation(QStringLiteral("รอผลลัพธ์จาก request ที่มีอยู่แล้ว"), detail(QStringLiteral("key: ") + key));
    } else {
        run = std::make_shared<ShiftOwnershipCheckRun>();
        // Registered before the pause begins, so calls made during the pause join this run and do
        // not restart the timer. With the default timing, a call at 0 ms and another at 300 ms
        // share one check that starts at 500 ms.
        m_pending.insert(key, run);
        // insert() below would overwrite an older timer's pointer without deleting the timer, so a
        // leftover one is released first.
        dropTimer(key);
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        // Coarse timers may fire up to 5 % early; the pause is a promise to the callers.
        timer->setTimerType(Qt::PreciseTimer);
        // The timer is also the context object: deleting it removes the connection, so the
        // captured `this` is not used once the destructor has deleted the timers.
        QObject::connect(timer, &QTimer::timeout, timer, [this, key, userId, terminalId, run] {
            core::runDetached(runCheck(key, userId, terminalId, run), className());
        });
        m_timers.insert(key, timer);
        timer->start(m_timing.debounce);
    }
    // Touches nothing of the service after the wait: the answer travels in the shared run.
    co_return co_await ShiftOwnershipCheckRun::outcome(std::move(run));
}

QCoro::Task<ShiftOwnershipResult> ShiftOwnershipService::validateShiftOwnership(
    const User &user, qint64 terminalId, bool forceRefresh)
{
    return validateShiftOwnership(user.id(), terminalId, forceRefresh);
}

QCoro::Task<void> ShiftOwnershipService::runCheck(QString key, qint64 userId, qint64 terminalId, CheckRun run)
{
    // Copied into the frame before the first wait, because m_alive itself cannot be read once the
    // service is gone.
    const std::weak_ptr<int> alive = m_alive;
    logOperation(QStringLiteral("เริ่มการตรวจสอบจริง"), detail(QStringLiteral("key: ") + key));

    // The run owns the limit timer, and the timer's connection owns the lambda. Capturing the run
    // strongly would close a cycle and keep it in memory.
    const std::weak_ptr<ShiftOwnershipCheckRun> weakRun = run;
    QObject::connect(&run->limitTimer(), &QTimer::timeout, &run->limitTimer(), [this, alive, key, weakRun] {
        const CheckRun limited = weakRun.lock();
        if (limited && !alive.expired())
            onCheckLimit(key, limited);
    });
    // The limit counts from here, not from the call. With the default timing, the first caller can
    // wait about 10.5 s: 500 ms of pause plus 10 s of checking.
    run->limitTimer().start(m_timing.checkLimit);

    std::optional<ShiftOwnershipResult> result;
    std::exception_ptr failure;
    try {
        result = co_await _performOwnershipCheck(userId, terminalId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any use of a member. The expired test covers a destroyed service, including
    // the ServiceGone thrown by the check itself.
    if (alive.expired() || run->isCompleted())
        co_return; // the service is gone, or the time limit ended this run: the late answer is dropped

    // Removed from m_pending before the run completes, so a later call starts a new run and does
    // not join a finished one.
    forget(key, run.get());
    if (result) {
        // Stored before complete(), so a caller that asks again as soon as it resumes finds the
        // answer in the cache.
        _updateCache(key, *result);
        logSuccess(QStringLiteral("ตรวจสอบความเป็นเจ้าของ shift สำเร็จ"),
            detail(QStringLiteral("status: ") + shiftOwnershipStatusText(result->status())));
        run->complete(*result);
    } else {
        logRunFailure(failure);
        run->fail(failure);
    }
}

void ShiftOwnershipService::onCheckLimit(const QString &key, const CheckRun &run)
{
    if (run->isCompleted())
        return;
    // The requests are not cancelled here. The key becomes free for a new run, and when the old
    // check does return, runCheck sees the completed run and drops its answer without caching it.
    forget(key, run.get());
    const std::exception_ptr failure = std::make_exception_ptr(ShiftOwnershipTimeout(m_timing.checkLimit));
    logRunFailure(failure);
    run->fail(failure);
}

void ShiftOwnershipService::logRunFailure(const std::exception_ptr &failure) const
{
    // Only for its console line: the callers receive the failure as the run raised it.
    try {
        handleError(failure, kCheckOperation);
    } catch (...) {
    }
}

void ShiftOwnershipService::forget(const QString &key, const ShiftOwnershipCheckRun *run)
{
    const auto pending = m_pending.constFind(key);
    // A newer run may have been registered under the same key. Comparing the pointers keeps an
    // older run from removing it and its timer.
    if (pending == m_pending.constEnd() || pending.value().get() != run)
        return;
    m_pending.erase(pending);
    dropTimer(key);
}

void ShiftOwnershipService::dropTimer(const QString &key)
{
    // take() removes the entry and gives null for an unknown key, so dropping a timer twice does
    // no harm.
    if (QTimer *timer = m_timers.take(key)) {
        timer->stop();
        timer->deleteLater(); // may be the timer whose timeout is running now
    }
}

bool ShiftOwnershipService::_isCacheValid(const QString &key) const
{
    const auto stamp = m_timestamps.constFind(key);
    if (!m_results.contains(key) || stamp == m_timestamps.constEnd())
        return false;
    // An answer exactly 120000 ms old is still served; at 120001 ms a new check is needed.
    return stamp.value().msecsTo(core::Clock::now()) <= kCacheLifetimeMsecs;
}

// Both hashes are written under the same key, and _isCacheValid requires an entry in each. A
// forced refresh overwrites the older answer and restarts its lifetime.
void ShiftOwnershipService::_updateCache(const QString &key, const ShiftOwnershipResult &result)
{
    m_results.insert(key, result);
    m_timestamps.insert(key, core::Clock::now());
}

void ShiftOwnershipService::clearCache()
{
    logOperation(
        QStringLiteral("ล้าง cache ทั้งหมด"), detail(QStringLiteral("entries: ") + QString::number(m_results.size())));
    m_results.clear();
    m_timestamps.clear();
}

// The terminal record is only attached to the result, so failing to load it is logged and the
// check goes on without it. The shift decides the answer, so a failure of that look-up is passed
// on to the callers.
QCoro::Task<ShiftOwnershipResult> ShiftOwnershipService::_performOwnershipCheck(qint64 userId, qint64 terminalId)
{
    const std::weak_ptr<int> alive = m_alive;
    // Kept alive by this frame, so their requests may end after the service is gone.
    const std::shared_ptr<TerminalService> terminals = m_terminalService;
    const std::shared_ptr<ShiftService> shifts = m_shiftService;
    const QString terminalText = QString::number(terminalId);

    std::optional<POSTerminal> terminal;
    std::exception_ptr terminalFailure;
    try {
        terminal = co_await terminals->getPOSTerminalById(terminalId);
    } catch (...) {
        terminalFailure = std::current_exception();
    }
    // Tested after the wait and before the logging below, which uses the service. runCheck catches
    // the exception and ends quietly on the same test.
    if (alive.expired())
        throw ServiceGone();
    if (terminalFailure) {
        logOperation(QStringLiteral("ไม่สามารถดึงข้อมูล terminal ได้"),
            detail(QStringLiteral("terminal: ") + terminalText + QStringLiteral(", error: ")
                + describeFailure(terminalFailure)));
    }

    std::optional<Shift> shift;
    try {
        shift = co_await shifts->getTerminalCurrentShift(terminalId);
    } catch (...) {
        // Logging needs the service, so it is skipped once the service is gone; the failure is
        // still rethrown to end the check.
        if (!alive.expired()) {
            logOperation(QStringLiteral("เกิดข้อผิดพลาดในการตรวจสอบ"),
                detail(QStringLiteral("error: ") + describeFailure(std::current_exception())));
        }
        throw;
    }
    if (alive.expired())
        throw ServiceGone();

    // The absent shift is handled first, because the comparisons below read its fields.
    if (!shift) {
        logOperation(QStringLiteral("ไม่พบ shift ในเครื่อง"), detail(QStringLiteral("terminal: ") + terminalText));
        co_return ShiftOwnershipResult::noShift(terminal);
    }
    if (shift->userId == userId) {
        logOperation(
            QStringLiteral("ผู้ใช้เป็นเจ้าของ shift"), detail(QStringLiteral("shift: ") + QString::number(shift->id)));
        co_return ShiftOwnershipResult::owner(*shift, terminal);
    }
    // The fallback covers an absent name; an empty one is passed on as it is.
    const QString blockingName = shift->username.value_or(kUnknownUser);
    logOperation(QStringLiteral("Terminal ถูกใช้งานโดยผู้อื่น"),
        detail(QStringLiteral("shift: ") + QString::number(shift->id) + QStringLiteral(", owner: ") + blockingName));
    co_return ShiftOwnershipResult::blocked(*shift, blockingName, terminal);
}

// ---- One machine per shift ----

bool ShiftOwnershipService::isWithinMachineWindow(const QDateTime &machineTimestamp, const QDateTime &now)
{
    // Because the fraction is cut off, the real window reaches just under seven seconds either
    // way: 6999 ms counts as 6 and is accepted, 7000 ms counts as 7 and is not.
    const qint64 wholeSeconds = std::llabs(machineTimestamp.msecsTo(now) / 1000); // truncated toward zero
    return wholeSeconds <= kMachineWindowSecs;
}

ShiftOwnershipService::MachineAccess ShiftOwnershipService::checkMachineAccess(const Shift &shift)
{
    const StorageService::ShiftAccessInfo grant = StorageService::getShiftAccessInfo();
    kLog.given(core::mark::closedLock,
        QStringLiteral("Machine Access: cached_success=") + ownershipFlagText(grant.successAccessShift)
            + QStringLiteral(", cached_shift_id=")
            + (grant.shiftId ? QString::number(*grant.shiftId) : QStringLiteral("null"))
            + QStringLiteral(", current_shift_id=") + QString::number(shift.id));

    // Both parts are needed: a stored id without the success flag falls through to the timestamp
    // rule, and an empty id does not equal any shift.
    if (grant.successAccessShift && grant.shiftId == shift.id)
        return { true, std::nullopt }; // this machine was admitted to this shift before

    // Done before the decision, so even a refusal below leaves no grant for the other shift
    // behind.
    if (grant.shiftId && *grant.shiftId != shift.id)
        StorageService::clearShiftAccessCache();

    if (!shift.machineTimestamp) {
        StorageService::saveShiftAccessGranted(shift.id);
        return { true, std::nullopt };
    }

    // One reading of the clock serves both the log line and the decision. `difference` is for the
    // log; isWithinMachineWindow does its own calculation.
    const QDateTime now = core::Clock::now();
    const qint64 difference = std::llabs(shift.machineTimestamp->msecsTo(now) / 1000);
    kLog.detail(core::mark::stopwatch,
        QStringLiteral("machine_timestamp=") + datetime::toIsoLocal(*shift.machineTimestamp) + QStringLiteral(", now=")
            + datetime::toIsoLocal(now) + QStringLiteral(", diff=") + QString::number(difference)
            + QStringLiteral("s"));
    // Nothing is stored on refusal, so the next call judges the timestamp afresh.
    if (!isWithinMachineWindow(*shift.machineTimestamp, now))
        return { false, kOtherMachine };

    // The stored grant is what lets this machine back in later: a minute on, the timestamp is
    // outside the window, but the grant test at the top admits the same shift.
    StorageService::saveShiftAccessGranted(shift.id);
    return { true, std::nullopt };
}
