/*
 * Looks a shop up in the central directory and returns its entry once the server address in it has
 * passed a check. getShopInfo builds the call, send performs and logs it, and getShopInfo then
 * judges the answer. Transport failures leave send unchanged, so that getShopInfo can turn their
 * status into the exception its caller expects. No state is kept between calls.
 */
#include "services/login/shop_info_service.h"

#include "config/api_config.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/api/public_json_call.h"

namespace {

const core::Logger kLog { QStringLiteral("ShopInfoService") };

QString shopNotFoundText(const QString &shopName)
{
    return QStringLiteral("ไม่พบร้านค้า \"") + shopName + QStringLiteral("\" ในระบบ");
}

} // namespace

ShopInfoService::ShopInfoService() = default;

ApiCall ShopInfoService::_initializeClient(QString path)
{
    return publicJsonCall(QStringLiteral("GET"), ApiConfig::centralBaseUrl(), std::move(path), kTimeout);
}

QCoro::Task<ApiResponse> ShopInfoService::send(ApiCall call)
{
    // Taken before the call is moved away, since both outcomes log it.
    const QString address = call.baseUrl + call.path;
    kLog.line(call.method + u' ' + address);
    try {
        ApiResponse answer = co_await BaseApiService::transport(std::move(call));
        kLog.line(QString::number(answer.statusCode) + u' ' + address);
        co_return answer;
    } catch (const ApiFailure &failure) {
        // Without a status, as when no answer arrived, the line reads "ERROR" in its place.
        const std::optional<int> status = failure.statusCode();
        kLog.line((status ? QString::number(*status) : QStringLiteral("ERROR")) + u' ' + address);
        if (failure.response() && !failure.response()->rawBody.isEmpty())
            kLog.line(failure.response()->bodyText());
        throw;
    }
}

QCoro::Task<ShopInfo> ShopInfoService::getShopInfo(QString shopName) const
{
    kLog.line(QStringLiteral("Fetching shop info for: ") + shopName);
    try {
        // Encoding the name as one segment keeps a slash in it from adding a path level: "a/b"
        // becomes "a%2Fb".
        ApiCall call = _initializeClient(QStringLiteral("/public/shops/info/") + BaseApiService::segment(shopName));
        const ApiResponse answer = co_await send(std::move(call));
        const QJsonObject body = answer.object();
        if (body.value(u"success").toBool() != true) {
            const QJsonValue error = body.value(u"error");
            throw AppError(error.isString() && !error.toString().isEmpty() ? error.toString()
                                                                           : QStringLiteral("Failed to get shop info"));
        }
        const QJsonValue data = body.value(u"data");
        if (data.isNull() || data.isUndefined())
            throw AppError(QStringLiteral("Missing data section in shop info response"));
        ShopInfo info = ShopInfo::fromJson(data.toObject());
        // Every call goes to "http://" + this address + ":8080": anything but a plain host could
        // send the session elsewhere (another scheme, port or user), so such a shop counts as
        // not found. The address itself stays out of the console: it may hold a password.
        if (!ApiConfig::isServerAddress(info.serverIp())) {
            kLog.line(QStringLiteral("The directory's server address is not a host name or IP address"));
            throw ShopNotFoundException(shopNotFoundText(shopName));
        }
        kLog.line(QStringLiteral("Shop info: ") + info.toString());
        co_return info;
    } catch (const ShopNotFoundException &) {
        // Caught ahead of the general handler, so a refused address is not also logged as
        // unexpected.
        throw;
    } catch (const ApiFailure &failure) {
        BaseApiService::rethrowIfOwnerGone();
        const std::optional<int> status = failure.statusCode();
        // An empty status equals neither 404 nor 400, so a failure without an answer goes on to
        // the connection text below.
        if (status == 404)
            throw ShopNotFoundException(shopNotFoundText(shopName));
        if (status == 400)
            throw InvalidShopNameException();
        const QString message = failure.message().isEmpty() ? failure.toString() : failure.message();
        // Exceptions thrown inside a handler skip the handlers beside it, so this one and the two
        // above reach the caller directly.
        throw AppError(QStringLiteral("เกิดข้อผิดพลาดในการเชื่อมต่อ: ") + message);
    } catch (const std::exception &e) {
        kLog.line(QStringLiteral("Unexpected error: ") + describeFailure(e));
        throw;
    }
}
