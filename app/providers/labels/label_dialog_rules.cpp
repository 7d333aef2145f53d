/*
 * Checks the label count typed into a dialog and builds the Thai texts shown around a print. The
 * functions keep no state; a dialog is expected to pass the text through countError() before
 * countOf() converts it. The kind chooses the wording, not the limits.
 */
#include "providers/labels/label_dialog_rules.h"

#include "utils/number_format.h"

#include <cmath>

namespace labeldialog {

std::optional<QString> countError(Kind kind, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกจำนวน");
    bool ok = false;
    // Parsing in 64 bits lets "3000000000" reach the maximum message below; a text too long even
    // for that, such as twenty nines, fails to parse and gets the invalid number message.
    const qint64 count = text.toLongLong(&ok);
    if (!ok || count <= 0)
        return kind == Kind::product ? QStringLiteral("กรุณากรอกจำนวนที่ถูกต้อง") : QStringLiteral("จำนวนต้องมากกว่า 0");
    if (count > 100)
        return kind == Kind::product ? QStringLiteral("จำนวนสูงสุด 100 label") : QStringLiteral("จำนวนต้องไม่เกิน 100");
    return std::nullopt;
}

int countOf(const QString &text)
{
    // Text that is no number gives 0, and the narrowing to int is lossless for the 1 to 100 that
    // countError() lets through.
    return int(text.toLongLong());
}

QString productBarcodeLine(const Product &product)
{
    const bool none = !product.barcode || product.barcode->isEmpty();
    return QStringLiteral("บาร์โค้ด: ") + (none ? QStringLiteral("ไม่มี") : *product.barcode);
}

QString productPriceLine(const Product &product)
{
    return QStringLiteral("ราคา: ฿") + numfmt::formatFixed(product.price, 2);
}

QString packagingNameLine(const ProductPackaging &unit)
{
    return QStringLiteral("Packaging: ") + unit.name;
}

QString packagingQuantityLine(const ProductPackaging &unit)
{
    // Cuts toward zero, so 12.9 pieces read as 12; NaN and infinity become 0 because converting
    // them to an integer is undefined.
    const double whole = std::isfinite(unit.quantityPerPackage) ? std::trunc(unit.quantityPerPackage) : 0.0;
    return QString::number(qint64(whole)) + QStringLiteral(" ชิ้น/แพ็ค");
}

QString packagingPriceLine(const ProductPackaging &unit)
{
    return QStringLiteral("฿") + numfmt::formatFixed(unit.pricePerPackage, 2);
}

QString printedMessage(Kind kind, int count, const QString &unitName)
{
    if (kind == Kind::product)
        return QStringLiteral("กำลังพิมพ์บาร์โค้ด ") + QString::number(count) + QStringLiteral(" label");
    return QStringLiteral("กำลังพิมพ์บาร์โค้ด ") + unitName + u' ' + QString::number(count) + QStringLiteral(" label");
}

QString failedMessage(const QString &failureText)
{
    return QStringLiteral("การพิมพ์ล้มเหลว: ") + failureText;
}

} // namespace labeldialog
