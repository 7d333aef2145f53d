#pragma once
// The serial weight scale's driver interface and the static facade the holder calls: every call
// makes a fresh driver, so nothing about the port is kept between readings.
#include "models/settings/weight_scale_config.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

class IWeightScaleService
{
public:
    virtual ~IWeightScaleService() = default;
    // One reading; every failure becomes a result.
    virtual QCoro::Task<WeightResult> readWeight(WeightScaleConfig config) = 0;
    // Opens, configures and closes the port; every failure becomes a result.
    virtual QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config) = 0;
    // The serial ports present; empty when they cannot be listed.
    virtual QStringList getAvailablePorts() = 0;
};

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
