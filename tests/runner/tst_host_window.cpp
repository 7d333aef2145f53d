// The main window with the real application library: hidden until the application has put its
// first page in, the plug-ins registered in their order and the printer channel served; closing
// it ends the event loop with code 0 and drops the engine (the application's content and the
// messenger) while the printer plug-in lives on until the window object goes; without the
// library the window does not open.
#include "app_engine.h"
#include "engine_messenger.h"
#include "host_plugins.h"
#include "host_window.h"
#include "printer_plugin.h"
#include "temp_data_folder.h"

#include <QDir>
#include <QTest>
#include <QTimer>

class TstHostWindow final : public QObject
{
    Q_OBJECT

private:
    static EngineProject project()
    {
        // ORDELO_DATA_DIR is the build tree's data folder; the program's folder holds it.
        const QDir data(qEnvironmentVariable("ORDELO_DATA_DIR"));
        return EngineProject::fromProgramFolder(QFileInfo(data.absolutePath()).absolutePath());
    }

private Q_SLOTS:
    void showsOnceTheApplicationHasItsPageAndDropsTheEngineOnClose()
    {
        testsupport::TempDataFolder data;
        HostWindow window(project());
        QVERIFY(window.openWindow(QStringLiteral("Ordelo"), 10, 10, 1280, 720));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ordelo"));
        QVERIFY(!window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 30000);
        QVERIFY(window.centralWidget());
        QCOMPARE(window.windowTitle(), QStringLiteral("Ordelo POS")); // the application named it
        QCOMPARE(window.geometry().topLeft(), QPoint(10, 10));
        QCOMPARE(window.size(), QSize(1280, 720));
        QCOMPARE(window.engine()->registeredPlugins(), HostPlugins::names());
        QVERIFY(window.engine()->messenger()->hasHandler(PrinterPlugin::kChannelName));
        QVERIFY(window.printerPlugin());

        // Closing it ends the event loop with code 0 (the guard ends a loop that would not).
        window.setQuitWhenClosed(true);
        QTimer::singleShot(0, &window, &QWidget::close);
        QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.engine());
        QVERIFY(!window.centralWidget());
        QVERIFY(window.printerPlugin()); // released only with the window object
    }

    void doesNotOpenWithoutTheApplication()
    {
        EngineProject missing = project();
        missing.appLibraryPath = QDir::temp().filePath(QStringLiteral("no-such-app.so"));
        HostWindow window(missing);
        QVERIFY(!window.openWindow(QStringLiteral("Ordelo"), 10, 10, 1280, 720));
        QVERIFY(!window.engine());
        QVERIFY(!window.printerPlugin());
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TstHostWindow)
#include "tst_host_window.moc"
