#pragma once
// The program's window facility: opens the customer display as a further top-level window of
// this process (ids from 1, in the order of opening), places it on a second monitor when there
// is one, and carries the counter's method calls to the window's root. A window closed by hand is
// gone: calls to it fail with "target window not found". Installed once by the program's start.
#include "core/window_host.h"

#include <QHash>
#include <QPointer>

class CustomerDisplayApp;
class QMainWindow;

class DisplayWindowHost final : public core::WindowHost
{
public:
    static DisplayWindowHost &instance();
    // Makes this the facility and the delivery of core::WindowMessenger.
    static void installForProgram();

    int createWindow(const QString &argument) override;
    void setFrame(int windowId, const QRect &frame) override;
    void center(int windowId) override;
    void setTitle(int windowId, const QString &title) override;
    void show(int windowId) override;

    // The open window with that id and its root; none once it was closed.
    QMainWindow *window(int windowId) const;
    CustomerDisplayApp *displayApp(int windowId) const;
    // Closes every window the facility opened (tests, and the program's end).
    void closeAll();

private:
    DisplayWindowHost() = default;
    QMainWindow &_require(int windowId) const;
    void _deliver(int windowId, const QString &method, const QString &argument) const;

    QHash<int, QPointer<QMainWindow>> m_windows;
    int m_nextId = 1;
};
