#pragma once
// The back-office page on which a manager sets the hours in which the shop's resources can be
// booked and how booked time is measured and rounded: the one shop setting
// "resource_working_hour", read and written through its ServiceSettingsState. Changes stay on the
// page until saved.
#include "providers/settings/working_hours.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}
class QComboBox;
class ServiceSettingsState;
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

    bool isLoading() const;
    TimeOfDay startTime() const;
    TimeOfDay endTime() const;
    int precision() const;
    QString rounding() const;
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

    ServiceSettingsState *m_state = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_startText = nullptr;
    QLabel *m_endText = nullptr;
    QComboBox *m_precisionBox = nullptr;
    QComboBox *m_roundingBox = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_saveButton = nullptr;
};
