#pragma once
// What the day timeline and the month schedule show alike: a booking's status colour and its
// read-only details dialog, and a failed load's message.
#include "models/bookings/booking.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace bookingdetails {

// Green confirmed, blue completed, red cancelled, grey no-show, orange for any other.
QRgb statusColor(const QString &status);

// Opens the details of `booking` over `parent` ("การจอง #" and its number; resource, customer,
// telephone, `timeText`, duration, status; its services and notes; "ปิด"). Deleted when closed.
void show(QWidget *parent, const Booking &booking, const QString &timeText);

// Waits for `load` and shows the message it ends with as a red snack bar, while `page` is open.
QCoro::Task<void> showFailure(QWidget *page, QCoro::Task<std::optional<QString>> load);

} // namespace bookingdetails
