/*
 * Draws a sample receipt for the screen and sends the same sample to the printer, both built by
 * sample() from the shop details held here. loadShopInfo() fills those details; until it has
 * finished, the sample is built without them. The linked providers may be absent, in which case
 * the drawing falls back to default settings, no printer and no VAT rate. Work that resumes after
 * a wait checks that the state still exists before touching its members.
 */
#include "providers/sales/receipt_preview_state.h"

#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sale_reprint.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/settings/shop_setting_service.h"

namespace {

const core::Logger kLog { QStringLiteral("ReceiptPreviewScreen") };

// Turns an empty setting into "no value", so the sample is told that the detail is missing rather
// than given a blank one.
std::optional<QString> receiptPreviewNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ReceiptPreviewState::ReceiptPreviewState(Links links, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_links(std::move(links))
{
}

// The VAT rate is the one input in which the two uses differ: picture() passes the shop's rate,
// print() passes none.
ReceiptContent ReceiptPreviewState::sample(std::optional<double> onScreenVatRate) const
{
    std::optional<QString> logoUrl;
    if (m_logo)
        logoUrl = SaleReprint::a4LogoUrl(*m_logo, BaseApiService::baseUrl());
    return SaleReprint::previewSample(logoUrl, m_shopName, m_address, m_phone, onScreenVatRate);
}

QImage ReceiptPreviewState::picture() const
{
    // The links are read afresh at each call, so a change in settings or active printer shows in
    // the next picture without being stored here.
    const PrintSettings settings = m_links.printSettings ? m_links.printSettings->settings() : PrintSettings();
    const std::optional<SavedPrinter> printer
        = m_links.printers ? m_links.printers->activePrinter() : std::optional<SavedPrinter>();
    const PrintSettings layout = SaleReprint::previewLayout(settings, printer);
    const std::optional<double> vat = m_links.shop ? std::optional<double>(m_links.shop->vatRate()) : std::nullopt;
    return ReceiptRendererService::drawReceipt(sample(vat), layout, QImage());
}

QCoro::Task<void> ReceiptPreviewState::loadShopInfo()
{
    const QPointer<ReceiptPreviewState> alive(this);
    ShopSettingService service;
    try {
        // targets and names run in parallel: the setting read at position i lands in the member at
        // position i, so both must keep the same order.
        std::optional<QString> *targets[] = { &m_logo, &m_shopName, &m_address, &m_phone };
        const QString names[] = { QStringLiteral("logo"), QStringLiteral("shop_name"), QStringLiteral("address"),
            QStringLiteral("phone") };
        QList<std::optional<QString>> found;
        for (const QString &name : names) {
            const ShopSettings setting = co_await service.getShopSettingByName(name);
            if (!alive)
                co_return;
            // Values are gathered in a local list first. If the third read fails, the two already
            // read are discarded and the members keep their earlier values together.
            found.append(receiptPreviewNonEmpty(setting.variableValue()));
        }
        for (qsizetype i = 0; i < found.size(); ++i)
            *targets[i] = found.at(i);
        notifyListeners();
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading shop info in preview: ") + describeCurrentFailure());
    }
}

std::optional<QString> ReceiptPreviewState::printBlocker() const
{
    const std::optional<SavedPrinter> printer
        = m_links.printers ? m_links.printers->activePrinter() : std::optional<SavedPrinter>();
    if (!printer)
        return QStringLiteral("please_configure_printer");
    if (!printer->enabled())
        return QStringLiteral("printer_disabled");
    return std::nullopt;
}

// Does not consult printBlocker() itself, so that question is the caller's to ask first.
QCoro::Task<PrintOutcome> ReceiptPreviewState::print()
{
    const QPointer<ReceiptPreviewState> alive(this);
    m_printing = true;
    notifyListeners();
    ReceiptPrintOptions options;
    options.openCashDrawer = true;
    ReceiptPrintService service(printSetupOf(m_links.printSettings, m_links.printers));
    const PrintOutcome outcome = co_await service.printReceipt(sample(std::nullopt), options);
    // The page may have closed during printing; the outcome is still returned, but flag, log and
    // listeners are left alone.
    if (alive) {
        if (!outcome.printed())
            kLog.failure(QStringLiteral("Print error: ") + outcome.message);
        m_printing = false;
        notifyListeners();
    }
    co_return outcome;
}
