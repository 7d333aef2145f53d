#include "widgets/wrappers/role_wrapper.h"
#include "core/app_scope.h"
#include "providers/auth_provider.h"
#include <QLabel>
#include <QVBoxLayout>
RoleWrapper::RoleWrapper(core::AppScope &scope, QStringList allowedRoles, QString pageName, ChildFactory child,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (scope.get<AuthProvider>().hasAnyRole(allowedRoles))
        layout->addWidget(child());
    else
        layout->addWidget(new QLabel(QStringLiteral("Access denied: ") + pageName));
}
