#pragma once
// The page that shows one user's record as it was opened (never reloaded) and leads to the
// user form and the password change. Pops with no result. Owned by the navigator.
#include "models/users/user.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class AuthProvider;
class PageScaffold;
class QColor;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class UserDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDetailScreen)

public:
    UserDetailScreen(core::AppScope &scope, User user, QWidget *parent = nullptr);
    ~UserDetailScreen() override;

    const User &user() const { return m_user; }

    QCoro::Task<void> openEdit();
    QCoro::Task<void> openChangePassword();

private:
    static bool _canPerformAction(const std::optional<User> &signedIn, const User &shown);
    void rebuild();
    QWidget *_buildDetailRow(const QString &icon, const QString &label, const QString &value,
        const std::optional<QColor> &valueColor = std::nullopt, bool italic = false);

    core::AppScope &m_scope;
    AuthProvider &m_auth;
    User m_user;
    std::optional<User> m_shownFor;
    bool m_built = false;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_editAction = nullptr;
    QToolButton *m_menuAction = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_passwordButton = nullptr;
};
