#pragma once
// The texts and colours of the stock report's views: a stock status's label and colour, money
// ("฿" and two decimals, no grouping), the quantities of product lines and of groups, the report's
// date and time, the page line and the location summary the location form shows.
#include "models/stock/stock_location_report.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRgb>
#include <QString>

namespace stockreport {

struct StatusLook
{
    QString label;
    QRgb color = 0;
};
// "normal" ปกติ green, "low_stock" สต็อกต่ำ orange, "out_of_stock" หมดสต็อก red, "over_stock"
// สต็อกเกิน blue; any other text ไม่ทราบ grey.
StatusLook statusLook(const QString &status);
QString money(double amount);
QString lineQuantity(const StockLocationProduct &product);
QString groupQuantity(double quantity);
// Day/month/four-digit year and hour:minute, day and month unpadded, as the time was read.
QString dateTime(const QDateTime &time);
// "หน้า 2 / 5 (230 รายการ)".
QString pageLine(int currentPage, int totalPages, int totalRecords);
// The location form's summary: the server's figures for the whole location but the quantity,
// which is the sum of the page's lines.
QJsonObject locationSummary(const StockLocationReport &report);

} // namespace stockreport
