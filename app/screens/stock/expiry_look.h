#pragma once
// How the expiry pages show a lot's band: the management card's label and the report's, the
// band's colour, and the days text ("3" or "2 วันที่แล้ว").
#include "models/stock/product_expiration.h"

#include <QRgb>
#include <QString>

namespace expirylook {

QRgb colorOf(expiry::Band band);
// "หมดอายุแล้ว", "ใกล้หมดอายุ" (critical and warning) or "ปกติ".
QString cardLabel(expiry::Band band);
// "หมดอายุแล้ว", "วิกฤต", "เตือน" or "ปกติ".
QString reportLabel(expiry::Band band);
// The card's tag: "ใกล้หมดอายุ (3 วันเหลือ)" or "หมดอายุแล้ว (2 วันที่แล้ว)".
QString cardTag(qint64 days);
// The report's days column: "3", or "2 วันที่แล้ว" below 0.
QString reportDays(qint64 days);
// "Product #12" for a lot without a product name.
QString productName(const ProductExpiration &lot);

} // namespace expirylook
