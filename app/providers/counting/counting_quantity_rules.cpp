/*
 * Turns the text of a quantity field into a number and back without keeping state. Typed text is
 * cut to a plain decimal by keptText; plus and minus parse theirs through read, change it by one
 * and write a whole number.
 */
#include "providers/counting/counting_quantity_rules.h"

#include "utils/number_format.h"

#include <cmath>

namespace countingqty {

QString keptText(const QString &typed)
{
    QString kept;
    bool point = false;
    for (const QChar c : typed) {
        // QChar::isDigit also accepts Thai and other Unicode digits, so the bound below 128 leaves
        // just 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            kept.append(c);
        } else if (c == u'.' && !point) {
            point = true;
            kept.append(c);
        } else {
            break;
        }
    }
    return kept;
}

double read(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString plus(const QString &text)
{
    return QString::number(qint64(numfmt::roundTo(read(text) + 1.0, 0)));
}

QString minus(const QString &text)
{
    const double value = read(text);
    // The text goes back as it stands, so an empty field, which reads as 0, stays empty.
    if (value <= 0)
        return text;
    return QString::number(qint64(numfmt::roundTo(value - 1.0, 0)));
}

QString startText(double count)
{
    QString text = numfmt::formatShortest(numfmt::roundTo(count, 3));
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

double total(const QMap<std::optional<qint64>, double> &counts, const QList<ProductPackaging> &packagings)
{
    double sum = counts.value(std::nullopt, 0.0);
    // With 3 base units and 2 packages of 12 the sum is 3 + 2 * 12 = 27; a count whose packaging
    // is not in the list adds nothing.
    for (const ProductPackaging &packaging : packagings)
        sum += counts.value(packaging.id, 0.0) * packaging.quantityPerPackage;
    return sum;
}

QString piecesText(double count)
{
    return QString::number(qint64(numfmt::roundTo(count, 0))) + QStringLiteral(" ชิ้น");
}

} // namespace countingqty
