/*
 * Answers the product group requests: listing, creating, switching on and off, and deleting. The
 * groups live in memory in one store that the route handlers share, filled from the warm-up data
 * at install, while their variant products and the categories are read from the database. Changes
 * to groups are therefore lost at a restart, though products deleted with a group are gone from
 * the database. Each answer is built from a copy of the stored group.
 */
#include "product_group_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "standin_server.h"
#include "warmup_routes.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <memory>

namespace standin {

namespace {

struct GroupStore
{
    // Kept without variant_count, which is added as a group is answered, so the number cannot go
    // stale here.
    QList<QJsonObject> groups;
    qint64 nextId = 1;

    qsizetype indexOf(qint64 id) const
    {
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (groups.at(i).value(u"id").toInteger() == id)
                return i;
        return -1;
    }
};

const QString kNotFound = QStringLiteral("ไม่พบกลุ่มสินค้า");

// Counts the products that point to the group. A failed query counts as 0, so a list is still
// answered.
qint64 variantCount(QSqlDatabase db, qint64 groupId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT COUNT(*) FROM products WHERE product_group_id = ?"), { groupId })
        || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

// Gives nothing both for an unknown category and for a failed query; the create route then stores
// a null name.
std::optional<QString> categoryName(QSqlDatabase db, qint64 categoryId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT name FROM categories WHERE id = ?"), { categoryId })
        || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

// A group as answered: its stored fields, its variant count, and its attributes only when asked.
QJsonObject answered(QSqlDatabase db, QJsonObject group, bool withAttributes)
{
    // The group came in by value, so neither this insert nor the removal below touches the stored
    // one.
    group.insert(QStringLiteral("variant_count"), variantCount(db, group.value(u"id").toInteger()));
    if (!withAttributes)
        group.remove(QStringLiteral("attributes"));
    return group;
}

QHttpServerResponse listOf(StandinServer &server, const GroupStore &store, bool withAttributes)
{
    QJsonArray out;
    for (const QJsonObject &group : store.groups)
        out.append(answered(server.database(), group, withAttributes));
    return JsonReply::success(out);
}

} // namespace

void ProductGroupRoutes::install(StandinServer &server)
{
    // The handlers hold the store by shared pointer, so it lives as long as any of them. The
    // server is held by reference and has to outlive the routes.
    auto store = std::make_shared<GroupStore>();
    const QString now = ResourceSql::nowText();
    for (const QJsonValue &seed : WarmupRoutes::productGroups()) {
        QJsonObject group = seed.toObject();
        group.insert(QStringLiteral("user_id"), 1);
        group.insert(QStringLiteral("created_at"), now);
        group.insert(QStringLiteral("updated_at"), now);
        // Keeps the next id above the highest seeded one, in whatever order the seeds come: ids 7
        // and 3 leave it at 8. It never goes down, so the id of a deleted group is not given out
        // again.
        store->nextId = std::max(store->nextId, group.value(u"id").toInteger() + 1);
        store->groups.append(group);
    }

    Router &router = server.router();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups"),
        [&server, store](const RequestContext &) { return listOf(server, *store, false); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups/with-attributes"),
        [&server, store](const RequestContext &) { return listOf(server, *store, true); });

    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const QString name = body.value(u"name").toString().trimmed();
            // Refused before an id is taken, so a rejected request leaves the store and the
            // numbering as they were.
            if (name.isEmpty())
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า") } } });
            const qint64 categoryId = body.value(u"category_id").toInteger();
            const QString stamp = ResourceSql::nowText();
            const std::optional<QString> category = categoryName(server.database(), categoryId);
            // An unknown category does not stop the creation. Its name is looked up once and
            // stored, so a later renaming of the category does not reach this group. A description
            // that is not text becomes null, and the owner is 0 when the request has no user.
            QJsonObject group { { QStringLiteral("id"), store->nextId++ }, { QStringLiteral("name"), name },
                { QStringLiteral("description"),
                    body.value(u"description").isString() ? body.value(u"description") : QJsonValue() },
                { QStringLiteral("base_price"), body.value(u"base_price").toDouble() },
                { QStringLiteral("category_id"), categoryId },
                { QStringLiteral("category_name"), category ? QJsonValue(*category) : QJsonValue() },
                { QStringLiteral("is_variants_generated"), false }, { QStringLiteral("is_active"), true },
                { QStringLiteral("user_id"), context.user() ? context.user()->id : 0 },
                { QStringLiteral("created_at"), stamp }, { QStringLiteral("updated_at"), stamp },
                { QStringLiteral("attributes"), QJsonArray() } };
            store->groups.append(group);
            return JsonReply::success(answered(server.database(), group, false), HttpStatus::Created);
        });

    for (const auto &[action, active] :
        { std::pair { QStringLiteral("activate"), true }, std::pair { QStringLiteral("disable"), false } }) {
        // One handler serves both actions. The flag is captured by value because the loop's
        // variables are gone by the time a request comes.
        router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/") + action,
            [&server, store, active](const RequestContext &context) -> QHttpServerResponse {
                const qsizetype at = store->indexOf(context.param(QStringLiteral("id")).toLongLong());
                if (at < 0)
                    return JsonReply::notFound(kNotFound);
                // A reference into the list, so the inserts change the stored group and not a
                // copy.
                QJsonObject &group = store->groups[at];
                group.insert(QStringLiteral("is_active"), active);
                group.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
                return JsonReply::success(answered(server.database(), group, false));
            });
    }

    // The group's variant products go with it, as the client's question warns.
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/product-groups/:id"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            const qsizetype at = store->indexOf(id);
            if (at < 0)
                return JsonReply::notFound(kNotFound);
            // The products go first and the group leaves the store only if that worked. When the
            // database refuses, for example because a product is still referenced, the group stays
            // and the client is told of the conflict.
            QSqlQuery query(server.database());
            if (!ResourceSql::run(query, QStringLiteral("DELETE FROM products WHERE product_group_id = ?"), { id }))
                return JsonReply::failure(
                    HttpStatus::Conflict, QStringLiteral("ไม่สามารถลบกลุ่มสินค้าได้ เนื่องจากสินค้าย่อยถูกใช้งานอยู่"));
            store->groups.removeAt(at);
            return JsonReply::done(QStringLiteral("ลบกลุ่มสินค้าสำเร็จ"));
        });
}

} // namespace standin
