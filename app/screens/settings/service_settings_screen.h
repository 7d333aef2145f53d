#pragma once
// The back-office page on which a manager sets the hours in which the shop's resources can be
// booked and how booked time is measured and rounded: the one shop setting
// "resource_working_hour", read and written through SettingsProvider. Changes stay on the page
// until saved.
#include "providers/settings/settings_provider.h"
#include "providers/settings/working_hours.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

class ServiceSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceSettingsScreen)

public:
    explicit ServiceSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ServiceSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    TimeOfDay startTime() const { return m_hours.start; }
    TimeOfDay endTime() const { return m_hours.end; }
    int precision() const { return m_hours.precision; }
    QString rounding() const { return m_hours.rounding; }
    // Page edits, as the pickers and drop-downs make them.
    void setStartTime(TimeOfDay time);
    void setEndTime(TimeOfDay time);
    void setPrecision(int minutes);
    void setRounding(const QString &rounding);

    QString summaryText() const;

private:
    // Fills the page from the holder (the refresh button runs it too); values the setting does
    // not match stay as they are.
    QCoro::Task<void> _loadSettings();
    // Writes the page's values as the setting's compact JSON text.
    QCoro::Task<void> _saveResourceWorkingHours();

    QWidget *_buildResourceWorkingHoursSettings();
    QWidget *timeRow(const QString &name, bool start);
    void pickTime(bool start);
    void redraw();
    void setLoading(bool loading);
    void syncPrecisionBox();
    void syncRoundingBox();
    static QString roundingLabel(const QString &rounding);

    SettingsProvider &m_settings;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_startText = nullptr;
    QLabel *m_endText = nullptr;
    QComboBox *m_precisionBox = nullptr;
    QComboBox *m_roundingBox = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_saveButton = nullptr;

    bool m_loading = true;
    WorkingHours m_hours;
};
