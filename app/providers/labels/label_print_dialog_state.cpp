/*
 * Backs one label dialog, for a product or for one of its packaging units, from the count check to
 * the message after the print. Whether a unit was given at construction decides the kind, the job
 * started and the wording. The dialog first awaits load(), then asks printRefusal(), and only then
 * calls print(). Printer settings stay with the shared LabelPrinterProvider and are read anew at
 * each step.
 */
#include "providers/labels/label_print_dialog_state.h"

#include "providers/labels/label_print_jobs.h"
#include "providers/labels/label_printer_provider.h"
#include "utils/number_format.h"

#include <cmath>

// Leaves the unit empty, which makes kind() answer product. The provider is kept by reference and
// has to outlive this object.
LabelPrintDialogState::LabelPrintDialogState(LabelPrinterProvider &printers, Product product, QObject *parent)
    : QObject(parent)
    , m_printers(printers)
    , m_product(std::move(product))
{
}

// Setting the unit is what turns the dialog into a packaging one; the product is still kept
// because the packaging print needs both.
LabelPrintDialogState::LabelPrintDialogState(
    LabelPrinterProvider &printers, Product product, ProductPackaging unit, QObject *parent)
    : QObject(parent)
    , m_printers(printers)
    , m_product(std::move(product))
    , m_unit(std::move(unit))
{
}

std::optional<QString> LabelPrintDialogState::countError(Kind kind, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกจำนวน");
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    // Zero, a negative number, letters and a number too large for 64 bits all end here, so the
    // maximum check below sees only positive counts.
    if (!ok || count <= 0)
        return kind == Kind::product ? QStringLiteral("กรุณากรอกจำนวนที่ถูกต้อง") : QStringLiteral("จำนวนต้องมากกว่า 0");
    if (count > 100)
        return kind == Kind::product ? QStringLiteral("จำนวนสูงสุด 100 label") : QStringLiteral("จำนวนต้องไม่เกิน 100");
    return std::nullopt;
}

int LabelPrintDialogState::countOf(const QString &text)
{
    // Meant for text countError() accepted: "007" gives 7, while unparsable text would give 0.
    return int(text.toLongLong());
}

QString LabelPrintDialogState::productBarcodeLine(const Product &product)
{
    const bool none = !product.barcode || product.barcode->isEmpty();
    return QStringLiteral("บาร์โค้ด: ") + (none ? QStringLiteral("ไม่มี") : *product.barcode);
}

QString LabelPrintDialogState::productPriceLine(const Product &product)
{
    return QStringLiteral("ราคา: ฿") + numfmt::formatFixed(product.price, 2);
}

QString LabelPrintDialogState::packagingNameLine(const ProductPackaging &unit)
{
    return QStringLiteral("Packaging: ") + unit.name;
}

QString LabelPrintDialogState::packagingQuantityLine(const ProductPackaging &unit)
{
    // Whole pieces only, cut toward zero: 5.8 shows 5. A quantity that is not finite shows 0,
    // since its conversion to an integer would be undefined.
    const double whole = std::isfinite(unit.quantityPerPackage) ? std::trunc(unit.quantityPerPackage) : 0.0;
    return QString::number(qint64(whole)) + QStringLiteral(" ชิ้น/แพ็ค");
}

QString LabelPrintDialogState::packagingPriceLine(const ProductPackaging &unit)
{
    return QStringLiteral("฿") + numfmt::formatFixed(unit.pricePerPackage, 2);
}

QString LabelPrintDialogState::printedMessage(Kind kind, int count, const QString &unitName)
{
    if (kind == Kind::product)
        return QStringLiteral("กำลังพิมพ์บาร์โค้ด ") + QString::number(count) + QStringLiteral(" label");
    return QStringLiteral("กำลังพิมพ์บาร์โค้ด ") + unitName + u' ' + QString::number(count) + QStringLiteral(" label");
}

QString LabelPrintDialogState::failedMessage(const QString &failureText)
{
    return QStringLiteral("การพิมพ์ล้มเหลว: ") + failureText;
}

QCoro::Task<void> LabelPrintDialogState::load()
{
    // A setting already held is kept even if it is invalid; printRefusal() deals with that case.
    if (m_printers.settings())
        co_return;
    QCoro::Task<void> loading = m_printers.loadSettings();
    co_await std::move(loading);
}

std::optional<QString> LabelPrintDialogState::printRefusal() const
{
    const std::optional<LabelPrinterSettings> settings = m_printers.settings();
    // A missing setting and an invalid one get the same message, as the user has to visit the
    // printer settings for both.
    if (!settings || !settings->isValid())
        return QStringLiteral("กรุณาตั้งค่าเครื่องพิมพ์ก่อน");
    return std::nullopt;
}

QString LabelPrintDialogState::printedMessage(int count) const
{
    // The unit's name goes into the packaging message only; the product message has no place for
    // it.
    return m_unit ? printedMessage(Kind::packaging, count, m_unit->name) : printedMessage(Kind::product, count);
}

QCoro::Task<std::optional<QString>> LabelPrintDialogState::print(int count) const
{
    // With nothing held this falls back to a default record instead of failing, so printRefusal()
    // has to be asked first.
    const LabelPrinterSettings settings = m_printers.settings().value_or(LabelPrinterSettings {});
    // The job functions take their arguments by value, so unit, product and settings are copied
    // before the task is returned and the dialog may close while it runs.
    if (m_unit)
        return labelprint::printPackaging(*m_unit, m_product, count, settings);
    return labelprint::printProduct(m_product, count, settings);
}
