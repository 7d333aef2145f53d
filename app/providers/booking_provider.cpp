/*
 * Loads one page of bookings into a list and keeps that list in step with the creates, changes and
 * deletes sent through the service. Each operation clears the last error, awaits the service,
 * updates the list and notifies; a failure's text becomes the error and the exception goes on to
 * the caller. A load overtaken by a later one ends quietly instead, whether it succeeded or
 * failed.
 */
#include "providers/booking_provider.h"

#include "services/api_exceptions.h"

#include <QPointer>

BookingProvider::BookingProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void BookingProvider::failWith(const std::exception_ptr &failure)
{
    m_error = describeFailure(failure);
    notifyListeners();
}

QCoro::Task<void> BookingProvider::fetchBookings(std::optional<QString> date, std::optional<QString> status)
{
    const QPointer<BookingProvider> alive(this);
    // With loads A then B under way, only B's ticket is the latest: A's answer is dropped and the
    // loading flag stays up until B ends.
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::exception_ptr failure;
    try {
        BookingQuery query;
        query.date = date;
        query.status = status;
        PaginationResponse<Booking> page = co_await m_service.getBookings(kPageSize, query);
        if (!m_latest.isLatest(ticket))
            co_return;
        m_bookings = page.data();
        m_loading = false;
        notifyListeners();
        co_return;
    } catch (...) {
        if (!alive)
            throw;
        // Carried out of the handler so that the ticket check below covers failures too: an old
        // load's error must not replace the newer load's state.
        failure = std::current_exception();
    }
    if (!m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    failWith(failure);
    std::rethrow_exception(failure);
}

QCoro::Task<Booking> BookingProvider::createBooking(BookingCreateRequest request)
{
    const QPointer<BookingProvider> alive(this);
    m_error.reset();
    try {
        Booking created = co_await m_service.createBooking(std::move(request));
        m_bookings.prepend(created);
        notifyListeners();
        co_return created;
    } catch (...) {
        // The provider may be gone when the request fails; its error is then left alone, but the
        // awaiting caller still gets the exception.
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}

QCoro::Task<Booking> BookingProvider::updateBooking(qint64 id, BookingUpdate update)
{
    const QPointer<BookingProvider> alive(this);
    m_error.reset();
    try {
        Booking changed = co_await m_service.updateBooking(id, std::move(update));
        for (Booking &booking : m_bookings) {
            if (booking.id == id) {
                booking = changed;
                break;
            }
        }
        notifyListeners();
        co_return changed;
    } catch (...) {
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}

QCoro::Task<void> BookingProvider::deleteBooking(qint64 id)
{
    const QPointer<BookingProvider> alive(this);
    m_error.reset();
    try {
        co_await m_service.deleteBooking(id);
        m_bookings.removeIf([id](const Booking &booking) { return booking.id == id; });
        notifyListeners();
    } catch (...) {
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}
