#pragma once
// What the month schedule decides: the active resources it loads once (a page of 100), the month
// and resource whose bookings it loads (a page of 500, through a BookingService of its own), which
// load's answer it keeps and what a failed one puts back. Owned by its screen.
#include "core/change_notifier.h"
#include "models/bookings/resource.h"
#include "models/bookings/resource_month.h"
#include "services/bookings/booking_service.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class ResourceMonthlyScheduleState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceMonthlyScheduleState)

public:
    static constexpr int kResourcePageSize = 100;
    static constexpr int kBookingPageSize = 500;

    // Starts at the month of `today`, with no resource.
    explicit ResourceMonthlyScheduleState(QDate today, QObject *parent = nullptr);

    const QList<Resource> &resources() const { return m_resources; }
    bool isLoadingResources() const { return m_loadingResources; }
    const month::Loads &loads() const { return m_loads; }
    // The chosen resource's place among the resources; -1 for none.
    int chosenIndex() const;
    // "ธันวาคม 2026": the month's Thai name and its year of the common era.
    static QString monthLabel(QDate month);

    // The resources, then the month of the first of them. Failures come back as their message.
    QCoro::Task<std::optional<QString>> open();
    // The chosen month and resource again.
    QCoro::Task<std::optional<QString>> reload();
    QCoro::Task<std::optional<QString>> chooseResource(qint64 id);
    // The month `delta` months from the chosen one.
    QCoro::Task<std::optional<QString>> stepMonth(int delta);
    // The month of today.
    QCoro::Task<std::optional<QString>> thisMonth();

private:
    // Loads `choice`; without a resource it is shown at once and nothing is asked.
    QCoro::Task<std::optional<QString>> load(month::Choice choice);

    BookingService m_service;
    QList<Resource> m_resources;
    bool m_loadingResources = false;
    month::Loads m_loads;
};
