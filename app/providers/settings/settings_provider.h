#pragma once
// The application-wide holder of the shop's settings: the list of named values the shop server
// stores, loaded from a 24-hour device cache (refreshed in the background) or from the server,
// single settings updated on the server, typed getters with fixed defaults, and the "language"
// setting copied into the translations. Created by the application root; lives as long as the
// application. Console lines name settings and counts, never their values (they carry tokens and
// payment keys).
#include "core/change_notifier.h"
#include "models/settings/customer_screen_config.h"
#include "models/settings/kshop_config.h"
#include "models/settings/maemanee_config.h"
#include "models/settings/mungmee_config.h"
#include "models/settings/promptpay_config.h"
#include "models/settings/shop_settings.h"
#include "models/settings/time_of_day.h"
#include "services/settings/shop_setting_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

class TranslationProvider;

struct WorkingHours;

class SettingsProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsProvider)

public:
    explicit SettingsProvider(QObject *parent = nullptr);
    ~SettingsProvider() override;

    // Links the translations and copies the language into them at once.
    void setTranslationProvider(TranslationProvider *translations);

    // Loads the list: from the device cache while it is fresh (then refreshes it from the server
    // in the background), otherwise, or when forced, from the server. A failure sets error() and
    // falls back to a stored list of any age. Never throws.
    QCoro::Task<void> loadSettings(bool forceRefresh = false);
    // Writes one setting on the server and reloads the list. True on success; false with error()
    // set on failure. Never throws.
    QCoro::Task<bool> updateSetting(QString name, QString value);

    // The first record with that name (letters compared exactly); none when there is none.
    std::optional<ShopSettings> getSettingByName(const QString &name) const;
    std::optional<QString> getSettingValue(const QString &name) const;

    const QList<ShopSettings> &settings() const { return m_settings; }
    bool isLoading() const { return m_isLoading; }
    bool isLoaded() const { return m_isLoaded; }
    const std::optional<QString> &error() const { return m_error; }
    const QHash<QString, bool> &updatingSettings() const { return m_updatingSettings; }
    bool isUpdating(const QString &name) const { return m_updatingSettings.value(name, false); }

    // ---- Typed getters: read the current list on every call ----
    QString shopName() const;
    QString address() const; // "address" unless empty, else "shop_address"
    QString shopAddress() const; // "address"
    // The setting that holds the address `address` reads: "address" while it is not empty, else
    // "shop_address". The settings page edits this one, so an edit reaches the receipts.
    QString addressSettingName() const;
    QString phone() const; // "phone", else "shop_phone", else "shop_phone_number"
    QString shopPhoneNumber() const;
    QString taxId() const;
    QString logo() const; // "logo", else "logo_url"
    QString logoUrl() const;
    QString language() const; // "thai" when missing
    double vatRate() const; // 7 when missing or not a number
    bool priceIncludesTax() const; // true when missing; else "true" in any case or exactly "1"
    double pointsPerUnit() const; // 1 when missing or not a number
    bool frontQrPayment() const;
    bool enableQrPrint() const;
    bool listenLineNotification() const;
    bool workerMode() const;
    bool showBom() const;
    bool cartCheckPromotionProduct() const;
    bool instantStockMode() const; // true when missing; else the enabled test
    bool instantStockModeEnabled() const; // true when missing; else "enabled"/"true" any case, or "1"
    QString qrCodeMode() const; // one of the five modes, else "promptpay"
    std::optional<QString> promptPayConfig() const;
    std::optional<PromptPayConfig> promptPayConfigObj() const;
    std::optional<QString> promptPayId() const; // the id of a valid PromptPay set-up
    std::optional<QString> maeMaNeeConfig() const;
    std::optional<MaeMaNeeConfig> maeMaNeeConfigObj() const;
    std::optional<QString> kshopConfig() const;
    std::optional<KShopConfig> kshopConfigObj() const;
    std::optional<QString> mungmeeConfig() const;
    std::optional<MungmeeConfig> mungmeeConfigObj() const;
    QString paymentSocketClientId() const;
    QString a4Config() const;
    QString dotmatrixConfig() const;
    std::optional<QString> labelScaleIp() const;
    QString cameraRtspUrl() const; // "camera_rtsp_url", else the deployment's fallback address
    int idleScreenTime() const; // 30 unless "customer_screen_config" says
    std::optional<QString> idleScreenImageUrl() const; // the picture's address, when the type is "picture"
    // The "resource_working_hour" setting read once, as JSON (WorkingHours::fromSetting), for the
    // resource timer and the booking form's time wheels alike.
    WorkingHours resourceWorkingHours() const;
    int resourceTimePrecision() const; // minutes, 15 by default and for anything below 1
    TimeOfDay resourceWorkingStartTime() const; // 08:00 by default
    TimeOfDay resourceWorkingEndTime() const; // 20:00 by default

    // The deployment's camera address used when the shop has none ("ORDELO_CAMERA_RTSP_URL" at
    // start; empty unless set). No address is built into the program.
    void setFallbackCameraRtspUrl(const QString &address) { m_fallbackCameraRtspUrl = address; }

private:
    QCoro::Task<void> _loadFromApi();
    QCoro::Task<void> _refreshSettingsInBackground();
    bool _hasSettingsChanged(const QList<ShopSettings> &newSettings) const;
    void _syncLanguageToTranslation();
    void handleLoadFailure(const std::exception_ptr &failure);
    void logReceived(const QList<ShopSettings> &settings) const;
    void finishUpdate(const QString &name);

    // The enabled test of a switch: the value in lower case is "enabled"; false when missing.
    bool isEnabled(const QString &name) const;
    template <class T> std::optional<T> parsedConfig(const QString &name, const QString &failureLine) const;

    ShopSettingService m_service;
    QPointer<TranslationProvider> m_translations;
    QList<ShopSettings> m_settings;
    bool m_isLoading = false;
    bool m_isLoaded = false;
    std::optional<QString> m_error;
    QHash<QString, bool> m_updatingSettings;
    QString m_fallbackCameraRtspUrl;
};
