#pragma once
// The whole program in a test window (MyApp with its own tree of holders, navigator and snack
// bars), and the sign-in through its login screen, for the tests that drive screens as a user does.
#include "../login/login_test_support.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "named_widget.h"
#include "providers/login/auth_provider.h"
#include "screens/login/login_screen.h"
#include "shell/my_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace programtest {

struct Program
{
    Program()
    {
        window.resize(1280, 800);
        app = new MyApp(QString(), &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        window.show();
    }
    QString route() const { return app->navigator().currentRouteName(); }
    QWidget *page() const { return app->navigator().currentPage(); }
    core::AppScope &scope() const { return app->scope(); }
    QString snackText() const
    {
        auto *bar = window.findChild<core::SnackBarHost *>();
        return bar && bar->isShowing() ? bar->currentText() : QString();
    }
    // Saves the window under build/tests/screenshots/<name>.png for review.
    void screenshot(const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    QWidget window;
    MyApp *app = nullptr;
};

// Opens a route and waits for its screen of that type (none after 10 s).
template <class Screen> Screen *openScreen(Program &program, const QString &route)
{
    program.app->navigator().pushNamed(route);
    Screen *screen = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (screen = program.page() ? program.page()->findChild<Screen *>() : nullptr) != nullptr; },
            10000))
        return nullptr;
    return screen;
}

using testseam::shownDialog;

// The shown label of that name (pages built again keep their old labels until they are deleted).
inline QString textOf(QWidget *root, const QString &name)
{
    if (!root)
        return {};
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            return label->text();
    return {};
}

// Signs in on the login screen and waits until the program has left it (check
// QTest::currentTestFailed() after the call).
inline void logIn(Program &program, const QString &user, const QString &password)
{
    LoginScreen *screen = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((screen = program.page() ? program.page()->findChild<LoginScreen *>() : nullptr)
            && screen->isVisible() && !screen->isCheckingMode(),
        30000);
    logintest::typeInto(screen->findChild<QLineEdit *>(QStringLiteral("login_username_field")), user);
    logintest::typeInto(screen->findChild<QLineEdit *>(QStringLiteral("login_password_field")), password);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("login_signin_button")), Qt::LeftButton);
    AuthProvider &auth = program.scope().get<AuthProvider>();
    QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
    // "/" only passes a signed-in user on to "/pos": a page opened over it goes with it.
    QTRY_VERIFY_WITH_TIMEOUT(program.route() != QStringLiteral("/login") && program.route() != QStringLiteral("/")
            && !program.route().isEmpty(),
        30000);
}

} // namespace programtest
