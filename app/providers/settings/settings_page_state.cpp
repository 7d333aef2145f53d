/*
 * Wraps the logo and idle picture requests of the settings page and turns the answers into
 * addresses. Apart from the idle picture's upload, which rewords its failure, exceptions from the
 * service pass unchanged to the awaiting caller.
 */
#include "providers/settings/settings_page_state.h"

#include "services/api/api_exceptions.h"

#include <QJsonObject>

QCoro::Task<std::optional<QString>> SettingsPageState::loadLogoAddress() const
{
    const ShopSettingService service = m_service;
    const ShopSettings logo = co_await service.getShopSettingByName(QStringLiteral("logo"));
    // A record with an empty value counts as no logo.
    if (logo.variableValue().isEmpty())
        co_return std::nullopt;
    co_return logo.variableValue();
}

QCoro::Task<std::optional<QString>> SettingsPageState::uploadLogo(PickedFile file) const
{
    const ShopSettingService service = m_service;
    const QJsonObject reply = co_await service.uploadLogo(std::move(file));
    co_return uploadedLogoAddress(reply);
}

QCoro::Task<void> SettingsPageState::deleteLogo() const
{
    const ShopSettingService service = m_service;
    co_await service.deleteLogo();
}

QCoro::Task<QString> SettingsPageState::uploadCustomerScreenImage(PickedFile file) const
{
    const ShopSettingService service = m_service;
    try {
        // The co_await has to stay inside the try: a failure of the request surfaces where the
        // coroutine resumes, and returning the task unawaited would carry it past this handler.
        co_return co_await service.uploadCustomerScreenImage(std::move(file));
    } catch (const std::exception &e) {
        throw AppError(QStringLiteral("ไม่สามารถอัปโหลดรูปภาพได้: ") + describeFailure(e));
    }
}

std::optional<QString> SettingsPageState::uploadedLogoAddress(const QJsonObject &reply)
{
    // Compared as a JSON boolean: a string "true" or the number 1 is not a success.
    if (reply.value(QStringLiteral("success")) != QJsonValue(true))
        return std::nullopt;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The key's presence decides, not its content. A success carrying neither key yields an empty
    // string, not nullopt, because toString() of an undefined value is empty.
    const QJsonValue stored = data.contains(QStringLiteral("variable_value"))
        ? data.value(QStringLiteral("variable_value"))
        : data.value(QStringLiteral("logo_url"));
    return stored.toString();
}
