/*
 * Edits one transfer line whose quantity is held in base units while the text may show it in a
 * packaging unit. m_text is the text shown and m_written the one last written here; when they are
 * equal, save takes m_base as it stands, otherwise it converts the typed figure. Units have to be
 * given through setPackagings before choose can select one.
 */
#include "providers/stock/transfer_line_edit.h"

#include "utils/number_format.h"

#include <QRegularExpression>
#include <cmath>

TransferLineEdit::TransferLineEdit(StockTransferItemData line)
    : m_line(std::move(line))
{
    showLineQuantity();
}

std::optional<qint64> TransferLineEdit::selectedId() const
{
    return m_selected;
}

// An empty m_selected matches no id, so the base unit gives null. The pointer leads into
// m_packagings and holds until setPackagings fills it again.
const ProductPackaging *TransferLineEdit::selected() const
{
    for (const ProductPackaging &unit : m_packagings)
        if (m_selected == unit.id)
            return &unit;
    return nullptr;
}

double TransferLineEdit::typed() const
{
    bool ok = false;
    const double value = m_text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

void TransferLineEdit::show(QString text)
{
    m_text = std::move(text);
    m_written = m_text;
}

void TransferLineEdit::showLineQuantity()
{
    m_base = m_line.quantity;
    show(m_line.isWeight ? numfmt::formatFixed(m_line.quantity, 3) : numfmt::formatQuantity(m_line.quantity, false));
}

void TransferLineEdit::setPackagings(const QList<ProductPackaging> &units)
{
    m_packagings.clear();
    // Leaving out sizes that are not finite or not above 0 is what lets choose divide by
    // quantityPerPackage.
    for (const ProductPackaging &unit : units)
        if (std::isfinite(unit.quantityPerPackage) && unit.quantityPerPackage > 0)
            m_packagings.append(unit);
    m_selected.reset();
    if (m_line.hasPackaging() && m_line.quantityPerPackage.value_or(0) > 0) {
        for (const ProductPackaging &unit : std::as_const(m_packagings)) {
            if (unit.name == *m_line.packagingName) {
                m_selected = unit.id;
                m_base = m_line.quantity;
                // 30 pieces in packs of 12 show as 2.50 while m_base keeps 30.
                show(numfmt::formatFixed(m_line.quantity / *m_line.quantityPerPackage, 2));
                return;
            }
        }
    }
    showLineQuantity();
}

void TransferLineEdit::type(const QString &text)
{
    m_text = filter(text);
    // A new figure is converted at once: 3 typed with a unit of 12 makes m_base 36.
    if (m_text != m_written) {
        const ProductPackaging *unit = selected();
        m_base = typed() * (unit ? unit->quantityPerPackage : 1.0);
    }
}

void TransferLineEdit::choose(std::optional<qint64> packagingId)
{
    const ProductPackaging *before = selected();
    const ProductPackaging *after = nullptr;
    for (const ProductPackaging &unit : std::as_const(m_packagings))
        if (packagingId == unit.id)
            after = &unit;
    // An id that is not among the kept units is treated like none, and a typed figure gives way to
    // the line's stored quantity.
    if (!after) {
        m_selected.reset();
        showLineQuantity();
        return;
    }
    if (m_text != m_written)
        m_base = typed() * (before ? before->quantityPerPackage : 1.0);
    m_selected = after->id;
    // The division starts from m_base, not from the rounded text: 36 pieces show as 3.00 in packs
    // of 12, then as 1.50 in packs of 24.
    show(numfmt::formatFixed(m_base / after->quantityPerPackage, 2));
}

QString TransferLineEdit::quantityLabelIn(const ProductPackaging *unit)
{
    return unit ? QStringLiteral("จำนวน (") + unit->name + u')' : QStringLiteral("จำนวน");
}

QString TransferLineEdit::suffixIn(const ProductPackaging *unit, bool isWeight)
{
    if (unit)
        return unit->name;
    return isWeight ? QStringLiteral("kg") : QStringLiteral("ชิ้น");
}

QString TransferLineEdit::guidanceIn(const ProductPackaging *unit, bool isWeight)
{
    if (unit)
        return QStringLiteral("กรอกจำนวน ") + unit->name + QStringLiteral(" (จะถูกแปลงเป็นชิ้น)");
    return isWeight ? QStringLiteral("สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง") : QString();
}

QString TransferLineEdit::quantityLabel() const
{
    return quantityLabelIn(selected());
}

QString TransferLineEdit::suffix() const
{
    return suffixIn(selected(), m_line.isWeight);
}

QString TransferLineEdit::guidance() const
{
    return guidanceIn(selected(), m_line.isWeight);
}

QString TransferLineEdit::unitText(const ProductPackaging &unit)
{
    return unit.name + QStringLiteral(" (") + numfmt::formatQuantity(unit.quantityPerPackage, false)
        + QStringLiteral(" ชิ้น)");
}

std::variant<StockTransferItemData, QString> TransferLineEdit::save(const QString &notes) const
{
    // Refuses an empty or unreadable text too, since typed reads it as 0.
    if (typed() <= 0)
        return QStringLiteral("กรุณาระบุจำนวนที่ถูกต้อง");
    StockTransferItemData saved = m_line;
    const ProductPackaging *unit = selected();
    // An untouched figure stands for the exact quantity it was shown from.
    saved.quantity = m_text == m_written ? m_base : typed() * (unit ? unit->quantityPerPackage : 1.0);
    // The three packaging fields are set or cleared together, so a line changed back to the base
    // unit keeps no old price or size.
    if (unit) {
        saved.packagingName = unit->name;
        saved.pricePerPackage = unit->pricePerPackage;
        saved.quantityPerPackage = unit->quantityPerPackage;
    } else {
        saved.packagingName.reset();
        saved.pricePerPackage.reset();
        saved.quantityPerPackage.reset();
    }
    const QString trimmed = notes.trimmed();
    saved.notes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    return saved;
}

// Keeps the longest leading part that fits: 12.3456 becomes 12.345, 1a2 becomes 1, and -5 becomes
// empty. Each part of the pattern is optional, so a text with nothing usable gives an empty
// string, not a failed match.
QString TransferLineEdit::filter(const QString &text)
{
    static const QRegularExpression kept(QStringLiteral("^\\d*(\\.\\d{0,3})?"));
    return kept.match(text).captured(0);
}
