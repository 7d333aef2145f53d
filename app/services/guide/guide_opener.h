#pragma once
// Opens an address in the computer's browser: the platform's opener runs as a process of its own
// with the address as one argument of its list ("cmd" "/c" "start" <address> on Windows,
// "xdg-open" <address> elsewhere). The wait for it has an end. Tests put a starter of their own in
// place of the process.
#include "models/guide/browser_command.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class GuideOpener final
{
public:
    // Runs the command; true when it started.
    using Starter = std::function<QCoro::Task<bool>(BrowserCommand command)>;

    GuideOpener() = delete;

    // The opener of this platform (`windows` chooses the Windows form on any machine).
    static BrowserCommand openCommand(const QString &url, bool windows);
    static BrowserCommand openCommand(const QString &url);

    // Starts the opener for `url` and waits for it to end (at most 30 s; its exit status is not
    // read). False, with the console line "Error opening browser: " and the failure, when it did
    // not start.
    static QCoro::Task<bool> open(QString url);

    static void setStarterForTests(Starter starter);
};
