#pragma once
// The shop server's bookings ("/bookings") and bookable resources ("/resources"): one page of
// each list, create, change and delete. Every operation writes its console lines and passes its
// failures through handleError, so callers see the server's own message (an overlapping booking
// or a booked resource refused with 409 included). Not application-wide: each screen or state
// object of the bookings makes its own.
#include "models/bookings/booking.h"
#include "models/bookings/resource.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>

// The filters of a booking list request; texts pass as the caller wrote them, empty ones are left out.
struct BookingQuery
{
    std::optional<QString> date;
    std::optional<QString> endDate;
    std::optional<qint64> resourceId;
    std::optional<QString> startDate;
    std::optional<QString> status;
};

// A change of a booking: the span and status always, the resource when given, the notes when
// given (a given none clears them).
struct BookingUpdate
{
    std::optional<qint64> resourceId;
    QDateTime startTime;
    QDateTime endTime;
    QString status;
    std::optional<std::optional<QString>> notes;
};

// The values of a new resource; absent ones are sent as null.
struct ResourceInput
{
    QString name;
    QString resourceType;
    std::optional<QString> description;
    std::optional<QString> color;
    bool isActive = true;
    std::optional<qint64> serviceProductId;
    qint64 displayOrder = 0;
};

// A change of a resource: only the values given are sent; a given none is sent as null (a
// cleared description or a dropped product link).
struct ResourceUpdate
{
    std::optional<QString> name;
    std::optional<QString> resourceType;
    std::optional<std::optional<QString>> description;
    std::optional<std::optional<QString>> color;
    std::optional<bool> isActive;
    std::optional<std::optional<qint64>> serviceProductId;
    std::optional<qint64> displayOrder;
    std::optional<QJsonObject> metadata;

    QJsonObject body() const;
};

class BookingService final : public BaseApiService
{
public:
    BookingService();

    QCoro::Task<PaginationResponse<Booking>> getBookings(int pageSize, BookingQuery query = {}) const;
    // Under the "Idempotency-Key" of the user's save when one is given.
    QCoro::Task<Booking> createBooking(BookingCreateRequest request, QString idempotencyKey = {}) const;
    // The same for a body as BookingCreateRequest::toJson wrote it (a kept write sent again).
    QCoro::Task<Booking> postBooking(QJsonObject body, QString idempotencyKey) const;
    QCoro::Task<Booking> updateBooking(qint64 id, BookingUpdate update) const;
    // A cancellation: the server keeps the booking as "cancelled".
    QCoro::Task<void> deleteBooking(qint64 id) const;

    QCoro::Task<PaginationResponse<Resource>> getResources(std::optional<bool> active, int pageSize,
        std::optional<QString> resourceType = std::nullopt, std::optional<QString> search = std::nullopt) const;
    QCoro::Task<Resource> createResource(ResourceInput input) const;
    QCoro::Task<Resource> updateResource(qint64 id, ResourceUpdate update) const;
    // Never forced: a resource with bookings is refused with the server's message.
    QCoro::Task<void> deleteResource(qint64 id) const;

    // The body of a change of a booking, keys in their order.
    static QJsonObject bookingUpdateBody(const BookingUpdate &update);
    // The body of a new resource.
    static QJsonObject resourceBody(const ResourceInput &input);
};
