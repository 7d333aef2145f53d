#pragma once
// The role guard inside the authentication guard: admits the wrapped screen only when the
// signed-in user's role is in the route's list (exact, case-sensitive), and otherwise shows the
// access-denied screen naming the page and the roles it needs. Follows the session holder, so a
// login, a logout or a refreshed profile with another role changes the answer at once. Built by
// the route generator; owned by its route's page.
#include "core/app_scope.h"
#include "widgets/wrappers/child_factory.h"
#include "widgets/wrappers/guard_stack.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class AuthProvider;

class RoleWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleWrapper)

public:
    RoleWrapper(core::AppScope &scope, QStringList allowedRoles, QString pageName, ChildFactory child,
        QWidget *parent = nullptr);
    ~RoleWrapper() override;

    const QStringList &allowedRoles() const { return m_allowedRoles; }
    const QString &pageName() const { return m_pageName; }

private:
    void rebuild();
    QWidget *_buildAccessDeniedScreen(const std::optional<QString> &role);

    ChildFactory m_childFactory;
    QStringList m_allowedRoles;
    QString m_pageName;
    QPointer<AuthProvider> m_auth;
    GuardStack m_stack;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_denied;
    std::optional<QString> m_deniedRole; // the role the shown access-denied screen names
};
