#include "utils/stock_view_texts.h"

#include "utils/number_format.h"

#include <QDateTime>
#include <cmath>

namespace stockview {

namespace {

QString text(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    return value.isUndefined() || value.isNull() ? QString() : shownValue(value);
}

} // namespace

double readDecimal(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const QString raw = value.isString() ? value.toString() : value.toVariant().toString();
    const double number = raw.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

QString formatNumber(const QJsonValue &value)
{
    return numfmt::formatFixed(readDecimal(value), 2);
}

double readTotal(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const qlonglong whole = value.toString().trimmed().toLongLong(&ok);
    return ok ? double(whole) : 0.0;
}

QString shownValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return numfmt::formatShortest(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return value.toVariant().toString();
}

QString formatDateTime(const QString &text)
{
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString alertStatusText(const QString &status)
{
    if (status == u"in_stock")
        return QStringLiteral("มีสต็อก");
    if (status == u"low_stock")
        return QStringLiteral("สต็อกต่ำ");
    if (status == u"out_of_stock")
        return QStringLiteral("สินค้าหมด");
    return status;
}

QString levelsStatusText(const QString &status)
{
    if (status == u"normal")
        return QStringLiteral("ปกติ");
    if (status == u"low_stock")
        return QStringLiteral("สต็อกต่ำ");
    if (status == u"out_of_stock")
        return QStringLiteral("สินค้าหมด");
    if (status == u"over_stock")
        return QStringLiteral("สต็อกมากเกินไป");
    return status;
}

QString productName(const QJsonObject &levels)
{
    return levels.contains(u"product_name") && !levels.value(u"product_name").isNull()
        ? text(levels, QStringLiteral("product_name"))
        : QStringLiteral("N/A");
}

QJsonArray stockLevels(const QJsonObject &levels)
{
    return levels.value(u"stock_levels").toArray();
}

QString locationName(const QJsonObject &location)
{
    return location.contains(u"location_name") && !location.value(u"location_name").isNull()
        ? text(location, QStringLiteral("location_name"))
        : QStringLiteral("N/A");
}

namespace {

QString quantityOf(const QJsonObject &location)
{
    const QJsonValue quantity = location.value(u"quantity");
    return quantity.isUndefined() || quantity.isNull() ? QStringLiteral("0") : shownValue(quantity);
}

QString totalOf(const QJsonObject &levels)
{
    const QJsonValue total = levels.value(u"total_stock");
    return total.isUndefined() || total.isNull() ? QStringLiteral("0") : shownValue(total);
}

} // namespace

QString alertLocationText(const QJsonArray &levels)
{
    if (levels.isEmpty())
        return QStringLiteral("ไม่มีข้อมูลสต็อก");
    if (levels.size() == 1) {
        const QJsonObject only = levels.at(0).toObject();
        return QStringLiteral("Stock Location: ") + locationName(only) + QStringLiteral("\nจำนวน: ") + quantityOf(only);
    }
    QString textOut = QStringLiteral("การกระจายสินค้าตาม Stock Location:\n");
    for (const QJsonValue &entry : levels) {
        const QJsonObject location = entry.toObject();
        textOut += QStringLiteral("• ") + locationName(location) + QStringLiteral(": ") + quantityOf(location) + u'\n';
    }
    return textOut;
}

QList<Line> alertLines(const QJsonObject &levels)
{
    QList<Line> lines;
    const QString barcode = text(levels, QStringLiteral("product_barcode"));
    if (!barcode.isEmpty())
        lines.append({ QStringLiteral("Barcode: "), barcode, false });
    lines.append({ QStringLiteral("จำนวนรวมทั้งหมด: "), totalOf(levels), true });
    lines.append({ QStringLiteral("ราคาขาย: ฿"), formatNumber(levels.value(u"price")), false });
    const QString status = text(levels, QStringLiteral("stock_status"));
    if (!status.isEmpty())
        lines.append({ QStringLiteral("สถานะ: "), alertStatusText(status), false });
    return lines;
}

QList<Line> levelsInfoRows(const QJsonObject &levels)
{
    QList<Line> rows;
    const QString barcode = text(levels, QStringLiteral("product_barcode"));
    if (!barcode.isEmpty())
        rows.append({ QStringLiteral("Barcode"), barcode, false });
    rows.append({ QStringLiteral("จำนวนรวมทั้งหมด"), totalOf(levels), true });
    const double total = readTotal(levels.value(u"total_stock"));
    const double cost = readDecimal(levels.value(u"cost"));
    const double price = readDecimal(levels.value(u"price"));
    rows.append({ QStringLiteral("ราคาทุน"),
        QStringLiteral("฿") + numfmt::formatGrouped(cost, 2) + QStringLiteral(" (ต้นทุนสินค้าในสต็อก: ฿")
            + numfmt::formatFixed(cost * total, 2) + u')',
        false });
    rows.append({ QStringLiteral("ราคาขาย"),
        QStringLiteral("฿") + numfmt::formatGrouped(price, 2) + QStringLiteral(" (มูลค่าสินค้าทั้งหมด: ฿")
            + numfmt::formatFixed(price * total, 2) + u')',
        false });
    const QString status = text(levels, QStringLiteral("stock_status"));
    if (!status.isEmpty())
        rows.append({ QStringLiteral("สถานะสต็อก"), levelsStatusText(status.toLower()), false });
    return rows;
}

} // namespace stockview
