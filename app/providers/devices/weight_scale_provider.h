#pragma once
// The application-wide holder of the serial weight scale: the device's setting (the default,
// switched off, until the stored one is read at creation), the port test and the readings the
// counter's weight dialog asks for once a second. Created by the application root; lives as long
// as the application.
#include "core/change_notifier.h"
#include "models/settings/weight_scale_config.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class WeightScaleProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightScaleProvider)

public:
    // Starts reading the stored setting at once.
    explicit WeightScaleProvider(QObject *parent = nullptr);

    const WeightScaleConfig &config() const { return m_config; }
    bool isLoading() const { return m_isLoading; }
    bool isTesting() const { return m_isTesting; }

    // Reads "weight_scale_config"; a missing, empty or unreadable value gives the default.
    QCoro::Task<void> loadConfig();
    // Stores the record and takes it; false (logged, nothing changed) when the store refused it.
    QCoro::Task<bool> saveConfig(WeightScaleConfig config);
    // Opens and configures the port of the given record without saving it.
    QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config);
    // One reading of the current setting; answers at once, touching no port, while it is off.
    QCoro::Task<WeightResult> readWeight();

    // The port choices of the setting page (WeightScaleForm::portChoices) over the serial ports
    // this machine has now.
    static QStringList availablePortChoices(const QString &selected);

private:
    WeightScaleConfig m_config;
    bool m_isLoading = false;
    bool m_isTesting = false;
};
