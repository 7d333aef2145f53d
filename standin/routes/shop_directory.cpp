/*
 * Keeps the known shops in a hash under their lower-cased names and tells a client which server a
 * shop lives on. Both public routes lead to handleInfo, which checks the form of the name before
 * looking it up, so a malformed name gets 400 and an unknown one 404.
 */
#include "routes/shop_directory.h"

#include "json_reply.h"
#include "route_kit.h"
#include "router.h"

#include <QJsonObject>

#include <algorithm>

namespace standin {

namespace {

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The ranges are spelled out because QChar's own letter test would let in letters of other
    // scripts.
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    if (u == u'-' || u == u'_' || u == u'.')
        return true;
    // The assigned code points of the Thai block: consonants, vowels, tone marks, digits, signs.
    return (u >= 0x0E01 && u <= 0x0E3A) || (u >= 0x0E3F && u <= 0x0E5B);
}

} // namespace

void ShopDirectory::addShop(DirectoryShop shop)
{
    // The key is taken before the shop is moved into the hash, since its name cannot be relied on
    // afterwards.
    const QString name = key(shop.shopName);
    m_shops.insert(name, std::move(shop));
}

std::optional<DirectoryShop> ShopDirectory::find(const QString &shopName) const
{
    const auto it = m_shops.constFind(key(shopName));
    if (it == m_shops.cend())
        return std::nullopt;
    return *it;
}

bool ShopDirectory::isValidShopName(const QString &shopName)
{
    // The empty name must be refused here, as all_of is true for an empty range. The length counts
    // UTF-16 units, so a Thai vowel or tone mark uses up one of the 64.
    if (shopName.isEmpty() || shopName.size() > kMaxNameLength)
        return false;
    return std::all_of(shopName.cbegin(), shopName.cend(), isNameCharacter);
}

void ShopDirectory::install(Router &router) const
{
    // The routes hold this object's address, so it must stay in place for as long as they can be
    // called.
    const auto handler = [this](const RequestContext &context) -> QHttpServerResponse { return handleInfo(context); };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/public/shops/info/:shop_name"), handler, RouteAccess::Public);
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/public/shops/info"), handler, RouteAccess::Public);
}

QHttpServerResponse ShopDirectory::handleInfo(const RequestContext &context) const
{
    // The router has already percent-decoded the segment.
    const QString name = context.param(QStringLiteral("shop_name"));
    if (!isValidShopName(name))
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("Invalid shop name"), QStringLiteral("INVALID_SHOP_NAME"));
    const std::optional<DirectoryShop> shop = find(name);
    if (!shop)
        return codedRefusal(HttpStatus::NotFound, QStringLiteral("Shop not found"), QStringLiteral("SHOP_NOT_FOUND"));
    // The answer carries the stored spelling: a request for "Demo" may get "demo" back.
    return JsonReply::success(QJsonObject { { QStringLiteral("shop_name"), shop->shopName },
        { QStringLiteral("server_ip"), shop->serverIp }, { QStringLiteral("created_date"), shop->createdDate } });
}

} // namespace standin
