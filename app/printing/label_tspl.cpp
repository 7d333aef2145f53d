#include "printing/label_tspl.h"

#include "utils/number_format.h"

#include <QStringList>

#include <functional>

namespace {

QString tsplNumber(qint64 value)
{
    return QString::number(value);
}

QString tsplQuoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

QString tsplText(qint64 x, qint64 y, const QString &font, const QString &content)
{
    return QStringLiteral("TEXT ") + tsplNumber(x) + u',' + tsplNumber(y) + u',' + tsplQuoted(font)
        + QStringLiteral(",0,1,1,") + tsplQuoted(content);
}

QString tsplBarcode(qint64 x, qint64 y, const QString &type, qint64 height, const QString &content)
{
    return QStringLiteral("BARCODE ") + tsplNumber(x) + u',' + tsplNumber(y) + u',' + tsplQuoted(type) + u','
        + tsplNumber(height) + QStringLiteral(",1,0,2,2,") + tsplQuoted(content);
}

QString tsplPrice(double price)
{
    return numfmt::formatFixed(price, 2) + QStringLiteral(" THB");
}

struct TsplSize
{
    qint64 w = 0;
    qint64 h = 0;
};

TsplSize tsplSize(const LabelPrinterSettings &settings)
{
    return { qint64(settings.labelWidthMm()), qint64(settings.labelHeightMm()) };
}

// The frame every kind shares around its columns' lines.
QString tsplDocument(const LabelPrinterSettings &settings, const std::function<QStringList(int column)> &columnLines)
{
    const TsplSize size = tsplSize(settings);
    const int columns = settings.columns;
    QStringList lines {
        QStringLiteral("SIZE ") + tsplNumber(columns * (size.w + 4) - 4) + QStringLiteral(" mm, ") + tsplNumber(size.h)
            + QStringLiteral(" mm"),
        QStringLiteral("GAP 4 mm, 0 mm"),
        QStringLiteral("DIRECTION 0"),
        QStringLiteral("CLS"),
        QString(),
    };
    for (int k = 0; k < columns; ++k) {
        lines << columnLines(k);
        if (k + 1 < columns)
            lines << QString();
    }
    lines << QString() << QStringLiteral("PRINT 1");
    return lines.join(u'\n') + u'\n';
}

} // namespace

QString LabelTspl::cut(const QString &text)
{
    return text.size() > 25 ? text.left(22) + QStringLiteral("...") : text;
}

QString LabelTspl::productText(
    const QString &productName, const QString &barcode, double price, const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    const qint64 b = qint64(double(size.h) * 0.65 * 4 * 0.75 * 1.15);
    return tsplDocument(settings, [&](int k) {
        const qint64 x = 8 * (size.w + 4) * k - 10;
        return QStringList { tsplText(x, 8, QStringLiteral("3"), cut(productName)),
            tsplBarcode(x, 30, QStringLiteral("128"), b, barcode),
            tsplText(x, b + 70, QStringLiteral("3"), tsplPrice(price)) };
    });
}

QString LabelTspl::packagingText(const QString &productName, const QString &barcode, const QString &packagingName,
    double price, const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    const qint64 b = qint64(double(size.h) * 0.5 * 4 * 0.75);
    return tsplDocument(settings, [&](int k) {
        const qint64 x = 8 * (size.w + 4) * k - 10;
        return QStringList { tsplText(x, 8, QStringLiteral("2"), cut(productName)),
            tsplBarcode(x, 30, QStringLiteral("128"), b, barcode),
            tsplText(x, b + 35, QStringLiteral("2"), cut(packagingName)),
            tsplText(x, b + 60, QStringLiteral("3"), tsplPrice(price)) };
    });
}

QString LabelTspl::testText(const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    const qint64 y1 = qint64(0.35 * double(size.h));
    const qint64 y2 = qint64(double(size.h) * 0.55);
    return tsplDocument(settings, [&](int k) {
        const qint64 x = (size.w / 5) * 8 + (size.w + 4) * k * 8;
        return QStringList { tsplText(x, y1, QStringLiteral("3"), QStringLiteral("Hello Test")),
            tsplText(x, y2, QStringLiteral("3"), QStringLiteral("สวัสดี ทดสอบ")) };
    });
}
