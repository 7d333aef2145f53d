/*
 * Settles which server a sign-in talks to and reports the outcome as an optional text, where none
 * means success. A stored entry for the same shop is used without a request; otherwise the
 * directory is asked and its answer stored. Failures become texts for the user instead of
 * exceptions.
 */
#include "services/login/shop_server_chooser.h"

#include "config/api_config.h"
#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/login/auth_service.h"
#include "services/login/shop_info_service.h"
#include "services/storage/storage_service.h"

namespace {
// The sign-in's lines keep the writer the user saw the sign-in on.
const core::Logger kLog { QStringLiteral("LoginScreen") };
} // namespace

QCoro::Task<std::optional<QString>> ShopServerChooser::choose(QString shopName, std::function<void()> beforeLookUp)
{
    try {
        const std::optional<QString> storedAddress = StorageService::getShopServerIp();
        const std::optional<QString> storedName = StorageService::getShopName();
        // An absent name never equals the entered one, and the comparison is exact: "Shop" stored
        // and "shop" entered leads to a new look-up.
        if (storedAddress && !storedAddress->isEmpty() && storedName == shopName) {
            ApiConfig::setShopServerIp(*storedAddress);
            co_return std::nullopt;
        }
        if (storedName && !storedName->isEmpty() && *storedName != shopName) {
            kLog.warning(QStringLiteral("Shop name differs from the stored one"));
            kLog.detail(QStringLiteral("Stored: ") + *storedName);
            kLog.detail(QStringLiteral("Entered: ") + shopName);
        }
        if (beforeLookUp)
            beforeLookUp();
        const ShopInfo info = co_await ShopInfoService().getShopInfo(shopName);
        // Saved before the address is switched, so a failing save leaves ApiConfig as it was.
        StorageService::saveShopInfo(info.shopName(), info.serverIp());
        ApiConfig::setShopServerIp(info.serverIp());
        co_return std::nullopt;
    } catch (const ShopNotFoundException &e) {
        co_return e.message();
    } catch (const InvalidShopNameException &) {
        co_return InvalidShopNameException::defaultText();
    } catch (...) {
        const QString text = AuthService::currentFailureText();
        kLog.failure(QStringLiteral("Login error: ") + text);
        co_return QStringLiteral("เกิดข้อผิดพลาด: ") + text;
    }
}
