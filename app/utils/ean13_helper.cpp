/*
 * Builds and checks the 13-digit code for a weighed item. generateWeightBarcode joins a two-digit
 * prefix, five product digits and five digits of grams, and calculateChecksum supplies the last
 * digit from those twelve. isValidEAN13 repeats that calculation, and debugBarcode cuts a code at
 * the same positions, so a change of layout has to reach both ends.
 */
#include "utils/ean13_helper.h"

#include "core/app_error.h"
#include "core/console_log.h"
#include "utils/number_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("EAN13Helper") };

bool isDigitChar(QChar c)
{
    // Only "0" to "9" pass. QChar::isDigit() would also accept Thai digits, for which subtracting
    // u'0' gives no digit value.
    return c >= u'0' && c <= u'9';
}

} // namespace

qint64 EAN13Helper::wholeGrams(double weightKg)
{
    // The limit keeps the product with 1000 well inside qint64. A larger weight gives 0, not the
    // largest barcode weight.
    if (!std::isfinite(weightKg) || std::abs(weightKg) > 1e12)
        return 0;
    // Rounded on the decimal the weight stands for: 0.0025 kg is 3 g, not the 2 g its binary
    // product with 1000 would give.
    return qint64(std::llround(numfmt::roundTo(weightKg, 3) * 1000.0));
}

QString EAN13Helper::_extractProductCode(const QString &productBarcode)
{
    QString digits;
    for (const QChar c : productBarcode)
        if (isDigitChar(c))
            digits.append(c);
    // "8850123456789" gives "56789", while "A12" has only two digits and is padded to "00012".
    if (digits.size() >= 5)
        return digits.right(5);
    return digits.rightJustified(5, u'0');
}

QString EAN13Helper::_formatWeightCode(double weightKg)
{
    // A negative weight becomes "00000", and 120 kg, or 120000 g, is held at "99999": a sixth
    // digit would break the twelve-digit length the checksum requires.
    const qint64 grams = std::clamp<qint64>(wholeGrams(weightKg), 0, kMaxGrams);
    return QString::number(grams).rightJustified(5, u'0');
}

QString EAN13Helper::generateWeightBarcode(const QString &productBarcode, const QString &prefix, double weightKg)
{
    // "7" becomes "07" and "215" becomes "21". The characters are not tested here;
    // calculateChecksum throws for one that is not a digit.
    const QString shopPrefix = prefix.size() < 2 ? prefix.rightJustified(2, u'0') : prefix.left(2);
    const QString product = _extractProductCode(productBarcode);
    const QString weight = _formatWeightCode(weightKg);
    const QString code = shopPrefix + product + weight;
    const int check = calculateChecksum(code);
    const QString barcode = code + QString::number(check);
    kLog.line(QStringLiteral("Generated weight barcode: ") + barcode + QStringLiteral(" (prefix: ") + shopPrefix
        + QStringLiteral(", product: ") + product + QStringLiteral(", weight: ") + weight
        + QStringLiteral(", checksum: ") + QString::number(check) + u')');
    return barcode;
}

int EAN13Helper::calculateChecksum(const QString &code)
{
    if (code.size() != 12)
        throw AppError(QStringLiteral("Exception: Barcode must be 12 digits for checksum calculation"));
    int sum = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (!isDigitChar(code[i]))
            throw AppError(QStringLiteral("Exception: FormatException: Invalid digit \"") + code[i]
                + QStringLiteral("\" in ") + code);
        // Weights alternate 1 and 3 from the left. For "210001201500" the even positions add up to
        // 5 and the odd ones to 7, so the sum is 5 + 21 = 26 and the check digit 4.
        sum += (code[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10;
}

bool EAN13Helper::isValidEAN13(const QString &code)
{
    // Length and digits are tested first, so the checksum call below cannot throw.
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(), isDigitChar))
        return false;
    return code[12].unicode() - u'0' == calculateChecksum(code.left(12));
}

QString EAN13Helper::formatWeight(double weightKg)
{
    return numfmt::formatFixed(weightKg, 3) + QStringLiteral(" กก.");
}

QString EAN13Helper::debugBarcode(const QString &code)
{
    if (code.size() != 13)
        return QStringLiteral("Invalid barcode length: ") + QString::number(code.size());
    const QString weight = code.mid(7, 5);
    const QStringList lines { QStringLiteral("EAN13 Debug:"), QStringLiteral("  Full: ") + code,
        QStringLiteral("  Prefix: ") + code.left(2), QStringLiteral("  Product: ") + code.mid(2, 5),
        QStringLiteral("  Weight: ") + weight + QStringLiteral(" (")
            + numfmt::formatShortest(weight.toLongLong() / 1000.0) + QStringLiteral(" kg)"),
        QStringLiteral("  Checksum: ") + code.mid(12, 1),
        QStringLiteral("  Valid: ") + (isValidEAN13(code) ? QStringLiteral("true") : QStringLiteral("false")) };
    return lines.join(u'\n') + u'\n';
}
