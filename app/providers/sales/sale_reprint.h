#pragma once
// Printing a recorded sale again from its detail screen: the receipt by the road the print
// settings and the active printer choose (host channel, operating-system printer at 250 dpi, or
// the payment terminal, which this desktop reports as unsupported), with no cash drawer, and the
// message the screen shows for each outcome. Also the file names of the sale's PDFs. Stateless.
#include "models/sales/sale.h"
#include "services/printing/receipt_print_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

class PrintSettingsProvider;
class PrinterProvider;
class SettingsProvider;

class SaleReprint final
{
public:
    SaleReprint() = delete;

    struct Notice
    {
        enum class Kind { none, success, warning, error };
        Kind kind = Kind::none;
        QString text;
    };

    // What the user is told about a reprint's outcome. No printer while the print settings hold a
    // printer address tells nothing.
    static Notice noticeFor(const PrintOutcome &outcome, const PrintSettings &settings);
    static QCoro::Task<Notice> printReceipt(Sale sale, QPointer<PrintSettingsProvider> printSettings,
        QPointer<PrinterProvider> printers, QPointer<SettingsProvider> shop, QDateTime now);

    // The A4 receipt PDF of the sale with the shop's details, the A4 layout (the default when the
    // setting is empty or unreadable) and the customer's details when the sale has a customer
    // whose record can be fetched. `assetRoot` holds the document's fonts.
    static QCoro::Task<QByteArray> receiptPdf(Sale sale, QPointer<SettingsProvider> shop, QString assetRoot);
    // The sale on the shop's dot-matrix form (the default layout when the setting is empty or
    // unreadable), with the customer's details as for the A4 receipt; not an invoice.
    static QCoro::Task<QByteArray> dotMatrixPdf(Sale sale, QPointer<SettingsProvider> shop, QString assetRoot);
    // The A4 document's logo address: a full web address as it is, a path after the configured
    // server's root ("/api" removed); none for an empty setting.
    static std::optional<QString> a4LogoUrl(const QString &logo, const QString &apiBaseUrl);

    // The receipt preview's fixed sample sale with the shop's details. On screen it also shows
    // the cashier "admin", the VAT rate, 25 points, a cash payment of 250 and the change; the
    // printed sample leaves those out (its VAT rate is the renderer's 7).
    static ReceiptContent previewSample(std::optional<QString> logoUrl, std::optional<QString> shopName,
        std::optional<QString> address, std::optional<QString> phone, std::optional<double> onScreenVatRate);
    // The layout of a preview: the print settings at 58 mm for a "58mm" printer, else 80 mm.
    static PrintSettings previewLayout(const PrintSettings &settings, const std::optional<SavedPrinter> &printer);

    // "receipt_<bill>.pdf", the bill reduced to a safe file name ("#<id>" without a bill).
    static QString receiptPdfName(const Sale &sale);
    // "dotmatrix_<bill>.pdf", the bill made safe as for the receipt.
    static QString dotMatrixPdfName(const Sale &sale);
};
