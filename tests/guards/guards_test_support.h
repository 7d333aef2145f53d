#pragma once
// The world of the guard tests: a private device, the in-process stand-in shop, a scope holding
// the session, settings and shift holders, a window with a navigator whose routes the test
// builds from the guards, and a stub login page in place of the real login screen.
#include "../auth/auth_test_support.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"

#include "core/app_scope.h"
#include "providers/login/auth_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/login/shift_owner_wrapper.h"
#include "services/shifts/shift_ownership_service.h"
#include "standin_server.h"
#include "widgets/wrappers/auth_wrapper.h"
#include "widgets/wrappers/role_wrapper.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <chrono>
#include <memory>

namespace guardtest {

using namespace std::chrono_literals;

inline const QString kShop = QStringLiteral("demo");
inline const QString kLoginStubName = QStringLiteral("loginStub");

inline QString passwordOf(const QString &username)
{
    return username + QStringLiteral("1234");
}

// A labelled page standing for a real screen; `builds` counts how often a guard built it.
inline QWidget *screenStub(const QString &name, int *builds = nullptr)
{
    if (builds)
        ++*builds;
    auto *label = new QLabel(name);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

class GuardWorld final
{
public:
    GuardWorld()
    {
        screentest::applyLook();
        shop = std::make_unique<standin::StandinServer>();
        started = standintest::startAndPoint(*shop, kShop);
        AuthWrapper::setLoginScreenFactory(
            [this](core::AppScope &) { return screenStub(kLoginStubName, &loginBuilds); });
        scope.registerFactory<AuthProvider>(
            QStringLiteral("AuthProvider"), [](core::AppScope &) { return std::make_unique<AuthProvider>(); });
        scope.registerFactory<SettingsProvider>(
            QStringLiteral("SettingsProvider"), [](core::AppScope &) { return std::make_unique<SettingsProvider>(); });
        scope.registerFactory<ShiftProvider>(
            QStringLiteral("ShiftProvider"), [](core::AppScope &) { return std::make_unique<ShiftProvider>(); });
        scope.registerFactory<ShiftOwnershipService>(QStringLiteral("ShiftOwnershipService"), [](core::AppScope &) {
            return std::make_unique<ShiftOwnershipService>(ShiftOwnershipService::Timing { 10ms, 5000ms });
        });
        host = std::make_unique<screentest::ScreenHost>();
    }
    ~GuardWorld()
    {
        host.reset();
        AuthWrapper::setLoginScreenFactory({});
        scope.clear();
        shop.reset();
    }
    GuardWorld(const GuardWorld &) = delete;
    GuardWorld &operator=(const GuardWorld &) = delete;

    AuthProvider &auth() { return scope.get<AuthProvider>(); }

    // A route as the route table builds the guarded ones: the authentication guard, the role
    // guard and the screen; `shiftGuard` adds the shift owner guard inside the role guard.
    void addGuardedRoute(const QString &route, const QStringList &roles, const QString &pageName,
        const QString &screenName, bool shiftGuard = false, bool refreshProfile = false)
    {
        host->routes[route] = [this, roles, pageName, screenName, shiftGuard, refreshProfile](
                                  const core::RouteSettings &) -> QWidget * {
            core::AppScope *s = &scope;
            int *builds = &screenBuilds[screenName];
            return new AuthWrapper(scope, AuthWrapper::Options { true, refreshProfile, QString() },
                [s, roles, pageName, screenName, shiftGuard, builds]() -> QWidget * {
                    return new RoleWrapper(*s, roles, pageName, [s, screenName, shiftGuard, builds]() -> QWidget * {
                        if (!shiftGuard)
                            return screenStub(screenName, builds);
                        return new ShiftOwnerWrapper(
                            *s, [screenName, builds]() -> QWidget * { return screenStub(screenName, builds); });
                    });
                });
        };
    }

    // A route whose guard needs no session and sends a signed-in user on ("/login").
    void addOpenRoute(const QString &route, const QString &redirectTo)
    {
        host->routes[route] = [this, redirectTo](const core::RouteSettings &) -> QWidget * {
            return new AuthWrapper(scope, AuthWrapper::Options { false, false, redirectTo },
                [this]() -> QWidget * { return screenStub(kLoginStubName, &loginBuilds); });
        };
    }

    // A route whose guard wraps no screen and only redirects ("/", "/404").
    void addRedirectRoute(const QString &route, const QString &redirectTo)
    {
        host->routes[route] = [this, redirectTo](const core::RouteSettings &) -> QWidget * {
            return new AuthWrapper(scope, AuthWrapper::Options { true, false, redirectTo }, ChildFactory());
        };
    }

    bool login(const QString &username)
    {
        const auto result = authtest::run(auth().login(kShop, username, passwordOf(username)));
        return result.value.value_or(false);
    }

    authtest::DeviceWorld device;
    std::unique_ptr<standin::StandinServer> shop;
    bool started = false;
    core::AppScope scope;
    std::unique_ptr<screentest::ScreenHost> host;
    int loginBuilds = 0;
    std::map<QString, int> screenBuilds;
};

// The named widget of the page on top, when it is shown; else null.
template <class T = QWidget> T *shown(screentest::ScreenHost &host, const QString &name)
{
    QWidget *page = host.page();
    if (!page)
        return nullptr;
    if (page->objectName() == name)
        return qobject_cast<T *>(page);
    for (T *widget : page->findChildren<T *>(name)) {
        if (widget->isVisibleTo(&host.window))
            return widget;
    }
    return nullptr;
}

} // namespace guardtest
