#pragma once
// The rules of the counting quantity dialog's fields: what a field keeps of what is typed, how
// it reads, what plus and minus write, the text a field starts with and the dialog's base-unit
// total. Stateless.
#include "models/products/product_packaging.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace countingqty {

// The leading run of digits with at most one decimal point ("12a3" -> "12", "1.2.3" -> "1.2").
QString keptText(const QString &typed);
// The field as a count; a text that is no number ("", ".") counts as 0.
double read(const QString &text);
// Plus adds 1, minus takes 1 only from a count above 0; both write the result as a whole number
// (halves away from zero): 2.5 plus -> "4", 0 minus -> "0".
QString plus(const QString &text);
QString minus(const QString &text);
// A stored count as its field starts: up to three decimals, no trailing zeros (2.5 -> "2.5").
QString startText(double count);
// The base field plus each packaging field times its units per package; `counts` is keyed by
// packaging id (none: the base unit).
double total(const QMap<std::optional<qint64>, double> &counts, const QList<ProductPackaging> &packagings);
// A count or total as the dialog and the form show it: whole, halves away from zero, " ชิ้น".
QString piecesText(double count);

} // namespace countingqty
