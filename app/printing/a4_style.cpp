/*
 * Builds the look the A4 documents have in common: three colours from the theme colour, a font
 * face from the asset folder, and the text forms of amounts, dates, names and the customer box.
 * Making a style derives the colours first and then settles on a face, falling back to the default
 * one when needed. Loaded faces are remembered for the whole process and shared by later styles.
 */
#include "printing/a4_style.h"

#include "core/console_log.h"
#include "printing/pdf_device.h"
#include "utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("ReceiptPdfService") };

// The family of a font file, registered once per process; empty when the file does not load.
QString familyOfFile(const QString &path)
{
    // Only successes are stored, so a file that failed to load is tried again on the next call.
    // The hash has no lock of its own here, so callers must not enter from two threads at once.
    static QHash<QString, QString> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.constEnd())
        return *found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Qt returns -1 for data it cannot use as a font; that case and a font without families both
    // end in the empty result below.
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return QString();
    loaded.insert(path, families.constFirst());
    // Reached once per path, since later calls return from the hash above.
    PdfDevice::addFontFile(path);
    return families.constFirst();
}

QString fontPath(const QString &assetRoot, const QString &name)
{
    return QDir(assetRoot).filePath(QStringLiteral("assets/fonts/") + name + QStringLiteral("-Regular.ttf"));
}

// Moves a component nine tenths of the way to white and drops the fraction: 0 gives 229.5, stored
// as 229, and 255 stays 255.
int tintOf(int c)
{
    return int(c + (255 - c) * 0.9);
}

// Darkens a component to six tenths, again dropping the fraction: 128 gives 76.8, stored as 76.
int shadeOf(int c)
{
    return int(c * 0.6);
}

} // namespace

// Checks the colour before touching `style`, so a failure leaves it unchanged.
void A4Style::deriveColors(const A4ReceiptConfig &config, A4Style &style)
{
    const std::optional<QRgb> rgb = config.themeRgb();
    if (!rgb)
        throw std::runtime_error(
            QStringLiteral("the theme colour \"%1\" is not a hexadecimal colour").arg(config.themeColor).toStdString());
    style.theme = QColor::fromRgb(*rgb);
    const int r = qRed(*rgb);
    const int g = qGreen(*rgb);
    const int b = qBlue(*rgb);
    style.tint = QColor(tintOf(r), tintOf(g), tintOf(b));
    style.shade = QColor(shadeOf(r), shadeOf(g), shadeOf(b));
}

A4Style A4Style::make(
    const A4ReceiptConfig &config, const QString &assetRoot, const QString &notThaiSuffix, const QString &loadedPrefix)
{
    A4Style style;
    // Comes before the font work, so a bad colour fails without loading any file.
    deriveColors(config, style);
    QString name = config.fontFamily;
    if (!kThaiFonts.contains(name)) {
        kLog.warning(QStringLiteral("Font ") + name + notThaiSuffix);
        name = kFallbackFont;
    }
    QString family = familyOfFile(fontPath(assetRoot, name));
    // The second attempt is skipped when the fallback itself has just failed, as it would read the
    // same file again.
    if (family.isEmpty() && name != kFallbackFont) {
        kLog.warning(QStringLiteral("Could not load font ") + name + QStringLiteral(", using NotoSansThai"));
        name = kFallbackFont;
        family = familyOfFile(fontPath(assetRoot, name));
    }
    if (family.isEmpty())
        throw std::runtime_error("the font assets/fonts/NotoSansThai-Regular.ttf could not be loaded");
    // `name` is by now the face really in use, which may differ from the configured one. An empty
    // prefix means no log line.
    if (!loadedPrefix.isEmpty())
        kLog.given(loadedPrefix + name);
    style.fontName = name;
    style.families = QStringList { family, QStringLiteral("Noto Sans") };
    return style;
}

QString A4Style::loadFace(const QString &assetRoot, const QString &name)
{
    return familyOfFile(fontPath(assetRoot, name));
}

QString A4Style::amount(double value)
{
    return numfmt::formatGrouped(value, 2);
}

QString A4Style::dateTime(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Like dateTime(), prints the value in the zone it carries; callers convert to shop time
// beforehand.
QString A4Style::date(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy"));
}

QString A4Style::signatureName(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return QStringLiteral("(..................)");
    return QStringLiteral("(") + *name + QStringLiteral(")");
}

QList<PdfSpan> A4Style::customerLines(const PdfCanvas &canvas, const A4Party &customer) const
{
    QList<PdfSpan> lines { { QStringLiteral("ข้อมูลลูกค้า"), canvas.font(10, true), shade } };
    const QFont line = canvas.font(8);
    const auto present = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
    // The name decides alone: without it the phone, tax number and address are not printed even if
    // they are present.
    if (!present(customer.name)) {
        lines << PdfSpan { QStringLiteral("-"), line, kGrey };
        return lines;
    }
    lines << PdfSpan { QStringLiteral("ลูกค้า: ") + *customer.name, line, Qt::black };
    if (present(customer.phone))
        lines << PdfSpan { QStringLiteral("โทร: ") + *customer.phone, line, Qt::black };
    if (present(customer.taxId))
        lines << PdfSpan { QStringLiteral("เลขผู้เสียภาษี: ") + *customer.taxId, line, Qt::black };
    if (present(customer.address))
        lines << PdfSpan { QStringLiteral("ที่อยู่: ") + *customer.address, line, Qt::black };
    return lines;
}
