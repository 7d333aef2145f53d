#pragma once
// The serial weight scale's driver interface: what the facade asks of the libserialport driver
// or of a test's stand-in.
#include "models/settings/weight_scale_config.h"

#include <QCoroTask>
#include <QStringList>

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
