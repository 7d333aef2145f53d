#pragma once
// What the product and packaging label dialogs decide: the check of the label count typed (digits
// only reach the field), the record lines they show and the messages after a print. Stateless.
#include "models/products/product.h"
#include "models/products/product_packaging.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace labeldialog {

enum class Kind { product, packaging };

// The message under the count field, or none when 1 to 100 labels were asked for (leading zeros
// allowed: "007" is 7).
std::optional<QString> countError(Kind kind, const QString &text);
// The count of an accepted text.
int countOf(const QString &text);

// "บาร์โค้ด: " and the barcode, or "ไม่มี"; "ราคา: ฿" and the price with two decimals.
QString productBarcodeLine(const Product &product);
QString productPriceLine(const Product &product);
// "Packaging: " and the unit's name; the whole pieces and " ชิ้น/แพ็ค"; "฿" and the price.
QString packagingNameLine(const ProductPackaging &unit);
QString packagingQuantityLine(const ProductPackaging &unit);
QString packagingPriceLine(const ProductPackaging &unit);

// The green message after the labels went to the printer.
QString printedMessage(Kind kind, int count, const QString &unitName = QString());
// The red message of a failed print: "การพิมพ์ล้มเหลว: " and the failure's text.
QString failedMessage(const QString &failureText);

} // namespace labeldialog
