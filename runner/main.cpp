// The host program: owns the process, the Qt application and the main window, runs the
// application library from the data folder next to this program in the window, and serves the
// printer channel. Exit code 0, or 1 when the window's engine cannot start.
#include "engine_project.h"
#include "host_window.h"
#include "platform/host_platform.h"

#include <QApplication>

int main(int argc, char **argv)
{
    host_platform::attachConsole();
    const host_platform::ComApartment com;
    // Read before the toolkit takes its own options out of argv: every argument goes to the
    // application.
    std::vector<std::string> arguments = host_platform::commandLineArguments(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordelo"));
    QApplication::setOrganizationName(QStringLiteral("Ordelo"));
    // The main window ends the program, not the last window (the customer display may stay).
    QApplication::setQuitOnLastWindowClosed(false);

    EngineProject project = EngineProject::fromProgramFolder(QCoreApplication::applicationDirPath());
    project.entryPointArguments = std::move(arguments);
    auto window = std::make_unique<HostWindow>(std::move(project));
    if (!window->openWindow(QStringLiteral("Ordelo"), 10, 10, 1280, 720))
        return 1;
    window->setQuitWhenClosed(true);
    const int code = QApplication::exec();
    window.reset();
    return code;
}
