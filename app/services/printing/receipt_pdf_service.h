#pragma once
// Renders the A4 documents as PDF bytes: the sale receipt, refund receipt, invoice and quotation
// of one sale (generateReceiptPdf) and the receipt of one debt payment
// (generatePaymentReceiptPdf), in the look of the shop's A4ReceiptConfig. Holds nothing between
// calls: each call loads its font, its logo and, for the barcode column, the device's product
// list anew. Every screen that prints makes its own.
#include "models/sales/sale.h"
#include "models/settings/a4_receipt_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

// The named arguments of ReceiptPdfService::generateReceiptPdf.
struct ReceiptPdfOptions final
{
    std::optional<QString> documentTitle; // wins over every other title
    bool isInvoice = false; // the invoice title; no payment line
};

class ReceiptPdfService final
{
public:
    // `assetRoot`: the folder holding "assets/fonts/".
    explicit ReceiptPdfService(QString assetRoot);

    using ReceiptOptions = ReceiptPdfOptions;

    // One A4 document of the sale, as many pages as its lines need; the header and footer repeat
    // on every page with "หน้า n/N". Throws when the theme colour is not hexadecimal or the
    // NotoSansThai face cannot be loaded.
    QCoro::Task<QByteArray> generateReceiptPdf(std::optional<A4ReceiptConfig> config,
        std::optional<QString> customerAddress, std::optional<QString> customerName,
        std::optional<QString> customerPhone, std::optional<QString> customerTaxId, double vatRate,
        std::optional<QString> logo, Sale sale, std::optional<QString> shopAddress, std::optional<QString> shopName,
        std::optional<QString> shopPhone, std::optional<QString> shopTaxId, ReceiptOptions options = {}) const;

    // The receipt of one debt payment: the bills it covers with the payment shared out over them
    // in proportion to their amounts. Bills beyond the first page continue on further pages; the
    // total box and the signatures come once, at the end. Throws when "created_datetime" is not
    // an ISO-8601 date and time, a "sale_id" is not an integer, the theme colour is not
    // hexadecimal or the NotoSansThai face cannot be loaded.
    QCoro::Task<QByteArray> generatePaymentReceiptPdf(A4ReceiptConfig config, std::optional<QString> customerAddress,
        std::optional<QString> customerName, std::optional<QString> customerPhone, std::optional<QString> customerTaxId,
        std::optional<QString> logo, QJsonObject payment, std::optional<QString> shopAddress,
        std::optional<QString> shopName, std::optional<QString> shopPhone, std::optional<QString> shopTaxId) const;

    // The title the receipt gets: the given title, the refund title, the invoice title, else the
    // configuration's header text.
    static QString documentTitleFor(const A4ReceiptConfig &config, const Sale &sale, const ReceiptOptions &options);
    // A file name for a document of a server's number: `prefix` + the number reduced to letters,
    // digits, "-" and "_" (anything else becomes "_") + ".pdf"; "document" stands in for an empty
    // number.
    static QString documentFileName(const QString &prefix, const QString &number);

    // A number of a record read leniently: a real as it is, an integer converted, a text parsed
    // as a decimal number (0 when it does not parse); anything else, absence included, is 0.
    static double _parseDouble(const QJsonValue &value);

    // The barcodes of the device's cached products by product id (those without one left out);
    // empty when the cache is empty or cannot be read. `productCount`, when given, gets the
    // number of products read.
    static QHash<qint64, QString> cachedBarcodes(qsizetype *productCount = nullptr);

private:
    QString m_assetRoot;
};
