#pragma once
// The platform plug-ins the host registers on the main window's engine, in their order.
#include <QStringList>

class AppEngine;

class HostPlugins final
{
public:
    HostPlugins() = delete;

    // The plug-ins' names in the order they are registered.
    static QStringList names();
    // Registers every plug-in on the engine.
    static void registerAll(AppEngine &engine);
};
