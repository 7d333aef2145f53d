/*
 * Holds the shop's settings as a list of named text values and answers typed questions from it.
 * loadSettings() takes the stored copy when it is present and not expired, then refreshes it in
 * the background; otherwise it asks the server through _loadFromApi(). updateSetting() writes one
 * value to the server and reloads the list afterwards, so memory and storage follow it. The
 * getters look their record up and interpret it at every call. A request can outlast this object,
 * so the coroutines test their alive guard after a co_await before they touch members.
 */
#include "providers/settings/settings_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/settings/working_hours.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"
#include "utils/translation_provider.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("SettingsProvider") };
// Serves both as one of the accepted QR modes and as the mode used when the setting is missing or
// unknown.
const QString kPromptPay = QStringLiteral("promptpay");
const QString kCustomerScreenConfig = QStringLiteral("customer_screen_config");
// What a look-up that found no record reports as its cause.
const QString kNoElement = QStringLiteral("Bad state: No element");
constexpr double kDefaultVatRate = 7.0;
constexpr TimeOfDay kDefaultStart { 8, 0 };
constexpr TimeOfDay kDefaultEnd { 20, 0 };

// The ordinary decimal reading of a setting: surrounding blanks allowed, nothing else.
std::optional<double> parseDecimal(const QString &text)
{
    // " 7.5 " reads as 7.5, while "7%" and an empty text give nullopt and leave the choice of a
    // default to the caller.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// The environment variable is read once, here; a later change to it has no effect on this object.
// When it is unset the fallback is an empty string.
SettingsProvider::SettingsProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_fallbackCameraRtspUrl(qEnvironmentVariable("ORDELO_CAMERA_RTSP_URL").trimmed())
{
}

SettingsProvider::~SettingsProvider() = default;

void SettingsProvider::setTranslationProvider(TranslationProvider *translations)
{
    // The current language is pushed at once, so it does not matter whether the settings were
    // loaded before or after this call. With no language record yet, that is "thai".
    m_translations = translations;
    _syncLanguageToTranslation();
}

// ---- Loading -------------------------------------------------------------------------------

QCoro::Task<void> SettingsProvider::loadSettings(bool forceRefresh)
{
    auto alive = core::aliveGuard(this);
    kLog.named(core::mark::wrench,
        QStringLiteral("เริ่มโหลดข้อมูล settings ") + (forceRefresh ? QStringLiteral("(force refresh)") : QString()));
    // Set and announced before any request starts, so listeners can show the loading state and
    // drop an earlier error.
    m_isLoading = true;
    m_error.reset();
    notifyListeners();

    // The exception is carried out of the handler so that one alive test below covers both the
    // normal and the failed path before members are used.
    std::exception_ptr failure;
    try {
        if (forceRefresh) {
            kLog.named(core::mark::wrench, QStringLiteral("Force refresh - โหลดจาก API โดยตรง"));
            co_await _loadFromApi();
        } else {
            // The stored list answers without waiting for the network. Both an empty list and an
            // expired one lead to the server instead, and that request is awaited.
            const QList<ShopSettings> stored = StorageService::loadShopSettings();
            const bool expired = StorageService::isShopSettingsCacheExpired();
            if (stored.isEmpty() || expired) {
                kLog.named(core::mark::wrench, QStringLiteral("โหลดจาก API (cache expired หรือไม่มี)"));
                co_await _loadFromApi();
            } else {
                kLog.named(core::mark::clipboard,
                    QStringLiteral("โหลดจาก cache: ") + QString::number(stored.size()) + QStringLiteral(" items"));
                // The stored list is put in place and announced before the refresh starts, because
                // the refresh compares the server's answer with m_settings to decide whether
                // anything changed.
                m_settings = stored;
                m_isLoaded = true;
                m_isLoading = false;
                notifyListeners();
                _syncLanguageToTranslation();
                // Detached, so the caller's await does not wait for the server. The refresh
                // handles its own failures, and they do not reach m_error.
                core::runDetached(_refreshSettingsInBackground(), kLog.className());
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Runs before the final notification, so listeners see the error, the fallback list and the
    // cleared loading flag together.
    if (failure)
        handleLoadFailure(failure);
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> SettingsProvider::_loadFromApi()
{
    // Failures are not caught here: they travel to loadSettings(), which turns them into m_error
    // and the fallback list. When the object is gone this returns normally, and loadSettings()
    // finds the same out through its own guard.
    auto alive = core::aliveGuard(this);
    ShopSettingsAnswer fresh = co_await m_service.fetchAllShopSettings();
    if (!alive)
        co_return;
    // The list in memory is preferred, and storage is read only when memory is empty. Either one
    // beats the built-in defaults, and none of these branches writes to storage.
    if (fresh.builtInDefaults) {
        // The server gave no list of the shop's own: the defaults stand in only while nothing is
        // known, and are never stored over the last known list.
        const QList<ShopSettings> known = m_settings.isEmpty() ? StorageService::loadShopSettings() : m_settings;
        if (!known.isEmpty()) {
            kLog.named(core::mark::warning, QStringLiteral("Server gave no settings: keeping the last known list"));
            m_settings = known;
        } else {
            m_settings = std::move(fresh.settings);
            logReceived(m_settings);
        }
        // Set for the built-in defaults too, so "loaded" means that a usable list is present, not
        // that the shop's own list arrived.
        m_isLoaded = true;
        m_error.reset();
        _syncLanguageToTranslation();
        co_return;
    }
    m_settings = std::move(fresh.settings);
    logReceived(m_settings);
    // An empty list from the server does replace the one in memory, but it is not written over the
    // stored one.
    if (!m_settings.isEmpty()) {
        StorageService::saveShopSettings(m_settings);
        kLog.named(core::mark::disk, QStringLiteral("บันทึกลง cache แล้ว"));
    }
    m_isLoaded = true;
    m_error.reset();
    // Comes after the list is replaced, since language() reads m_settings.
    _syncLanguageToTranslation();
}

// Logs the count, then one line per record, and changes nothing.
void SettingsProvider::logReceived(const QList<ShopSettings> &settings) const
{
    const QString count = QString::number(settings.size());
    kLog.named(core::mark::wrench, QStringLiteral("ได้ข้อมูลจาก API: ") + count + QStringLiteral(" items"));
    // Names and labels only: values carry tokens and payment keys.
    for (const ShopSettings &setting : settings)
        kLog.given(
            QStringLiteral("  - ") + setting.variableName() + QStringLiteral(": ") + setting.userInterfaceLabel());
    kLog.named(core::mark::wrench, QStringLiteral("แปลงเป็น ShopSettings แล้ว: ") + count + QStringLiteral(" settings"));
}

void SettingsProvider::handleLoadFailure(const std::exception_ptr &failure)
{
    const QString text = describeFailure(failure);
    kLog.named(core::mark::wrench, QStringLiteral("Error loading settings: ") + text);
    // The failure is recognised by its text, either the code or the English wording, and gets a
    // Thai message that tells the user whom to contact. Other failures are shown as described.
    if (text.contains(QLatin1String("SHOP_NOT_FOUND")) || text.contains(QLatin1String("Shop not found"))) {
        m_error = QStringLiteral("ไม่พบข้อมูลร้านค้า กรุณาติดต่อผู้ดูแลระบบ");
        kLog.named(core::mark::cross, QStringLiteral("Shop not found - ต้องตั้งค่าร้านค้าก่อนใช้งาน"));
    } else {
        m_error = text;
    }
    // Whatever its age, the last stored list keeps the counter working offline.
    const QList<ShopSettings> stored = StorageService::loadShopSettings();
    // m_error stays set when the stored list steps in, so an error and a loaded list can be
    // present together. A caller that wants to know whether settings are usable should look at the
    // loaded flag, not at the absence of an error.
    if (!stored.isEmpty()) {
        kLog.named(core::mark::warning, QStringLiteral("Error แต่ใช้ cache เก่าแทน"));
        m_settings = stored;
        m_isLoaded = true;
    } else {
        m_settings.clear();
        // With nothing stored the holder counts as not loaded, so ServiceSettingsState::load()
        // will ask for a load again the next time.
        m_isLoaded = false;
    }
}

// Works quietly: neither the loading flag nor m_error is touched, and a failure ends in the log.
// The list taken from storage simply stays in use.
QCoro::Task<void> SettingsProvider::_refreshSettingsInBackground()
{
    auto alive = core::aliveGuard(this);
    try {
        kLog.named(core::mark::refresh, QStringLiteral("Refreshing settings in background..."));
        const ShopSettingsAnswer answer = co_await m_service.fetchAllShopSettings();
        if (!alive)
            co_return;
        if (answer.builtInDefaults) {
            kLog.named(
                core::mark::warning, QStringLiteral("Background refresh: server gave no settings, keeping ours"));
            // Built-in defaults are dropped here altogether, because this runs after a stored list
            // was already shown.
            co_return;
        }
        const QList<ShopSettings> &fresh = answer.settings;
        // An empty answer is ignored, so it replaces neither the stored list nor the one in
        // memory.
        if (fresh.isEmpty())
            co_return;
        // Stored even when no value differs; memory and listeners are updated only on a
        // difference, which spares the screens a needless rebuild.
        StorageService::saveShopSettings(fresh);
        kLog.named(core::mark::disk, QStringLiteral("อัพเดท cache แล้ว"));
        if (_hasSettingsChanged(fresh)) {
            m_settings = fresh;
            _syncLanguageToTranslation();
            notifyListeners();
            kLog.named(core::mark::refresh, QStringLiteral("Settings updated from background refresh"));
        }
    } catch (...) {
        kLog.named(core::mark::warning, QStringLiteral("Background refresh failed: ") + describeCurrentFailure());
    }
}

// Compares values position by position, so the same records in another order count as changed.
// Example: "7", "thai" against "thai", "7" differs at index 0. Names and labels are not compared.
bool SettingsProvider::_hasSettingsChanged(const QList<ShopSettings> &newSettings) const
{
    if (newSettings.size() != m_settings.size())
        return true;
    for (qsizetype i = 0; i < newSettings.size(); ++i) {
        if (newSettings.at(i).variableValue() != m_settings.at(i).variableValue())
            return true;
    }
    return false;
}

void SettingsProvider::_syncLanguageToTranslation()
{
    // Does nothing until a translation provider is set; setTranslationProvider() then catches up
    // by calling this.
    if (m_translations)
        m_translations->syncFromSettings(language());
}

// ---- Updating ------------------------------------------------------------------------------

QCoro::Task<bool> SettingsProvider::updateSetting(QString name, QString value)
{
    // The name and value are taken by value, so they live in the coroutine's frame and remain
    // valid after each co_await, whatever the caller does with its own strings.
    auto alive = core::aliveGuard(this);
    // Marks this one setting as busy, so a screen can disable its control while the others stay
    // usable.
    m_updatingSettings[name] = true;
    notifyListeners();

    std::exception_ptr failure;
    try {
        // The value is never logged: settings carry tokens and keys.
        const ShopSettings updated = co_await m_service.updateShopSettingByName(name, value);
        // True although nothing was updated locally: the server had already accepted the change
        // when the object went away.
        if (!alive)
            co_return true;
        kLog.named(core::mark::check, QStringLiteral("Setting updated via API: ") + name);

        // The reload has its own try. Its failure must not reach the outer handler, which would
        // report an accepted change as failed.
        std::exception_ptr reloadFailure;
        try {
            kLog.named(core::mark::refresh, QStringLiteral("Reloading all settings from API..."));
            ShopSettingsAnswer all = co_await m_service.fetchAllShopSettings();
            if (!alive)
                co_return true;
            // Defaults standing in for a list are no reload: keep ours with the server's answer.
            if (all.builtInDefaults)
                throw AppError(QStringLiteral("the server gave no settings list"));
            m_settings = std::move(all.settings);
            kLog.named(core::mark::check,
                QStringLiteral("All settings reloaded: ") + QString::number(m_settings.size())
                    + QStringLiteral(" items"));
            // As in a normal load, an empty list is not written to storage.
            if (!m_settings.isEmpty()) {
                StorageService::saveShopSettings(m_settings);
                kLog.named(core::mark::disk, QStringLiteral("All settings saved to local storage"));
            }
        } catch (...) {
            reloadFailure = std::current_exception();
        }
        // Needed again here because a reload that threw skips the test inside the try, and the
        // fallback below works on m_settings.
        if (!alive)
            co_return true;
        if (reloadFailure) {
            kLog.named(core::mark::warning,
                QStringLiteral("Failed to reload all settings: ") + describeFailure(reloadFailure));
            // The server accepted the change: keep its answer for that one setting.
            auto it = std::find_if(m_settings.begin(), m_settings.end(),
                [&name](const ShopSettings &s) { return s.variableName() == name; });
            // Replaces the record in place, which keeps its position in the list; a name not yet
            // known is appended at the end.
            if (it != m_settings.end())
                *it = updated;
            else
                m_settings.append(updated);
            if (!m_settings.isEmpty()) {
                StorageService::saveShopSettings(m_settings);
                kLog.named(core::mark::disk, QStringLiteral("Updated setting saved to local storage (fallback)"));
            }
        }
        // Runs after either the reload or the fallback, so the translation gets the new language.
        // Updates of other settings do not push it.
        if (name == QLatin1String("language"))
            _syncLanguageToTranslation();
        // Cleared before finishUpdate() notifies, so listeners do not see the error of an earlier
        // attempt beside this success.
        m_error.reset();
        finishUpdate(name);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // False here, unlike the earlier exits: the exception came before the change was known to be
    // accepted.
    if (!alive)
        co_return false;
    const QString text = describeFailure(failure);
    kLog.named(core::mark::cross, QStringLiteral("Failed to update setting: ") + text);
    // Set before the notification and before false is returned. ServiceSettingsState::save() reads
    // error() right after a false to build its message.
    m_error = text;
    finishUpdate(name);
    co_return false;
}

void SettingsProvider::finishUpdate(const QString &name)
{
    // The entry is kept with the value false and not removed, so a setting updated once stays in
    // the map as not busy.
    m_updatingSettings[name] = false;
    notifyListeners();
}

// ---- Look-ups ------------------------------------------------------------------------------

std::optional<ShopSettings> SettingsProvider::getSettingByName(const QString &name) const
{
    // The name must match exactly, case included, and the first match wins should a name occur
    // twice. The caller gets a copy, which a later reload does not affect.
    for (const ShopSettings &setting : m_settings) {
        if (setting.variableName() == name)
            return setting;
    }
    return std::nullopt;
}

// nullopt means that no such record exists, while an empty string means a record with an empty
// value. Several getters below treat the two differently, so they must not be merged here.
std::optional<QString> SettingsProvider::getSettingValue(const QString &name) const
{
    for (const ShopSettings &setting : m_settings) {
        if (setting.variableName() == name)
            return setting.variableValue();
    }
    return std::nullopt;
}

bool SettingsProvider::isEnabled(const QString &name) const
{
    const std::optional<QString> value = getSettingValue(name);
    // The word is compared without regard to case, so "Enabled" is on. A missing record and other
    // words, "true" and "1" among them, are off.
    return value && value->toLower() == QLatin1String("enabled");
}

// Shared by the payment configuration getters: T has to offer a static fromJsonString(). A missing
// or empty record gives nullopt without a log line, and a text that throws while being read gives
// nullopt with failureLine and the cause logged. The text is parsed again at every call.
template <class T>
std::optional<T> SettingsProvider::parsedConfig(const QString &name, const QString &failureLine) const
{
    const std::optional<QString> value = getSettingValue(name);
    if (!value || value->isEmpty())
        return std::nullopt;
    try {
        return T::fromJsonString(*value);
    } catch (...) {
        kLog.given(core::mark::warning, failureLine + describeCurrentFailure());
        return std::nullopt;
    }
}

// ---- Typed getters -------------------------------------------------------------------------

QString SettingsProvider::shopName() const
{
    return getSettingValue(QStringLiteral("shop_name")).value_or(QString());
}

QString SettingsProvider::address() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("address"));
    // An empty "address" is passed over as well as a missing one, and "shop_address" is used
    // instead.
    if (value && !value->isEmpty())
        return *value;
    return getSettingValue(QStringLiteral("shop_address")).value_or(QString());
}

QString SettingsProvider::addressSettingName() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("address"));
    // Must apply the same test as address(), so that an edit is written to the record the shown
    // text came from. When both are empty or missing, the answer is "shop_address".
    return value && !value->isEmpty() ? QStringLiteral("address") : QStringLiteral("shop_address");
}

QString SettingsProvider::shopAddress() const
{
    // Reads the "address" record alone, without the second source that address() has.
    return getSettingValue(QStringLiteral("address")).value_or(QString());
}

QString SettingsProvider::phone() const
{
    // The first record that exists wins, even with an empty value. If "phone" is "" and
    // "shop_phone" is filled, the result is "", unlike address(), which skips an empty value.
    for (const QString &name :
        { QStringLiteral("phone"), QStringLiteral("shop_phone"), QStringLiteral("shop_phone_number") }) {
        if (const std::optional<QString> value = getSettingValue(name))
            return *value;
    }
    return {};
}

QString SettingsProvider::shopPhoneNumber() const
{
    return getSettingValue(QStringLiteral("shop_phone_number")).value_or(QString());
}

QString SettingsProvider::taxId() const
{
    return getSettingValue(QStringLiteral("tax_id")).value_or(QString());
}

QString SettingsProvider::logo() const
{
    // An existing "logo" record decides even when it is empty; "logo_url" is consulted only when
    // there is no such record.
    if (const std::optional<QString> value = getSettingValue(QStringLiteral("logo")))
        return *value;
    return logoUrl();
}

QString SettingsProvider::logoUrl() const
{
    return getSettingValue(QStringLiteral("logo_url")).value_or(QString());
}

QString SettingsProvider::language() const
{
    // This default is also what _syncLanguageToTranslation() pushes while no language record is
    // loaded.
    return getSettingValue(QStringLiteral("language")).value_or(QStringLiteral("thai"));
}

double SettingsProvider::vatRate() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("vat_rate"));
    // A missing record and an unreadable one both give 7.0. A stored "0" is a valid number and
    // stays 0, so a shop can work without VAT.
    return value ? parseDecimal(*value).value_or(kDefaultVatRate) : kDefaultVatRate;
}

bool SettingsProvider::priceIncludesTax() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("price_includes_tax"));
    // No record means that prices include tax. Once a record exists, only "true" in any case or
    // "1" keeps that; an empty value or "enabled" gives false.
    if (!value)
        return true;
    return value->toLower() == QLatin1String("true") || *value == QLatin1String("1");
}

double SettingsProvider::pointsPerUnit() const
{
    // The text "1.0" stands in for a missing record, and the second fallback covers a text that is
    // not a number, so "abc" also gives 1.0.
    return parseDecimal(getSettingValue(QStringLiteral("points_per_unit")).value_or(QStringLiteral("1.0")))
        .value_or(1.0);
}

bool SettingsProvider::frontQrPayment() const
{
    return isEnabled(QStringLiteral("front_qr_payment"));
}

bool SettingsProvider::enableQrPrint() const
{
    return isEnabled(QStringLiteral("enable_qr_print"));
}

bool SettingsProvider::listenLineNotification() const
{
    return isEnabled(QStringLiteral("listen_line_notification"));
}

bool SettingsProvider::workerMode() const
{
    return isEnabled(QStringLiteral("worker_mode"));
}

bool SettingsProvider::showBom() const
{
    return isEnabled(QStringLiteral("show_bom"));
}

bool SettingsProvider::cartCheckPromotionProduct() const
{
    return isEnabled(QStringLiteral("cart_check_promotion_product"));
}

bool SettingsProvider::instantStockMode() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("instant_stock_mode"));
    // Unlike the isEnabled() switches above, a missing record means on. An existing one must read
    // "enabled".
    return !value || value->toLower() == QLatin1String("enabled");
}

bool SettingsProvider::instantStockModeEnabled() const
{
    const std::optional<QString> value = getSettingValue(QStringLiteral("instant_stock_mode"));
    if (!value)
        return true;
    // Accepts more spellings than instantStockMode(): "true" and "1" count as on here too. Both
    // getters agree on a missing record, which is on.
    const QString lower = value->toLower();
    return lower == QLatin1String("enabled") || lower == QLatin1String("true") || *value == QLatin1String("1");
}

QString SettingsProvider::qrCodeMode() const
{
    // Built once and shared by later calls. A new payment mode has to be added here, or its stored
    // value is answered with "promptpay".
    static const QStringList modes { kPromptPay, QStringLiteral("maemanee"), QStringLiteral("kshop"),
        QStringLiteral("mungmee"), QStringLiteral("beam") };
    const std::optional<QString> value = getSettingValue(QStringLiteral("qr_code_mode"));
    kLog.line(core::mark::magnifier, QStringLiteral("qrCodeMode getter called"));
    kLog.detail(QStringLiteral("Raw value from storage: \"") + value.value_or(QStringLiteral("null")) + u'"');
    kLog.detail(QStringLiteral("Total settings loaded: ") + QString::number(m_settings.size()));
    if (!value || value->isEmpty()) {
        kLog.detail(core::mark::warning, QStringLiteral("No qr_code_mode found, using default: promptpay"));
        return kPromptPay;
    }
    // Compared exactly, so "Beam" or a value with a blank around it is unknown and falls back to
    // "promptpay". The stored record itself is not corrected.
    if (!modes.contains(*value)) {
        kLog.detail(core::mark::warning,
            QStringLiteral("Invalid qr_code_mode: ") + *value + QStringLiteral(", using default: promptpay"));
        return kPromptPay;
    }
    kLog.detail(core::mark::check, QStringLiteral("Valid qr_code_mode: ") + *value);
    return *value;
}

// The raw text as stored; promptPayConfigObj() gives the parsed form of the same record.
std::optional<QString> SettingsProvider::promptPayConfig() const
{
    return getSettingValue(QStringLiteral("promptpay_config"));
}

std::optional<PromptPayConfig> SettingsProvider::promptPayConfigObj() const
{
    return parsedConfig<PromptPayConfig>(
        QStringLiteral("promptpay_config"), QStringLiteral("Error parsing PromptPay config: "));
}

std::optional<QString> SettingsProvider::promptPayId() const
{
    const std::optional<PromptPayConfig> config = promptPayConfigObj();
    // A configuration that parses but does not pass its own validity check is treated like a
    // missing one, so a caller that gets an id needs no further check.
    if (config && config->isValid())
        return config->value();
    return std::nullopt;
}

std::optional<QString> SettingsProvider::maeMaNeeConfig() const
{
    return getSettingValue(QStringLiteral("maemanee_config"));
}

std::optional<MaeMaNeeConfig> SettingsProvider::maeMaNeeConfigObj() const
{
    return parsedConfig<MaeMaNeeConfig>(
        QStringLiteral("maemanee_config"), QStringLiteral("Error parsing Mae Manee config: "));
}

std::optional<QString> SettingsProvider::kshopConfig() const
{
    return getSettingValue(QStringLiteral("kshop_config"));
}

std::optional<KShopConfig> SettingsProvider::kshopConfigObj() const
{
    return parsedConfig<KShopConfig>(QStringLiteral("kshop_config"), QStringLiteral("Error parsing KShop config: "));
}

std::optional<QString> SettingsProvider::mungmeeConfig() const
{
    return getSettingValue(QStringLiteral("mungmee_config"));
}

std::optional<MungmeeConfig> SettingsProvider::mungmeeConfigObj() const
{
    return parsedConfig<MungmeeConfig>(
        QStringLiteral("mungmee_config"), QStringLiteral("Error parsing Mungmee config: "));
}

QString SettingsProvider::paymentSocketClientId() const
{
    return getSettingValue(QStringLiteral("payment_socket_client_id")).value_or(QString());
}

QString SettingsProvider::a4Config() const
{
    return getSettingValue(QStringLiteral("a4_config")).value_or(QString());
}

QString SettingsProvider::dotmatrixConfig() const
{
    return getSettingValue(QStringLiteral("dotmatrix_config")).value_or(QString());
}

std::optional<QString> SettingsProvider::labelScaleIp() const
{
    // Stays optional, so a caller can tell a shop without this record from one whose record is
    // empty.
    return getSettingValue(QStringLiteral("label_scale_ip"));
}

QString SettingsProvider::cameraRtspUrl() const
{
    // The environment's address applies only when the record is missing. An empty record is
    // returned as empty and does not bring the fallback back.
    return getSettingValue(QStringLiteral("camera_rtsp_url")).value_or(m_fallbackCameraRtspUrl);
}

int SettingsProvider::idleScreenTime() const
{
    const std::optional<QString> value = getSettingValue(kCustomerScreenConfig);
    // Without a record the default is returned and a warning logged; the time is otherwise
    // whatever the parsed configuration holds.
    if (!value) {
        kLog.given(core::mark::warning, QStringLiteral("No Idle Screen Time found, using default: ") + kNoElement);
        return CustomerScreenConfig::kDefaultTime;
    }
    return CustomerScreenConfig::fromJsonString(*value).time();
}

std::optional<QString> SettingsProvider::idleScreenImageUrl() const
{
    const std::optional<QString> value = getSettingValue(kCustomerScreenConfig);
    if (!value) {
        kLog.given(core::mark::warning, QStringLiteral("No Idle Screen Image URL found: ") + kNoElement);
        return std::nullopt;
    }
    const CustomerScreenConfig config = CustomerScreenConfig::fromJsonString(*value);
    // The address counts only for the type "picture". For another type the result is nullopt even
    // if the configuration still carries an address.
    if (config.type() != QLatin1String("picture")) {
        kLog.given(core::mark::warning, QStringLiteral("Idle Screen type is not picture: ") + config.type());
        return std::nullopt;
    }
    // An empty address becomes nullopt, so a present result can be used as an address without
    // testing for emptiness.
    if (config.url().isEmpty())
        return std::nullopt;
    return config.url();
}

WorkingHours SettingsProvider::resourceWorkingHours() const
{
    // Reads the record that ServiceSettingsState::save() writes, under the same name constant. A
    // missing record is passed on as an empty text.
    return WorkingHours::fromSetting(getSettingValue(WorkingHours::kSettingName).value_or(QString()));
}

int SettingsProvider::resourceTimePrecision() const
{
    // This getter and the two below each parse the setting anew. Code that needs several of the
    // values together should call resourceWorkingHours() once, which also ensures they come from
    // the same list.
    return resourceWorkingHours().precision;
}

TimeOfDay SettingsProvider::resourceWorkingStartTime() const
{
    return resourceWorkingHours().start;
}

TimeOfDay SettingsProvider::resourceWorkingEndTime() const
{
    return resourceWorkingHours().end;
}
