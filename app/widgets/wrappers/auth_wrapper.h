#pragma once
// Placeholder session guard until the real one lands: the login page without a session, else
// the redirect or the screen.
#include "widgets/wrappers/child_factory.h"
#include <QString>
namespace core {
class AppScope;
}
class AuthWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthWrapper)
public:
    struct Options
    {
        bool requireAuth = true;
        bool refreshProfileOnOpen = false;
        QString redirectTo;
    };
    AuthWrapper(core::AppScope &scope, Options options, ChildFactory child, QWidget *parent = nullptr);
    using LoginScreenFactory = std::function<QWidget *(core::AppScope &)>;
    static void setLoginScreenFactory(LoginScreenFactory factory);
};
