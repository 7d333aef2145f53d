/*
 * Forwards each call to a driver made for it alone, by the installed factory if there is one and
 * as a desktop driver otherwise.
 */
#include "services/devices/weight_scale_service.h"

#include "core/console_log.h"
#include "services/devices/weight_scale_service_desktop.h"

namespace {
const core::Logger kLog { QStringLiteral("WeightScaleService") };

// A local static is built on first use, so it does not depend on the order in which other files'
// globals are initialised.
WeightScaleService::Factory &factory()
{
    static WeightScaleService::Factory installed;
    return installed;
}
} // namespace

std::unique_ptr<IWeightScaleService> WeightScaleService::create()
{
    kLog.given(core::mark::wrench, QStringLiteral("Creating Desktop COM Port Weight Scale Service"));
    if (factory())
        return factory()();
    return std::make_unique<WeightScaleServiceDesktop>();
}

QCoro::Task<WeightResult> WeightScaleService::readWeight(WeightScaleConfig config)
{
    // Held in this coroutine's frame, so the driver outlives its own suspended coroutine, and is
    // destroyed once the answer is in.
    const std::unique_ptr<IWeightScaleService> driver = create();
    co_return co_await driver->readWeight(std::move(config));
}

QCoro::Task<ConnectionTestResult> WeightScaleService::testConnection(WeightScaleConfig config)
{
    const std::unique_ptr<IWeightScaleService> driver = create();
    co_return co_await driver->testConnection(std::move(config));
}

QStringList WeightScaleService::getAvailablePorts()
{
    return create()->getAvailablePorts();
}

void WeightScaleService::setFactory(Factory f)
{
    factory() = std::move(f);
}
