#pragma once
// The page layout of the A4 receipt, refund receipt, invoice and quotation: the header (shop
// box, title with the page counter, bill and customer boxes, table heading) and the footer
// (totals, amount in words, grand total, received and change, signatures, closing box) repeat on
// every page, and the item rows flow between them, never split. Laid out twice: once to count the
// pages, once to draw. Used by ReceiptPdfService, which gathers what it needs first.
#include "models/sales/sale.h"
#include "models/settings/a4_receipt_config.h"
#include "printing/a4_style.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

struct A4ReceiptData final
{
    A4ReceiptConfig config;
    A4Style style;
    QImage logo;
    Sale sale;
    A4Party shop;
    A4Party customer;
    double vatRate = 7;
    QString title;
    bool isInvoice = false;
    // The cached products' barcodes by product id (empty when the column is off).
    QHash<qint64, QString> barcodes;
    // Printed as the bill's date when the sale has none.
    QDateTime now;
};

namespace a4receipt {

// The document's bytes; throws std::runtime_error when the PDF cannot be written.
QByteArray render(const A4ReceiptData &data);
// The quantity cell: three decimals and " kg" for weighed lines, else the whole number (halves
// upwards).
QString quantityText(const CartItem &item);
// The VAT line's label: the rate rounded to a whole number, halves upwards.
QString vatLabel(double vatRate);

} // namespace a4receipt
