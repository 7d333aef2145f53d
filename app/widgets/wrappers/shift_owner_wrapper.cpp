#include "widgets/wrappers/shift_owner_wrapper.h"
#include <QVBoxLayout>
ShiftOwnerWrapper::ShiftOwnerWrapper(core::AppScope &, ChildFactory child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child());
}
