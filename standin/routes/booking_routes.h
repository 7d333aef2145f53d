#pragma once
// The shop server's bookable resources and their bookings, kept in the tables "resources" and
// "bookings" (the database reset wipes the bookings):
//   GET    "/api/resources" paged by "limit" ("is_active", "resource_type", "search"), in display order
//   POST   "/api/resources", PUT "/api/resources/:id" (only the keys sent change),
//   DELETE "/api/resources/:id" ("force"; without it a resource with live bookings is refused, 409)
//   GET    "/api/bookings" paged by "limit" ("resource_id", "status", "date", "start_date", "end_date")
//   POST   "/api/bookings", PUT "/api/bookings/:id", DELETE "/api/bookings/:id" (a cancellation)
// Every role reads the resources and may change a resource's "metadata" alone (the resource
// timer); the rest is for the management. A booking that overlaps a live one (neither cancelled
// nor a no-show) of its resource is refused with 409. Times are answered as UTC instants; a time
// sent without a zone is the shop's wall-clock time; "date" and "bookings_today" count shop days.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class BookingRoutes final
{
public:
    BookingRoutes() = delete;

    static void install(StandinServer &server);
};

} // namespace standin
