#pragma once
// What the service settings page holds and asks for: the working hours as the page edits them
// (they stay on the page until saved), whether they are still being read, the summary of them,
// and their load from and save to the shop's "resource_working_hour" setting through the
// application-wide SettingsProvider. Owned by the service settings page; lives as long as it.
#include "core/change_notifier.h"
#include "providers/settings/working_hours.h"

#include <QCoroTask>
#include <QString>

class SettingsProvider;

class ServiceSettingsState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceSettingsState)

public:
    explicit ServiceSettingsState(SettingsProvider &settings, QObject *parent = nullptr);

    const WorkingHours &hours() const { return m_hours; }
    bool isLoading() const { return m_loading; }
    void setStartTime(TimeOfDay time) { m_hours.start = time; }
    void setEndTime(TimeOfDay time) { m_hours.end = time; }
    void setPrecision(int minutes) { m_hours.precision = minutes; }
    void setRounding(const QString &rounding) { m_hours.rounding = rounding; }

    QString summaryText() const;
    static QString roundingLabel(const QString &rounding);

    // Reads the setting (the holder's copy when it is loaded); values the setting does not match
    // stay as they are. False when this state went meanwhile.
    QCoro::Task<bool> load();
    // What a save came to: whether it was saved, and the snack bar's text.
    struct Saved
    {
        bool done = false;
        QString message;
    };
    // Writes the hours as the setting's compact JSON text.
    QCoro::Task<Saved> save();

private:
    SettingsProvider &m_settings;
    bool m_loading = true;
    WorkingHours m_hours;
};
