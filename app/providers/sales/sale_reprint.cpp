/*
 * Prints a recorded sale's receipt again, renders it as an A4 or dot-matrix PDF, and supplies the
 * sample content and paper width for a preview. The reprint builds its content through SaleReceipt
 * and turns the print outcome into a notice for the cashier. Both PDF paths read what they need
 * from the shop settings first, then fetch the customer's record, then call their PDF service. The
 * providers arrive as QPointers because they can be destroyed while a coroutine is suspended.
 */
#include "providers/sales/sale_reprint.h"

#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sale_receipt.h"
#include "providers/settings/settings_provider.h"
#include "services/api/base_api_service.h"
#include "services/customers/customer_service.h"
#include "services/dotmatrix/dot_matrix_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"
#include "utils/translation_provider.h"

namespace {

const core::Logger kLog { QStringLiteral("SaleDetailScreen") };

QString tr(const QString &key)
{
    return TranslationExtension::tr(key);
}

} // namespace

SaleReprint::Notice SaleReprint::noticeFor(const PrintOutcome &outcome, const PrintSettings &settings)
{
    using Kind = Notice::Kind;
    switch (outcome.status) {
    case PrintOutcome::Status::printed:
        return { Kind::success, tr(QStringLiteral("print_historical_success")) };
    case PrintOutcome::Status::noPrinter:
        // With an address set the shop has already chosen a printer, so advice to configure one
        // would not fit; a default Notice is returned instead.
        if (settings.printerAddress && !settings.printerAddress->isEmpty())
            return {};
        return { Kind::warning, tr(QStringLiteral("please_configure_printer")) };
    case PrintOutcome::Status::printerDisabled:
        return { Kind::warning, tr(QStringLiteral("printer_is_disabled")) };
    case PrintOutcome::Status::unconfirmed:
        // The paper may be out already: the cashier looks before printing again.
        return { Kind::warning, QStringLiteral("ส่งไปเครื่องพิมพ์แล้วแต่ไม่ได้รับการยืนยัน กรุณาตรวจสอบกระดาษก่อนพิมพ์ซ้ำ") };
    case PrintOutcome::Status::notConnected:
    case PrintOutcome::Status::failed:
        break;
    }
    // Reached by notConnected and failed alike; the outcome's own message tells them apart.
    return { Kind::error, tr(QStringLiteral("error")) + QStringLiteral(": ") + outcome.message };
}

QCoro::Task<SaleReprint::Notice> SaleReprint::printReceipt(Sale sale, QPointer<PrintSettingsProvider> printSettings,
    QPointer<PrinterProvider> printers, QPointer<SettingsProvider> shop, QDateTime now)
{
    // All three are dereferenced before the first suspension, so this one check covers those uses.
    if (!printSettings || !printers || !shop)
        co_return Notice { Notice::Kind::error,
            tr(QStringLiteral("error")) + QStringLiteral(": the print settings are gone") };
    // The receipt as checkout prints it, less the drawer: a reprint never opens it.
    ReceiptPrintService service(printSetupOf(printSettings.data(), printers.data()));
    // The content is built before the print suspends, so shop is not needed afterwards. The
    // service is a local of the coroutine and therefore lives until the print has ended.
    const PrintOutcome outcome = co_await service.printReceipt(SaleReceipt::build(sale, *shop, now), {});
    // Every outcome but a printed one is logged, including the one for which noticeFor returns a
    // default Notice.
    if (!outcome.printed())
        kLog.failure(QStringLiteral("Print error: ") + outcome.message);
    // The settings may have been destroyed during the print, hence the second test; noticeFor then
    // works with default ones.
    co_return noticeFor(outcome, printSettings ? printSettings->settings() : PrintSettings());
}

namespace {

// The sale's bill number, "#<id>" without one.
QString billOf(const Sale &sale)
{
    // The same rule as the bill number on the receipt, so a file name and the paper carry the same
    // number.
    return sale.billNumber && !sale.billNumber->isEmpty() ? *sale.billNumber
                                                          : QStringLiteral("#") + QString::number(sale.id.value_or(0));
}

} // namespace

// The prefix differs from that of the dot-matrix file, so the two documents of one bill do not get
// the same name.
QString SaleReprint::receiptPdfName(const Sale &sale)
{
    return ReceiptPdfService::documentFileName(QStringLiteral("receipt_"), billOf(sale));
}

QString SaleReprint::dotMatrixPdfName(const Sale &sale)
{
    return ReceiptPdfService::documentFileName(QStringLiteral("dotmatrix_"), billOf(sale));
}

// Makes the logo setting an absolute address. With a base of "host/api", both "/img/a.png" and
// "img/a.png" become "host/img/a.png", since the logo path hangs off the server root and not off
// its API path. A logo that already starts with a scheme is returned unchanged.
std::optional<QString> SaleReprint::a4LogoUrl(const QString &logo, const QString &apiBaseUrl)
{
    if (logo.isEmpty())
        return std::nullopt;
    if (logo.startsWith(u"http://") || logo.startsWith(u"https://"))
        return logo;
    QString root = apiBaseUrl;
    if (root.endsWith(u"/api"))
        root.chop(4);
    return logo.startsWith(u'/') ? QString(root + logo) : QString(root + QStringLiteral("/") + logo);
}

namespace {

std::optional<QString> reprintNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The record of the sale's customer, when the sale names one and it can be read.
QCoro::Task<std::optional<Customer>> customerOf(Sale sale)
{
    std::optional<Customer> customer;
    if (!sale.customerId || !sale.customerName)
        co_return customer;
    // A failed read is only logged and leaves the customer empty, so the PDF is still made,
    // without the customer's details.
    try {
        const CustomerService customers;
        customer = co_await customers.getCustomer(*sale.customerId);
    } catch (const std::exception &failure) {
        kLog.warning(QStringLiteral("Failed to load customer: ") + QString::fromUtf8(failure.what()));
    }
    co_return customer;
}

} // namespace

QCoro::Task<QByteArray> SaleReprint::receiptPdf(Sale sale, QPointer<SettingsProvider> shop, QString assetRoot)
{
    if (!shop)
        throw std::runtime_error("the shop settings are gone");
    // Everything taken from shop is read before the first co_await; the pointer may be null after
    // it, so a new setting belongs up here too.
    const QString shopName = shop->getSettingValue(QStringLiteral("shop_name")).value_or(QString());
    const std::optional<QString> address = reprintNonEmpty(shop->address());
    const std::optional<QString> phone = reprintNonEmpty(shop->phone());
    const std::optional<QString> taxId
        = reprintNonEmpty(shop->getSettingValue(QStringLiteral("tax_id")).value_or(QString()));
    const std::optional<QString> logo = a4LogoUrl(shop->logo(), BaseApiService::baseUrl());
    if (!logo)
        kLog.warning(QStringLiteral("Logo setting is empty"));
    const double vatRate = shop->vatRate();
    const QString layout = shop->a4Config();
    // Stays empty when the shop has stored no A4 layout, and is passed on that way.
    std::optional<A4ReceiptConfig> config;
    if (!layout.isEmpty())
        config = A4ReceiptConfig::fromJson(layout);
    const std::optional<Customer> customer = co_await customerOf(sale);
    // The fallback means the PDF always receives a shop name, while an empty address, phone or tax
    // id is passed as none.
    const std::optional<QString> name = shopName.isEmpty() ? QStringLiteral("POS System") : shopName;
    const std::optional<QString> customerAddress = customer ? customer->address : std::nullopt;
    const std::optional<QString> customerName = customer ? std::optional<QString>(customer->name) : std::nullopt;
    const std::optional<QString> customerPhone = customer ? std::optional<QString>(customer->phone) : std::nullopt;
    const std::optional<QString> customerTaxId = customer ? customer->taxId : std::nullopt;
    const ReceiptPdfService pdf(assetRoot);
    // Most of these arguments share the type optional QString, so swapping two of them still
    // compiles; check the order against the service's declaration. Awaiting here, not returning
    // the task, keeps pdf alive until the document is done.
    co_return co_await pdf.generateReceiptPdf(config, customerAddress, customerName, customerPhone, customerTaxId,
        vatRate, logo, sale, address, name, phone, taxId);
}

QCoro::Task<QByteArray> SaleReprint::dotMatrixPdf(Sale sale, QPointer<SettingsProvider> shop, QString assetRoot)
{
    if (!shop)
        throw std::runtime_error("the shop settings are gone");
    const double vatRate = shop->vatRate();
    // Read before the customer is fetched, for the same reason as in receiptPdf: shop may be gone
    // afterwards.
    const DotMatrixConfig layout = DotMatrixConfig::fromSetting(shop->dotmatrixConfig(), kLog.className());
    const std::optional<Customer> customer = co_await customerOf(sale);
    const std::optional<QString> address = customer ? customer->address : std::nullopt;
    const std::optional<QString> name = customer ? std::optional<QString>(customer->name) : std::nullopt;
    const std::optional<QString> phone = customer ? std::optional<QString>(customer->phone) : std::nullopt;
    const std::optional<QString> taxId = customer ? customer->taxId : std::nullopt;
    const DotMatrixPdfService pdf(assetRoot);
    co_return co_await pdf.generateDotMatrixPdf(layout, address, name, phone, taxId, vatRate, sale);
}

ReceiptContent SaleReprint::previewSample(std::optional<QString> logoUrl, std::optional<QString> shopName,
    std::optional<QString> address, std::optional<QString> phone, std::optional<double> onScreenVatRate)
{
    ReceiptContent sample;
    const auto item = [](const QString &key, double quantity, double price, double total, bool weighed) {
        ReceiptItem line;
        line.name = tr(key);
        line.quantity = quantity;
        line.price = price;
        line.total = total;
        line.isWeight = weighed;
        return line;
    };
    // The line totals are written out, not computed: 2 × 50 = 100, 1 × 120 = 120 and 0.35 × 30 =
    // 10.5.
    sample.items = { item(QStringLiteral("sample_item_1"), 2, 50, 100, false),
        item(QStringLiteral("sample_item_2"), 1, 120, 120, false),
        item(QStringLiteral("sample_item_3"), 0.35, 30, 10.5, true) };
    sample.billNumber = QStringLiteral("#12345");
    sample.dateText = QStringLiteral("10/01/2026 14:30");
    // These follow from the items: 100 + 120 + 10.5 = 230.5, and 230.5 + 16.14 = 246.64. A changed
    // item needs all three figures changed with it.
    sample.subtotal = 230.5;
    sample.vatAmount = 16.14;
    sample.total = 246.64;
    sample.logoUrl = std::move(logoUrl);
    sample.shopName = std::move(shopName);
    sample.shopAddress = std::move(address);
    sample.shopPhone = std::move(phone);
    // Only a caller that passes a rate gets the cashier, points, payment and change. The change
    // fits the total: 250 - 246.64 = 3.36. The rate itself does not alter the fixed amounts above.
    if (onScreenVatRate) {
        sample.cashierName = QStringLiteral("admin");
        sample.vatRate = *onScreenVatRate;
        sample.pointsEarned = 25.0;
        sample.payments = QList<ReceiptPaymentLine> { { QStringLiteral("เงินสด"), 250 } };
        sample.changeAmount = 3.36;
    }
    return sample;
}

PrintSettings SaleReprint::previewLayout(const PrintSettings &settings, const std::optional<SavedPrinter> &printer)
{
    PrintSettingsChanges changes;
    // 58 needs a saved printer whose paper size is exactly "58mm"; no printer or any other size
    // gives 80.
    changes.paperWidthMm = printer && printer->paperSize() == u"58mm" ? 58 : 80;
    return settings.copyWith(changes);
}
