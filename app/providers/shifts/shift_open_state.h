#pragma once
// What the shift opening page decides and sends: which body it shows (the progress while the
// shift holder loads, the warning when the signed-in user has no default POS terminal, else the
// form), and the opening of a shift with the typed amount and notes, whose end the application-
// wide ShiftProvider sees through. Owned by the opening page; lives as long as it.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QString>
#include <exception>

class AuthProvider;
class ShiftProvider;

namespace core {
class AppScope;
}

class ShiftOpenState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftOpenState)

public:
    enum class Body { loading, noTerminal, form };

    // Tells its changes whenever the shift holder or the signed-in user's do.
    ShiftOpenState(core::AppScope &scope, AuthProvider &auth, ShiftProvider &shifts, QObject *parent = nullptr);

    Body body() const;

    // What an opening came to: its failure, null when the shift is open.
    struct Opened
    {
        std::exception_ptr failure;
    };
    // Opens the shift with the amount and notes as typed (read by the shift form's rules).
    QCoro::Task<Opened> open(QString amountText, QString notesText);
    // Ends the session (the page's logout button).
    QCoro::Task<void> logout();

private:
    core::AppScope &m_scope;
    AuthProvider &m_auth;
    ShiftProvider &m_shifts;
};
