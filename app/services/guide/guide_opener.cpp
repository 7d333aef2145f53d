/*
 * Builds the command that hands an address to the platform's browser opener and runs it as a
 * coroutine. open takes the command from openCommand, then gives it to the installed starter, or
 * to a real QProcess when none is set. The starter slot is one for the whole program.
 */
#include "services/guide/guide_opener.h"

#include "core/console_log.h"

#include <QCoroProcess>
#include <QProcess>
#include <memory>

namespace {

const core::Logger kLog { QStringLiteral("VideoUserGuide") };

GuideOpener::Starter &guideStarter()
{
    static GuideOpener::Starter starter;
    return starter;
}

QCoro::Task<bool> startGuideProcess(BrowserCommand command)
{
    auto process = std::make_unique<QProcess>();
    const bool started = co_await qCoro(*process).start(command.program, command.arguments);
    if (!started) {
        kLog.given(QStringLiteral("[VideoUserGuide] Error opening browser: ") + process->errorString());
        co_return false;
    }
    // The result of this wait is not used: an opener still running after 30 s is killed, and the
    // answer stays true because it tells only that the process started.
    co_await qCoro(*process).waitForFinished(30'000);
    if (process->state() != QProcess::NotRunning)
        process->kill();
    co_return true;
}

} // namespace

BrowserCommand GuideOpener::openCommand(const QString &url, bool windows)
{
    if (windows)
        return BrowserCommand { QStringLiteral("cmd"), { QStringLiteral("/c"), QStringLiteral("start"), url } };
    return BrowserCommand { QStringLiteral("xdg-open"), { url } };
}

BrowserCommand GuideOpener::openCommand(const QString &url)
{
#ifdef Q_OS_WIN
    return openCommand(url, true);
#else
    return openCommand(url, false);
#endif
}

QCoro::Task<bool> GuideOpener::open(QString url)
{
    const BrowserCommand command = openCommand(url);
    // An empty std::function tests false, so setting an empty starter brings the real process
    // back.
    if (guideStarter()) {
        const bool started = co_await guideStarter()(command);
        if (!started)
            kLog.given(QStringLiteral("[VideoUserGuide] Error opening browser: the opener did not start"));
        co_return started;
    }
    co_return co_await startGuideProcess(command);
}

void GuideOpener::setStarterForTests(Starter starter)
{
    guideStarter() = std::move(starter);
}
