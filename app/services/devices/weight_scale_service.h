#pragma once
// The static facade the holder calls over the serial weight scale's driver: every call makes a
// fresh driver, so nothing about the port is kept between readings.
#include "models/settings/weight_scale_config.h"
#include "services/devices/i_weight_scale_service.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

class WeightScaleService final
{
public:
    using Factory = std::function<std::unique_ptr<IWeightScaleService>()>;

    // A new libserialport driver (or what a test installed).
    static std::unique_ptr<IWeightScaleService> create();
    static QCoro::Task<WeightResult> readWeight(WeightScaleConfig config);
    static QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config);
    static QStringList getAvailablePorts();

    // Tests of the screens: the drivers to make instead; an empty factory restores the real one.
    static void setFactory(Factory factory);
};
