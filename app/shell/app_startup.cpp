#include "shell/app_startup.h"

#include "config/env_config.h"
#include "core/console_log.h"
#include "icons/custom_icons.h"
#include "services/storage/config_store.h"
#include "services/storage/secure_store.h"
#include "shell/app_look.h"
#include "shell/customer_display_app.h"
#include "shell/display_window_host.h"
#include "shell/my_app.h"
#include "shell/qt_system_printers.h"
#include "utils/media_playback.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {
const core::Logger kLog { QStringLiteral("main") };
} // namespace

QString AppStartup::envAssetPath()
{
    return CustomIcons::assetRoot() + QStringLiteral("/assets/.env");
}

QCoro::Task<AppStartup::Result> AppStartup::run(QStringList arguments, QMainWindow *window)
{
    QPointer<QMainWindow> target(window);
    Result result;
    // The look first, so that nothing shows unstyled: fonts, style, palette and style sheet.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppLook::apply(*app);
    // The sealing key of the encrypted store first: step 3 reads from it. A store whose keychain
    // holds the key but stays silent cannot be opened; nothing starts on a store without its key.
    if (!co_await SecureStore::initialize()) {
        result.failure = QStringLiteral("The encrypted store's key is in the system keychain, which did not answer");
        kLog.failure(result.failure + QStringLiteral(" - stopping"));
        co_return result;
    }

    // Receipts may go to the operating system's printers (a saved printer in windowsApi mode).
    QtSystemPrinters::installForProgram();

    ConfigStore::loadLocalMode();
    result.steps << QStringLiteral("local mode");
    ConfigStore::loadShopServerIp();
    result.steps << QStringLiteral("shop server address");

    try {
        MediaPlayback::ensureInitialized();
        result.steps << QStringLiteral("media playback");
    } catch (const std::exception &error) {
        result.failure = QString::fromUtf8(error.what());
        kLog.failure(QStringLiteral("Media playback could not be initialised: ") + result.failure);
        co_return result;
    }

    // The comparison is exact: "MULTI_WINDOW" starts the main application.
    if (!arguments.isEmpty() && arguments.constFirst() == u"multi_window") {
        if (target) {
            target->setWindowTitle(CustomerDisplayApp::kTitle);
            target->setCentralWidget(new CustomerDisplayApp);
        }
        result.outcome = Outcome::CustomerDisplay;
        co_return result;
    }

    // Qt carries the date-formatting data of every locale, Thai included; nothing to load.
    result.steps << QStringLiteral("date formatting");

    QString failure;
    if (EnvConfig::load(envAssetPath(), &failure)) {
        kLog.given(core::mark::check, QStringLiteral("Environment variables loaded successfully"));
    } else {
        kLog.given(core::mark::warning, QStringLiteral(".env file not found or failed to load: ") + failure);
        kLog.given(core::mark::memo, QStringLiteral("Hold Bills feature will use default configuration"));
    }
    result.steps << QStringLiteral("environment asset");

    // The customer display opens as a further window of this process.
    DisplayWindowHost::installForProgram();
    result.steps << QStringLiteral("window facility");

    if (target) {
        target->setWindowTitle(MyApp::kTitle);
        target->setCentralWidget(new MyApp);
    }
    result.outcome = Outcome::MainApp;
    co_return result;
}
