/*
 * Serves a small product lookup by barcode from a hash in memory, with one route to search and one
 * to add. Both handlers share a single Database and lock its mutex around access to the entries.
 * Added codes last as long as the routes that hold it, and each install starts again from the
 * built-in entries.
 */
#include "routes/barcode_lookup_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "router.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <memory>

namespace standin {

namespace {

// The price is text and is returned exactly as stored, so "35" and "25.50" keep their different
// forms.
struct Entry
{
    QString name;
    QString price;
};

// The mutex guards entries; hold it for every read or write of the hash and for as long as an
// iterator into it is used.
struct Database
{
    QMutex mutex;
    QHash<QString, Entry> entries {
        { QStringLiteral("8851234500017"), { QStringLiteral("น้ำดื่มตราสายธาร 600 มล."), QStringLiteral("7.00") } },
        { QStringLiteral("8851234500024"), { QStringLiteral("ขนมปังกรอบรสเนย"), QStringLiteral("35") } },
        { QStringLiteral("4901234567894"), { QStringLiteral("Green Tea 500ml"), QStringLiteral("25.50") } },
    };
};

const QString kBase = QStringLiteral("/barcode-db/api");

} // namespace

QString BarcodeLookupRoutes::knownCode()
{
    // Must stay a key of the initial entries above.
    return QStringLiteral("8851234500017");
}

void BarcodeLookupRoutes::install(Router &router)
{
    auto db = std::make_shared<Database>();
    router.addRoute(
        HttpMethod::Get, kBase + QStringLiteral("/barcode/search/:code"),
        [db](const RequestContext &ctx) -> QHttpServerResponse {
            const QString code = ctx.param(QStringLiteral("code"));
            // Held until the reply is built, because the iterator points into the hash and an
            // insert from another request could invalidate it.
            QMutexLocker lock(&db->mutex);
            const auto it = db->entries.constFind(code);
            if (it == db->entries.cend())
                return JsonReply::object(
                    { { QStringLiteral("message"), QStringLiteral("not found") } }, HttpStatus::NotFound);
            return JsonReply::object({ { QStringLiteral("product_name"), it->name },
                { QStringLiteral("price"), it->price }, { QStringLiteral("barcode"), code } });
        },
        RouteAccess::Public);
    router.addRoute(
        HttpMethod::Post, kBase + QStringLiteral("/barcode/add"),
        [db](const RequestContext &ctx) -> QHttpServerResponse {
            const std::optional<QJsonObject> body = ctx.jsonBody();
            // Without a JSON body both texts are empty, so the check below returns before the body
            // is dereferenced again for the price.
            const QString code = body ? body->value(u"barcode").toString().trimmed() : QString();
            const QString name = body ? body->value(u"product_name").toString().trimmed() : QString();
            if (code.isEmpty() || name.isEmpty())
                return JsonReply::object(
                    { { QStringLiteral("success"), false },
                        { QStringLiteral("message"), QStringLiteral("barcode and name required") } },
                    HttpStatus::BadRequest);
            QMutexLocker lock(&db->mutex);
            // An existing code is overwritten with the new name and price. The price is optional:
            // if it is missing or not a string, empty text is stored.
            db->entries.insert(code, Entry { name, body->value(u"price").toString() });
            return JsonReply::object({ { QStringLiteral("success"), true } });
        },
        RouteAccess::Public);
}

} // namespace standin
