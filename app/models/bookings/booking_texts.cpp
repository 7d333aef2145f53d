/*
 * Turns a booking into short display texts, taking hours from localStart() and localEnd() so that
 * both spans read the same clock. A status it doesn't know or a missing customer falls back to a
 * text, never an error.
 */
#include "models/bookings/booking_texts.h"

namespace bookingtext {

QString status(const QString &status)
{
    if (status == u"pending")
        return QStringLiteral("รอยืนยัน");
    if (status == u"confirmed")
        return QStringLiteral("ยืนยันแล้ว");
    if (status == u"completed")
        return QStringLiteral("เสร็จสิ้น");
    if (status == u"cancelled")
        return QStringLiteral("ยกเลิก");
    if (status == u"no_show")
        return QStringLiteral("ไม่มาตามนัด");
    return status;
}

QString customer(const Booking &booking, const QString &none)
{
    return booking.customer ? booking.customer->name : none;
}

QString span(const Booking &booking)
{
    return booking.localStart().toString(u"HH:mm") + QStringLiteral(" - ") + booking.localEnd().toString(u"HH:mm");
}

QString daySpan(const Booking &booking)
{
    // The end carries no day: a booking from 23:00 to 01:00 ends in "23:00 - 01:00" after the
    // first date.
    return booking.localStart().toString(u"dd/MM/yyyy HH:mm") + QStringLiteral(" - ")
        + booking.localEnd().toString(u"HH:mm");
}

} // namespace bookingtext
