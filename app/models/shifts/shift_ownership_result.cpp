/*
 * Builds and describes the outcome of a terminal-ownership check. The three factories fill the
 * fields that suit their status and hand them to one constructor, which stores them as given.
 * Status texts are made in one place and read back by comparing against those same texts, so both
 * directions stay in step. The duration is worked out from the stored start time at each call,
 * while the hash follows the fields that equality uses.
 */
#include "models/shifts/shift_ownership_result.h"

#include "core/clock.h"
#include "utils/date_time.h"

#include <QHash>

namespace {

const QString kStatusPrefix = QStringLiteral("ShiftOwnershipStatus.");

QString nameOf(ShiftOwnershipStatus status)
{
    switch (status) {
    case ShiftOwnershipStatus::noShift:
        return QStringLiteral("noShift");
    case ShiftOwnershipStatus::owner:
        return QStringLiteral("owner");
    case ShiftOwnershipStatus::blocked:
        return QStringLiteral("blocked");
    }
    // Reached only by a value outside the three enumerators, which is then named like noShift.
    return QStringLiteral("noShift");
}

QString textOrNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

// An empty terminal name counts as missing, so the shift's own name is used; the result is none
// when the shift has no name either.
std::optional<QString> terminalNameFor(const Shift &shift, const std::optional<POSTerminal> &terminal)
{
    if (terminal && !terminal->name().isEmpty())
        return terminal->name();
    return shift.posTerminalName;
}

} // namespace

QString shiftOwnershipStatusText(ShiftOwnershipStatus status)
{
    return kStatusPrefix + nameOf(status);
}

// The match is exact and needs the prefix: "owner" alone gives none. A new enumerator must be
// added to this list as well as to nameOf, or its text will not be read back.
std::optional<ShiftOwnershipStatus> shiftOwnershipStatusFromText(const QString &text)
{
    for (ShiftOwnershipStatus status :
        { ShiftOwnershipStatus::noShift, ShiftOwnershipStatus::owner, ShiftOwnershipStatus::blocked }) {
        if (text == shiftOwnershipStatusText(status))
            return status;
    }
    return std::nullopt;
}

// The fields are not checked against the status here; the factories are what keep them consistent.
ShiftOwnershipResult::ShiftOwnershipResult(ShiftOwnershipStatus status, std::optional<QString> blockingUsername,
    std::optional<QString> terminalName, std::optional<QDateTime> shiftStartTime, std::optional<qint64> shiftId,
    std::optional<Shift> shift, std::optional<POSTerminal> terminal)
    : m_status(status)
    , m_blockingUsername(std::move(blockingUsername))
    , m_terminalName(std::move(terminalName))
    , m_shiftStartTime(std::move(shiftStartTime))
    , m_shiftId(shiftId)
    , m_shift(std::move(shift))
    , m_terminal(std::move(terminal))
{
}

ShiftOwnershipResult ShiftOwnershipResult::owner(const Shift &shift, const std::optional<POSTerminal> &terminal)
{
    return ShiftOwnershipResult(ShiftOwnershipStatus::owner, std::nullopt, terminalNameFor(shift, terminal),
        shift.startTime, shift.id, shift, terminal);
}

// The blocking name comes from the caller, not from shift.username, and it takes part in equality
// and hashing.
ShiftOwnershipResult ShiftOwnershipResult::blocked(
    const Shift &shift, const QString &blockingUsername, const std::optional<POSTerminal> &terminal)
{
    return ShiftOwnershipResult(ShiftOwnershipStatus::blocked, blockingUsername, terminalNameFor(shift, terminal),
        shift.startTime, shift.id, shift, terminal);
}

// Unlike the other two factories, this keeps an empty terminal name as a present empty text, since
// there is no shift to take a name from.
ShiftOwnershipResult ShiftOwnershipResult::noShift(const std::optional<POSTerminal> &terminal)
{
    return ShiftOwnershipResult(ShiftOwnershipStatus::noShift, std::nullopt,
        terminal ? std::optional<QString>(terminal->name()) : std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        terminal);
}

// Each call reads the clock again, so the value grows: a start at 08:00 read at 09:30 gives
// 5,400,000 ms. A start later than now gives a negative span.
std::optional<std::chrono::milliseconds> ShiftOwnershipResult::shiftDuration() const
{
    if (!m_shiftStartTime)
        return std::nullopt;
    return std::chrono::milliseconds(m_shiftStartTime->msecsTo(core::Clock::now()));
}

QString ShiftOwnershipResult::toString() const
{
    return QStringLiteral("ShiftOwnershipResult{status: ") + shiftOwnershipStatusText(m_status)
        + QStringLiteral(", blockingUsername: ") + textOrNull(m_blockingUsername) + QStringLiteral(", terminalName: ")
        + textOrNull(m_terminalName) + QStringLiteral(", shiftStartTime: ")
        + (m_shiftStartTime ? datetime::toIsoLocal(*m_shiftStartTime) : QStringLiteral("null"))
        + QStringLiteral(", shiftId: ") + (m_shiftId ? QString::number(*m_shiftId) : QStringLiteral("null"))
        + QLatin1Char('}');
}

// Hashing has_value beside the value keeps a missing id (false, 0) apart from an id of 0 (true,
// 0). Any field hashed here must also be compared by operator==, or equal results could get
// different hashes.
size_t qHash(const ShiftOwnershipResult &result, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(result.status()), result.shiftId().has_value(),
        result.shiftId().value_or(0), result.blockingUsername().has_value(),
        result.blockingUsername().value_or(QString()));
}
