// Entry point of the application library: prepares what both windows need and puts the chosen
// application into the window the host created.
#include "app_entry.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "shell/app_startup.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace {
const core::Logger kLog { QStringLiteral("main") };

QCoro::Task<void> startUp(QStringList arguments, QMainWindow *window)
{
    try {
        const AppStartup::Result result = co_await AppStartup::run(std::move(arguments), window);
        if (result.outcome == AppStartup::Outcome::Failed)
            QCoreApplication::exit(1);
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Start-up failed: ") + QString::fromUtf8(error.what()));
        QCoreApplication::exit(1);
    }
}
} // namespace

extern "C" Q_DECL_EXPORT int ordelo_app_main(int argc, char **argv, QWidget *mainWindow)
{
    auto *window = qobject_cast<QMainWindow *>(mainWindow);
    if (!window)
        return 1;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Runs until its first wait (the keychain), then on the event loop the host starts.
    core::runDetached(startUp(std::move(arguments), window), QStringLiteral("main"));
    return 0;
}
