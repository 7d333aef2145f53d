/*
 * Holds the weight scale's setting in memory, backed by the preference store, and runs port tests
 * and readings. The constructor starts loadConfig, saveConfig replaces the setting, and readWeight
 * uses whichever one is held at the call. Standard exceptions from the store and the scale service
 * are logged and become a default setting, false or a failure value, so callers need not catch
 * them.
 */
#include "providers/devices/weight_scale_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/devices/weight_scale_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "utils/weight_scale_form.h"

namespace {
const core::Logger kLog { QStringLiteral("WeightScaleProvider") };

} // namespace

WeightScaleProvider::WeightScaleProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
    core::runDetached(loadConfig(), QStringLiteral("WeightScaleProvider"));
}

QCoro::Task<void> WeightScaleProvider::loadConfig()
{
    m_isLoading = true;
    notifyListeners();
    try {
        const std::optional<QString> text = PreferenceStore::string(StorageService::Keys::weightScaleConfig);
        if (text && !text->isEmpty()) {
            m_config = WeightScaleConfig::fromJsonString(*text);
            kLog.given(core::mark::check, QStringLiteral("Loaded weight scale config: ") + m_config.toString());
        } else {
            m_config = WeightScaleConfig();
            kLog.given(core::mark::info, QStringLiteral("No saved config, using default"));
        }
    } catch (const std::exception &failure) {
        // Resetting here matters on a repeated load, where an earlier setting would otherwise stay
        // in place after a failed read.
        m_config = WeightScaleConfig();
        kLog.given(core::mark::cross, QStringLiteral("Error loading weight scale config: ") + describeFailure(failure));
    }
    // The config is in place before the flag drops, so listeners told of the end of loading read
    // the new setting.
    m_isLoading = false;
    notifyListeners();
    co_return;
}

QCoro::Task<bool> WeightScaleProvider::saveConfig(WeightScaleConfig config)
{
    try {
        // The store is written first: if it throws, the old setting stays in use and memory does
        // not run ahead of what is stored.
        PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, config.toJsonString());
    } catch (const std::exception &failure) {
        kLog.given(core::mark::cross, QStringLiteral("Error saving weight scale config: ") + describeFailure(failure));
        co_return false;
    }
    m_config = std::move(config);
    notifyListeners();
    kLog.given(core::mark::check, QStringLiteral("Saved weight scale config: ") + m_config.toString());
    co_return true;
}

QCoro::Task<ConnectionTestResult> WeightScaleProvider::testConnection(WeightScaleConfig config)
{
    auto alive = core::aliveGuard(this);
    m_isTesting = true;
    notifyListeners();
    ConnectionTestResult result;
    try {
        result = co_await WeightScaleService::testConnection(std::move(config));
    } catch (const std::exception &failure) {
        result = ConnectionTestResult { false, QStringLiteral("Error: ") + describeFailure(failure), std::nullopt };
    }
    kLog.given(core::mark::plug, QStringLiteral("Connection test: ") + result.message);
    // The test may outlive this object, so the flag is touched only when it still exists; the
    // result goes to the caller either way.
    if (alive) {
        m_isTesting = false;
        notifyListeners();
    }
    co_return result;
}

QCoro::Task<WeightResult> WeightScaleProvider::readWeight()
{
    if (!m_config.isActive())
        co_return WeightResult::failure(QStringLiteral("Scale is not enabled or configured properly"));
    try {
        co_return co_await WeightScaleService::readWeight(m_config);
    } catch (const std::exception &failure) {
        kLog.given(core::mark::cross, QStringLiteral("Error reading weight: ") + describeFailure(failure));
        co_return WeightResult::failure(QStringLiteral("Error: ") + describeFailure(failure));
    }
}

QStringList WeightScaleProvider::availablePortChoices(const QString &selected)
{
    // The ports are asked for at each call, so a device plugged in since the last one can show up.
    return WeightScaleForm::portChoices(WeightScaleService::getAvailablePorts(), selected);
}
