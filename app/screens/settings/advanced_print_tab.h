#pragma once
// The third tab of the print settings page: the height of the strips a receipt is cut into, the
// printer's resolution, the logo switch and the logo's largest size, saved through
// PrintSettingsProvider.updateSettings, and the reset of every print setting to its default
// after a confirmation. The receipt mode (standard or payment terminal) has no control: it is
// carried through a save as it was loaded.
#include "models/settings/print_settings.h"

#include <QCoroTask>
#include <QWidget>

namespace core {
class AppScope;
}
class PrintSettingsProvider;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class ToggleSwitch;

class AdvancedPrintTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedPrintTab)

public:
    explicit AdvancedPrintTab(core::AppScope &scope, QWidget *parent = nullptr);

    double maxImageHeight() const { return m_maxImageHeight; }
    int dpi() const { return m_dpi; }
    bool showLogo() const { return m_showLogo; }
    double logoMaxWidth() const { return m_logoMaxWidth; }
    double logoMaxHeight() const { return m_logoMaxHeight; }
    ThermalPrinterMode thermalPrinterMode() const { return m_mode; }

private:
    void _saveAdvanced();
    // Asks first, then puts every setting back to its default.
    QCoro::Task<void> _resetToDefault();
    void takeFrom(const PrintSettings &settings);
    void redraw();
    // A logo size's label (redraw fills it) over its slider in steps of 5 pixels from `from` to
    // `to`; a move keeps the size in `pixels` and redraws.
    QSlider *addLogoSlider(
        QVBoxLayout *layout, QWidget *card, QLabel *&label, int from, int to, const QString &name, double &pixels);

    PrintSettingsProvider &m_holder;
    double m_maxImageHeight = 500;
    int m_dpi = 203;
    bool m_showLogo = true;
    double m_logoMaxWidth = 70;
    double m_logoMaxHeight = 50;
    ThermalPrinterMode m_mode = ThermalPrinterMode::standard;

    QSlider *m_heightSlider = nullptr;
    QLabel *m_heightLabel = nullptr;
    QPushButton *m_dpi203 = nullptr;
    QPushButton *m_dpi300 = nullptr;
    ToggleSwitch *m_logoSwitch = nullptr;
    QSlider *m_widthSlider = nullptr;
    QLabel *m_widthLabel = nullptr;
    QSlider *m_logoHeightSlider = nullptr;
    QLabel *m_logoHeightLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_resetButton = nullptr;
};
