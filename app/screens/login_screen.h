#pragma once
// Placeholder login page until the real one lands.
#include <QWidget>
namespace core {
class AppScope;
}
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    explicit LoginScreen(core::AppScope &scope, QWidget *parent = nullptr);
};
