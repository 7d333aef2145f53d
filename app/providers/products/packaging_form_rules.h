#pragma once
// The rules of a product's packaging units as the product form edits them, kept apart from the
// widgets: the unit dialog's field checks and its decimal filter, the unit a save builds, the
// texts of a unit's row, and the pending list of a product that is not saved yet (units there
// all carry id 0, so they are told apart by their place in the list).
#include "models/products/product_packaging.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace packagingform {

using Check = std::optional<QString>;

// What an edit of the quantity or price field keeps: the longest leading run of ASCII digits with an
// optional point and at most two decimals ("12.345" -> "12.34", "1a2" -> "1", "a1" -> "").
QString decimalFilter(const QString &text);

Check nameError(const QString &name);
Check quantityError(const QString &quantity);
Check priceError(const QString &price);
// `ownBarcode` is the edited unit's own barcode (none when adding); `used` the barcodes of the
// product's other units.
Check barcodeError(const QString &barcode, const std::optional<QString> &ownBarcode, const QStringList &used);

// The barcodes of every unit but the one at `skipIndex` (none when adding), blanks left out.
QStringList usedBarcodes(const QList<ProductPackaging> &units, std::optional<qsizetype> skipIndex);

// A number as the dialog's field starts with it: its plain decimal text ("12.0", "2.5").
QString fieldText(double value);

// What the dialog holds when it saves.
struct Entry final
{
    QString name, quantity, price, barcode;
    bool isActive = true;
};
// The unit a save gives back: the edited unit's id, product id and creation time kept (0, 0 and
// now when adding), the texts trimmed, a blank barcode as none, no product name or barcode.
ProductPackaging buildUnit(const Entry &entry, const std::optional<ProductPackaging> &edited, const QDateTime &now);

// The row of a unit: the badge's whole quantity ("12"), and "฿380.00 / แพ็ค (20 ชิ้น)".
QString badgeText(const ProductPackaging &unit);
QString priceLine(const ProductPackaging &unit);

// The pending list after the dialog closed with `unit`: appended when adding, else put in the
// place of the entry that was opened. Out-of-range places leave the list as it was.
QList<ProductPackaging> withUnit(
    QList<ProductPackaging> units, std::optional<qsizetype> index, const ProductPackaging &unit);
// The pending list without the entry at `index` (only that one, even when others share its id).
QList<ProductPackaging> withoutUnit(QList<ProductPackaging> units, qsizetype index);

} // namespace packagingform
