/*
 * Plain functions behind the counter's discount, drawer, worker, serial-number and held-bill
 * dialogs, each working from its arguments alone and keeping no state. The checks answer with a
 * message to show, or with nullopt when the entry is acceptable. Raw field text is turned into a
 * number or a list first, and the count functions then phrase the result against the quantity
 * wanted.
 */
#include "providers/selling/counter_tool_rules.h"

#include "providers/selling/cart_provider.h"
#include "utils/number_format.h"

#include <cmath>

namespace counterrules {

double discountReferenceTotal(const CartProvider &cart)
{
    return cart.subtotalAfterDiscount() + cart.taxAfterDiscount() + cart.totalDiscount();
}

std::optional<double> parseDiscountNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> discountError(const QString &text, const QString &type, double referenceTotal)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกจำนวน");
    const std::optional<double> value = parseDiscountNumber(text);
    // Zero and negative numbers stop here, as does text of spaces only, which passed the empty
    // check above.
    if (!value || !(*value > 0))
        return QStringLiteral("กรุณากรอกจำนวนที่ถูกต้อง");
    // Comparing in satang keeps a tiny floating-point residue from refusing a discount equal to
    // the whole total.
    if (type == kAmount && numfmt::toSatang(*value) > numfmt::toSatang(referenceTotal))
        return QStringLiteral("ส่วนลดต้องไม่เกินยอดรวม");
    // Exactly 100 is accepted.
    if (type == kPercentage && *value > 100)
        return QStringLiteral("เปอร์เซ็นต์ต้องไม่เกิน 100");
    return std::nullopt;
}

std::optional<QString> drawerReasonError(const QString &reason)
{
    if (reason.trimmed().isEmpty())
        return QStringLiteral("กรุณาระบุเหตุผล");
    return std::nullopt;
}

QString drawerOpeningNote(const QString &reason)
{
    return QStringLiteral("เปิดลิ้นชัก: ") + reason.trimmed();
}

QList<Worker> filterWorkers(const QList<Worker> &workers, const QString &search)
{
    if (search.isEmpty())
        return workers;
    const QString needle = search.toLower();
    QList<Worker> found;
    for (const Worker &worker : workers)
        if (worker.name.toLower().contains(needle) || worker.phone.toLower().contains(needle))
            found.append(worker);
    return found;
}

QStringList serialNumbersFromText(const QString &text)
{
    QStringList serials;
    // "A1\r\n\n B2 " gives "A1" and "B2": trimming removes the carriage return and the blank line
    // is skipped.
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            serials.append(trimmed);
    }
    return serials;
}

SerialCount serialCountState(qsizetype count, qsizetype quantity)
{
    if (count == quantity)
        return SerialCount::Equal;
    return count > quantity ? SerialCount::More : SerialCount::Fewer;
}

QString serialCountText(qsizetype count, qsizetype quantity)
{
    return QStringLiteral("จำนวน Serial: ") + QString::number(count) + QStringLiteral(" / ")
        + QString::number(quantity);
}

QString serialCountNote(qsizetype count, qsizetype quantity)
{
    if (count < quantity)
        return QStringLiteral("ต้องการอีก ") + QString::number(quantity - count) + QStringLiteral(" serial");
    if (count > quantity)
        return QStringLiteral("เกินไป ") + QString::number(count - quantity) + QStringLiteral(" serial");
    return {};
}

QString serialCountError(qsizetype quantity)
{
    return QStringLiteral("จำนวน Serial Number ต้องตรงกับจำนวนสินค้า (") + QString::number(quantity)
        + QStringLiteral(" serial)");
}

QStringList heldBillPreviewLines(const HeldBill &bill)
{
    QStringList lines;
    // The limit of 3 is repeated in heldBillMoreLine, and the two must change together: a bill of
    // five lines shows three here and "+2" there.
    for (qsizetype i = 0; i < bill.items.size() && i < 3; ++i) {
        const CartItem &item = bill.items.at(i);
        lines.append(QStringLiteral("• ") + item.productName + QStringLiteral(" x")
            + numfmt::formatGroupedUpTo(item.quantity, 3));
    }
    return lines;
}

QString heldBillMoreLine(const HeldBill &bill)
{
    if (bill.items.size() <= 3)
        return {};
    return QStringLiteral("• +") + QString::number(bill.items.size() - 3) + QStringLiteral(" more items...");
}

QString withHoldNumber(QString text, qint64 holdNumber)
{
    // The text is taken by value because replace edits it in place; a text without the placeholder
    // comes back unchanged.
    return text.replace(QStringLiteral("{number}"), QString::number(holdNumber));
}

} // namespace counterrules
