#pragma once
// What the shift guard of the counter routes asks and records: whether a check can run (a
// signed-in user with a terminal, an ownership service), the ownership service's answer for the
// user's terminal, the console record of every answer and its hand-over to the shift holder,
// whether this machine may enter the shift, and the quiet stock load for the counter. Owned by
// the guard; a check on its way touches nothing of it after its answer.
#include "models/shifts/shift_ownership_result.h"
#include "models/terminals/pos_terminal.h"
#include "services/shifts/shift_ownership_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace core {
class AppScope;
}
class AuthProvider;
class ShiftProvider;

class ShiftOwnerCheck final
{
public:
    // Why no check runs, or that one can.
    enum class Start { notSignedIn, noTerminal, noService, ready };

    // The ownership service's answer, or the failure's text.
    struct Answer
    {
        std::optional<ShiftOwnershipResult> result;
        QString failure;
    };

    using MachineAccess = ShiftOwnershipService::MachineAccess;

    explicit ShiftOwnerCheck(core::AppScope &scope);

    // Each refusal writes its console line (`route` names the guarded route).
    Start start(const QString &route) const;
    // Only after start() said ready.
    QCoro::Task<Answer> ask(bool forceRefresh) const;
    // The console record of the answer, then the answer to the shift holder (its failure is only
    // a console line).
    void record(const ShiftOwnershipResult &result, const QString &route) const;
    // Inside a catch block: the failure's text, written to the console.
    static QString noteCurrentFailure();
    // Whether this machine may enter the owner's shift (an owner answer without its shift may).
    static MachineAccess machineAccess(const ShiftOwnershipResult &result);
    // Never throws: a failure is a console line.
    static QCoro::Task<void> loadStockQuantitiesQuietly(QPointer<AuthProvider> auth, POSTerminal terminal);

    AuthProvider *auth() const;

private:
    core::AppScope &m_scope;
    QPointer<AuthProvider> m_auth;
    ShiftOwnershipService *m_ownership = nullptr;
    QPointer<ShiftProvider> m_shifts;
};
