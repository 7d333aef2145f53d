#include "providers/bookings/booking_provider.h"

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

QCoro::Task<Booking> BookingProvider::updateBooking(qint64 id, BookingUpdate update)
{
    Booking changed = co_await heldrecords::change(this, &m_held, m_service.updateBooking(id, std::move(update)));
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
