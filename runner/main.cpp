// The host program: owns the process, the Qt application and the main window, and hands the
// window to the application library found in the data folder next to this program.
#include "app_entry.h"
#include "core/console_log.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QScreen>

namespace {

const core::Logger kLog { QStringLiteral("Runner") };

QString appLibraryPath()
{
    const QDir dataDir(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
#ifdef Q_OS_WIN
    return dataDir.filePath(QStringLiteral("app.dll"));
#else
    return dataDir.filePath(QStringLiteral("libapp.so"));
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordelo"));
    QApplication::setOrganizationName(QStringLiteral("Ordelo"));

    QLibrary appLibrary(appLibraryPath());
    auto entry = reinterpret_cast<OrdeloAppMainFn>(appLibrary.resolve(ORDELO_APP_MAIN_SYMBOL));
    if (!entry) {
        kLog.failure(QStringLiteral("cannot load the application: ") + appLibrary.errorString());
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ordelo"));
    // Qt's logical pixels already follow the monitor's scale factor.
    window.resize(1280, 720);
    window.move(10, 10);
    if (entry(argc, argv, &window) != 0)
        return 1;
    window.show();
    return application.exec();
}
