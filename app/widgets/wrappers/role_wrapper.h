#pragma once
// Placeholder role guard until the real one lands.
#include "widgets/wrappers/child_factory.h"
#include <QStringList>
namespace core {
class AppScope;
}
class RoleWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleWrapper)
public:
    RoleWrapper(core::AppScope &scope, QStringList allowedRoles, QString pageName, ChildFactory child,
                QWidget *parent = nullptr);
};
