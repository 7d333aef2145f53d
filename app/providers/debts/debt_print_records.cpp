/*
 * Reads debt and payment records, held as raw JSON, into figures, file names and a Sale that can
 * be printed. Amounts are lenient and fall back to 0, while ids are strict: a value that is
 * neither missing nor a whole number throws and ends the whole conversion. convertToSale builds
 * the sale field by field with these readers and leaves optional fields unset where the record has
 * nothing usable.
 */
#include "providers/debts/debt_print_records.h"

#include "core/json_reader.h"
#include "services/printing/receipt_pdf_service.h"
#include "utils/date_time.h"

#include <QJsonArray>

#include <cmath>

namespace debts {

namespace {

// An integer of the record: none when absent or null; a whole number as it is; anything else fails.
std::optional<qint64> debtInt(const QJsonValue &value, const char *key)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble(qQNaN());
    if (value.isDouble() && std::isfinite(number) && number == std::floor(number))
        return qint64(number);
    throw core::JsonError(
        QStringLiteral("JSON field \"") + QString::fromLatin1(key) + QStringLiteral("\": not an integer"));
}

// Flags are taken as a boolean or as a number: true and 1 count, whereas the text "1", the number
// 2 and null are false.
bool trueOrOne(const QJsonValue &value)
{
    return value == QJsonValue(true) || (value.isDouble() && value.toDouble() == 1);
}

} // namespace

double toDouble(const QJsonValue &value)
{
    const double number = ReceiptPdfService::_parseDouble(value);
    return std::isfinite(number) ? number : 0;
}

double paidAmountOf(const QJsonObject &payment)
{
    const QJsonValue paid = payment.value(u"sale_paid_amount");
    // Absence or null alone moves on to "amount": with 0 paid and an amount of 100 the result is
    // 0, and a text without a number gives 0 as well.
    if (!paid.isUndefined() && !paid.isNull())
        return toDouble(paid);
    return toDouble(payment.value(u"amount"));
}

QString invoiceFileName(const QJsonObject &debt)
{
    return ReceiptPdfService::documentFileName(
        QStringLiteral("invoice_"), recordText(debt.value(u"bill_number")).value_or(QString()));
}

QString dotMatrixFileName(const QJsonObject &debt)
{
    return ReceiptPdfService::documentFileName(
        QStringLiteral("invoice_dotmatrix_"), recordText(debt.value(u"bill_number")).value_or(QString()));
}

QString paymentReceiptFileName(const QJsonObject &payment, qint64 id)
{
    return ReceiptPdfService::documentFileName(QStringLiteral("payment_receipt_"),
        recordText(payment.value(u"debt_payment_number")).value_or(QString::number(id)));
}

Sale convertToSale(const QJsonObject &debt, const QDateTime &now)
{
    Sale sale;
    sale.id = debtInt(debt.value(u"id"), "id").value_or(0);
    sale.billNumber = recordText(debt.value(u"bill_number")).value_or(QString());
    // An entry that is not an object still becomes a line, with id 0, no name and zero figures,
    // because toObject gives an empty object.
    for (const QJsonValue &value : debt.value(u"items").toArray()) {
        const QJsonObject line = value.toObject();
        CartItem item;
        item.productId = debtInt(line.value(u"product_id"), "product_id").value_or(0);
        item.productName = recordText(line.value(u"product_name")).value_or(QString());
        item.price = toDouble(line.value(u"price"));
        item.quantity = toDouble(line.value(u"quantity"));
        item.useTax = true;
        item.isWeight = trueOrOne(line.value(u"is_weight"));
        sale.items.append(item);
    }
    // The sale carries one payment that names a method only; the paid and remaining figures come
    // from the payment summary further down.
    Payment placeholder;
    placeholder.methodName = QStringLiteral("เงินสด");
    sale.payments = { placeholder };
    sale.subtotal = toDouble(debt.value(u"subtotal"));
    sale.tax = toDouble(debt.value(u"tax"));
    sale.total = toDouble(debt.value(u"total"));
    const QDateTime created = datetime::parseIso(debt.value(u"created_at").toString());
    // The caller's time stands in when the field is missing, not text or not a readable date.
    sale.createdAt = debt.value(u"created_at").isString() && created.isValid() ? created : now;
    sale.status = recordText(debt.value(u"status")).value_or(QStringLiteral("debt"));
    // Unlike the sale's own id, this stays unset when missing instead of becoming 0.
    sale.cashierId = debtInt(debt.value(u"cashier_id"), "cashier_id");
    sale.cashierName = recordText(debt.value(u"cashier_name")).value_or(QString());
    sale.customerId = debtInt(debt.value(u"customer_id"), "customer_id");
    if (debt.value(u"customer").isObject()) {
        const QJsonObject customer = debt.value(u"customer").toObject();
        sale.customerName = recordText(customer.value(u"name"));
        sale.customerPhone = recordText(customer.value(u"phone"));
    }
    sale.hasDiscount = trueOrOne(debt.value(u"has_discount"));
    for (const QJsonValue &value : debt.value(u"discounts").toArray()) {
        const QJsonObject entry = value.toObject();
        Discount discount;
        discount.id = debtInt(entry.value(u"id"), "id");
        discount.amount = toDouble(entry.value(u"amount"));
        discount.description = recordText(entry.value(u"description")).value_or(QString());
        discount.promotionId = debtInt(entry.value(u"promotion_id"), "promotion_id").value_or(0);
        sale.discounts.append(discount);
    }
    sale.isRefund = false;
    sale.isDebt = true;
    // Without a summary both figures are 0, as the lenient reader gives for absent fields.
    const QJsonObject summary = debt.value(u"payment_summary").toObject();
    sale.paidAmount = toDouble(summary.value(u"total_paid"));
    sale.remainingAmount = toDouble(summary.value(u"remaining"));
    if (debt.value(u"due_date").isString()) {
        const QDateTime due = datetime::parseIso(debt.value(u"due_date").toString());
        if (due.isValid())
            sale.dueDate = due;
    }
    sale.saleNote1 = recordText(debt.value(u"sale_note1"));
    sale.saleNote2 = recordText(debt.value(u"sale_note2"));
    return sale;
}

} // namespace debts
