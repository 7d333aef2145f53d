#pragma once
// How the day timeline and the month schedule word a booking: its status, its customer, and its
// span in local time (where a zoned time is read, as the other booking screens read it).
#include "models/bookings/booking.h"

#include <QString>

namespace bookingtext {

// The details' words for a status, any other as it is.
QString status(const QString &status);
// The customer's name, or `none` for a booking without one.
QString customer(const Booking &booking, const QString &none);
// "09:00 - 10:30".
QString span(const Booking &booking);
// "16/12/2026 09:00 - 10:30": the start's day as well.
QString daySpan(const Booking &booking);

} // namespace bookingtext
