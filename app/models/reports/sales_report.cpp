/*
 * Turns the server's sales-report JSON into plain structs and decides how a grouping's rows are
 * shown. SalesReport::fromJson is the way in for parsing: it passes the nested objects to the
 * other fromJson functions and collects the items. On the display side columnsFor picks the
 * columns of a grouping, and heading, isNumeric and cellText then answer for one column at a time.
 * These functions share no changing state, but a new column has to be handled in each of them.
 */
#include "models/reports/sales_report.h"

#include "utils/number_format.h"

using namespace reportfields;

namespace {

// Keeps "no value" apart from a text: QJsonObject::value gives Undefined for a missing key, and
// that and an explicit null both become nullopt before anyText is asked.
std::optional<QString> anyMaybeText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return anyText(value);
}

} // namespace

SalesReportPeriod SalesReportPeriod::fromJson(const QJsonObject &json)
{
    // The braces fill the struct by position, and both members have the same type, so swapping the
    // two reads would compile and exchange the dates silently.
    return { maybeText(json, QStringLiteral("start_date")), maybeText(json, QStringLiteral("end_date")) };
}

SalesReportSummary SalesReportSummary::fromJson(const QJsonObject &json)
{
    SalesReportSummary s;
    s.totalSales = amount(json, QStringLiteral("total_sales"));
    s.totalTax = maybeAmount(json, QStringLiteral("total_tax"));
    s.totalTransactions = count(json, QStringLiteral("total_transactions"));
    s.averagePerGroup = amount(json, QStringLiteral("average_per_group"));
    return s;
}

SalesReportDataItem SalesReportDataItem::fromJson(const QJsonObject &json)
{
    SalesReportDataItem item;
    item.groupKey = anyMaybeText(json, QStringLiteral("group_key"));
    // A missing or null label becomes an empty QString, while the group key stays nullopt in the
    // same case.
    item.label = anyMaybeText(json, QStringLiteral("label")).value_or(QString());
    item.transactionCount = count(json, QStringLiteral("transaction_count"));
    item.totalSubtotal = maybeAmount(json, QStringLiteral("total_subtotal"));
    item.totalTax = maybeAmount(json, QStringLiteral("total_tax"));
    item.totalSales = amount(json, QStringLiteral("total_sales"));
    item.totalReceived = maybeAmount(json, QStringLiteral("total_received"));
    item.totalChange = maybeAmount(json, QStringLiteral("total_change"));
    item.averageSale = maybeAmount(json, QStringLiteral("average_sale"));
    item.barcode = maybeText(json, QStringLiteral("barcode"));
    item.totalQuantity = maybeAmount(json, QStringLiteral("total_quantity"));
    item.averagePrice = maybeAmount(json, QStringLiteral("average_price"));
    item.phone = maybeText(json, QStringLiteral("phone"));
    return item;
}

SalesReport SalesReport::fromJson(const QJsonObject &json)
{
    SalesReport report;
    report.reportType = maybeText(json, QStringLiteral("report_type"));
    report.groupBy = maybeText(json, QStringLiteral("group_by"));
    report.period = SalesReportPeriod::fromJson(object(json, QStringLiteral("period")));
    report.summary = SalesReportSummary::fromJson(object(json, QStringLiteral("summary")));
    // Items are appended as they come, with no sorting or merging, so the row order is that of the
    // array.
    for (const QJsonObject &item : objects(json, QStringLiteral("data")))
        report.data.append(SalesReportDataItem::fromJson(item));
    return report;
}

namespace salesreport {

QStringList groupings()
{
    return { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("weekday"), QStringLiteral("hour"),
        QStringLiteral("product"), QStringLiteral("customer") };
}

QString groupingLabel(const QString &groupBy)
{
    // Matched to groupings() by position: "month" is at index 1 there and takes the caption at
    // index 1 here. Adding or moving a grouping means changing both lists alike, or captions shift
    // and at() can run past the end.
    static const QStringList labels { QStringLiteral("วัน"), QStringLiteral("เดือน"), QStringLiteral("วันในสัปดาห์"),
        QStringLiteral("ชั่วโมง"), QStringLiteral("สินค้า"), QStringLiteral("ลูกค้า") };
    const qsizetype at = groupings().indexOf(groupBy);
    // An unknown grouping is shown as its raw key.
    return at < 0 ? groupBy : labels.at(at);
}

QList<SalesReportColumn> columnsFor(const QString &groupBy)
{
    using C = SalesReportColumn;
    // The order of each list is the order on display. Barcode, quantity and average price belong
    // to product items and phone to customer items; the time groupings and an unknown one share
    // the short list at the end.
    if (groupBy == u"product")
        return { C::group, C::barcode, C::quantity, C::averagePrice, C::sales, C::bills };
    if (groupBy == u"customer")
        return { C::group, C::phone, C::sales, C::bills };
    return { C::group, C::sales, C::bills };
}

QString heading(SalesReportColumn column, const QString &groupBy)
{
    switch (column) {
    case SalesReportColumn::group:
        return groupBy == u"product" ? QStringLiteral("สินค้า")
            : groupBy == u"customer" ? QStringLiteral("ลูกค้า")
                                     : QStringLiteral("วัน/เดือน");
    case SalesReportColumn::barcode:
        return QStringLiteral("บาร์โค้ด");
    case SalesReportColumn::phone:
        return QStringLiteral("เบอร์โทร");
    case SalesReportColumn::quantity:
        return QStringLiteral("จำนวนขาย");
    case SalesReportColumn::averagePrice:
        return QStringLiteral("ราคาเฉลี่ย");
    case SalesReportColumn::sales:
        return QStringLiteral("ยอดขาย");
    case SalesReportColumn::bills:
        return QStringLiteral("จำนวนบิล");
    }
    // The switch has no default, so compilers that check enum switches can point out a column
    // added without a heading. This return serves only a value outside the enumerators.
    return {};
}

bool isNumeric(SalesReportColumn column)
{
    // A barcode or phone number counts as text here although it may consist of digits.
    return column == SalesReportColumn::quantity || column == SalesReportColumn::averagePrice
        || column == SalesReportColumn::sales || column == SalesReportColumn::bills;
}

// The caller chooses the money format through a plain function pointer, so a lambda with captures
// does not fit. It is applied to the average price and the sales only; quantity and bill count
// have their own formats.
QString cellText(const SalesReportDataItem &item, SalesReportColumn column, QString (*money)(double))
{
    const QString dash = QStringLiteral("-");
    switch (column) {
    case SalesReportColumn::group:
        return item.label;
    case SalesReportColumn::barcode:
        return item.barcode.value_or(dash);
    case SalesReportColumn::phone:
        return item.phone.value_or(dash);
    case SalesReportColumn::quantity:
        // Tests whether a quantity is present, not its value, so a real 0 is formatted as a number
        // and only an absent one gives the dash.
        return item.totalQuantity ? numfmt::formatGroupedUpTo(*item.totalQuantity, 2) : dash;
    case SalesReportColumn::averagePrice:
        return item.averagePrice ? money(*item.averagePrice) : dash;
    case SalesReportColumn::sales:
        return money(item.totalSales);
    case SalesReportColumn::bills:
        return QString::number(item.transactionCount);
    }
    return {};
}

} // namespace salesreport
