#pragma once
// The decisions behind the counter's tool column and its dialogs, kept apart from the widgets so
// they can be checked alone: the manual discount's entry rules, the drawer reason, the worker
// search, the serial-number lines and their count, and the preview lines of a held bill.
#include "models/selling/held_bill.h"
#include "models/workers/worker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CartProvider;

namespace counterrules {

// ---- Manual discount ----
inline const QString kAmount = QStringLiteral("amount");
inline const QString kPercentage = QStringLiteral("percentage");

// The total a manual discount is measured against: the sale before any discount.
double discountReferenceTotal(const CartProvider &cart);
// The number the field holds, when it reads as a finite decimal (white space at the ends ignored).
std::optional<double> parseDiscountNumber(const QString &text);
// The message under the discount field, or none for an entry that may be added. `type` is
// kAmount or kPercentage; an amount is compared with the reference total in whole satang.
std::optional<QString> discountError(const QString &text, const QString &type, double referenceTotal);

// ---- Opening the drawer ----
std::optional<QString> drawerReasonError(const QString &reason);
// The dubious-operation note of a drawer opening.
QString drawerOpeningNote(const QString &reason);

// ---- Workers ----
// The workers whose name or phone contains `search` (both in lower case, the search untrimmed),
// in their order; all of them for an empty search.
QList<Worker> filterWorkers(const QList<Worker> &workers, const QString &search);

// ---- Serial numbers ----
// One serial number per line: each line trimmed (a carriage return goes with the white space),
// empty lines dropped, order and repeats kept.
QStringList serialNumbersFromText(const QString &text);
enum class SerialCount { Equal, More, Fewer };
SerialCount serialCountState(qsizetype count, qsizetype quantity);
// "จำนวน Serial: 2 / 3".
QString serialCountText(qsizetype count, qsizetype quantity);
// What is missing or too many ("ต้องการอีก 1 serial", "เกินไป 1 serial"); empty when they match.
QString serialCountNote(qsizetype count, qsizetype quantity);
// The dialog's message after a confirmation with the wrong count.
QString serialCountError(qsizetype quantity);

// ---- Held bills ----
// The card's first three lines, each as "• name xqty" (the quantity in its shortest form: x1.0).
QStringList heldBillPreviewLines(const HeldBill &bill);
// "• +2 more items...", or empty when the bill has three lines or fewer.
QString heldBillMoreLine(const HeldBill &bill);
// Every "{number}" of a translated text replaced by the hold number.
QString withHoldNumber(QString text, qint64 holdNumber);

} // namespace counterrules
