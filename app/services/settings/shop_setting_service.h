#pragma once
// The REST client of the shop's settings: the list and single settings by name, their updates,
// the shop logo and the customer display's idle picture. Talks to both server generations: the
// per-setting resources "/settings/<name>" first, the older single object "/settings/shop" when
// the server answers 404. Owned by SettingsProvider and by screens that read or write one setting;
// instances share only the logo cache of the preference store.
#include "models/settings/shop_settings.h"
#include "models/shared/picked_file.h"
#include "services/api/base_api_service.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The settings list a read gave, and whether it is only the six built-in defaults standing in for
// a server that gave none (no list of the shop's own: a holder keeps what it knew instead).
struct ShopSettingsAnswer final
{
    QList<ShopSettings> settings;
    bool builtInDefaults = false;
};

class ShopSettingService final : public BaseApiService
{
public:
    ShopSettingService();

    // GET "/settings": every setting in the server's order (an empty list stays empty). On a 404,
    // the older server's fields, or the six built-in defaults when it gives none.
    QCoro::Task<QList<ShopSettings>> getAllShopSettings() const;
    // The same read, telling the shop's own list from the defaults standing in for it.
    QCoro::Task<ShopSettingsAnswer> fetchAllShopSettings() const;
    // GET "/settings/<name>". "logo" is answered from the device's logo cache while it is fresh,
    // and a non-empty logo answer fills it. On a 404 the full list is searched; a name it lacks
    // fails with SettingNotFoundException ("ไม่พบการตั้งค่าที่ต้องการ").
    QCoro::Task<ShopSettings> getShopSettingByName(QString name) const;
    // PUT "/settings/<name>" {"variable_value": value}: the setting as stored. On a 404 the older
    // server's "/settings/shop" is written instead, except for the six settings only the current
    // server holds, which then fail. The value is never logged.
    QCoro::Task<ShopSettings> updateShopSettingByName(QString name, QString value) const;
    // PUT "/settings/logo" (multipart field "logo"): the server's answer object. Clears the logo
    // cache. An answer with "success" false throws AppError with the server's message.
    QCoro::Task<QJsonObject> uploadLogo(PickedFile file) const;
    // DELETE "/settings/logo": the server's answer object; clears the logo cache. An answer with
    // "success" false throws AppError with the server's message.
    QCoro::Task<QJsonObject> deleteLogo() const;
    // POST "/settings/customer-screen/upload" (multipart field "image"): the picture's address on
    // the server ("data" -> "image_url").
    QCoro::Task<QString> uploadCustomerScreenImage(PickedFile file) const;

    // The settings the older server cannot hold: their updates never fall back.
    static bool isNewerOnlySetting(const QString &name);

private:
    // The six settings used when neither server generation gives any.
    static QList<ShopSettings> _getDefaultShopSettings();
    static QString _getLabelForVariable(const QString &name);
    static int _getIdForVariable(const QString &name);
    // Each operation runs on a copy of the service (it holds no state besides its class name), so
    // a request outlives the screen that started it without touching a destroyed object.
    static QCoro::Task<ShopSettingsAnswer> runGetAll(ShopSettingService self);
    static QCoro::Task<QList<ShopSettings>> runGetAllSettings(ShopSettingService self);
    static QCoro::Task<ShopSettingsAnswer> _getFallbackShopSettings(ShopSettingService self);
    static QCoro::Task<ShopSettings> runGetByName(ShopSettingService self, QString name);
    static QCoro::Task<ShopSettings> runUpdate(ShopSettingService self, QString name, QString value);
    static QCoro::Task<ShopSettings> _updateShopSettingFallback(ShopSettingService self, QString name, QString value);
    static QCoro::Task<QJsonObject> runUploadLogo(ShopSettingService self, PickedFile file);
    static QCoro::Task<QJsonObject> runDeleteLogo(ShopSettingService self);
    static QCoro::Task<QString> runUploadCustomerScreenImage(ShopSettingService self, PickedFile file);
};
