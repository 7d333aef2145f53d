#pragma once
// The central directory's shop look-up: the shops it knows and the public route that tells the
// program which server a shop name lives on.
#include "request_context.h"

#include <QHash>
#include <QHttpServerResponse>
#include <QString>

#include <optional>

namespace standin {

class Router;

// One shop the directory knows: its name, its server's address (no scheme or port) and when it
// was created.
struct DirectoryShop
{
    QString shopName;
    QString serverIp;
    QString createdDate;
};

// Owned by a DirectoryServer (or whoever installs its routes); routes point back at it.
class ShopDirectory final
{
public:
    static constexpr qsizetype kMaxNameLength = 64;

    // Adds a shop, replacing one whose name differs only in letter case.
    void addShop(DirectoryShop shop);
    // Names compare case-insensitively ("Demo" finds "demo").
    std::optional<DirectoryShop> find(const QString &shopName) const;

    // 1 to 64 characters, each an ASCII letter or digit, a Thai character, '-', '_' or '.'.
    static bool isValidShopName(const QString &shopName);

    // Adds GET "/api/public/shops/info/:shop_name" (and the same path without a name, which is
    // an invalid name) as public routes.
    void install(Router &router) const;
    QHttpServerResponse handleInfo(const RequestContext &context) const;

private:
    static QString key(const QString &shopName) { return shopName.toLower(); }

    QHash<QString, DirectoryShop> m_shops; // by key()
};

} // namespace standin
