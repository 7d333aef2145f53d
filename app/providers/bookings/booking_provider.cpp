/*
 * Sends booking requests and applies their answers to the held list, leaving loading, errors and
 * overtaken loads to the heldrecords helpers. A failed request throws out of the helper before the
 * list is touched. New bookings can also go through a store on the device: the write is stored
 * first, sent with its stored key and body, and its slot is told of the outcome.
 */
#include "providers/bookings/booking_provider.h"

#include "services/api/write_failure.h"
#include "utils/date_time.h"

#include <QPointer>

BookingProvider::BookingProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> BookingProvider::fetchBookings(std::optional<QString> date, std::optional<QString> status)
{
    BookingQuery query;
    query.date = std::move(date);
    query.status = std::move(status);
    return heldrecords::load(this, &m_held, m_service.getBookings(kPageSize, query));
}

QCoro::Task<Booking> BookingProvider::createBooking(BookingCreateRequest request, QString idempotencyKey)
{
    Booking created = co_await heldrecords::change(
        this, &m_held, m_service.createBooking(std::move(request), std::move(idempotencyKey)));
    m_held.records.prepend(created);
    notifyListeners();
    co_return created;
}

namespace {

// A single slot, so one new booking at a time can wait for its answer. Writes already kept on a
// device are found by this name; a changed name would lose sight of them.
const QString kKeptBookingSlot = QStringLiteral("booking:new");

} // namespace

std::optional<PendingWrite> BookingProvider::keptBooking()
{
    return PendingWriteStore::load(kKeptBookingSlot);
}

QCoro::Task<Booking> BookingProvider::createKeptBooking(BookingCreateRequest request)
{
    // Stored with the write so that a later form can describe it without reading the body.
    const QString label = QStringLiteral("จอง ") + request.customerName.value_or(QString()) + QStringLiteral(" ")
        + datetime::formatDateTime(request.startTime);
    const std::optional<PendingWrite> write = PendingWriteStore::begin(kKeptBookingSlot, request.toJson(), label);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกการจองอยู่"));
    co_return co_await sendKeptBooking(*write);
}

QCoro::Task<Booking> BookingProvider::resendKeptBooking()
{
    // Takes the write from the store, not from a form, so the key and body are those of the first
    // attempt.
    const std::optional<PendingWrite> write = PendingWriteStore::resend(kKeptBookingSlot);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกการจองอยู่"));
    co_return co_await sendKeptBooking(*write);
}

QCoro::Task<Booking> BookingProvider::sendKeptBooking(PendingWrite write)
{
    const QPointer<BookingProvider> alive(this);
    Booking created;
    try {
        // The stored body and key are sent, never a rebuilt request, so a repeat stays
        // recognisable as the same write.
        created = co_await heldrecords::change(this, &m_held, m_service.postBooking(write.body, write.key));
    } catch (...) {
        PendingWriteStore::end(write.slot, std::current_exception());
        throw;
    }
    // Settled before the alive check: the slot outlives this provider and must be told even when
    // the screen has closed. Only the list update needs the provider.
    PendingWriteStore::end(write.slot);
    if (!alive)
        co_return created;
    m_held.records.prepend(created);
    notifyListeners();
    co_return created;
}

QCoro::Task<Booking> BookingProvider::updateBooking(qint64 id, BookingUpdate update)
{
    Booking changed = co_await heldrecords::change(this, &m_held, m_service.updateBooking(id, std::move(update)));
    // A booking outside the loaded page is not added; the list then stays as it was.
    heldrecords::replace(&m_held, id, changed);
    notifyListeners();
    co_return changed;
}

QCoro::Task<void> BookingProvider::deleteBooking(qint64 id)
{
    co_await heldrecords::change(this, &m_held, m_service.deleteBooking(id));
    m_held.records.removeIf([id](const Booking &booking) { return booking.id == id; });
    notifyListeners();
}
