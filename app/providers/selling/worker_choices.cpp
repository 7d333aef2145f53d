/*
 * Gathers the active workers for a choice list, taking the copy stored on the device first and
 * turning to the provider only when that copy is empty. Nullopt means that nothing could be
 * loaded, while an empty list means that no loaded worker is active.
 */
#include "providers/selling/worker_choices.h"

#include "core/console_log.h"
#include "providers/workers/worker_provider.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

namespace {
const core::Logger kLog { QStringLiteral("WorkerSelectionDropdown") };
}

namespace workerchoices {

QList<Worker> activeOnly(const QList<Worker> &workers)
{
    QList<Worker> active;
    for (const Worker &worker : workers)
        if (worker.isActive)
            active.append(worker);
    return active;
}

QCoro::Task<std::optional<QList<Worker>>> load(QPointer<WorkerProvider> provider)
{
    try {
        const QList<Worker> cached = StorageService::loadList<Worker>(StorageService::Family::Workers);
        // The test is on the unfiltered copy: three stored workers, all inactive, give an empty
        // list and the provider is not asked.
        if (!cached.isEmpty()) {
            QList<Worker> active = activeOnly(cached);
            kLog.given(QStringLiteral("✅ Loaded ") + QString::number(active.size())
                + QStringLiteral(" workers from cache for dropdown"));
            co_return active;
        }
        if (!provider)
            co_return std::nullopt;
        co_await provider->loadWorkers(1, std::nullopt, true);
        // The provider may be destroyed during the wait, so the pointer is tested again before its
        // list is read.
        if (!provider)
            co_return std::nullopt;
        co_return activeOnly(provider->workers());
    } catch (...) {
        kLog.given(QStringLiteral("❌ Failed to load workers for dropdown: ") + describeCurrentFailure());
    }
    co_return std::nullopt;
}

} // namespace workerchoices
