#include "widgets/wrappers/auth_wrapper.h"
#include "core/app_scope.h"
#include "core/ui/navigator.h"
#include "providers/auth_provider.h"
#include <QLabel>
#include <QVBoxLayout>
namespace {
AuthWrapper::LoginScreenFactory &loginFactory()
{
    static AuthWrapper::LoginScreenFactory f;
    return f;
}
} // namespace
void AuthWrapper::setLoginScreenFactory(LoginScreenFactory factory) { loginFactory() = std::move(factory); }
AuthWrapper::AuthWrapper(core::AppScope &scope, Options options, ChildFactory child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool signedIn = scope.get<AuthProvider>().isAuthenticated();
    if (options.requireAuth && !signedIn) {
        layout->addWidget(loginFactory() ? loginFactory()(scope) : new QLabel(QStringLiteral("/login")));
    } else if (!options.redirectTo.isEmpty() && (!child || signedIn)) {
        layout->addWidget(new QLabel(QStringLiteral("…")));
        const QString to = options.redirectTo;
        core::afterFrame(this, [this, to] {
            if (auto *nav = core::Navigator::of(this))
                nav->pushReplacementNamed(to);
        });
    } else if (child) {
        layout->addWidget(child());
    }
}
