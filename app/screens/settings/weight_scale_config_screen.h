#pragma once
// The page ("/weight-scale-config") on which an administrator or manager sets up the serial
// weight scale: port, line settings, read time-out and the on/off switch, with a port test that
// saves nothing. The page edits a working copy; only the save button hands it to
// WeightScaleProvider. Owned by the navigator.
#include "models/settings/weight_scale_config.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

namespace core {
class AppScope;
}
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ToggleSwitch;
class WeightScaleConfigState;

class WeightScaleConfigScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightScaleConfigScreen)

public:
    explicit WeightScaleConfigScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~WeightScaleConfigScreen() override;

    // The working copy as the fields hold it (the time-out as typed).
    QString selectedPort() const;
    int baudRate() const;
    QString parity() const;
    int stopBits() const;
    int dataBits() const;
    bool isEnabledSwitchOn() const;
    QStringList ports() const;

private:
    QCoro::Task<void> _loadConfig();
    void _loadAvailablePorts();
    void _refreshPorts();
    QCoro::Task<void> _testConnection();
    QCoro::Task<void> _saveConfig();
    QWidget *buildForm();
    QFrame *buildStatusCard();
    QFrame *buildInfoCard();
    QComboBox *addChoice(QWidget *parent, const QString &name, const QString &label, const QString &help);
    void takeConfig(const WeightScaleConfig &config);
    void redraw();
    void fillPortBox();

    WeightScaleConfigState *m_state = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QFrame *m_statusCard = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusLine = nullptr;
    ToggleSwitch *m_switch = nullptr;
    QComboBox *m_portBox = nullptr;
    QComboBox *m_baudBox = nullptr;
    QComboBox *m_parityBox = nullptr;
    QComboBox *m_stopBitsBox = nullptr;
    QComboBox *m_dataBitsBox = nullptr;
    QLineEdit *m_timeout = nullptr;
    QLabel *m_timeoutError = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
