/*
 * Loads and saves the look of the A4 receipt as one shop setting, and renders a made-up sale in
 * that look as a PDF. Standard exceptions end as values: loading falls back to the default look,
 * while saving and previewing hand back a text. The coroutines work on copies in their own frames,
 * so they need nothing from this object after a wait.
 */
#include "providers/settings/a4_receipt_settings_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/printing/receipt_pdf_service.h"
#include "utils/number_format.h"

#include <stdexcept>
#include <tuple>

namespace {

const core::Logger kLog { QStringLiteral("A4ReceiptSettingsScreen") };

// An empty shop detail goes to the PDF service as absent, not as an empty string.
std::optional<QString> a4NonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QCoro::Task<A4ReceiptConfig> A4ReceiptSettingsState::loadConfig() const
{
    const ShopSettingService service = m_service;
    A4ReceiptConfig config;
    try {
        const ShopSettings setting = co_await service.getShopSettingByName(A4ReceiptConfig::kSettingName);
        // An empty stored value keeps the defaults set above.
        if (!setting.variableValue().isEmpty())
            config = A4ReceiptConfig::fromJson(setting.variableValue());
        // An unreadable colour is thrown into the handler below, so the whole look goes back to
        // the defaults, not the colour alone.
        if (!config.themeRgb())
            throw std::runtime_error(
                QStringLiteral("the colour \"%1\" cannot be read").arg(config.themeColor).toStdString());
    } catch (const std::exception &error) {
        kLog.given(QStringLiteral("Error loading A4 config: ") + QString::fromUtf8(error.what()));
        config = A4ReceiptConfig();
    }
    co_return config;
}

QCoro::Task<QString> A4ReceiptSettingsState::saveConfig(A4ReceiptConfig config) const
{
    const ShopSettingService service = m_service;
    QString failure;
    try {
        co_await service.updateShopSettingByName(A4ReceiptConfig::kSettingName, config.toJson());
    } catch (const std::exception &error) {
        failure = describeFailure(error);
        kLog.given(QStringLiteral("Error saving A4 config: ") + failure);
    }
    co_return failure;
}

QCoro::Task<A4ReceiptSettingsState::Preview> A4ReceiptSettingsState::previewPdf(
    A4ReceiptConfig config, const SettingsProvider &shop, QString assetRoot) const
{
    const ReceiptPdfService service(assetRoot);
    Preview preview;
    try {
        // The shop's values are read as arguments before the wait begins, so settings changed
        // later do not reach this preview.
        preview.pdf
            = co_await service.generateReceiptPdf(config, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                shop.vatRate(), a4NonEmpty(shop.logoUrl()), sampleSale(shop.vatRate()), a4NonEmpty(shop.shopAddress()),
                a4NonEmpty(shop.shopName()), a4NonEmpty(shop.shopPhoneNumber()), a4NonEmpty(shop.taxId()));
    } catch (const std::exception &error) {
        preview.failure = describeFailure(error);
    }
    co_return preview;
}

Sale A4ReceiptSettingsState::sampleSale(double vatRate)
{
    Sale sale;
    sale.billNumber = QStringLiteral("SAMPLE-0001");
    sale.createdAt = core::Clock::now();
    const QList<std::tuple<QString, double, double, bool>> lines {
        { QStringLiteral("กาแฟเย็น"), 55, 2, false },
        { QStringLiteral("ขนมปังกระเทียม"), 35, 1, false },
        { QStringLiteral("เมล็ดกาแฟคั่วกลาง"), 480, 0.5, true },
    };
    qint64 id = 1;
    // The lines add up to 55 × 2 + 35 × 1 + 480 × 0.5 = 385 and get the product ids 1 to 3.
    for (const auto &[name, price, quantity, weighed] : lines) {
        CartItem item;
        item.productId = id++;
        item.productName = name;
        item.price = price;
        item.quantity = quantity;
        item.isWeight = weighed;
        sale.items << item;
        sale.subtotal += price * quantity;
    }
    sale.total = sale.subtotal;
    // Prices include the tax, so it is taken out of the total, not added to it: at 7 percent, 385
    // × 7 / 107 gives 25.19. A rate of 0 or less gives no tax.
    sale.tax = vatRate > 0 ? numfmt::roundTo(sale.total * vatRate / (100 + vatRate), 2) : 0.0;
    sale.receivedAmount = 500;
    // With the lines above, 500 - 385 leaves 115. Dearer sample lines must keep the total within
    // 500, or the change turns negative.
    sale.changeAmount = sale.receivedAmount - sale.total;
    sale.payments = { Payment { 1, QStringLiteral("เงินสด"), sale.total } };
    return sale;
}

QString A4ReceiptSettingsState::sampleFileName()
{
    return ReceiptPdfService::documentFileName(QStringLiteral("receipt_"), QStringLiteral("sample"));
}
