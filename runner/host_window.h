#pragma once
// The program's main window: runs the application's engine in it, registers the platform
// plug-ins and serves the printer channel. Created hidden and shown once the application has put
// its first page in; closing it drops the engine and, when asked, ends the event loop.
#include "engine_project.h"

#include <QMainWindow>

#include <memory>

class AppEngine;
class PrinterPlugin;

class HostWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // Opens the window with `title` at (x, y), w × h logical pixels, and starts the engine in it.
    // False when the engine could not start (the program then ends with exit code 1). A second
    // call replaces the earlier engine.
    bool openWindow(const QString &title, int x, int y, int width, int height);
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }

    AppEngine *engine() const { return m_engine.get(); }
    PrinterPlugin *printerPlugin() const { return m_printerPlugin.get(); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool onWindowCreated();
    void onWindowDestroyed();
    void revealOnceContentArrives();
    void reveal();

    EngineProject m_project;
    std::unique_ptr<AppEngine> m_engine;
    std::unique_ptr<PrinterPlugin> m_printerPlugin;
    bool m_quitWhenClosed = false;
    bool m_waitingForContent = false;
};
