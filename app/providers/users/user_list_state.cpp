/*
 * Asks the user provider for one page of users under the chosen role and status. The paged list
 * runs the request through the callback given at construction, which reads both filters when it is
 * called, so a filter set earlier applies to the next load. Switching and deleting go straight to
 * the provider and report a failure as text, leaving the rows alone.
 */
#include "providers/users/user_list_state.h"

#include "providers/login/auth_provider.h"
#include "providers/users/user_provider.h"
#include "services/api/failure_text.h"

UserListState::UserListState(UserProvider &users, AuthProvider &auth, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_users(users)
    , m_auth(auth)
    , m_list([this](PageRequest request) {
        return m_users.getUsers(request.page, request.perPage, m_roleFilter, m_statusFilter);
    })
{
    m_list.setPerPage(kDefaultPageSize);
    m_list.setKeepsRowsOnFailure(true); // a failure is told in a snack bar over the rows shown
}

void UserListState::setRoleFilter(std::optional<QString> role)
{
    m_roleFilter = std::move(role);
    // The old page may not exist under the new filter: page 4 of all users can lie past the end of
    // a role that fills one page.
    m_list.setPage(1);
}

void UserListState::setStatusFilter(std::optional<bool> isActive)
{
    m_statusFilter = isActive;
    m_list.setPage(1);
}

QCoro::Task<PagedListBase::Reply> UserListState::load()
{
    return m_list.load();
}

QString UserListState::loadFailureText() const
{
    // With no error stored, the prefix stands alone.
    return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + m_list.error().value_or(QString());
}

bool UserListState::canAdd() const
{
    const std::optional<User> &signedIn = m_auth.currentUser();
    return signedIn && signedIn->role() == QLatin1String("admin");
}

QCoro::Task<std::optional<QString>> UserListState::toggleStatus(User user)
{
    // Nothing of this state is touched after the wait: the state may be gone by then.
    try {
        // The status sent is the opposite of the one in the copy passed in, so an active user is
        // sent false.
        co_await m_users.toggleUserStatus(user.id(), !user.isActive());
    } catch (...) {
        co_return QString(QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UserListState::remove(User user)
{
    try {
        co_await m_users.deleteUser(user.id());
    } catch (...) {
        co_return QString(QStringLiteral("เกิดข้อผิดพลาดในการลบผู้ใช้: ") + describeFailure(std::current_exception()));
    }
    co_return std::nullopt;
}
