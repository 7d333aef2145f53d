#pragma once
// The counter's weight dialog for a product sold by weight: reads the serial scale once a second
// while open, shows the latest reading and closes with the weight the cashier accepts. No weight
// can be typed by hand. Opened by the selling screen, which awaits it; the reading state lives in
// WeightReading.
#include "providers/devices/weight_reading.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class ToggleSwitch;
class WeightScaleProvider;

class WeightDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightDialog)

public:
    WeightDialog(WeightScaleProvider &scale, const QString &productName, QWidget *parent = nullptr);
    ~WeightDialog() override;

    // The weight accepted with OK, exactly as the scale gave it; none otherwise.
    std::optional<double> result() const { return m_result; }
    WeightReading &reading() { return m_reading; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    void redrawNotice();

    WeightScaleProvider &m_scale;
    WeightReading m_reading;
    std::optional<double> m_result;
    QStackedWidget *m_panel = nullptr;
    QWidget *m_spinnerView = nullptr;
    QLabel *m_figure = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_autoIcon = nullptr;
    QLabel *m_autoLabel = nullptr;
    ToggleSwitch *m_autoSwitch = nullptr;
    QLabel *m_disabled = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
};
