#pragma once
// What the booking list decides: the day and status it loads with (its own BookingProvider, a
// page of 100; only the latest load's answer is kept), the texts of a card (Thai day, local
// times, status words) and the cancellation with its message. Owned by its screen.
#include "core/change_notifier.h"
#include "providers/bookings/booking_provider.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

class BookingListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingListState)

public:
    enum class Face { loading, failed, empty, rows };

    explicit BookingListState(QObject *parent = nullptr);

    BookingProvider &bookings() { return m_bookings; }
    const BookingProvider &bookings() const { return m_bookings; }
    Face face() const;
    const std::optional<QString> &statusFilter() const { return m_status; }
    const std::optional<QDate> &dateFilter() const { return m_date; }

    QCoro::Task<void> load();
    // The chip of `status` pressed: chosen, or cleared when it was the chosen one; none clears.
    QCoro::Task<void> pressStatus(std::optional<QString> status);
    QCoro::Task<void> setDate(std::optional<QDate> date);
    QCoro::Task<Outcome> cancel(qint64 id);

    // "5 มกราคม 2568".
    static QString thaiDate(QDate date);
    // "HH:mm" of the local time.
    static QString timeText(const QDateTime &time);
    // The list's and form's words for a status; any other status as it is.
    static QString statusLabel(const QString &status);
    static bool canEdit(const Booking &booking);
    static bool canCancel(const Booking &booking);

private:
    BookingProvider m_bookings;
    std::optional<QString> m_status;
    std::optional<QDate> m_date;
};
