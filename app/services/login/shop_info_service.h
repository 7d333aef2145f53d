#pragma once
// The look-up of a shop name in the central directory service, which answers with the address of
// the shop's server. Not a shop-server client: it talks to the directory without the session
// token and with 10-second time-outs.
#include "models/login/shop_info.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

class ShopInfoService final
{
public:
    ShopInfoService();

    // GET "/public/shops/info/<shop name>" (the name percent-encoded as one segment) under the
    // directory's base address. A 404 throws ShopNotFoundException ("ไม่พบร้านค้า "<name>" ในระบบ"),
    // a 400 InvalidShopNameException, any other transport failure an AppError
    // "เกิดข้อผิดพลาดในการเชื่อมต่อ: <message>"; an answer without success or without "data" an
    // AppError with the answer's "error" ("Failed to get shop info") or
    // "Missing data section in shop info response". A "server_ip" that is not a plain host name or
    // IP address (ApiConfig::isServerAddress) throws ShopNotFoundException as well.
    QCoro::Task<ShopInfo> getShopInfo(QString shopName) const;

    static constexpr std::chrono::seconds kTimeout { 10 };

private:
    // The directory client's request: base address, JSON headers and time-outs, no token.
    static ApiCall _initializeClient(QString path);
    static QCoro::Task<ApiResponse> send(ApiCall call);
};
