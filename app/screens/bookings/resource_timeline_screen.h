#pragma once
// The day's bookings of the active resources on a time axis ("/resource-timeline"): a summary of
// resources, bookings and working hours, the timeline, a day picker and a refresh, and a box's
// details. A view over ResourceTimelineState; changes nothing on the server.
#include "providers/bookings/resource_timeline_state.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class ResourceTimelineView;
class SettingsProvider;

namespace core {
class AppScope;
}

class ResourceTimelineScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceTimelineScreen)

public:
    explicit ResourceTimelineScreen(core::AppScope &scope, QWidget *parent = nullptr);

    ResourceTimelineState &state() { return m_state; }
    QCoro::Task<void> reload();
    QCoro::Task<void> pickDate();
    void showDetails(const Booking &booking);

private:
    void refresh();
    timeline::WorkingSpan span() const;
    QCoro::Task<void> run(QCoro::Task<std::optional<QString>> load);

    SettingsProvider &m_settings;
    ResourceTimelineState m_state;
    QToolButton *m_dateButton = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_resourceCount = nullptr;
    QLabel *m_bookingCount = nullptr;
    QLabel *m_hours = nullptr;
    ResourceTimelineView *m_view = nullptr;
    bool m_dayPicked = false;
};
