#pragma once
// The receipt of one debt payment on A4: the shop and the receipt's number and date, the
// customer, the table of the bills the payment covers with each bill's share of it, the total
// paid, the two signatures and the closing line. Bills that do not fit on the first page
// continue on further pages under a repeated table heading; the total and the signatures come
// once, after the last bill. Used by ReceiptPdfService.
#include "models/settings/a4_receipt_config.h"
#include "printing/a4_receipt_layout.h"
#include "printing/a4_style.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One printed row of the bills' table.
struct PaymentReceiptRow final
{
    int position = 0; // from 1
    QString billNumber; // "-" when absent
    double billAmount = 0;
    double paid = 0; // the bill's share of the payment, 0 without one
    double balance = 0; // "remaining_amount" when given, else the amount less the share
};

struct PaymentReceiptData final
{
    A4ReceiptConfig config;
    A4Style style;
    QImage logo;
    A4Party shop;
    A4Party customer;
    QString number; // "debt_payment_number", else "#" and the "id"
    QString date; // "dd/MM/yyyy HH:mm" or "-"
    double amountPaid = 0;
    QList<PaymentReceiptRow> rows;
    std::optional<QString> receiverName; // "creator_name"
};

namespace paymentreceipt {

// The sum of the bills' "total_after_discount" (each read leniently).
double billsTotal(const QJsonArray &salesDetails);
// The rows of the bills in their order, the payment shared out in proportion to their amounts
// (no share when the bills' total is not above 0). Throws std::runtime_error when a "sale_id" is
// not an integer.
QList<PaymentReceiptRow> rows(const QJsonArray &salesDetails, double amountPaid);
// The data of the record, the parts the document reads of it; throws as rows() does and when
// "created_datetime" is present but not an ISO-8601 date and time.
void readRecord(const QJsonObject &payment, PaymentReceiptData &data);
QByteArray render(const PaymentReceiptData &data);

} // namespace paymentreceipt
