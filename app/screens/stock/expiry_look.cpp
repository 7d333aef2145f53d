/*
 * Turns an expiry band or a number of days into the colour and Thai text that the expiry pages
 * show. Each function works from its arguments alone, and cardTag builds on cardLabel after asking
 * expiry::bandOf for the band.
 */
#include "screens/stock/expiry_look.h"

#include "theme/app_theme.h"

#include <cstdlib>

namespace expirylook {

// Expired and critical share the danger colour, so only the label can tell them apart. The return
// after the switch serves normal and a value outside the enum.
QRgb colorOf(expiry::Band band)
{
    switch (band) {
    case expiry::Band::expired:
    case expiry::Band::critical:
        return AppTheme::kDanger;
    case expiry::Band::warning:
        return AppTheme::kWarning;
    case expiry::Band::normal:
        break;
    }
    return AppTheme::kSuccess;
}

QString cardLabel(expiry::Band band)
{
    switch (band) {
    case expiry::Band::expired:
        return QStringLiteral("หมดอายุแล้ว");
    case expiry::Band::critical:
    case expiry::Band::warning:
        return QStringLiteral("ใกล้หมดอายุ");
    case expiry::Band::normal:
        break;
    }
    return QStringLiteral("ปกติ");
}

QString reportLabel(expiry::Band band)
{
    switch (band) {
    case expiry::Band::expired:
        return QStringLiteral("หมดอายุแล้ว");
    case expiry::Band::critical:
        return QStringLiteral("วิกฤต");
    case expiry::Band::warning:
        return QStringLiteral("เตือน");
    case expiry::Band::normal:
        break;
    }
    return QStringLiteral("ปกติ");
}

QString cardTag(qint64 days)
{
    const QString label = cardLabel(expiry::bandOf(days));
    // Day 0 still counts as days left, giving "(0 วันเหลือ)". Below 0 the sign is dropped, since
    // the words already say it is past: -2 gives "(2 วันที่แล้ว)".
    if (days >= 0)
        return label + QStringLiteral(" (") + QString::number(days) + QStringLiteral(" วันเหลือ)");
    return label + QStringLiteral(" (") + QString::number(std::llabs(days)) + QStringLiteral(" วันที่แล้ว)");
}

QString reportDays(qint64 days)
{
    if (days >= 0)
        return QString::number(days);
    return QString::number(std::llabs(days)) + QStringLiteral(" วันที่แล้ว");
}

QString productName(const ProductExpiration &lot)
{
    return lot.productName ? *lot.productName : QStringLiteral("Product #") + QString::number(lot.productId);
}

} // namespace expirylook
