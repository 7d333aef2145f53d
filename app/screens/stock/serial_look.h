#pragma once
// How both serial-number pages show a serial number's state: its text, colour and icon, and the
// dates they write (dd/MM/yyyy, with the time as dd/MM/yyyy HH:mm).
#include "models/stock/serial_number.h"

#include <QDateTime>
#include <QRgb>
#include <QString>

namespace seriallook {

struct StatusLook
{
    QString text;
    QRgb color = 0;
    QString icon;
};
StatusLook statusLook(SerialStatus status);
QString day(const QDateTime &time);
QString dayAndTime(const QDateTime &time);
// "📦 รับเข้า: PO-1 (05/01/2025)" when the entry has both the order number and date; else empty.
QString inboundLine(const SerialNumber &serial);
// "🛒 ขายออก: INV-1 (06/02/2025)" when the entry has both the bill number and date; else empty.
QString outboundLine(const SerialNumber &serial);

} // namespace seriallook
