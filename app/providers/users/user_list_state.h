#pragma once
// What the user list decides and asks for: one page of users from the server with the role and
// status filters it is asked with (only the latest request's answer is taken; a failure keeps the
// rows shown), whether the signed-in user may add users, and the switch and delete of a user with
// the texts their failures read. Owned by the user list screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/users/user.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AuthProvider;
class UserProvider;

class UserListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserListState)

public:
    static constexpr int kDefaultPageSize = 10;

    UserListState(UserProvider &users, AuthProvider &auth, QObject *parent = nullptr);

    PagedList<User> &list() { return m_list; }
    const PagedList<User> &list() const { return m_list; }
    const std::optional<QString> &roleFilter() const { return m_roleFilter; }
    const std::optional<bool> &statusFilter() const { return m_statusFilter; }
    // Each goes back to the first page; neither loads.
    void setRoleFilter(std::optional<QString> role);
    void setStatusFilter(std::optional<bool> isActive);

    QCoro::Task<PagedListBase::Reply> load();
    // The snack bar's text after a failed load.
    QString loadFailureText() const;
    // Only an administrator adds users.
    bool canAdd() const;

    // The failure's text, or none when done.
    QCoro::Task<std::optional<QString>> toggleStatus(User user);
    QCoro::Task<std::optional<QString>> remove(User user);

private:
    UserProvider &m_users;
    AuthProvider &m_auth;
    std::optional<QString> m_roleFilter;
    std::optional<bool> m_statusFilter;
    PagedList<User> m_list;
};
