/*
 * Builds a quotation's PDF bytes by reusing the sale documents: quotationcart::toSale reshapes the
 * quotation, customerDetails supplies the buyer's fields, and a PDF service draws the result. The
 * awaited steps run one after another. Each coroutine takes its quotation by value, so its own
 * copy lasts through every wait.
 */
#include "providers/quotations/quotation_documents.h"

#include "providers/sales/sale_reprint.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "models/dotmatrix/dot_matrix_config.h"
#include "providers/quotations/quotation_to_cart.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_service.h"
#include "services/dotmatrix/dot_matrix_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"
#include "services/settings/shop_setting_service.h"

namespace {

const QString kOwner = QStringLiteral("QuotationDetailScreen");

// Turns empty text into nullopt, so the drawing services meet a single form of a missing value.
std::optional<QString> quotationNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Rethrows the stored exception to recover its type; the first matching handler decides the text.
// The pointer must hold an exception, since rethrowing a null one is undefined.
QString documentFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return describeFailure(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

QCoro::Task<docdetails::CustomerDetails> quotationdocs::customerDetails(Quotation quotation, QString loadedLine)
{
    std::optional<Customer> customer = quotation.customer;
    // A customer object on the quotation wins even when some of its fields are blank; the server
    // is asked only when the object is missing and an id is present.
    if (!customer && quotation.customerId) {
        try {
            const CustomerService service;
            customer = co_await service.getCustomer(*quotation.customerId);
            core::Logger(kOwner).success(loadedLine + customer->name);
        } catch (...) {
            core::Logger(kOwner).warning(
                QStringLiteral("Failed to load customer: ") + documentFailureText(std::current_exception()));
        }
    }
    // Reached with no customer when the quotation names none or the read failed; both give empty
    // details.
    if (!customer)
        co_return docdetails::CustomerDetails {};
    co_return docdetails::CustomerDetails { quotationNonEmpty(customer->name), quotationNonEmpty(customer->phone),
        quotationNonEmpty(customer->address), quotationNonEmpty(customer->taxId) };
}

QCoro::Task<QByteArray> quotationdocs::a4Pdf(Quotation quotation, double vatRate, QString assetRoot)
{
    // Not guarded by a try, so an exception here ends the document before the customer is asked
    // for.
    const docdetails::ShopDocumentHeader shop = co_await docdetails::shopDocumentHeader(kOwner);
    const docdetails::CustomerDetails customer = co_await customerDetails(quotation);
    const Sale sale = quotationcart::toSale(quotation, core::Clock::now());
    ReceiptPdfService::ReceiptOptions options;
    options.documentTitle = QStringLiteral("ใบเสนอราคา");
    const ReceiptPdfService documents(assetRoot);
    // The arguments go by position, with the address ahead of the name for both customer and shop;
    // swapped fields of the same type would still compile.
    co_return co_await documents.generateReceiptPdf(shop.layout, customer.address, customer.name, customer.phone,
        customer.taxId, vatRate, shop.logo, sale, shop.address, shop.shopName, shop.phone, shop.taxId, options);
}

QString quotationdocs::a4FileName(const Quotation &quotation)
{
    return ReceiptPdfService::documentFileName(
        QStringLiteral("quotation_"), quotation.quotationNumber.value_or(QString()));
}

QCoro::Task<QByteArray> quotationdocs::dotMatrixPdf(Quotation quotation, double vatRate, QString assetRoot)
{
    // Begins as the default layout and is assigned only after both the read and the parsing
    // succeed, so an exception at either step leaves the default whole.
    DotMatrixConfig layout;
    try {
        const ShopSettingService settings;
        const ShopSettings setting = co_await settings.getShopSettingByName(DotMatrixConfig::kSettingName);
        layout = DotMatrixConfig::fromSetting(setting.variableValue(), kOwner);
    } catch (...) {
        core::Logger(kOwner).warning(
            QStringLiteral("Dot matrix layout not available: ") + documentFailureText(std::current_exception()));
    }
    const docdetails::CustomerDetails customer
        = co_await customerDetails(quotation, QStringLiteral("Loaded customer data (DotMatrix): name="));
    const Sale sale = quotationcart::toSale(quotation, core::Clock::now());
    const DotMatrixPdfService documents(assetRoot);
    co_return co_await documents.generateDotMatrixPdf(
        layout, customer.address, customer.name, customer.phone, customer.taxId, vatRate, sale);
}

QString quotationdocs::dotMatrixFileName(const Quotation &quotation)
{
    return ReceiptPdfService::documentFileName(
        QStringLiteral("quotation_dotmatrix_"), quotation.quotationNumber.value_or(QString()));
}
