#pragma once
// What the resource timeline decides: the day it loads (the active resources and that day's
// bookings, a page of 100 each, through a BookingService of its own), which load's answer it
// keeps and what a failed one puts back. Owned by its screen.
#include "core/change_notifier.h"
#include "models/bookings/resource_timeline.h"
#include "services/bookings/booking_service.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

class ResourceTimelineState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceTimelineState)

public:
    static constexpr int kPageSize = 100;

    explicit ResourceTimelineState(QDate today, QObject *parent = nullptr);

    const timeline::DayLoads &day() const { return m_day; }

    // Loads the chosen day again; a failure of the latest load comes back as its message.
    QCoro::Task<std::optional<QString>> load();
    // Loads `day`; a failure puts the chosen day back to the day shown.
    QCoro::Task<std::optional<QString>> choose(QDate day);

private:
    BookingService m_service;
    timeline::DayLoads m_day;
};
