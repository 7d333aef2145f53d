/*
 * Gathers the shop's details for a printed document by reading its settings one after another. The
 * name is read first and unguarded, so its failure ends the whole read before the rest is asked
 * for. Each later read catches its own failure, so one missing detail does not cost the others.
 */
#include "providers/shared/document_details.h"

#include "core/console_log.h"
#include "providers/sales/sale_reprint.h"
#include "services/api/base_api_service.h"
#include "services/api/failure_text.h"
#include "services/settings/shop_setting_service.h"

namespace {

// A setting's value, or none when it cannot be read or is empty (with `missingLine` on the console).
QCoro::Task<std::optional<QString>> optionalShopSetting(
    ShopSettingService service, QString name, QString missingLine, QString owner)
{
    // The parameters are taken by value because the coroutine suspends here and references to a
    // caller's temporaries could dangle.
    try {
        const ShopSettings setting = co_await service.getShopSettingByName(name);
        const QString value = setting.variableValue();
        if (!value.isEmpty())
            co_return value;
    } catch (...) {
    }
    // Reached both by an empty value and by a swallowed exception, so the two cases give the same
    // line and the same empty result.
    core::Logger(owner).warning(missingLine);
    co_return std::nullopt;
}

} // namespace

std::optional<QString> docdetails::logoAddress(const QString &value, const QString &restBase)
{
    return SaleReprint::a4LogoUrl(value, restBase);
}

QCoro::Task<docdetails::ShopDocumentHeader> docdetails::shopDocumentHeader(QString owner, QString emptyName)
{
    const ShopSettingService settings;
    ShopDocumentHeader header;
    // The shop's name is required: a failure here fails the document.
    const ShopSettings nameSetting = co_await settings.getShopSettingByName(QStringLiteral("shop_name"));
    // An empty name is not a failure: only a read that throws stops the header.
    header.shopName = nameSetting.variableValue().isEmpty() ? emptyName : nameSetting.variableValue();
    header.address = co_await optionalShopSetting(
        settings, QStringLiteral("shop_address"), QStringLiteral("Shop address not available"), owner);
    header.phone = co_await optionalShopSetting(
        settings, QStringLiteral("shop_phone_number"), QStringLiteral("Shop phone not available"), owner);
    header.taxId = co_await optionalShopSetting(
        settings, QStringLiteral("tax_id"), QStringLiteral("Tax ID not available"), owner);
    try {
        const ShopSettings logoSetting = co_await settings.getShopSettingByName(QStringLiteral("logo"));
        // An empty logo value yields no address and no console line; the warning below is for a
        // read that threw.
        header.logo = logoAddress(logoSetting.variableValue(), BaseApiService::baseUrl());
        if (header.logo)
            core::Logger(owner).info(QStringLiteral("Logo URL: ") + *header.logo);
    } catch (...) {
        core::Logger(owner).warning(
            QStringLiteral("Shop logo not available: ") + describeCurrentFailure(QStringLiteral("unknown failure")));
    }
    try {
        const ShopSettings a4 = co_await settings.getShopSettingByName(A4ReceiptConfig::kSettingName);
        // With an empty setting the layout keeps the default it was constructed with.
        if (!a4.variableValue().isEmpty())
            header.layout = A4ReceiptConfig::fromJson(a4.variableValue());
    } catch (...) {
        header.layout = A4ReceiptConfig();
    }
    co_return header;
}
