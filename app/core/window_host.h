#pragma once
// The program's facility for further top-level windows: opens one that runs the program with the
// arguments "multi_window", its id and an argument text, places, titles and shows it. Window ids
// count from 1 in the order of opening. The screens' half installs the facility; without one,
// every operation fails with "target window not found".
#include <QRect>
#include <QString>

namespace core {

class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // Each operation throws core::WindowMessageError (or another std::exception) when it fails.
    virtual int createWindow(const QString &argument) = 0;
    virtual void setFrame(int windowId, const QRect &frame) = 0;
    virtual void center(int windowId) = 0;
    virtual void setTitle(int windowId, const QString &title) = 0;
    virtual void show(int windowId) = 0;

    // The installed facility; none until the screens' half installs one. Not owned.
    static WindowHost *installed();
    static void install(WindowHost *host);
};

} // namespace core
