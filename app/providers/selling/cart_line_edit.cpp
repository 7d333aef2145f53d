/*
 * Holds the edits to one cart line apart from the cart until save() hands them over. The
 * constructor copies the line's values, the setters and steps change those copies, and the text
 * methods give back what the edit fields should show. The original line stays unchanged in m_line,
 * and save() compares against it to find what really changed. Input that is out of range or not a
 * number leaves the previous value in place.
 */
#include "providers/selling/cart_line_edit.h"

#include "providers/selling/cart_provider.h"
#include "utils/number_format.h"

#include <QRegularExpression>
#include <cmath>

// The copies read m_line because the parameter has been moved from by then. Members are
// initialized in the order of their declaration, so m_line must stay declared before them.
CartLineEdit::CartLineEdit(CartItem line, qsizetype index, QList<UnitOption> units, std::optional<double> normalPrice)
    : m_line(std::move(line))
    , m_index(index)
    , m_units(std::move(units))
    , m_normalPrice(normalPrice)
    , m_decimal(m_line.isWeight || m_line.productType == 2)
    , m_quantity(m_line.quantity)
    , m_price(m_line.price)
    , m_packagingId(m_line.packagingId)
    , m_packagingName(m_line.packagingName)
    , m_pricePerPackage(m_line.pricePerPackage)
    , m_quantityPerPackage(m_line.quantityPerPackage)
    , m_serials(m_line.serialNumbers)
{
    // The stored note is one text joined with ", ", the same separator save() uses: "no ice, less
    // sugar" becomes two notes.
    if (m_line.orderNote)
        for (const QString &part : m_line.orderNote->split(QStringLiteral(", ")))
            if (const QString note = part.trimmed(); !note.isEmpty())
                m_notes.append(note);
}

// Weighed lines show three decimals, 1.5 as "1.500"; other lines show whole units, 2.0 as "2".
QString CartLineEdit::quantityLabel(const CartItem &line)
{
    if (line.isWeight || line.productType == 2)
        return numfmt::formatFixed(line.quantity, 3);
    return QString::number(qint64(std::trunc(line.quantity)));
}

QString CartLineEdit::quantityText() const
{
    return m_decimal ? numfmt::formatFixed(m_quantity, 3) : QString::number(qint64(std::trunc(m_quantity)));
}

QString CartLineEdit::priceText() const
{
    return numfmt::formatFixed(m_price, 2);
}

void CartLineEdit::setQuantityText(const QString &text)
{
    // An emptied field for whole units means one unit, while for a decimal line it fails the
    // parsing below and changes nothing.
    if (!m_decimal && text.isEmpty()) {
        m_quantity = 1;
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0 && value <= kMaxQuantity)
        m_quantity = m_decimal ? value : std::trunc(value);
}

// No value means that nothing changed and the field can stay as it is; from 3 it steps to 2, and
// at 1 it stops.
std::optional<QString> CartLineEdit::stepDown()
{
    if (m_quantity <= 1)
        return std::nullopt;
    m_quantity -= 1;
    return QString::number(qint64(std::trunc(m_quantity)));
}

std::optional<QString> CartLineEdit::stepUp()
{
    if (m_quantity + 1 > kMaxQuantity)
        return std::nullopt;
    m_quantity += 1;
    return QString::number(qint64(std::trunc(m_quantity)));
}

void CartLineEdit::setPriceText(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Zero is a valid price, unlike a zero quantity.
    if (ok && std::isfinite(value) && value >= 0 && value <= kMaxPrice)
        m_price = value;
}

QString CartLineEdit::chooseUnit(qint64 packagingId)
{
    m_packagingId = packagingId;
    const UnitOption *unit = nullptr;
    for (const UnitOption &u : m_units)
        if (u.id == packagingId)
            unit = &u;
    // A unit sets price, name and package size together. An id of 0, or one not among the units,
    // goes back to the plain product.
    if (packagingId > 0 && unit) {
        m_price = unit->pricePerPackage;
        m_packagingName = unit->name;
        m_pricePerPackage = unit->pricePerPackage;
        m_quantityPerPackage = unit->quantityPerPackage;
    } else {
        m_packagingId = 0;
        // Without the product in the loaded list there is no normal price to go back to: the
        // edited price stays as it is.
        if (m_normalPrice)
            m_price = *m_normalPrice;
        m_packagingName.reset();
        m_pricePerPackage = 0;
        m_quantityPerPackage = 0;
    }
    return priceText();
}

QString CartLineEdit::setSerialNumbers(const QStringList &serials)
{
    m_serials = serials;
    // On a line with serial numbers the quantity is their count: three serials make a quantity of
    // 3.
    m_quantity = serials.size();
    return QString::number(serials.size());
}

void CartLineEdit::toggleNote(const QString &note)
{
    // removeOne() answers false when the note was not there, which is the case for adding it.
    if (!m_notes.removeOne(note))
        m_notes.append(note);
}

void CartLineEdit::removeNote(const QString &note)
{
    m_notes.removeOne(note);
}

bool CartLineEdit::addTypedNote(const QString &text)
{
    const QString note = text.trimmed();
    if (note.isEmpty())
        return false;
    if (!m_notes.contains(note))
        m_notes.append(note);
    // A note already in the list is accepted too, without a second entry; false means blank text.
    return true;
}

// The index must still point at the line the edit was opened on, since the cart is addressed by
// position. Quantity goes through the callback, the other changes straight to the cart.
void CartLineEdit::save(CartProvider &cart, const std::function<void(double)> &quantityChanged) const
{
    if (!m_line.serialNumbers.isEmpty() && m_serials != m_line.serialNumbers) {
        cart.updateItemSerialNumbersAt(m_index, m_serials);
        return;
    }
    if (m_quantity != m_line.quantity && quantityChanged)
        quantityChanged(m_quantity);
    if (m_packagingId != m_line.packagingId || m_price != m_line.price)
        cart.updateItemPackagingAt(
            m_index, m_price, m_packagingId, m_packagingName, m_pricePerPackage, m_quantityPerPackage);
    // No notes become no value instead of an empty text, so a line that never had a note compares
    // equal and is not updated.
    const std::optional<QString> note
        = m_notes.isEmpty() ? std::nullopt : std::optional<QString>(m_notes.join(QStringLiteral(", ")));
    if (note != m_line.orderNote)
        cart.updateItemOrderNoteAt(m_index, note);
}
