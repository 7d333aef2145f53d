#pragma once
// The weight scale driver on libserialport. A reading opens the port read-only in effect (it
// never writes), sets speed and framing, lets a reader worker on its own thread hand over what
// arrives until the first packet is in, and closes the port again on every way out. Keeps no
// state between calls.
#include "services/devices/i_weight_scale_service.h"

struct sp_port;

class WeightScaleServiceDesktop final : public IWeightScaleService
{
public:
    QCoro::Task<WeightResult> readWeight(WeightScaleConfig config) override;
    QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config) override;
    QStringList getAvailablePorts() override;

    // The library's parity number for a parity name (any letter case); unknown names are none.
    static int _convertParity(const QString &parity);
    // The per-wait time-out of the reader in whole milliseconds, never 0 (which would wait for
    // good).
    static int waitMilliseconds(double timeoutSeconds);

private:
    QCoro::Task<WeightResult> readOpenPort(sp_port *port, WeightScaleConfig config);
};
