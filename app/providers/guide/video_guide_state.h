#pragma once
// The video guide's page and how it is opened in the computer's browser: the platform's opener
// runs as a process of its own with the address as one argument of its list ("cmd" "/c" "start"
// <address> on Windows, "xdg-open" <address> elsewhere), never pasted into a command line. The
// wait for it has an end. Tests put a starter of their own in place of the process.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

class VideoGuideState final
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
        friend bool operator==(const Command &, const Command &) = default;
    };
    // Runs the command; true when it started.
    using Starter = std::function<QCoro::Task<bool>(Command command)>;

    VideoGuideState() = delete;

    static QString guideUrl();
    // The opener of this platform (`windows` chooses the Windows form on any machine).
    static Command openCommand(const QString &url, bool windows);
    static Command openCommand(const QString &url);

    // Starts the opener and waits for it to end (at most 30 s; its exit status is not read). False,
    // with the console line "Error opening browser: " and the failure, when it did not start.
    static QCoro::Task<bool> openGuide();

    static void setStarterForTests(Starter starter);
};
