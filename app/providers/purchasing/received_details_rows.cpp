/*
 * Turns the loosely typed JSON rows of a goods receipt into display texts and sums. Each numeric
 * field goes through number(), so a row with missing or malformed values still gives a complete
 * Row.
 */
#include "providers/purchasing/received_details_rows.h"

#include "utils/number_format.h"

#include <cmath>

double receiveddetails::number(const QJsonValue &value)
{
    double result = 0;
    if (value.isDouble()) {
        result = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        result = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            result = 0;
    }
    return std::isfinite(result) ? result : 0.0;
}

receiveddetails::Row receiveddetails::rowOf(const QJsonObject &row)
{
    // Only a JSON true counts as weighed; 1 or "true" does not.
    const bool weighed = row.value(u"is_weight") == QJsonValue(true);
    const QString unit = weighed ? QStringLiteral(" kg") : QString();
    Row shown;
    const QJsonValue name = row.value(u"product_name");
    shown.productName = name.isString() ? name.toString() : QStringLiteral("ไม่ระบุชื่อสินค้า");
    shown.ordered = numfmt::formatQuantity(number(row.value(u"ordered_quantity")), weighed) + unit;
    const double received = number(row.value(u"received_quantity"));
    shown.received = numfmt::formatQuantity(received, weighed) + unit;
    shown.unitPrice = number(row.value(u"unit_price"));
    // Not rounded: "1.5" received at 40 gives 60.
    shown.value = received * shown.unitPrice;
    return shown;
}

QString receiveddetails::receivedTotalText(const QList<QJsonObject> &rows)
{
    double total = 0;
    for (const QJsonObject &row : rows)
        total += number(row.value(u"received_quantity"));
    return numfmt::formatFixed(total, 3) + QStringLiteral(" รายการ");
}
