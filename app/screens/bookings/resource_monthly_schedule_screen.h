#pragma once
// One resource's bookings of one month on a calendar ("/resource-monthly-schedule"): the resource
// drop-down, the month with its previous and next buttons, "เดือนนี้" and a refresh, the month
// grid, and a booking's details. A view over ResourceMonthlyScheduleState; changes nothing on the
// server.
#include "providers/bookings/resource_monthly_schedule_state.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QStackedWidget;
class ResourceMonthView;

namespace core {
class AppScope;
}

class ResourceMonthlyScheduleScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceMonthlyScheduleScreen)

public:
    explicit ResourceMonthlyScheduleScreen(core::AppScope &scope, QWidget *parent = nullptr);

    ResourceMonthlyScheduleState &state() { return m_state; }
    void showDetails(const Booking &booking);

private:
    void refresh();
    void start(QCoro::Task<std::optional<QString>> load);

    ResourceMonthlyScheduleState m_state;
    QStackedWidget *m_stack = nullptr;
    QComboBox *m_resources = nullptr;
    QLabel *m_monthLabel = nullptr;
    QStackedWidget *m_body = nullptr;
    ResourceMonthView *m_view = nullptr;
};
