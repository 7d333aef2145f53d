#pragma once
// The answer of one terminal-ownership check: is no shift open on the terminal, does the
// logged-in user own the open shift, or does another user block the terminal. Immutable.
#include "models/shifts/shift.h"
#include "models/terminals/pos_terminal.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <chrono>
#include <optional>

// Declared in this order on purpose: stored and compared by the order of values.
enum class ShiftOwnershipStatus { noShift, owner, blocked };

// "ShiftOwnershipStatus.noShift", "ShiftOwnershipStatus.owner", "ShiftOwnershipStatus.blocked".
QString shiftOwnershipStatusText(ShiftOwnershipStatus status);
// The status whose text form equals the text; none when no status matches.
std::optional<ShiftOwnershipStatus> shiftOwnershipStatusFromText(const QString &text);

class ShiftOwnershipResult final
{
public:
    explicit ShiftOwnershipResult(ShiftOwnershipStatus status, std::optional<QString> blockingUsername = std::nullopt,
        std::optional<QString> terminalName = std::nullopt, std::optional<QDateTime> shiftStartTime = std::nullopt,
        std::optional<qint64> shiftId = std::nullopt, std::optional<Shift> shift = std::nullopt,
        std::optional<POSTerminal> terminal = std::nullopt);

    // The user owns the open shift. The terminal name is the terminal's, or the shift's
    // "pos_terminal_name" when there is no terminal record or its name is empty.
    static ShiftOwnershipResult owner(const Shift &shift, const std::optional<POSTerminal> &terminal);
    // Another user holds the open shift; as owner() with the blocking user's name.
    static ShiftOwnershipResult blocked(
        const Shift &shift, const QString &blockingUsername, const std::optional<POSTerminal> &terminal);
    // No shift is open on the terminal.
    static ShiftOwnershipResult noShift(const std::optional<POSTerminal> &terminal);

    ShiftOwnershipStatus status() const { return m_status; }
    const std::optional<QString> &blockingUsername() const { return m_blockingUsername; }
    const std::optional<QString> &terminalName() const { return m_terminalName; }
    const std::optional<QDateTime> &shiftStartTime() const { return m_shiftStartTime; }
    const std::optional<qint64> &shiftId() const { return m_shiftId; }
    const std::optional<Shift> &shift() const { return m_shift; }
    const std::optional<POSTerminal> &terminal() const { return m_terminal; }

    // Now (core::Clock) minus the shift's start time; none without a start time.
    std::optional<std::chrono::milliseconds> shiftDuration() const;

    // "ShiftOwnershipResult{status: …, blockingUsername: …, terminalName: …, shiftStartTime: …,
    // shiftId: …}" with "null" for absent values.
    QString toString() const;

    // Equal when status, shift id and blocking user name are equal; nothing else counts.
    friend bool operator==(const ShiftOwnershipResult &a, const ShiftOwnershipResult &b)
    {
        return a.m_status == b.m_status && a.m_shiftId == b.m_shiftId && a.m_blockingUsername == b.m_blockingUsername;
    }

private:
    ShiftOwnershipStatus m_status;
    std::optional<QString> m_blockingUsername;
    std::optional<QString> m_terminalName;
    std::optional<QDateTime> m_shiftStartTime;
    std::optional<qint64> m_shiftId;
    std::optional<Shift> m_shift;
    std::optional<POSTerminal> m_terminal;
};

// Combines the same three fields that equality compares.
size_t qHash(const ShiftOwnershipResult &result, size_t seed = 0) noexcept;
