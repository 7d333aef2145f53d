/*
 * Chooses between the wrapped screen and the access-denied screen from the current user's role.
 * The constructor subscribes to the session holder and then calls rebuild, which also runs on each
 * later change. Each outcome discards the other outcome's screen, so at most one of the two is
 * kept.
 */
#include "widgets/wrappers/role_wrapper.h"

#include "core/console_log.h"
#include "providers/login/auth_provider.h"
#include "widgets/wrappers/access_denied_screen.h"

namespace {
const core::Logger kLog { QStringLiteral("RoleWrapper") };
} // namespace

RoleWrapper::RoleWrapper(
    core::AppScope &scope, QStringList allowedRoles, QString pageName, ChildFactory child, QWidget *parent)
    : QWidget(parent)
    , m_childFactory(std::move(child))
    , m_allowedRoles(std::move(allowedRoles))
    , m_pageName(std::move(pageName))
    , m_stack(this)
{
    if (scope.isRegistered<AuthProvider>()) {
        m_auth = &scope.get<AuthProvider>();
        connect(m_auth, &core::ChangeNotifier::changed, this, &RoleWrapper::rebuild);
    }
    rebuild();
}

RoleWrapper::~RoleWrapper() = default;

void RoleWrapper::rebuild()
{
    std::optional<QString> role;
    if (m_auth && m_auth->currentUser() && !m_auth->currentUser()->role().isEmpty())
        role = m_auth->currentUser()->role();
    const bool admitted = m_auth && m_auth->hasAnyRole(m_allowedRoles);

    if (admitted) {
        m_stack.discard(m_denied);
        if (!m_child && m_childFactory)
            m_child = m_childFactory();
        if (m_child)
            m_stack.show(m_child);
        else
            kLog.named(core::mark::warning, QStringLiteral("The route built no screen for ") + m_pageName);
        return;
    }
    // A screen the role may no longer open is dropped, not kept hidden.
    m_stack.discard(m_child);
    // A change that leaves the role as it was keeps the page. Going from no role to a role, or
    // from one refused role to another, builds a new one because the page names the role. After an
    // admission m_denied is null, so the old m_deniedRole has no effect.
    if (m_denied && m_deniedRole == role)
        return;
    m_stack.discard(m_denied);
    m_denied = _buildAccessDeniedScreen(role);
    m_deniedRole = role;
    m_stack.show(m_denied);
}

QWidget *RoleWrapper::_buildAccessDeniedScreen(const std::optional<QString> &role)
{
    return new AccessDeniedScreen(m_pageName, m_allowedRoles, role);
}
