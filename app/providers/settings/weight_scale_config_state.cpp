/*
 * Keeps an editable copy of the scale's serial settings and turns it back into a configuration for
 * testing or saving through the shared provider. A load waits for the provider, then take()
 * overwrites the fields. The timeout is not kept here, so callers pass it to test() and save().
 * The loading and testing flags are read from the provider, whose change signal is forwarded.
 */
#include "providers/settings/weight_scale_config_state.h"

#include "providers/devices/weight_scale_provider.h"

#include <QPointer>

WeightScaleConfigState::WeightScaleConfigState(WeightScaleProvider &scale, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_scale(scale)
{
    connect(&m_scale, &core::ChangeNotifier::changed, this, &WeightScaleConfigState::notifyListeners);
}

bool WeightScaleConfigState::isLoading() const
{
    return m_scale.isLoading();
}

bool WeightScaleConfigState::isTesting() const
{
    return m_scale.isTesting();
}

void WeightScaleConfigState::loadPorts()
{
    m_ports = WeightScaleProvider::availablePortChoices(m_port);
}

void WeightScaleConfigState::take(const WeightScaleConfig &config)
{
    m_port = config.comPort;
    m_baudRate = config.baudRate;
    m_parity = config.parity.toLower();
    m_stopBits = config.stopBits;
    m_dataBits = config.dataBits;
    m_enabled = config.enabled;
    // With COM1 and COM4 listed and COM3 configured, the list becomes COM3, COM1, COM4.
    if (!m_ports.contains(m_port))
        m_ports.prepend(m_port);
}

WeightScaleConfig WeightScaleConfigState::formConfig(double timeout, bool enabled) const
{
    return WeightScaleConfig { m_port, m_baudRate, m_parity, m_stopBits, m_dataBits, timeout, enabled };
}

QCoro::Task<std::optional<WeightScaleConfig>> WeightScaleConfigState::load()
{
    const QPointer<WeightScaleConfigState> alive(this);
    co_await m_scale.loadConfig();
    // This state may be destroyed while the load is suspended, so no member is touched before this
    // check.
    if (!alive)
        co_return std::nullopt;
    const WeightScaleConfig config = m_scale.config();
    take(config);
    co_return config;
}

QCoro::Task<ConnectionTestResult> WeightScaleConfigState::test(double timeout)
{
    return m_scale.testConnection(formConfig(timeout, true));
}

QCoro::Task<bool> WeightScaleConfigState::save(double timeout)
{
    return m_scale.saveConfig(formConfig(timeout, m_enabled));
}
