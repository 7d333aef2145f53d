#pragma once
// The back-office page on which an administrator manages the shop's users ("/users"): one page
// of users at a time with role and status filters, and the way to each user's detail, the user
// form, the password change, switching a user on or off and deleting one. Owned by the navigator.
#include "models/users/user.h"
#include "providers/users/user_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AuthProvider;
class FloatingButtonAnchor;
class PageScaffold;
class PaginationControls;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class UserListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserListScreen)

public:
    static constexpr int kDefaultPageSize = UserListState::kDefaultPageSize;

    explicit UserListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~UserListScreen() override;

    // ---- The page's state
    int currentPage() const { return m_state->list().page(); }
    int itemsPerPage() const { return m_state->list().perPage(); }
    int totalItems() const { return m_state->list().totalRecords(); }
    int totalPages() const { return m_state->list().totalPages(); }
    bool isLoading() const { return m_state->list().isLoading(); }
    const QList<User> &users() const { return m_state->list().records(); }
    const std::optional<QString> &roleFilter() const { return m_state->roleFilter(); }
    const std::optional<bool> &statusFilter() const { return m_state->statusFilter(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- Operations the widgets run
    QCoro::Task<void> _loadUsers();
    QCoro::Task<void> _refreshData();
    void _onFilterChanged();
    void _onPageChanged(int page);
    void _onItemsPerPageChanged(int itemsPerPage);
    bool _canPerformAction(const User &user) const;
    static QColor _getRoleColor(const QString &role);

    // The card actions; each runs to its end (dialogs and pushed pages included).
    QCoro::Task<void> _deleteUser(User user);
    QCoro::Task<void> _toggleUserStatus(User user);
    QCoro::Task<void> _changePassword(User user);
    QCoro::Task<void> _navigateToEditUser(User user);
    QCoro::Task<void> _navigateToCreateUser();
    QCoro::Task<void> _openDetail(User user);

    QWidget *_buildFilterSection();
    QWidget *_buildUserCard(const User &user);
    void rebuild();
    void placeAddButton();
    void onCardAction(const User &user, const QString &value);

    core::AppScope &m_scope;
    AuthProvider &m_auth;
    UserListState *m_state = nullptr;

    PageScaffold *m_scaffold = nullptr;
    QComboBox *m_roleBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    QWidget *m_listArea = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    PaginationControls *m_pagination = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
};
