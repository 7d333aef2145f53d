/*
 * Gathers what an A4 document shows into one data object and hands it to a layout that renders the
 * PDF bytes. Both generators follow the same path: style from the configuration, parties and
 * record filled in, then the wait for the logo, then the render. The static helpers beside them
 * pick titles, build file names and read stored product and record values, and need no service
 * object.
 */
#include "services/printing/receipt_pdf_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "printing/a4_receipt_layout.h"
#include "printing/payment_receipt_layout.h"
#include "services/printing/a4_logo.h"
#include "services/storage/storage_service.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("ReceiptPdfService") };
const QString kClassName = QStringLiteral("ReceiptPdfService");

} // namespace

ReceiptPdfService::ReceiptPdfService(QString assetRoot)
    : m_assetRoot(std::move(assetRoot))
{
}

QString ReceiptPdfService::documentTitleFor(
    const A4ReceiptConfig &config, const Sale &sale, const ReceiptOptions &options)
{
    // A title that is present wins even when its text is empty. A refund printed with isInvoice
    // set still gets the refund title, as that test comes first.
    if (options.documentTitle)
        return *options.documentTitle;
    if (sale.isRefund)
        return QStringLiteral("ใบคืนเงิน / REFUND RECEIPT");
    if (options.isInvoice)
        return QStringLiteral("ใบแจ้งหนี้/ใบกำกับภาษี");
    return config.headerText;
}

QString ReceiptPdfService::documentFileName(const QString &prefix, const QString &number)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString safe = number;
    // Replaces character by character: "INV/24 001" becomes "INV_24_001", and "A/1" and "A 1" end
    // in the same name.
    safe.replace(unsafe, QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("document");
    // The cut to 100 characters covers the number alone; the prefix goes in as given, neither
    // cleaned nor counted.
    return prefix + safe.left(100) + QStringLiteral(".pdf");
}

QHash<qint64, QString> ReceiptPdfService::cachedBarcodes(qsizetype *productCount)
{
    QHash<qint64, QString> barcodes;
    try {
        const QJsonArray products = StorageService::loadProductsJson();
        // Counts the entries read, not the barcodes found: three products with different ids, one
        // of them without a barcode, give 3 here and two entries in the map.
        if (productCount)
            *productCount = products.size();
        for (const QJsonValue &value : products) {
            const QJsonObject product = value.toObject();
            const std::optional<qint64> id = salejson::lenientInt(product.value(QStringLiteral("id")));
            const QJsonValue barcode = product.value(QStringLiteral("barcode"));
            if (id && barcode.isString() && !barcode.toString().isEmpty())
                barcodes.insert(*id, barcode.toString());
        }
    } catch (const std::exception &error) {
        kLog.warning(
            QStringLiteral("Could not read the product cache for barcodes: ") + QString::fromUtf8(error.what()));
        // A failure part-way drops what was gathered, so the map and the count both say that
        // nothing was read.
        barcodes.clear();
        if (productCount)
            *productCount = 0;
    }
    return barcodes;
}

double ReceiptPdfService::_parseDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0;
    }
    return 0;
}

QCoro::Task<QByteArray> ReceiptPdfService::generateReceiptPdf(std::optional<A4ReceiptConfig> config,
    std::optional<QString> customerAddress, std::optional<QString> customerName, std::optional<QString> customerPhone,
    std::optional<QString> customerTaxId, double vatRate, std::optional<QString> logo, Sale sale,
    std::optional<QString> shopAddress, std::optional<QString> shopName, std::optional<QString> shopPhone,
    std::optional<QString> shopTaxId, ReceiptOptions options) const
{
    A4ReceiptData data;
    data.config = config.value_or(A4ReceiptConfig());
    data.style
        = A4Style::make(data.config, m_assetRoot, QStringLiteral(" may not support Thai, using NotoSansThai instead"));
    data.customer = A4Party { customerName, customerAddress, customerPhone, customerTaxId };
    data.shop = A4Party { shopName, shopAddress, shopPhone, shopTaxId };
    data.vatRate = vatRate;
    // Has to come before the sale is moved away below, as the title depends on its isRefund.
    data.title = documentTitleFor(data.config, sale, options);
    data.isInvoice = options.isInvoice;
    data.now = core::Clock::now();
    data.sale = std::move(sale);
    // m_assetRoot was read above; after this wait the code touches no member, just the local data.
    data.logo = co_await A4Logo::load(logo, kClassName);
    if (data.config.showColumnBarcode)
        data.barcodes = cachedBarcodes();
    const QByteArray bytes = a4receipt::render(data);
    kLog.success(
        QStringLiteral("A4 receipt PDF generated (") + QString::number(bytes.size()) + QStringLiteral(" bytes)"));
    co_return bytes;
}

QCoro::Task<QByteArray> ReceiptPdfService::generatePaymentReceiptPdf(A4ReceiptConfig config,
    std::optional<QString> customerAddress, std::optional<QString> customerName, std::optional<QString> customerPhone,
    std::optional<QString> customerTaxId, std::optional<QString> logo, QJsonObject payment,
    std::optional<QString> shopAddress, std::optional<QString> shopName, std::optional<QString> shopPhone,
    std::optional<QString> shopTaxId) const
{
    PaymentReceiptData data;
    data.config = config;
    data.style = A4Style::make(config, m_assetRoot,
        QStringLiteral(" may not support Thai, using NotoSansThai for payment receipt"),
        QStringLiteral("✅ Loaded font for payment receipt: "));
    data.customer = A4Party { customerName, customerAddress, customerPhone, customerTaxId };
    data.shop = A4Party { shopName, shopAddress, shopPhone, shopTaxId };
    // Runs before the logo is asked for, so a record that makes it throw ends the call without
    // that wait.
    paymentreceipt::readRecord(payment, data);
    data.logo = co_await A4Logo::load(logo, kClassName);
    co_return paymentreceipt::render(data);
}
