/*
 * Turns a label's settings and texts into a TSPL program held in one string. Each kind's function
 * works out its bar height from the label's height, then passes tsplDocument a callback that gives
 * the lines of one column. tsplDocument writes the stock commands, calls the callback for each
 * column from 0 upwards and closes with the print command. SIZE and GAP are in millimetres, while
 * TEXT and BARCODE positions and bar heights are in printer dots. The callbacks capture locals by
 * reference, which works because tsplDocument runs them before it returns.
 */
#include "printing/label_tspl.h"

#include "utils/ean13_helper.h"
#include "utils/number_format.h"

#include <QStringList>

#include <functional>

namespace {

// QString::number writes no group separators, so 1234 stays "1234"; a comma inside a number would
// split it into two TSPL parameters.
QString tsplNumber(qint64 value)
{
    return QString::number(value);
}

QString tsplQuoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// After the font come rotation 0 and a scale of 1 by 1, so the size on the label depends on the
// font name alone.
QString tsplText(qint64 x, qint64 y, const QString &font, const QString &content)
{
    return QStringLiteral("TEXT ") + tsplNumber(x) + u',' + tsplNumber(y) + u',' + tsplQuoted(font)
        + QStringLiteral(",0,1,1,") + tsplQuoted(content);
}

// After the height, 1 prints the readable text with the bars, 0 is the rotation, and 2,2 are the
// narrow and wide bar widths in dots.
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

// Any fraction of a millimetre is dropped here, before positions are worked out, so the SIZE line
// and the columns rest on the same whole numbers.
TsplSize tsplSize(const LabelPrinterSettings &settings)
{
    return { qint64(settings.labelWidthMm()), qint64(settings.labelHeightMm()) };
}

// How a kind's stock is announced: its size in whole millimetres, the gap, and whether an
// empty line follows "CLS".
struct TsplFrame
{
    TsplSize size;
    // Must equal the gap used in the kind's own column step: weightText passes 3 and steps by w +
    // 3. If the two differ, each further column drifts away from its label.
    qint64 gap = 4;
    bool spaceAfterClear = true;
};

// The frame every kind shares around its columns' lines.
QString tsplDocument(
    const LabelPrinterSettings &settings, const std::function<QStringList(int column)> &columnLines, TsplFrame frame)
{
    const int columns = settings.columns;
    const TsplSize size = frame.size;
    // The width covers the whole row, with gaps only between labels: three columns of 32 mm with a
    // gap of 4 give 3 * 36 - 4 = 104 mm. This needs at least one column.
    QStringList lines {
        QStringLiteral("SIZE ") + tsplNumber(columns * (size.w + frame.gap) - frame.gap) + QStringLiteral(" mm, ")
            + tsplNumber(size.h) + QStringLiteral(" mm"),
        QStringLiteral("GAP ") + tsplNumber(frame.gap) + QStringLiteral(" mm, 0 mm"),
        QStringLiteral("DIRECTION 0"),
        QStringLiteral("CLS"),
    };
    if (frame.spaceAfterClear)
        lines << QString();
    for (int k = 0; k < columns; ++k) {
        lines << columnLines(k);
        if (k + 1 < columns)
            lines << QString();
    }
    lines << QString() << QStringLiteral("PRINT 1");
    // join puts line feeds only between lines, so the last one is added by hand to end the PRINT
    // command.
    return lines.join(u'\n') + u'\n';
}

} // namespace

// The result never exceeds 25 UTF-16 units: 25 stay as they are, 26 become 22 plus the dots. Thai
// vowel and tone marks count as units of their own.
QString LabelTspl::cut(const QString &text)
{
    return text.size() > 25 ? text.left(22) + QStringLiteral("...") : text;
}

QString LabelTspl::productText(
    const QString &productName, const QString &barcode, double price, const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    // The bar height follows the label's height: 30 mm gives 67.275, cut to 67 dots. The bars then
    // run from 30 to 97 and the price stands at 137.
    const qint64 b = qint64(double(size.h) * 0.65 * 4 * 0.75 * 1.15);
    return tsplDocument(settings,
        [&](int k) {
            const qint64 x = 8 * (size.w + 4) * k - 10;
            return QStringList { tsplText(x, 8, QStringLiteral("3"), cut(productName)),
                tsplBarcode(x, 30, QStringLiteral("128"), b, barcode),
                tsplText(x, b + 70, QStringLiteral("3"), tsplPrice(price)) };
        },
        { size });
}

QString LabelTspl::packagingText(const QString &productName, const QString &barcode, const QString &packagingName,
    double price, const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    // For a 30 mm label this gives 45 dots, which puts the unit's name at 80 and the price at 105.
    // Both lines move down with a taller label.
    const qint64 b = qint64(double(size.h) * 0.5 * 4 * 0.75);
    return tsplDocument(settings,
        [&](int k) {
            const qint64 x = 8 * (size.w + 4) * k - 10;
            return QStringList { tsplText(x, 8, QStringLiteral("2"), cut(productName)),
                tsplBarcode(x, 30, QStringLiteral("128"), b, barcode),
                tsplText(x, b + 35, QStringLiteral("2"), cut(packagingName)),
                tsplText(x, b + 60, QStringLiteral("3"), tsplPrice(price)) };
        },
        { size });
}

QString LabelTspl::testText(const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    const qint64 y1 = qint64(0.35 * double(size.h));
    const qint64 y2 = qint64(double(size.h) * 0.55);
    return tsplDocument(settings,
        [&](int k) {
            const qint64 x = (size.w / 5) * 8 + (size.w + 4) * k * 8;
            return QStringList { tsplText(x, y1, QStringLiteral("3"), QStringLiteral("Hello Test")),
                tsplText(x, y2, QStringLiteral("3"), QStringLiteral("สวัสดี ทดสอบ")) };
        },
        { size });
}

QString LabelTspl::serialText(
    const QString &productName, const QString &barcode, const QString &serial, const LabelPrinterSettings &settings)
{
    const TsplSize size = tsplSize(settings);
    // The product's bars get slightly more height than the serial number's: 36 and 30 dots on a 30
    // mm label. The second barcode then starts at 86. Unlike the other kinds, the product name is
    // not shortened here.
    const qint64 b1 = qint64(0.3 * double(size.h) * 4);
    const qint64 b2 = qint64(double(size.h) * 0.25 * 4);
    return tsplDocument(settings,
        [&](int k) {
            const qint64 xt = size.w / 2 + k * (size.w + 4);
            const qint64 xb = k * (size.w + 4) + 10;
            return QStringList { tsplText(xt, 8, QStringLiteral("3"), productName),
                tsplBarcode(xb, 25, QStringLiteral("128"), b1, barcode),
                tsplText(xt, b1 + 35, QStringLiteral("2"), QStringLiteral("SN: ") + serial),
                tsplBarcode(xb, b1 + 50, QStringLiteral("128"), b2, serial) };
        },
        { size, 4, false });
}

QString LabelTspl::weightText(const QString &productName, const QString &weightBarcode, double totalPrice,
    double weightKg, const QString &printedAt, const LabelPrinterSettings &settings)
{
    // Scaling comes before the cut to whole millimetres, so 40 by 30 mm stock is announced as 30
    // by 22, not 22.5.
    const TsplSize size { qint64(settings.labelWidthMm() * 0.75), qint64(settings.labelHeightMm() * 0.75) };
    const qint64 b = qint64(double(size.h) * 0.42 * 4);
    const QString weight = EAN13Helper::formatWeight(weightKg);
    return tsplDocument(settings,
        [&](int k) {
            const qint64 x = 8 * (size.w + 3) * k + 8;
            return QStringList { tsplText(x, 6, QStringLiteral("4"), cut(productName)),
                tsplBarcode(x, 20, QStringLiteral("EAN13"), b, weightBarcode),
                tsplText(x, b + 48, QStringLiteral("5"), weight + QStringLiteral(" -")),
                tsplText(x + (weight.size() + 3) * 16, b + 48, QStringLiteral("6"), tsplPrice(totalPrice)),
                tsplText(x, b + 70, QStringLiteral("4"), printedAt),
                tsplText(x + 1, b + 70, QStringLiteral("4"), printedAt) };
        },
        { size, 3 });
}
