#pragma once
// The bookings a booking screen has loaded (one page of BookingProvider::kPageSize), its loading
// flag and last failure's text, and the create, change and cancellation that keep the list in
// step. Not application-wide: each booking screen makes its own on a BookingService of its own,
// so a form changes nothing in the list that opened it. Only the latest load's answer is taken.
#include "core/change_notifier.h"
#include "models/bookings/booking.h"
#include "providers/bookings/held_records.h"
#include "services/bookings/booking_service.h"
#include "services/storage/pending_write_store.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class BookingProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingProvider)

public:
    // Large enough that a shop's day of bookings is listed whole.
    static constexpr int kPageSize = 100;

    explicit BookingProvider(QObject *parent = nullptr);

    const QList<Booking> &bookings() const { return m_held.records; }
    bool isLoading() const { return m_held.loading; }
    const std::optional<QString> &error() const { return m_held.error; }

    // Each sets the failure's text as error and throws it on; a load overtaken by a later one
    // ends without touching the list.
    QCoro::Task<void> fetchBookings(
        std::optional<QString> date = std::nullopt, std::optional<QString> status = std::nullopt);
    QCoro::Task<Booking> createBooking(BookingCreateRequest request, QString idempotencyKey = {});
    // A new booking as one kept write of the device: its key and body kept from here until a
    // definite answer, so a form closed and opened again, or a restart, never books it twice. The
    // same body again is the same write (sent with its key); another one is refused while a kept
    // booking waits (PendingWriteStore::keptFirstText()).
    QCoro::Task<Booking> createKeptBooking(BookingCreateRequest request);
    // Sends the kept booking again as it was kept; refused when none is kept or it is being sent.
    QCoro::Task<Booking> resendKeptBooking();
    // The new booking kept awaiting the server's answer, if any.
    static std::optional<PendingWrite> keptBooking();
    QCoro::Task<Booking> updateBooking(qint64 id, BookingUpdate update);
    QCoro::Task<void> deleteBooking(qint64 id);

private:
    QCoro::Task<Booking> sendKeptBooking(PendingWrite write);
    BookingService m_service;
    HeldRecords<Booking> m_held;
};
