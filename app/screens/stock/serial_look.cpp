/*
 * Turns a serial number's status, dates and movements into what the serial-number pages display.
 * The inbound and outbound lines are built on day, and come back empty when a part is absent,
 * which callers use as the sign to leave the line out.
 */
#include "screens/stock/serial_look.h"

#include "theme/app_theme.h"

namespace seriallook {

StatusLook statusLook(SerialStatus status)
{
    switch (status) {
    case SerialStatus::complete:
        return { QStringLiteral("สมบูรณ์ (มีทั้งต้นทางและปลายทาง)"), AppTheme::kSuccess, QStringLiteral("check_circle") };
    case SerialStatus::inStock:
        return { QStringLiteral("อยู่ในสต็อก (รับเข้ามาแล้ว ยังไม่ขาย)"), AppTheme::kPrimary, QStringLiteral("warehouse") };
    case SerialStatus::soldOnly:
        return { QStringLiteral("ขายออกไปแล้ว (ยังไม่รู้ที่มา)"), AppTheme::kWarning, QStringLiteral("shopping_cart") };
    case SerialStatus::unknown:
        break;
    }
    // Reached for unknown and for a value outside the enum, so a caller gets a text, colour and
    // icon in either case.
    return { QStringLiteral("ไม่ทราบสถานะ"), AppTheme::kTextHint, QStringLiteral("help_outline") };
}

QString day(const QDateTime &time)
{
    // An invalid time gives an empty string, as QDateTime::toString does.
    return time.toString(QStringLiteral("dd/MM/yyyy"));
}

QString dayAndTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString inboundLine(const SerialNumber &serial)
{
    // Both optionals are checked before they are dereferenced below. An order number without its
    // date gives no line at all, not half of one.
    if (!serial.purchaseOrderNumber || !serial.purchaseOrderDate)
        return {};
    return QStringLiteral("📦 รับเข้า: ") + *serial.purchaseOrderNumber + QStringLiteral(" (")
        + day(*serial.purchaseOrderDate) + u')';
}

QString outboundLine(const SerialNumber &serial)
{
    if (!serial.billNumber || !serial.salesDate)
        return {};
    return QStringLiteral("🛒 ขายออก: ") + *serial.billNumber + QStringLiteral(" (")
        + day(*serial.salesDate) + u')';
}

} // namespace seriallook
