/*
 * Holds the choices of the user form and turns them into a create or an update. A user given at
 * construction means editing and sets the starting role; loadTerminals then fills the offered
 * terminals and may preselect that user's default. Submit reads the role and terminal from the
 * state but takes name and password as arguments, and it runs none of the checks. Failures of both
 * the read and the save come back as values.
 */
#include "providers/users/user_form_state.h"

#include "providers/terminals/pos_terminal_provider.h"
#include "providers/users/user_provider.h"
#include "services/api/failure_text.h"

#include <QPointer>

const QStringList &UserFormState::offeredRoles()
{
    static const QStringList roles { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("cashier") };
    return roles;
}

// The role is read from m_user, not from the parameter, which has been moved from by then; this
// relies on m_user being declared before m_selectedRole.
UserFormState::UserFormState(UserProvider &users, std::optional<User> user, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_users(users)
    , m_user(std::move(user))
    , m_selectedRole(m_user ? m_user->role() : QStringLiteral("cashier"))
{
}

QCoro::Task<UserFormState::TerminalsRead> UserFormState::loadTerminals()
{
    const QPointer<UserFormState> alive(this);
    m_loadingTerminals = true;
    try {
        QList<POSTerminal> terminals = co_await POSTerminalProvider::activeTerminals();
        // Tested before a member is written, since the form may have gone during the wait.
        if (!alive)
            co_return TerminalsRead {};
        m_terminals = std::move(terminals);
        m_loadingTerminals = false;
        // A default that is not among the active terminals clears the choice: with default 7 and
        // active terminals 3 and 5, none is selected. A user without a default leaves the choice
        // untouched.
        if (isEditMode() && m_user->defaultPosTerminalId())
            m_selectedTerminal = POSTerminalProvider::listedTerminal(m_terminals, m_user->defaultPosTerminalId());
    } catch (...) {
        if (!alive)
            co_return TerminalsRead {};
        // The list from an earlier read stays as it was.
        m_loadingTerminals = false;
        co_return TerminalsRead { true,
            QString(QStringLiteral("ไม่สามารถโหลดรายการ Terminal: ") + describeFailure(std::current_exception())) };
    }
    co_return TerminalsRead { true, std::nullopt };
}

std::optional<QString> UserFormState::usernameError(const QString &value)
{
    const QString name = value.trimmed();
    if (name.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อผู้ใช้");
    // Counted after trimming, so " ab " has 2 characters and is refused.
    if (name.size() < 3)
        return QStringLiteral("ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> UserFormState::passwordError(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("กรุณากรอกรหัสผ่าน");
    if (value.size() < 6)
        return QStringLiteral("รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> UserFormState::confirmError(const QString &value, const QString &password)
{
    if (value.isEmpty())
        return QStringLiteral("กรุณายืนยันรหัสผ่าน");
    if (value != password)
        return QStringLiteral("รหัสผ่านไม่ตรงกัน");
    return std::nullopt;
}

std::optional<QString> UserFormState::roleError() const
{
    if (m_selectedRole.isEmpty())
        return QStringLiteral("กรุณาเลือกบทบาท");
    return std::nullopt;
}

QString UserFormState::submitText() const
{
    return isEditMode() ? QStringLiteral("บันทึก") : QStringLiteral("สร้าง");
}

QString UserFormState::doneText() const
{
    return isEditMode() ? QStringLiteral("แก้ไขผู้ใช้เรียบร้อยแล้ว") : QStringLiteral("สร้างผู้ใช้เรียบร้อยแล้ว");
}

QCoro::Task<UserFormState::Sent> UserFormState::submit(QString username, QString password)
{
    // Nothing of this state is touched after the wait: the state may be gone by then.
    std::exception_ptr failure;
    try {
        // The password argument goes unused when editing; the update carries the name, role and
        // terminal.
        if (m_user)
            co_await m_users.updateUser(m_user->id(), username, m_selectedRole, m_selectedTerminal);
        else
            co_await m_users.createUser(username, password, m_selectedRole, m_selectedTerminal);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Sent { failure };
}
