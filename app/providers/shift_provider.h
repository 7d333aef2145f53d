#pragma once
// The application-wide holder of this terminal's shift state: the open shift the logged-in user
// holds here, whether another user blocks the terminal, and the terminal itself. Fed by the shift
// owner guard, kept across restarts in the encrypted store, wiped by the cache wipes.
#include "core/change_notifier.h"
#include "models/pos_terminal.h"
#include "models/shift.h"
#include "models/shift_ownership_result.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace core {
class AppScope;
}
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

    // The tree of application-wide objects, handed over by the shift owner guard and the shift
    // opening screen before they act; used to reach the ownership service after a shift changes.
    // The scope owns this holder and so outlives it.
    void setContext(core::AppScope *scope) { m_context = scope; }
    core::AppScope *context() const { return m_context; }

    // Takes an ownership answer: status, blocking user and terminal from the result, the last
    // update now (core::Clock); the current shift is the result's shift for owner, none
    // otherwise. Saves to the encrypted store (failures printed only), then notifies.
    void updateFromOwnershipResult(const ShiftOwnershipResult &result);
    // Forgets the shift, terminal, blocking user and last update (status noShift), deletes the
    // five stored keys (failures printed only), then notifies.
    void clearShiftData();

private:
    void _loadFromStorage();
    void _saveToStorage() const;
    void _clearStorage() const;

    std::unique_ptr<ShiftService> m_shiftService;
    core::AppScope *m_context = nullptr;
    std::optional<Shift> m_currentShift;
    ShiftOwnershipStatus m_ownershipStatus = ShiftOwnershipStatus::noShift;
    std::optional<POSTerminal> m_userTerminal;
    std::optional<QString> m_blockingUsername;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastUpdate;
};
