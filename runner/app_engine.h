#pragma once
// The application running in a window: loads the application library of an EngineProject, gives
// its entry point the arguments, the window and the messenger, and keeps the plug-ins
// registered on it. Destroying it removes the application's content from the window and drops
// the messenger, so replies that come later are dropped.
#include "engine_messenger.h"
#include "engine_project.h"

#include <QLibrary>
#include <QPointer>
#include <QStringList>

#include <memory>

class QMainWindow;

class AppEngine final
{
    Q_DISABLE_COPY_MOVE(AppEngine)

public:
    explicit AppEngine(EngineProject project);
    ~AppEngine();

    // Runs the application's entry point in `window`. False, with `error` set, when the library
    // cannot be loaded or the entry point refuses to start.
    bool start(QMainWindow *window, QString *error);

    EngineMessenger *messenger() const { return m_messenger.get(); }
    const EngineProject &project() const { return m_project; }

    // Records a plug-in registered on this engine, by name, in order.
    void registerPlugin(const QString &name);
    const QStringList &registeredPlugins() const { return m_plugins; }

private:
    EngineProject m_project;
    // Never unloaded: the application's objects may run code from it until the process ends.
    QLibrary m_library;
    std::unique_ptr<EngineMessenger> m_messenger;
    QPointer<QMainWindow> m_window;
    QStringList m_plugins;
};
