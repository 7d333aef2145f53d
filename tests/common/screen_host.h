#pragma once
// A test window that hosts screens as the program does: a page stack with a navigator, a snack-bar
// host over the window, and a route generator the test fills (pages by name). Unknown names give
// a plain labelled page named after the route, so a test can see where a screen navigated to.
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "shell/app_look.h"
#include "theme/app_theme.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>

namespace screentest {

// The look of the program for screen tests and their screenshots: the house theme with the fonts
// and the icon font of the build's data folder. Once per test program.
inline void applyLook()
{
    const QString dataDir = qEnvironmentVariable("ORDELO_DATA_DIR");
    if (!dataDir.isEmpty())
        CustomIcons::setAssetRoot(dataDir);
    AppLook::apply(*qApp);
}

struct ScreenHost
{
    using Factory = std::function<QWidget *(const core::RouteSettings &)>;

    explicit ScreenHost(QSize size = QSize(1280, 800))
        : stack(new QStackedWidget)
        , nav(stack)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        snackBars = new core::SnackBarHost(&window);
        snackBars->follow(&nav);
        nav.setRouteGenerator([this](const core::RouteSettings &s) -> core::RoutePage {
            auto it = routes.find(s.name);
            if (it != routes.end())
                return it->second(s);
            auto *page = new QLabel(s.name);
            page->setObjectName(s.name);
            return page;
        });
        window.resize(size);
        window.show();
    }

    // Puts `page` on the stack as the route `name` (the page is owned by the stack).
    QWidget *show(QWidget *page, const QString &name = QStringLiteral("/test"))
    {
        return nav.push(page, core::RouteSettings { name, {} });
    }

    QWidget *page() const { return nav.currentPage(); }
    QString routeName() const { return nav.currentRouteName(); }

    // Saves the window under build/tests/screenshots/<name>.png for review, at rest: what is
    // moving in it (a list easing to its end, a section opening) is let end first.
    void screenshot(const QString &name)
    {
        QElapsedTimer waited;
        waited.start();
        const auto moving = [this] {
            const QList<QAbstractAnimation *> animations = window.findChildren<QAbstractAnimation *>();
            return std::any_of(animations.cbegin(), animations.cend(),
                [](const QAbstractAnimation *a) { return a->state() == QAbstractAnimation::Running; });
        };
        while (moving() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    QWidget window;
    QStackedWidget *stack;
    core::Navigator nav;
    core::SnackBarHost *snackBars = nullptr;
    std::map<QString, Factory> routes;
};

} // namespace screentest
