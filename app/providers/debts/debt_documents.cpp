/*
 * Builds the PDFs for a debt and for a payment on it, as bytes for the caller to print or store.
 * The two debt forms follow one path: read the shop's settings, find the customer, convert the
 * debt to a Sale and hand all of it to a PDF service with the invoice option set. The payment
 * receipt skips the lookup and the conversion, taking its customer from the caller and passing the
 * payment JSON on as it is. Settings are read before the first wait, because the provider may be
 * gone afterwards.
 */
#include "providers/debts/debt_documents.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "models/dotmatrix/dot_matrix_config.h"
#include "models/settings/a4_receipt_config.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sale_reprint.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/customers/customer_service.h"
#include "services/dotmatrix/dot_matrix_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("DebtDocuments") };

// Keeps absent and empty apart: null or a missing field gives no value, while "" stays a value.
// Numbers are turned into text, so a phone stored as a number still comes through.
std::optional<QString> debtDocText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toVariant().toString();
}

// Treats an empty setting like one that was never set, so the PDF service gets no value instead of
// a blank one.
std::optional<QString> debtDocNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A shop that has saved no layout gets the default one; an empty text never reaches the JSON
// reader.
A4ReceiptConfig a4LayoutOf(const SettingsProvider &shop)
{
    const QString layout = shop.a4Config();
    return layout.isEmpty() ? A4ReceiptConfig() : A4ReceiptConfig::fromJson(layout);
}

} // namespace

debtdocs::ShopDetails debtdocs::shopDetails(const SettingsProvider &shop, const QString &apiBaseUrl)
{
    ShopDetails details;
    // The name is the one detail that is never left out: unset and empty both end in the fallback
    // below, while the other details may be absent.
    details.name = shop.getSettingValue(QStringLiteral("shop_name")).value_or(QString());
    if (details.name.isEmpty())
        details.name = QStringLiteral("POS System");
    details.address = debtDocNonEmpty(shop.address());
    details.phone = debtDocNonEmpty(shop.getSettingValue(QStringLiteral("shop_phone_number")));
    details.taxId = debtDocNonEmpty(shop.getSettingValue(QStringLiteral("tax_id")));
    details.logo = SaleReprint::a4LogoUrl(shop.logo(), apiBaseUrl);
    if (details.logo)
        kLog.info(QStringLiteral("Logo URL: ") + *details.logo);
    return details;
}

// Looks in two places, in order: the customer object inside the debt, then the server by
// "customer_id". The object wins even when some of its fields are missing, and no request is made
// to fill them. With neither, all four details stay absent. The debt is taken by value so that it
// lives through the wait.
QCoro::Task<docdetails::CustomerDetails> debtdocs::customerOf(QJsonObject debt)
{
    docdetails::CustomerDetails details;
    if (debt.value(u"customer").isObject()) {
        const QJsonObject customer = debt.value(u"customer").toObject();
        details = { debtDocText(customer.value(u"name")), debtDocText(customer.value(u"phone")),
            debtDocText(customer.value(u"address")), debtDocText(customer.value(u"tax_id")) };
        kLog.info(QStringLiteral("Customer from the debt: name=") + details.name.value_or(QStringLiteral("-")));
        co_return details;
    }
    const QJsonValue id = debt.value(u"customer_id");
    if (id.isUndefined() || id.isNull()) {
        kLog.info(QStringLiteral("No customer on the debt"));
        co_return details;
    }
    // Thrown outside the try below, so a malformed id stops the whole document, whereas a failed
    // lookup only leaves the customer off it.
    if (!id.isDouble())
        throw core::JsonError(QStringLiteral("JSON field \"customer_id\": not an integer"));
    try {
        const CustomerService customers;
        const Customer customer = co_await customers.getCustomer(id.toInteger());
        details = { customer.name, customer.phone, customer.address, customer.taxId };
        kLog.info(QStringLiteral("Loaded customer: name=") + customer.name);
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to load customer: ") + describeCurrentFailure());
        // The document is still made after a failed lookup, just without customer details.
        details = {};
    }
    co_return details;
}

QCoro::Task<QByteArray> debtdocs::invoicePdf(QJsonObject debt, QPointer<SettingsProvider> shop, QString assetRoot)
{
    if (!shop)
        throw std::runtime_error("the shop settings are gone");
    // The shop's details, layout and VAT rate are copied here, before customerOf() may wait on the
    // server. The pointer was tested only above, so new code that needs a setting should read it
    // here too.
    const ShopDetails details = shopDetails(*shop, BaseApiService::baseUrl());
    const A4ReceiptConfig layout = a4LayoutOf(*shop);
    const double vatRate = shop->vatRate();
    const docdetails::CustomerDetails customer = co_await customerOf(debt);
    const Sale sale = debts::convertToSale(debt, core::Clock::now());
    ReceiptPdfService::ReceiptOptions options;
    options.isInvoice = true;
    // The service lives in the coroutine's own frame and so lasts until the PDF is finished.
    const ReceiptPdfService documents(assetRoot);
    co_return co_await documents.generateReceiptPdf(layout, customer.address, customer.name, customer.phone,
        customer.taxId, vatRate, details.logo, sale, details.address, details.name, details.phone, details.taxId,
        options);
}

QCoro::Task<QByteArray> debtdocs::dotMatrixPdf(QJsonObject debt, QPointer<SettingsProvider> shop, QString assetRoot)
{
    if (!shop)
        throw std::runtime_error("the shop settings are gone");
    // The logger's name goes along with the saved setting. Unlike the A4 invoice, this form is
    // given no shop name, address, phone, tax id or logo.
    const DotMatrixConfig layout = DotMatrixConfig::fromSetting(shop->dotmatrixConfig(), kLog.className());
    const double vatRate = shop->vatRate();
    const docdetails::CustomerDetails customer = co_await customerOf(debt);
    const Sale sale = debts::convertToSale(debt, core::Clock::now());
    DotMatrixPdfOptions options;
    options.isInvoice = true;
    const DotMatrixPdfService documents(assetRoot);
    co_return co_await documents.generateDotMatrixPdf(
        layout, customer.address, customer.name, customer.phone, customer.taxId, vatRate, sale, options);
}

QCoro::Task<QByteArray> debtdocs::paymentReceiptPdf(
    QJsonObject payment, std::optional<Customer> customer, QPointer<SettingsProvider> shop, QString assetRoot)
{
    if (!shop)
        throw std::runtime_error("the shop settings are gone");
    const ShopDetails details = shopDetails(*shop, BaseApiService::baseUrl());
    const A4ReceiptConfig layout = a4LayoutOf(*shop);
    // These stay absent when the caller has no customer; nothing is looked up here, so the receipt
    // is then made without customer details.
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> taxId;
    if (customer) {
        kLog.success(QStringLiteral("Using loaded customer data: name=") + customer->name);
        name = customer->name;
        phone = customer->phone;
        address = customer->address;
        taxId = customer->taxId;
    }
    const ReceiptPdfService documents(assetRoot);
    co_return co_await documents.generatePaymentReceiptPdf(layout, address, name, phone, taxId, details.logo, payment,
        details.address, details.name, details.phone, details.taxId);
}
