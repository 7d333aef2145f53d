#pragma once
// What the password page decides and sends for one user: who is signed in against the user
// whose password changes (an administrator changing another user's proves no current password),
// the fields' checks, the texts the page shows for either case, and the change itself. Owned by
// the password page; lives as long as it.
#include "core/change_notifier.h"
#include "models/users/user.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class AuthProvider;
class UserProvider;

class ChangePasswordState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordState)

public:
    ChangePasswordState(AuthProvider &auth, UserProvider &users, User user, QObject *parent = nullptr);

    const User &user() const { return m_user; }

    // ---- Read from the signed-in user whenever asked
    bool isAdmin() const;
    bool isChangingOwnPassword() const;
    bool needCurrentPassword() const;

    // ---- The fields' checks
    static std::optional<QString> currentPasswordError(const QString &value);
    // The new password differs from the current one only where a current one is entered.
    std::optional<QString> newPasswordError(const QString &value, const QString &current) const;
    static std::optional<QString> confirmError(const QString &value, const QString &newPassword);

    // The page's title, its heading's line, and what a change done tells.
    QString title() const;
    QString subtitle() const;
    QString doneText() const;

    // What a change sent came to: its failure, null when changed.
    struct Sent
    {
        std::exception_ptr failure;
    };
    // Sends the change (the current password only when one is needed).
    QCoro::Task<Sent> submit(QString current, QString newPassword);

private:
    AuthProvider &m_auth;
    UserProvider &m_users;
    User m_user;
};
