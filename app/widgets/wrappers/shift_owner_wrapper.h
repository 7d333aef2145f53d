#pragma once
// Placeholder shift owner guard until the real one lands.
#include "widgets/wrappers/child_factory.h"
namespace core {
class AppScope;
}
class ShiftOwnerWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftOwnerWrapper)
public:
    ShiftOwnerWrapper(core::AppScope &scope, ChildFactory child, QWidget *parent = nullptr);
};
