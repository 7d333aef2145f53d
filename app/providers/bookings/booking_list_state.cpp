/*
 * Holds the day and status filters of a booking list, loads the list with them and gives a card
 * its texts and permitted actions. A changed filter notifies first, so it shows at once, and then
 * starts a load. The provider's own notifications are passed on, and listeners read the resulting
 * face from its loading flag, error and records.
 */
#include "providers/bookings/booking_list_state.h"

#include "core/clock.h"

#include "services/api/api_exceptions.h"

BookingListState::BookingListState(QObject *parent)
    : core::ChangeNotifier(parent)
{
    connect(&m_bookings, &BookingProvider::changed, this, &BookingListState::notifyListeners);
}

BookingListState::Face BookingListState::face() const
{
    // The order matters: records of an earlier load may still be held while a new one runs or
    // after it failed, and they must not win over either state.
    if (m_bookings.isLoading())
        return Face::loading;
    if (m_bookings.error())
        return Face::failed;
    return m_bookings.bookings().isEmpty() ? Face::empty : Face::rows;
}

QCoro::Task<void> BookingListState::load()
{
    std::optional<QString> day;
    if (m_date)
        day = m_date->toString(u"yyyy-MM-dd");
    try {
        co_await m_bookings.fetchBookings(day, m_status);
    } catch (...) {
        // The holder keeps the failure's text; the list shows it.
    }
}

QCoro::Task<void> BookingListState::pressStatus(std::optional<QString> status)
{
    // Pressing "pending" once selects it; pressing it again matches m_status and clears the
    // filter, as does a press without a status.
    m_status = status && status != m_status ? status : std::nullopt;
    notifyListeners();
    return load();
}

QCoro::Task<void> BookingListState::setDate(std::optional<QDate> date)
{
    m_date = date;
    notifyListeners();
    return load();
}

QCoro::Task<Outcome> BookingListState::cancel(qint64 id)
{
    try {
        // The provider removes the row and notifies before this returns, so no new load is needed.
        co_await m_bookings.deleteBooking(id);
    } catch (...) {
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure() };
    }
    co_return Outcome { true, QStringLiteral("ยกเลิกการจองสำเร็จ") };
}

QString BookingListState::thaiDate(QDate date)
{
    static const QStringList months { QStringLiteral("มกราคม"), QStringLiteral("กุมภาพันธ์"), QStringLiteral("มีนาคม"),
        QStringLiteral("เมษายน"), QStringLiteral("พฤษภาคม"), QStringLiteral("มิถุนายน"), QStringLiteral("กรกฎาคม"),
        QStringLiteral("สิงหาคม"), QStringLiteral("กันยายน"), QStringLiteral("ตุลาคม"), QStringLiteral("พฤศจิกายน"),
        QStringLiteral("ธันวาคม") };
    // The Buddhist Era year is 543 ahead, so 2025 reads 2568. Months count from 1 and the list
    // from 0; value() gives an empty text for the month 0 of an invalid date.
    return QString::number(date.day()) + u' ' + months.value(date.month() - 1) + u' '
        + QString::number(date.year() + 543);
}

QString BookingListState::timeText(const QDateTime &time)
{
    return core::Clock::inShop(time).toString(u"HH:mm");
}

QString BookingListState::statusLabel(const QString &status)
{
    if (status == u"pending")
        return QStringLiteral("รอยืนยัน");
    if (status == u"confirmed")
        return QStringLiteral("ยืนยัน");
    if (status == u"completed")
        return QStringLiteral("เสร็จสิ้น");
    if (status == u"cancelled")
        return QStringLiteral("ยกเลิก");
    if (status == u"no_show")
        return QStringLiteral("ไม่มา");
    return status;
}

bool BookingListState::canEdit(const Booking &booking)
{
    // A "no_show" booking can still be edited.
    return booking.status != u"completed" && booking.status != u"cancelled";
}

bool BookingListState::canCancel(const Booking &booking)
{
    // Wider than canEdit: a completed booking can still be cancelled.
    return booking.status != u"cancelled";
}
