/*
 * Builds the set of callbacks through which the session holder reaches the settings, product note
 * and stock quantity holders, and starts the settings load. screenContext looks each holder up in
 * the scope and captures it in a QPointer. A callback built on one therefore checks at call time
 * whether its holder still exists, and does nothing if it is gone.
 */
#include "providers/login/auth_screen_links.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "providers/notes/product_note_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/workers/worker_service.h"

namespace {

const core::Logger kLog { QStringLiteral("AuthWrapper") };

// A task with nothing to do, so that a hook whose holder is gone still returns something to await.
QCoro::Task<void> authLinksNoWork()
{
    co_return;
}

// The service lives in this coroutine's frame until the list has arrived, which is why the inner
// task is awaited here and not just returned.
QCoro::Task<QList<Worker>> activeWorkersFromServer()
{
    const WorkerService service;
    co_return co_await service.getActiveWorkers();
}

} // namespace

namespace authlinks {

AuthScreenContext screenContext(core::AppScope &scope, QObject *screen)
{
    AuthScreenContext context;
    context.screen = screen;
    if (scope.isRegistered<SettingsProvider>()) {
        QPointer<SettingsProvider> settings = &scope.get<SettingsProvider>();
        // A plain lambda that hands on the task: the captured pointer is read before the caller
        // awaits, so the closure need not outlive the load.
        context.loadShopSettings = [settings]() -> QCoro::Task<void> {
            return settings ? settings->loadSettings(false) : authLinksNoWork();
        };
        context.shopSetting = [settings](const QString &name) -> std::optional<QString> {
            return settings ? settings->getSettingValue(name) : std::nullopt;
        };
    }
    // Products have no holder in the scope yet; the session holder skips that step with a
    // console line.
    context.getActiveWorkers = activeWorkersFromServer;
    if (scope.isRegistered<ProductNoteProvider>()) {
        QPointer<ProductNoteProvider> notes = &scope.get<ProductNoteProvider>();
        context.loadProductNotes
            = [notes]() -> QCoro::Task<void> { return notes ? notes->loadNotes() : authLinksNoWork(); };
        context.clearProductNotes = [notes] {
            if (notes)
                notes->clear();
        };
    }
    if (scope.isRegistered<StockQuantityProvider>()) {
        QPointer<StockQuantityProvider> stock = &scope.get<StockQuantityProvider>();
        // When the holder is gone, `fill` is dropped without being called.
        context.loadStockQuantities = [stock](StockQuantityFill fill) {
            if (stock)
                stock->loadStockQuantities(std::move(fill));
        };
    }
    return context;
}

QCoro::Task<void> loadShopSettingsQuietly(QPointer<SettingsProvider> settings)
{
    if (!settings)
        co_return;
    try {
        co_await settings->loadSettings(false);
    } catch (const std::exception &e) {
        kLog.named(core::mark::warning, QStringLiteral("Failed to load settings: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // The pointer is checked again because the holder may go during the load, and a load can also
    // end with error() set and no exception.
    if (settings && settings->error())
        kLog.named(core::mark::warning, QStringLiteral("Failed to load settings: ") + *settings->error());
}

} // namespace authlinks
