#pragma once
// The back-office page on which a manager sets the hours in which the shop's resources can be
// booked and how booked time is measured and rounded: the one shop setting
// "resource_working_hour", read and written through SettingsProvider. Changes stay on the page
// until saved.
#include "providers/settings_provider.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}
class PageScaffold;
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

    // {"start":"S","end":"E","time_precision":P,"time_rounding":"R"}.
    static QString settingText(const TimeOfDay &start, const TimeOfDay &end, int precision, const QString &rounding);

    bool isLoading() const { return m_loading; }
    TimeOfDay startTime() const { return m_start; }
    TimeOfDay endTime() const { return m_end; }
    int precision() const { return m_precision; }
    QString rounding() const { return m_rounding; }
    // Page edits, as the pickers and drop-downs make them.
    void setStartTime(TimeOfDay time);
    void setEndTime(TimeOfDay time);
    void setPrecision(int minutes);
    void setRounding(const QString &rounding);

    QString summaryText() const;
    QPushButton *saveButton() const { return m_saveButton; }
    QComboBox *precisionBox() const { return m_precisionBox; }
    QComboBox *roundingBox() const { return m_roundingBox; }

private:
    // Fills the page from the holder (the refresh button runs it too); values the setting does
    // not match stay as they are.
    QCoro::Task<void> _loadSettings();
    // Writes the page's values as the setting's compact JSON text.
    QCoro::Task<void> _saveResourceWorkingHours();

    // "H:M..." read as whole numbers; the current time of day when that fails.
    static TimeOfDay _parseTimeString(const QString &text);
    // Hour and minute, each padded to two digits, joined by ":".
    static QString _timeToString(const TimeOfDay &time);

    QWidget *_buildResourceWorkingHoursSettings();
    QWidget *timeRow(const QString &name, bool start);
    void pickTime(bool start);
    void redraw();
    void setLoading(bool loading);
    void syncPrecisionBox();
    void syncRoundingBox();
    static QString roundingLabel(const QString &rounding);

    SettingsProvider &m_settings;
    PageScaffold *m_scaffold = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_startText = nullptr;
    QLabel *m_endText = nullptr;
    QComboBox *m_precisionBox = nullptr;
    QComboBox *m_roundingBox = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_saveButton = nullptr;

    bool m_loading = true;
    TimeOfDay m_start { 8, 0 };
    TimeOfDay m_end { 20, 0 };
    int m_precision = 15;
    QString m_rounding = QStringLiteral("half");
};
