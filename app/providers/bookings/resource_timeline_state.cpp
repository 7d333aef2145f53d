/*
 * Loads one day of the timeline in two requests, one after the other: the active resources, then
 * the bookings of that day. load() is choose() with the day already chosen. The ticket from
 * begin() goes back with the answers or the failure, so that m_day can tell overlapping loads
 * apart.
 */
#include "providers/bookings/resource_timeline_state.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ResourceTimelineScreen") };

} // namespace

ResourceTimelineState::ResourceTimelineState(QDate today, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_day(today)
{
}

QCoro::Task<std::optional<QString>> ResourceTimelineState::load()
{
    return choose(m_day.chosenDay());
}

QCoro::Task<std::optional<QString>> ResourceTimelineState::choose(QDate day)
{
    const QPointer<ResourceTimelineState> alive(this);
    const quint64 ticket = m_day.begin(day);
    notifyListeners();
    QString failure;
    try {
        PaginationResponse<Resource> resources = co_await m_service.getResources(true, kPageSize);
        if (!alive)
            co_return std::nullopt;
        BookingQuery query;
        query.date = day.toString(u"yyyy-MM-dd");
        PaginationResponse<Booking> bookings = co_await m_service.getBookings(kPageSize, query);
        if (!alive)
            co_return std::nullopt;
        // Both answers wait in locals until here, so a failure of the second request does not
        // leave new resources beside old bookings.
        m_day.finish(ticket, resources.data(), bookings.data());
        notifyListeners();
        co_return std::nullopt;
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    kLog.given(core::mark::cross, QStringLiteral("Error loading data: ") + failure);
    std::optional<QString> message = m_day.fail(ticket, failure);
    notifyListeners();
    co_return message;
}
