#pragma once
// What the settings page reaches of the server besides the settings holder: the shop logo (read,
// upload, removal) and the customer display's idle picture, through the page's own settings
// client, which keeps the device's logo cache in step. Each request runs on its own copy of the
// client, so one still on its way when the page closes ends without touching the page. Owned by
// the settings page; its cards reach it through the page.
#include "models/shared/picked_file.h"
#include "services/settings/shop_setting_service.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class SettingsPageState final
{
public:
    // The stored logo's address, none when the shop has none. Throws what the read throws.
    QCoro::Task<std::optional<QString>> loadLogoAddress() const;
    // Uploads the picture: the address the server stored it at ("variable_value", else
    // "logo_url" of its "data"), or none when its answer is not a success. Throws on a failure.
    QCoro::Task<std::optional<QString>> uploadLogo(PickedFile file) const;
    QCoro::Task<void> deleteLogo() const;
    // The idle picture's address on the server; a failure throws AppError naming the upload.
    QCoro::Task<QString> uploadCustomerScreenImage(PickedFile file) const;

    // Where the uploaded logo lies, from the server's answer: none unless it is a success.
    static std::optional<QString> uploadedLogoAddress(const QJsonObject &reply);

private:
    ShopSettingService m_service;
};
