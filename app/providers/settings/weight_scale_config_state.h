#pragma once
// What the weight scale settings page holds and asks for: the working copy of the serial
// settings as the fields hold it, the ports offered (the chosen one always among them), and the
// load, connection test and save of the scale's configuration through the application-wide
// WeightScaleProvider. Owned by the settings page; lives as long as it.
#include "core/change_notifier.h"
#include "models/settings/weight_scale_config.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class WeightScaleProvider;

class WeightScaleConfigState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightScaleConfigState)

public:
    // Tells its changes whenever the holder does.
    explicit WeightScaleConfigState(WeightScaleProvider &scale, QObject *parent = nullptr);

    // ---- The working copy
    const QString &port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    int baudRate() const { return m_baudRate; }
    void setBaudRate(int rate) { m_baudRate = rate; }
    const QString &parity() const { return m_parity; }
    void setParity(const QString &parity) { m_parity = parity; }
    int stopBits() const { return m_stopBits; }
    void setStopBits(int bits) { m_stopBits = bits; }
    int dataBits() const { return m_dataBits; }
    void setDataBits(int bits) { m_dataBits = bits; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const QStringList &ports() const { return m_ports; }

    bool isLoading() const;
    bool isTesting() const;

    // Reads the serial ports offered again, the chosen one among them.
    void loadPorts();
    // Takes a configuration into the working copy; its port is offered even when not found.
    void take(const WeightScaleConfig &config);
    WeightScaleConfig formConfig(double timeout, bool enabled) const;

    // Loads the stored configuration and takes it: the configuration taken, none when this state
    // went meanwhile.
    QCoro::Task<std::optional<WeightScaleConfig>> load();
    // The working copy is tested as though switched on; the switch only counts once saved.
    QCoro::Task<ConnectionTestResult> test(double timeout);
    QCoro::Task<bool> save(double timeout);

private:
    WeightScaleProvider &m_scale;
    QString m_port = QStringLiteral("COM3");
    int m_baudRate = 9600;
    QString m_parity = QStringLiteral("none");
    int m_stopBits = 1;
    int m_dataBits = 8;
    bool m_enabled = false;
    QStringList m_ports;
};
