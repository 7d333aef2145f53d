/*
 * Decides what the shift opening page shows and passes opening and logout on to the providers,
 * whose changes it repeats to its own listeners.
 */
#include "providers/shifts/shift_open_state.h"

#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_form_rules.h"
#include "providers/shifts/shift_provider.h"

ShiftOpenState::ShiftOpenState(core::AppScope &scope, AuthProvider &auth, ShiftProvider &shifts, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_scope(scope)
    , m_auth(auth)
    , m_shifts(shifts)
{
    connect(&m_shifts, &core::ChangeNotifier::changed, this, &ShiftOpenState::notifyListeners);
    connect(&m_auth, &core::ChangeNotifier::changed, this, &ShiftOpenState::notifyListeners);
}

ShiftOpenState::Body ShiftOpenState::body() const
{
    // Loading comes before the user check, so a missing terminal is not reported while the shifts
    // are still loading.
    if (m_shifts.isLoading())
        return Body::loading;
    const std::optional<User> &user = m_auth.currentUser();
    if (!user || !user->defaultPosTerminalId())
        return Body::noTerminal;
    return Body::form;
}

QCoro::Task<ShiftOpenState::Opened> ShiftOpenState::open(QString amountText, QString notesText)
{
    m_shifts.setContext(&m_scope);
    // Unreadable text would open the shift with 0, so the caller checks it with openingAmountError
    // first.
    const double amount = shiftrules::parseAmount(amountText).value_or(0.0);
    const std::optional<QString> notes = shiftrules::openingNotes(notesText);
    // Nothing of this state is touched after the wait: the state may be gone by then.
    std::exception_ptr failure;
    try {
        co_await m_shifts.openShift(notes, amount);
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is handed back as a value, so the caller sees a failure only by looking into
    // Opened.
    co_return Opened { failure };
}

QCoro::Task<void> ShiftOpenState::logout()
{
    // The provider's task is returned directly, so no coroutine of this object is left waiting
    // during logout.
    return m_auth.logout();
}
