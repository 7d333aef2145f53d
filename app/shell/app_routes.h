#pragma once
// The route generator of the main window: every route name, the roles it admits, its page
// name, the guards around its screen and the arguments it reads. Every route but the
// redirect-only "/" builds its screen; missingScreens() lists any that would not.
#include "core/ui/navigator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {
class AppScope;
}

class AppRoutes final
{
public:
    AppRoutes() = delete;

    struct Info
    {
        QString name;
        QStringList roles; // empty for the three routes without a role guard
        QString pageName; // for the access-denied screen; empty without a role guard
        QString screen; // the screen's class, empty for the redirect-only "/"
        bool built; // the screen is in this build
        bool shiftOwnerGuard;
        bool refreshProfileOnOpen;
    };

    // Every named route, in the generator's order.
    static QList<Info> table();
    // "route (Screen)" for every route whose screen this build lacks, in table order.
    static QStringList missingScreens();

    // Never fails: an unknown name gives the "/404" page.
    static core::RoutePage generate(core::AppScope &scope, const core::RouteSettings &settings);
};
