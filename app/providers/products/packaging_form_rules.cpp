/*
 * Checks and builds packaging units as functions of their arguments, with no state kept between
 * calls. The four checks return a message to show, or none when the field is fine, and buildUnit
 * expects texts that passed them, since it turns an unreadable number into 0 without complaint.
 * usedBarcodes supplies the list barcodeError compares against, and the list functions work on a
 * copy and return it, leaving the caller's list alone.
 */
#include "providers/products/packaging_form_rules.h"

#include "providers/products/product_form_rules.h"
#include "utils/number_format.h"

#include <QRegularExpression>

namespace packagingform {

using productform::numberOf;

QString decimalFilter(const QString &text)
{
    // A digit has to come first, so ".5" keeps nothing, while "12." keeps its point and lets the
    // user type on to the decimals.
    static const QRegularExpression leading(QStringLiteral("^[0-9]+\\.?[0-9]{0,2}"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

Check nameError(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อ");
    // Length is taken after trimming and counts UTF-16 units, so a Thai vowel or tone mark written
    // above or below a letter counts as one more: 100 passes, 101 does not.
    if (trimmed.size() > 100)
        return QStringLiteral("ชื่อยาวเกิน 100 ตัวอักษร");
    return std::nullopt;
}

Check quantityError(const QString &quantity)
{
    if (quantity.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกจำนวน");
    const std::optional<double> value = numberOf(quantity);
    if (!value || *value <= 0)
        return QStringLiteral("จำนวนต้องมากกว่า 0");
    return std::nullopt;
}

Check priceError(const QString &price)
{
    if (price.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกราคา");
    const std::optional<double> value = numberOf(price);
    // Unlike a quantity, a price may be 0.
    if (!value || *value < 0)
        return QStringLiteral("ราคาต้องเป็น 0 หรือมากกว่า");
    return std::nullopt;
}

Check barcodeError(const QString &barcode, const std::optional<QString> &ownBarcode, const QStringList &used)
{
    const QString trimmed = barcode.trimmed();
    // Keeping the unit's own barcode passes before the others are searched. A blank one passes
    // too, as a barcode is optional; the comparison is exact in letter case.
    if (trimmed.isEmpty() || (ownBarcode && ownBarcode->trimmed() == trimmed))
        return std::nullopt;
    for (const QString &other : used)
        if (other.trimmed() == trimmed)
            return QStringLiteral("บาร์โค้ดนี้มีอยู่แล้ว");
    return std::nullopt;
}

QStringList usedBarcodes(const QList<ProductPackaging> &units, std::optional<qsizetype> skipIndex)
{
    QStringList used;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (skipIndex && *skipIndex == i)
            continue;
        if (units[i].barcode && !units[i].barcode->trimmed().isEmpty())
            used.append(*units[i].barcode);
    }
    return used;
}

QString fieldText(double value)
{
    return numfmt::formatShortest(value);
}

ProductPackaging buildUnit(const Entry &entry, const std::optional<ProductPackaging> &edited, const QDateTime &now)
{
    ProductPackaging unit;
    unit.id = edited ? edited->id : 0;
    unit.productId = edited ? edited->productId : 0;
    unit.name = entry.name.trimmed();
    unit.quantityPerPackage = numberOf(entry.quantity).value_or(0.0);
    unit.pricePerPackage = numberOf(entry.price).value_or(0.0);
    const QString barcode = entry.barcode.trimmed();
    if (!barcode.isEmpty())
        unit.barcode = barcode;
    unit.isActive = entry.isActive;
    unit.createdAt = edited ? edited->createdAt : now;
    unit.updatedAt = now;
    return unit;
}

QString badgeText(const ProductPackaging &unit)
{
    return numfmt::formatQuantity(unit.quantityPerPackage);
}

QString priceLine(const ProductPackaging &unit)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(unit.pricePerPackage, 2) + QStringLiteral(" / แพ็ค (")
        + badgeText(unit) + QStringLiteral(" ชิ้น)");
}

QList<ProductPackaging> withUnit(
    QList<ProductPackaging> units, std::optional<qsizetype> index, const ProductPackaging &unit)
{
    // With three units, index 1 replaces the second, no index makes a fourth, and index 3 changes
    // nothing.
    if (!index)
        units.append(unit);
    else if (*index >= 0 && *index < units.size())
        units[*index] = unit;
    return units;
}

QList<ProductPackaging> withoutUnit(QList<ProductPackaging> units, qsizetype index)
{
    if (index >= 0 && index < units.size())
        units.removeAt(index);
    return units;
}

} // namespace packagingform
