#pragma once
// The application-wide holder of this terminal's shift state: the open shift the logged-in user
// holds here, whether another user blocks the terminal, and the terminal itself. Fed by the shift
// owner guard, kept across restarts in the encrypted store, wiped by the cache wipes.
#include "core/change_notifier.h"
#include "models/shifts/shift.h"
#include "models/shifts/shift_ownership_result.h"
#include "models/terminals/pos_terminal.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace core {
class AppScope;
}
class CacheContext;
class ShiftService;

class ShiftProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftProvider)

public:
    // Starts at noShift; restores the stored state once the event loop has turned (after the
    // first frame).
    explicit ShiftProvider(QObject *parent = nullptr);
    ~ShiftProvider() override;

    const std::optional<Shift> &currentShift() const { return m_currentShift; }
    ShiftOwnershipStatus ownershipStatus() const { return m_ownershipStatus; }
    const std::optional<POSTerminal> &userTerminal() const { return m_userTerminal; }
    const std::optional<QString> &blockingUsername() const { return m_blockingUsername; }
    const std::optional<QDateTime> &lastUpdate() const { return m_lastUpdate; }
    bool isLoading() const { return m_isLoading; }
    ShiftService &shiftService() { return *m_shiftService; }
    int queueCounter() const { return m_queueCounter; }

    // The tree of application-wide objects, handed over by the shift owner guard and the shift
    // opening screen before they act; used to reach the ownership service after a shift changes.
    // The scope owns this holder and so outlives it.
    void setContext(core::AppScope *scope) { m_context = scope; }
    core::AppScope *context() const { return m_context; }
    // The cache wipes' look-ups, run after a shift is closed (set by the application root).
    void setCacheContext(CacheContext *cache) { m_cacheContext = cache; }

    // Takes an ownership answer: status, blocking user and terminal from the result, the last
    // update now (core::Clock); the current shift is the result's shift for owner, none
    // otherwise. Saves to the encrypted store (failures printed only), then notifies.
    void updateFromOwnershipResult(const ShiftOwnershipResult &result);
    // Forgets the shift, terminal, blocking user and last update (status noShift), deletes the
    // five stored keys (failures printed only), then notifies.
    void clearShiftData();

    // Opens a shift on the server and makes it current (owner, saved, listeners told), records the
    // machine's access to it, restarts the queue numbers and, with a context, clears the ownership
    // cache. The loading flag is set meanwhile; a failure is printed, notified and passed on.
    QCoro::Task<Shift> openShift(std::optional<QString> notes, double openingAmount);
    // Closes the shift (by the caller's id) with the counted amount. Fails at once with "No active
    // shift to close" when there is no current shift. Afterwards the shift is gone (noShift), the
    // stored keys and the machine's access deleted, and with a context the shift caches wiped
    // (terminal, ownership cache, cart).
    QCoro::Task<Shift> closeShift(qint64 shiftId, double closingAmount);
    // Posts one drawer movement ("in"/"out"); failures reach the caller unchanged. The movement
    // is one action: its key and body are kept on the device from here until a definite answer,
    // and a movement of the same shift started again meanwhile (a second tap, after a time-out
    // or a restart) sends the kept movement with the kept key, so it is recorded once. A second
    // start while its request runs fails (WriteFailure, refused).
    QCoro::Task<QJsonObject> addDrawerCashRecord(QString operation, QString reason, qint64 shiftId, double amount);
    // The movement of the shift kept after an answer that was not definite ({"operation",
    // "amount", "reason"}), which its dialog shows and sends again as it was.
    static std::optional<QJsonObject> pendingDrawerCash(qint64 shiftId);
    // "รอผลจากเซิร์ฟเวอร์: เงินเข้า 50.00 บาท" for that movement; empty when none is kept.
    static QString pendingDrawerCashText(qint64 shiftId);
    // The kept-write slot of the shift's drawer movements ("drawer_cash:" + id).
    static QString drawerCashSlot(qint64 shiftId);

    QCoro::Task<QJsonObject> getShiftReport(qint64 shiftId);
    QCoro::Task<QJsonObject> getShiftPaymentsReport(qint64 shiftId);
    QCoro::Task<QJsonObject> getShiftDrawerCashRecords(qint64 shiftId);
    QCoro::Task<QJsonObject> getHistory(int page, int perPage, std::optional<qint64> userId = std::nullopt,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt,
        std::optional<qint64> posTerminalId = std::nullopt);

    // The café mode's order numbers: 1 after each opening, counted in memory only.
    int getNextQueueNumber();
    void resetQueueCounter();

private:
    void _setLoading(bool loading);
    using ReportCall = QCoro::Task<QJsonObject> (ShiftService::*)(qint64);
    QCoro::Task<QJsonObject> reportCall(QString name, qint64 shiftId, ReportCall call);
    void _loadFromStorage();
    void _saveToStorage() const;
    void _clearStorage() const;

    std::unique_ptr<ShiftService> m_shiftService;
    core::AppScope *m_context = nullptr;
    CacheContext *m_cacheContext = nullptr;
    std::optional<Shift> m_currentShift;
    ShiftOwnershipStatus m_ownershipStatus = ShiftOwnershipStatus::noShift;
    std::optional<POSTerminal> m_userTerminal;
    std::optional<QString> m_blockingUsername;
    int m_queueCounter = 0;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastUpdate;
};
