/*
 * Loads the active resources and then the bookings of one resource in one month. The choosing
 * methods build a month::Choice from the current one, changing the month or the resource and
 * keeping the other, and hand it to the private load(). That begins a ticket on m_loads, asks the
 * service and gives the answer or the failure back under the same ticket. Failures return to the
 * caller as text, and listeners are told whenever the state has moved.
 */
#include "providers/bookings/resource_monthly_schedule_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QLocale>
#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ResourceMonthlyScheduleScreen") };

} // namespace

ResourceMonthlyScheduleState::ResourceMonthlyScheduleState(QDate today, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_loads(month::Choice { month::firstOf(today), std::nullopt })
{
}

int ResourceMonthlyScheduleState::chosenIndex() const
{
    // Without a chosen id the loop does not run; an id that is not among the loaded resources ends
    // in -1 too.
    const std::optional<qint64> id = m_loads.chosen().resourceId;
    for (int i = 0; id && i < m_resources.size(); ++i)
        if (m_resources.at(i).id == *id)
            return i;
    return -1;
}

QString ResourceMonthlyScheduleState::monthLabel(QDate month)
{
    return QLocale(QLocale::Thai, QLocale::Thailand).toString(month, u"MMMM yyyy");
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::open()
{
    // The state may be destroyed while an answer is awaited, so `alive` is asked after the wait
    // and before a member is touched.
    const QPointer<ResourceMonthlyScheduleState> alive(this);
    m_loadingResources = true;
    notifyListeners();
    std::optional<QString> failure;
    try {
        PaginationResponse<Resource> answer = co_await m_service.getResources(true, kResourcePageSize);
        if (!alive)
            co_return std::nullopt;
        m_resources = answer.data();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    std::optional<QString> message;
    if (failure) {
        kLog.given(core::mark::cross, QStringLiteral("Error loading resources: ") + *failure);
        message = QStringLiteral("เกิดข้อผิดพลาด: ") + *failure;
    } else {
        // A resource already chosen is kept; otherwise the first is taken. An empty list leaves
        // the choice without one, and load() then settles it without a request.
        month::Choice choice = m_loads.chosen();
        if (!m_resources.isEmpty() && !choice.resourceId)
            choice.resourceId = m_resources.constFirst().id;
        notifyListeners();
        message = co_await load(choice);
        if (!alive)
            co_return std::nullopt;
    }
    // Cleared after the first month's bookings are in as well, so the flag covers both requests.
    m_loadingResources = false;
    notifyListeners();
    co_return message;
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::reload()
{
    return load(m_loads.chosen());
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::chooseResource(qint64 id)
{
    return load(month::Choice { m_loads.chosen().month, id });
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::stepMonth(int delta)
{
    return load(month::Choice { month::stepped(m_loads.chosen().month, delta), m_loads.chosen().resourceId });
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::thisMonth()
{
    return load(month::Choice { month::firstOf(core::Clock::now().date()), m_loads.chosen().resourceId });
}

QCoro::Task<std::optional<QString>> ResourceMonthlyScheduleState::load(month::Choice choice)
{
    if (!choice.resourceId) {
        m_loads.settle(choice);
        notifyListeners();
        co_return std::nullopt;
    }
    const QPointer<ResourceMonthlyScheduleState> alive(this);
    // Another choice can begin while this one waits; the ticket tells m_loads which load an answer
    // or a failure belongs to.
    const quint64 ticket = m_loads.begin(choice);
    notifyListeners();
    QString failure;
    try {
        BookingQuery query;
        query.startDate = choice.month.toString(u"yyyy-MM-dd");
        // The last day is included: 2026-02-01 plus 28 - 1 days gives 2026-02-28.
        query.endDate = choice.month.addDays(choice.month.daysInMonth() - 1).toString(u"yyyy-MM-dd");
        query.resourceId = choice.resourceId;
        PaginationResponse<Booking> answer = co_await m_service.getBookings(kBookingPageSize, query);
        if (!alive)
            co_return std::nullopt;
        m_loads.finish(ticket, answer.data());
        notifyListeners();
        co_return std::nullopt;
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    kLog.given(core::mark::cross, QStringLiteral("Error loading bookings: ") + failure);
    std::optional<QString> message = m_loads.fail(ticket, failure);
    notifyListeners();
    co_return message;
}
