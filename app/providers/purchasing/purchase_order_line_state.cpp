/*
 * Turns the text typed into the product picker, the new-product form and the line editor into
 * checked quantities, prices and products. The free functions keep no state, and the check
 * functions belong before newProduct() and newProductQuantity(), which replace unreadable numbers
 * with defaults instead of refusing them. PurchaseOrderLineEdit holds one line under edit:
 * setPackagings() follows the constructor, typing and unit choices then change its texts, and
 * save() makes the result. It keeps the quantity both as shown text and as m_base in base units,
 * so that rounding for display does not alter an untouched quantity.
 */
#include "providers/purchasing/purchase_order_line_state.h"

#include "providers/stock/transfer_line_edit.h"
#include "utils/number_format.h"

#include <QRegularExpression>
#include <cmath>

namespace purchaseorderlines {

QList<Product> offeredProducts(const QList<Product> &products)
{
    QList<Product> offered;
    for (const Product &product : products)
        if (product.isActive
            && (product.productType == Product::kGeneral || product.productType == Product::kRawMaterial))
            offered.append(product);
    return offered;
}

// The text is matched anywhere in the name and is not trimmed, so a trailing space counts as part
// of the search.
QList<Product> matching(const QList<Product> &offered, const QString &text)
{
    if (text.isEmpty())
        return offered;
    QList<Product> found;
    for (const Product &product : offered)
        if (product.name.contains(text, Qt::CaseInsensitive))
            found.append(product);
    return found;
}

QString pickerQuantityText(const QString &typed, bool isWeight)
{
    if (isWeight)
        return TransferLineEdit::filter(typed);
    // Keeps the leading digits only: "12.5" becomes "12", and text that starts with a letter
    // becomes empty.
    static const QRegularExpression digits(QStringLiteral("^\\d*"));
    return digits.match(typed).captured(0);
}

double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<Picked> picked(const QString &quantityText, const QString &costText)
{
    const Picked line { numberOf(quantityText), numberOf(costText) };
    if (line.quantity <= 0 || line.unitCost <= 0)
        return std::nullopt;
    return line;
}

// The barcode is the scanned code, not the one the look-up returned. A price or cost the look-up
// lacks leaves its field empty.
NewProductFields newProductFields(const QString &code, const std::optional<LookedUp> &lookedUp)
{
    NewProductFields fields;
    fields.barcode = code;
    if (!lookedUp)
        return fields;
    fields.name = lookedUp->name.value_or(QString());
    fields.price = lookedUp->price ? numfmt::formatShortest(*lookedUp->price) : QString();
    fields.cost = lookedUp->cost ? numfmt::formatShortest(*lookedUp->cost) : QString();
    fields.categoryId = lookedUp->categoryId;
    return fields;
}

namespace {

// Unlike numberOf(), this keeps unreadable text apart from 0, so checkNewCost() can accept a typed
// 0 and still refuse a blank field.
std::optional<double> newProductNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> checkNewName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกชื่อสินค้า");
    return std::nullopt;
}

std::optional<QString> checkNewPrice(const QString &text)
{
    const std::optional<double> price = newProductNumber(text);
    if (!price || *price <= 0)
        return QStringLiteral("ราคาต้องมากกว่า 0");
    return std::nullopt;
}

std::optional<QString> checkNewCost(const QString &text)
{
    const std::optional<double> cost = newProductNumber(text);
    if (!cost || *cost < 0)
        return QStringLiteral("ราคาไม่ถูกต้อง");
    return std::nullopt;
}

std::optional<QString> checkNewQuantity(const QString &text)
{
    // The pattern refuses "2.5" and "1e3", which would otherwise parse as numbers; the second test
    // refuses 0 and digit runs too long for a double.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d+\\s*$"));
    if (!whole.match(text).hasMatch() || newProductNumber(text).value_or(0) < 1)
        return QStringLiteral("จำนวนต้องมากกว่า 0");
    return std::nullopt;
}

// Unreadable prices become 0 here without notice, so checkNewPrice() and checkNewCost() have to
// pass first. A missing category becomes 0.
Product newProduct(const NewProductFields &fields, const QDateTime &now)
{
    Product product;
    product.id = 0;
    product.name = fields.name.trimmed();
    product.barcode = fields.barcode.trimmed();
    product.price = numberOf(fields.price);
    product.cost = numberOf(fields.cost);
    product.categoryId = fields.categoryId.value_or(0);
    product.minStock = 0;
    product.useTax = true;
    product.categoryName = QString();
    product.userId = 0;
    product.isActive = true;
    product.productType = Product::kGeneral;
    product.hasBom = product.hasPackage = product.isWeight = product.isSerial = false;
    product.createdAt = product.updatedAt = now;
    return product;
}

double newProductQuantity(const QString &text)
{
    const std::optional<double> quantity = newProductNumber(text);
    return quantity ? *quantity : 1.0;
}

} // namespace purchaseorderlines

PurchaseOrderLineEdit::PurchaseOrderLineEdit(PurchaseOrderItem line)
    : m_line(std::move(line))
{
    // A packaged line with a package price starts with that price but with its quantity in base
    // units. setPackagings() has to run before save(), which would otherwise take the package
    // price as the cost of one piece.
    const bool packagePrice = m_line.isPackaged() && m_line.pricePerPackage;
    m_priceText = numfmt::formatShortest(packagePrice ? *m_line.pricePerPackage : m_line.unitPrice);
    showLineQuantity();
}

// The pointer leads into m_packagings and holds only until setPackagings() rebuilds that list.
// With nothing selected no id matches, and null means the base unit.
const ProductPackaging *PurchaseOrderLineEdit::selected() const
{
    for (const ProductPackaging &unit : m_packagings)
        if (m_selected == unit.id)
            return &unit;
    return nullptr;
}

void PurchaseOrderLineEdit::showQuantity(QString text)
{
    m_quantityText = std::move(text);
    m_written = m_quantityText;
}

void PurchaseOrderLineEdit::showLineQuantity()
{
    m_base = m_line.quantity;
    showQuantity(
        m_line.isWeight ? numfmt::formatFixed(m_line.quantity, 3) : numfmt::formatQuantity(m_line.quantity, false));
}

void PurchaseOrderLineEdit::setPackagings(const QList<ProductPackaging> &units, double baseUnitCost)
{
    m_baseUnitCost = std::isfinite(baseUnitCost) ? baseUnitCost : 0.0;
    m_packagings.clear();
    // Units without a positive, finite size are dropped, so choose() and save() can divide by the
    // size.
    for (const ProductPackaging &unit : units)
        if (std::isfinite(unit.quantityPerPackage) && unit.quantityPerPackage > 0)
            m_packagings.append(unit);
    m_selected.reset();
    const double perPackage = m_line.quantityPerPackage.value_or(0);
    if (m_line.isPackaged() && perPackage > 0) {
        for (const ProductPackaging &unit : std::as_const(m_packagings)) {
            if (unit.name == *m_line.packagingName) {
                m_selected = unit.id;
                m_base = m_line.quantity;
                // A line of 24 pieces in packages of 12 shows "2.00", while m_base keeps the exact
                // 24.
                showQuantity(numfmt::formatFixed(m_line.quantity / perPackage, 2));
                // A line saved without its package's price is priced per package from its cost
                // per piece, so the field never holds a piece's cost while a pack is chosen.
                if (!m_line.pricePerPackage)
                    m_priceText = numfmt::formatShortest(m_line.unitPrice * perPackage);
                return;
            }
        }
    }
    // The line's unit is gone from the product: the field holds the cost of one base unit, as
    // the base unit is what the line is now shown in.
    m_priceText = numfmt::formatShortest(m_line.unitPrice);
    showLineQuantity();
}

void PurchaseOrderLineEdit::typeQuantity(const QString &text)
{
    m_quantityText = TransferLineEdit::filter(text);
    // With a package of 12 selected, typing 3 makes m_base 36; without a unit it is 3.
    if (quantityTouched()) {
        const ProductPackaging *unit = selected();
        m_base = purchaseorderlines::numberOf(m_quantityText) * (unit ? unit->quantityPerPackage : 1.0);
    }
}

void PurchaseOrderLineEdit::typePrice(const QString &text)
{
    m_priceText = text;
}

void PurchaseOrderLineEdit::choose(std::optional<qint64> packagingId)
{
    const ProductPackaging *before = selected();
    const ProductPackaging *after = nullptr;
    for (const ProductPackaging &unit : std::as_const(m_packagings))
        if (packagingId == unit.id)
            after = &unit;
    // Returning to the base unit, or giving an id not in the list, restores the line's own
    // quantity and takes the product's base cost as the price.
    if (!after) {
        m_selected.reset();
        m_priceText = numfmt::formatFixed(m_baseUnitCost, 2);
        showLineQuantity();
        return;
    }
    // The typed figure is converted with the old unit before the selection changes: 2 packages of
    // 12 become 24 pieces, shown as 4.00 in packages of 6.
    if (quantityTouched())
        m_base = purchaseorderlines::numberOf(m_quantityText) * (before ? before->quantityPerPackage : 1.0);
    m_selected = after->id;
    // The line's own unit comes back at the line's own price per package: the field may hold
    // another unit's price by now, which would be taken as this unit's.
    if (m_line.isPackaged() && after->name == *m_line.packagingName && m_line.pricePerPackage)
        m_priceText = numfmt::formatShortest(*m_line.pricePerPackage);
    else
        m_priceText = numfmt::formatFixed(m_baseUnitCost * after->quantityPerPackage, 2);
    // The division may round: 10 pieces in packages of 12 show "0.83", which would read back as
    // 9.96, so m_base keeps the 10.
    showQuantity(numfmt::formatFixed(m_base / after->quantityPerPackage, 2));
}

QString PurchaseOrderLineEdit::quantityLabel() const
{
    return TransferLineEdit::quantityLabelIn(selected());
}

QString PurchaseOrderLineEdit::quantitySuffix() const
{
    return TransferLineEdit::suffixIn(selected(), m_line.isWeight);
}

QString PurchaseOrderLineEdit::quantityNote() const
{
    return TransferLineEdit::guidanceIn(selected(), m_line.isWeight);
}

QString PurchaseOrderLineEdit::priceLabel() const
{
    const ProductPackaging *unit = selected();
    return unit ? QStringLiteral("ราคาต่อ ") + unit->name : QStringLiteral("ราคาต่อหน่วย");
}

QString PurchaseOrderLineEdit::priceNote() const
{
    const ProductPackaging *unit = selected();
    return unit ? QStringLiteral("ราคาต่อ 1 ") + unit->name : QString();
}

std::optional<PurchaseOrderLineEdit::Saved> PurchaseOrderLineEdit::save() const
{
    const double price = purchaseorderlines::numberOf(m_priceText);
    const ProductPackaging *unit = selected();
    // An untouched figure stands for the exact quantity it was shown from.
    const double quantity = quantityTouched()
        ? purchaseorderlines::numberOf(m_quantityText) * (unit ? unit->quantityPerPackage : 1.0)
        : m_base;
    // Unreadable text arrives as 0 and is refused here along with a zero price; the finite test
    // catches a product that overflowed.
    if (!std::isfinite(quantity) || quantity <= 0 || price <= 0)
        return std::nullopt;
    Saved saved;
    saved.quantity = quantity;
    if (!unit) {
        saved.unitCost = price;
        return saved;
    }
    // The line stores its cost per base unit: 120 for a package of 12 is saved as 10, beside the
    // package price of 120.
    saved.unitCost = price / unit->quantityPerPackage;
    saved.packagingName = unit->name;
    saved.pricePerPackage = price;
    saved.quantityPerPackage = unit->quantityPerPackage;
    return saved;
}
