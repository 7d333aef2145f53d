#pragma once
// What the outermost route guard hands the session holder and starts for it: the hooks the holder
// warms caches with (the shop settings, the active workers straight from the shop server through
// a new client, so they follow the server chosen for this login, the product notes, the stock
// quantities), each skipped once its holder went; and the guard's quiet start of the settings
// load. The guard adds the one hook that navigates.
#include "providers/login/auth_provider.h"

#include <QCoroTask>
#include <QPointer>

namespace core {
class AppScope;
}
class SettingsProvider;

namespace authlinks {

// The hooks of the holders the scope has; `screen` is the guard.
AuthScreenContext screenContext(core::AppScope &scope, QObject *screen);

// Never throws: a failure is only a console line.
QCoro::Task<void> loadShopSettingsQuietly(QPointer<SettingsProvider> settings);

} // namespace authlinks
