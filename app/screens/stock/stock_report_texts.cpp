/*
 * Turns stock figures and status codes into display texts, colours and a small JSON summary. The
 * functions share no state and can be called in any order; number formatting is left to numfmt.
 */
#include "screens/stock/stock_report_texts.h"

#include "theme/app_theme.h"
#include "utils/number_format.h"

namespace stockreport {

// The match is exact and case-sensitive, so an empty or differently cased code gets the last, grey
// look.
StatusLook statusLook(const QString &status)
{
    if (status == u"normal")
        return { QStringLiteral("ปกติ"), AppTheme::kSuccess };
    if (status == u"low_stock")
        return { QStringLiteral("สต็อกต่ำ"), AppTheme::kWarning };
    if (status == u"out_of_stock")
        return { QStringLiteral("หมดสต็อก"), AppTheme::kDanger };
    if (status == u"over_stock")
        return { QStringLiteral("สต็อกเกิน"), AppTheme::kPrimary };
    return { QStringLiteral("ไม่ทราบ"), AppTheme::kTextHint };
}

QString money(double amount)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(amount, 2);
}

QString lineQuantity(const StockLocationProduct &product)
{
    return numfmt::formatQuantity(product.currentQuantity, product.isWeight);
}

// A group total carries no weight flag, so it is formatted as pieces.
QString groupQuantity(double quantity)
{
    return numfmt::formatQuantity(quantity, false);
}

// No time zone conversion: 5 March 2024, 09:07 gives "5/3/2024 09:07".
QString dateTime(const QDateTime &time)
{
    return QString::number(time.date().day()) + u'/' + QString::number(time.date().month()) + u'/'
        + QString::number(time.date().year()) + u' ' + time.toString(QStringLiteral("HH:mm"));
}

QString pageLine(int currentPage, int totalPages, int totalRecords)
{
    return QStringLiteral("หน้า %1 / %2 (%3 รายการ)").arg(currentPage).arg(totalPages).arg(totalRecords);
}

QJsonObject locationSummary(const StockLocationReport &report)
{
    // Weighed and counted lines add up together: 3, 2.5 and 10 give 15.5; no lines give 0.
    double quantity = 0.0;
    for (const StockLocationProduct &product : report.products)
        quantity += product.currentQuantity;
    return QJsonObject { { QStringLiteral("totalProducts"), report.summary.totalProducts },
        { QStringLiteral("totalQuantity"), quantity },
        { QStringLiteral("totalValueAtCost"), report.summary.totalValueAtCost },
        { QStringLiteral("totalValueAtPrice"), report.summary.totalValueAtPrice },
        { QStringLiteral("lowStockCount"), report.summary.productsLowStock },
        { QStringLiteral("outOfStockCount"), report.summary.productsOutOfStock } };
}

} // namespace stockreport
