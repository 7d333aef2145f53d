/*
 * Runs a shift ownership check in steps: start() decides from the signed-in user and the services
 * found whether one can run, ask() awaits the service's answer or turns its failure into text, and
 * record() logs that answer and passes it to the shift provider. machineAccess() and
 * loadStockQuantitiesQuietly() are static and work from their arguments alone. The two providers
 * are looked up once, at construction, and held weakly, so a missing or destroyed one reads as
 * null.
 */
#include "providers/shifts/shift_owner_check.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/login/auth_service.h"

namespace {

const core::Logger kLog { QStringLiteral("ShiftOwnerWrapper") };

QString shiftOwnerNumber(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

ShiftOwnerCheck::ShiftOwnerCheck(core::AppScope &scope)
    : m_scope(scope)
{
    // An object registered after this constructor has run stays unseen here: start() keeps
    // refusing without the auth provider or the ownership service, while a missing shift provider
    // only costs record() its hand-over.
    if (m_scope.isRegistered<AuthProvider>())
        m_auth = &m_scope.get<AuthProvider>();
    if (m_scope.isRegistered<ShiftOwnershipService>())
        m_ownership = &m_scope.get<ShiftOwnershipService>();
    if (m_scope.isRegistered<ShiftProvider>())
        m_shifts = &m_scope.get<ShiftProvider>();
}

AuthProvider *ShiftOwnerCheck::auth() const
{
    return m_auth;
}

ShiftOwnerCheck::Start ShiftOwnerCheck::start(const QString &route) const
{
    // The order matters: the terminal test below dereferences currentUser(), so the provider and
    // the user must both be known to be present first.
    if (!m_auth || !m_auth->isAuthenticated() || !m_auth->currentUser()) {
        kLog.named(core::mark::noEntry, QStringLiteral("ผู้ใช้ยังไม่ login"));
        return Start::notSignedIn;
    }
    if (!m_auth->currentUser()->defaultPosTerminalId()) {
        kLog.named(core::mark::noEntry, QStringLiteral("User ไม่มี terminal ที่กำหนด"));
        return Start::noTerminal;
    }
    if (!m_ownership) {
        kLog.named(core::mark::warning, QStringLiteral("No ownership service, cannot check ") + route);
        return Start::noService;
    }
    return Start::ready;
}

QCoro::Task<ShiftOwnerCheck::Answer> ShiftOwnerCheck::ask(bool forceRefresh) const
{
    // Copied before the wait: nothing of this object is read after it.
    ShiftOwnershipService *service = m_ownership;
    // A copy, since the provider's user may change or sign out during the wait. Both dereferences
    // rely on start() having returned ready.
    const User user = *m_auth->currentUser();
    Answer answer;
    try {
        answer.result = co_await service->validateShiftOwnership(user, *user.defaultPosTerminalId(), forceRefresh);
    } catch (...) {
        answer.failure = noteCurrentFailure();
    }
    co_return answer;
}

QString ShiftOwnerCheck::noteCurrentFailure()
{
    const QString failure = AuthService::currentFailureText();
    kLog.named(core::mark::cross, QStringLiteral("เกิดข้อผิดพลาด: ") + failure);
    return failure;
}

void ShiftOwnerCheck::record(const ShiftOwnershipResult &result, const QString &route) const
{
    const bool user = m_auth && m_auth->currentUser();
    const QString userId = user ? QString::number(m_auth->currentUser()->id()) : QStringLiteral("null");
    const std::optional<qint64> terminalId = user ? m_auth->currentUser()->defaultPosTerminalId() : std::nullopt;
    kLog.named(core::mark::magnifier,
        QStringLiteral("status=") + shiftOwnershipStatusText(result.status()) + QStringLiteral(", user=") + userId
            + QStringLiteral(", terminal=") + shiftOwnerNumber(terminalId) + QStringLiteral(", shift=")
            + shiftOwnerNumber(result.shiftId()) + QStringLiteral(", blockingUser=")
            + result.blockingUsername().value_or(QStringLiteral("null")) + QStringLiteral(", route=") + route);
    try {
        if (m_shifts) {
            // The context goes in first because the update notifies listeners, and they may
            // already need the scope through the shift provider.
            m_shifts->setContext(&m_scope);
            m_shifts->updateFromOwnershipResult(result);
        } else {
            kLog.detail(core::mark::cross, QStringLiteral("Error updating ShiftProvider: no shift holder"));
        }
    } catch (...) {
        kLog.detail(
            core::mark::cross, QStringLiteral("Error updating ShiftProvider: ") + AuthService::currentFailureText());
    }
}

ShiftOwnerCheck::MachineAccess ShiftOwnerCheck::machineAccess(const ShiftOwnershipResult &result)
{
    if (!result.shift())
        return MachineAccess { true, std::nullopt }; // an owner answer always carries its shift
    return ShiftOwnershipService::checkMachineAccess(*result.shift());
}

QCoro::Task<void> ShiftOwnerCheck::loadStockQuantitiesQuietly(QPointer<AuthProvider> auth, POSTerminal terminal)
{
    // The weak pointer covers a provider destroyed before this starts; the terminal is taken by
    // value so that it stays valid in the coroutine frame.
    if (!auth)
        co_return;
    try {
        co_await auth->loadStockQuantities(std::move(terminal));
    } catch (...) {
        kLog.given(
            core::mark::cross, QStringLiteral("Failed to load stock quantities: ") + AuthService::currentFailureText());
    }
}
