#include "host_plugins.h"

#include "app_engine.h"
#include "core/console_log.h"

namespace {
const core::Logger kPluginsLog { QStringLiteral("HostPlugins") };
} // namespace

QStringList HostPlugins::names()
{
    // In this build each service comes from a Qt module or library that the application links
    // itself (Qt's windows, file dialogs and printing, libserialport, QtKeychain, libmpv, Qt's
    // URL opener), so registering one makes it known to the engine and needs no host code.
    return {
        QStringLiteral("multi-window"),
        QStringLiteral("file dialogs"),
        QStringLiteral("serial ports"),
        QStringLiteral("secret store"),
        QStringLiteral("video output"),
        QStringLiteral("video player"),
        QStringLiteral("permissions"),
        QStringLiteral("printing"),
        QStringLiteral("web links"),
    };
}

void HostPlugins::registerAll(AppEngine &engine)
{
    const QStringList all = names();
    for (const QString &name : all)
        engine.registerPlugin(name);
    kPluginsLog.success(QStringLiteral("Registered plug-ins: ") + all.join(QStringLiteral(", ")));
}
