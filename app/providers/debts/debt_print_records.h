#pragma once
// What the debt screens read from the debt records by the printing service's own rules: lenient
// amounts, the documents' file names and the debt record turned into a sale for printing.
// Stateless.
#include "models/debts/debt_records.h"
#include "models/sales/sale.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace debts {

// A number read leniently: a number as it is, a text that holds a number as that number,
// anything else (absence included) 0. Never NaN or infinite.
double toDouble(const QJsonValue &value);

// A debt payment record: "sale_paid_amount" when present and not null (0 included), else
// "amount", else 0.
double paidAmountOf(const QJsonObject &payment);

// "invoice_<bill>.pdf", "invoice_dotmatrix_<bill>.pdf", the bill made one safe file-name part.
QString invoiceFileName(const QJsonObject &debt);
QString dotMatrixFileName(const QJsonObject &debt);
// "payment_receipt_<number>.pdf", the bare id when the number is missing.
QString paymentReceiptFileName(const QJsonObject &payment, qint64 id);

// The debt record as the sale the invoice and the dot-matrix form print; throws core::JsonError
// when an id of the record is not an integer.
Sale convertToSale(const QJsonObject &debt, const QDateTime &now);

} // namespace debts
