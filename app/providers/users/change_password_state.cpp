/*
 * Decides what changing a password requires and sends the change through the user provider. Who is
 * signed in is asked of the auth provider at each call and compared with the user held here; the
 * answer selects the texts, the check against the current password and whether that password is
 * sent. The checks return the first error found or none. Submit does not run them, and it hands a
 * failure back as a value instead of throwing.
 */
#include "providers/users/change_password_state.h"

#include "providers/login/auth_provider.h"
#include "providers/users/user_provider.h"

ChangePasswordState::ChangePasswordState(AuthProvider &auth, UserProvider &users, User user, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_auth(auth)
    , m_users(users)
    , m_user(std::move(user))
{
}

bool ChangePasswordState::isAdmin() const
{
    const std::optional<User> &signedIn = m_auth.currentUser();
    // With nobody signed in this is false, so needCurrentPassword then asks for the current
    // password.
    return signedIn && signedIn->role() == QLatin1String("admin");
}

bool ChangePasswordState::isChangingOwnPassword() const
{
    const std::optional<User> &signedIn = m_auth.currentUser();
    return signedIn && signedIn->id() == m_user.id();
}

bool ChangePasswordState::needCurrentPassword() const
{
    // A cashier needs it in all cases; an administrator needs it for their own account but not for
    // another user's.
    return isAdmin() ? isChangingOwnPassword() : true;
}

std::optional<QString> ChangePasswordState::currentPasswordError(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("กรุณากรอกรหัสผ่านปัจจุบัน");
    return std::nullopt;
}

std::optional<QString> ChangePasswordState::newPasswordError(const QString &value, const QString &current) const
{
    if (value.isEmpty())
        return QStringLiteral("กรุณากรอกรหัสผ่านใหม่");
    // Five characters are refused here, while six go on to the comparison below.
    if (value.size() < 6)
        return QStringLiteral("รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร");
    // An administrator setting another user's password enters no current one to differ from.
    if (needCurrentPassword() && value == current)
        return QStringLiteral("รหัสผ่านใหม่ต้องแตกต่างจากรหัสผ่านปัจจุบัน");
    return std::nullopt;
}

std::optional<QString> ChangePasswordState::confirmError(const QString &value, const QString &newPassword)
{
    if (value.isEmpty())
        return QStringLiteral("กรุณายืนยันรหัสผ่านใหม่");
    if (value != newPassword)
        return QStringLiteral("รหัสผ่านไม่ตรงกัน");
    return std::nullopt;
}

QString ChangePasswordState::title() const
{
    return isChangingOwnPassword() ? QStringLiteral("เปลี่ยนรหัสผ่านของคุณ") : QStringLiteral("เปลี่ยนรหัสผ่าน");
}

QString ChangePasswordState::subtitle() const
{
    return isChangingOwnPassword() ? QStringLiteral("เปลี่ยนรหัสผ่านของคุณ")
                                   : QStringLiteral("เปลี่ยนรหัสผ่านของ: ") + m_user.username();
}

QString ChangePasswordState::doneText() const
{
    return isChangingOwnPassword()
        ? QStringLiteral("เปลี่ยนรหัสผ่านของคุณเรียบร้อยแล้ว")
        : QStringLiteral("เปลี่ยนรหัสผ่านของ ") + m_user.username() + QStringLiteral(" เรียบร้อยแล้ว");
}

QCoro::Task<ChangePasswordState::Sent> ChangePasswordState::submit(QString current, QString newPassword)
{
    // Settled before the wait. When no proof is needed, whatever was passed as current is dropped,
    // not sent.
    const std::optional<QString> proof = needCurrentPassword() ? std::optional<QString>(current) : std::nullopt;
    // Nothing of this state is touched after the wait: the state may be gone by then.
    std::exception_ptr failure;
    try {
        co_await m_users.changePassword(m_user.id(), proof, newPassword);
    } catch (...) {
        // Kept as a pointer so that the exception outlives the catch block and can still be
        // described by the caller.
        failure = std::current_exception();
    }
    co_return Sent { failure };
}
