/*
 * Serves product groups, which are JSON records, and the variants made from them, which are
 * ordinary rows of the table products tied to a group by product_group_id. A group is created
 * without attributes; generating its variants writes the product rows and the chosen attribute
 * values together, and only then can a further value be added. Records and products share the
 * server's connection, so one transaction covers both. Demo data comes in two halves, the group
 * record from ensureSeeded and its products from seedDemo. Besides its routes, install gives the
 * attribute store a check for values in use and returns a lookup of group names.
 */
#include "routes/product_group_routes.h"

#include "json_reply.h"
#include "multipart_form.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/attribute_routes.h"
#include "routes/json_records.h"
#include "routes/warmup_routes.h"
#include "standin_server.h"
#include "write_limits.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>

namespace standin {

namespace {

// The key under which the groups and their id counter are stored. Changing it would leave the
// stored groups unread and let the seed run again under the new key.
const QString kKind = QStringLiteral("product_group");
const QString kNotSaved = QStringLiteral("บันทึกกลุ่มสินค้าไม่สำเร็จ");

const QString kNotFound = QStringLiteral("ไม่พบกลุ่มสินค้า");

// Counted from the product rows on each call, so it follows products added or deleted elsewhere. A
// failed query counts as 0.
qint64 variantCount(QSqlDatabase db, qint64 groupId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT COUNT(*) FROM products WHERE product_group_id = ?"), { groupId })
        || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

// Serves both as the lookup of a name and as the test that a category exists: an unknown id and a
// failed query both give none, which the routes answer as a validation error.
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
    // The group is passed by value, so the count added and the attributes removed here touch only
    // the answer. Callers can store their own object before or after this call without the count
    // getting into the record or the attributes getting lost.
    group.insert(QStringLiteral("variant_count"), variantCount(db, group.value(u"id").toInteger()));
    if (!withAttributes)
        group.remove(QStringLiteral("attributes"));
    return group;
}

QHttpServerResponse listOf(StandinServer &server, const JsonRecords &store, bool withAttributes)
{
    // Each group costs one further query for its variant count.
    QJsonArray out;
    for (const QJsonObject &group : store.all())
        out.append(answered(server.database(), group, withAttributes));
    return JsonReply::success(out);
}

// One variant: its values in the order of the attributes, with their names.
struct Combination
{
    // The group's name followed by the value names, each after a space, such as "Shirt White S".
    QString name;
    QJsonArray attributes; // {"attribute_id", "attribute_name", "value_id", "value_name"}
};

// Every combination of the chosen values, the attributes in the caller's order; none when a
// choice names an unknown attribute or a value of another attribute, or chooses nothing.
std::optional<QList<Combination>> combinations(
    const AttributeStore &attributes, const QString &groupName, const QJsonArray &chosen)
{
    // Starts from one combination that holds only the group's name; each attribute then replaces
    // the list with every entry extended by every one of its values. "Shirt" with White, Black and
    // then S, M grows from 1 to 2 to 4 entries: "Shirt White S", "Shirt White M", "Shirt Black S",
    // "Shirt Black M".
    QList<Combination> out { Combination { groupName, {} } };
    // Without this test an empty choice would return the starting entry, a variant with no values
    // at all.
    if (chosen.isEmpty())
        return std::nullopt;
    for (const QJsonValue &item : chosen) {
        const qint64 attributeId = item.toObject().value(u"attribute_id").toInteger();
        const std::optional<QJsonObject> attribute = attributes.attribute(attributeId);
        const QJsonArray valueIds = item.toObject().value(u"value_ids").toArray();
        // An attribute without values would multiply the list down to nothing, so it is refused
        // instead of giving an empty success.
        if (!attribute || valueIds.isEmpty())
            return std::nullopt;
        QList<Combination> next;
        for (const Combination &base : out) {
            for (const QJsonValue &valueId : valueIds) {
                // The lookup takes the attribute's id as well as the value's, which is how a value
                // belonging to another attribute is caught.
                const std::optional<QJsonObject> value = attributes.value(attributeId, valueId.toInteger());
                if (!value)
                    return std::nullopt;
                // A copy, because the same base is extended once for each value of this attribute.
                Combination more = base;
                more.name += u' ' + value->value(u"value").toString();
                more.attributes.append(QJsonObject { { QStringLiteral("attribute_id"), attributeId },
                    { QStringLiteral("attribute_name"), attribute->value(u"name") },
                    { QStringLiteral("value_id"), valueId.toInteger() },
                    { QStringLiteral("value_name"), value->value(u"value") } });
                next.append(more);
            }
        }
        out = next;
    }
    return out;
}

// The group's "attributes" as a group answer carries them, for the chosen values.
QJsonArray groupAttributes(const AttributeStore &attributes, const QJsonArray &chosen)
{
    // Unknown values are left out without an error here, so the choice has to pass combinations
    // first, as it does in the generate route.
    QJsonArray out;
    for (const QJsonValue &item : chosen) {
        const qint64 attributeId = item.toObject().value(u"attribute_id").toInteger();
        QJsonArray values;
        for (const QJsonValue &valueId : item.toObject().value(u"value_ids").toArray())
            if (const std::optional<QJsonObject> value = attributes.value(attributeId, valueId.toInteger()))
                values.append(QJsonObject { { QStringLiteral("id"), valueId.toInteger() },
                    { QStringLiteral("value"), value->value(u"value") } });
        // The size of the list before the append serves as the display order, so the attributes
        // are numbered 0, 1, 2 in the order they were chosen.
        out.append(QJsonObject { { QStringLiteral("id"), attributeId },
            { QStringLiteral("name"), attributes.attribute(attributeId).value_or(QJsonObject()).value(u"name") },
            { QStringLiteral("display_order"), out.size() }, { QStringLiteral("value_count"), values.size() },
            { QStringLiteral("values"), values } });
    }
    return out;
}

// Inserts one variant product of the group; its id, or none.
std::optional<qint64> insertVariant(
    QSqlDatabase db, const QJsonObject &group, const QString &name, double price, double cost)
{
    // The category and the group id come from the group record, and the stock starts at 0. The
    // function opens no transaction of its own; writeVariants wraps the calls so that they stand
    // or fall together.
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO products (name, price, cost, category_id, product_group_id, stock_quantity,"
                           " created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
            { name, price, cost, group.value(u"category_id").toInteger(), group.value(u"id").toInteger(), now, now }))
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

// The ids keep the order in which the variants were written, which is the order of the request or
// of the combinations.
QJsonObject generated(qint64 groupId, const QList<qint64> &ids)
{
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    return QJsonObject { { QStringLiteral("product_group_id"), groupId },
        { QStringLiteral("created_products_count"), ids.size() }, { QStringLiteral("created_product_ids"), list } };
}

// The program's demo group whose variants are made: two shirts by colour.
const qint64 kDemoGroupId = 2;
// Written the way combinations builds names, the group's name, a space and the value, so that
// renaming the demo group renames these products too.
const char *const kDemoVariants[] = { "เสื้อโปโล ขาว", "เสื้อโปโล ดำ" };

// The record has the shape that the generate route leaves behind, with the flag set and the
// attributes in the form of groupAttributes. Only matching text and numbers tie it to the products
// of seedDemo, so a change of its name, colours or price of 259 belongs in both places. The owner
// and the time stamps are added by ensureSeeded.
QJsonObject demoGeneratedGroup()
{
    const QJsonArray colours { QJsonObject {
                                   { QStringLiteral("id"), 1 }, { QStringLiteral("value"), QStringLiteral("ขาว") } },
        QJsonObject { { QStringLiteral("id"), 2 }, { QStringLiteral("value"), QStringLiteral("ดำ") } } };
    return QJsonObject { { QStringLiteral("id"), kDemoGroupId }, { QStringLiteral("name"), QStringLiteral("เสื้อโปโล") },
        { QStringLiteral("description"), QJsonValue::Null }, { QStringLiteral("base_price"), 259.0 },
        { QStringLiteral("category_id"), 1 }, { QStringLiteral("is_active"), true },
        { QStringLiteral("is_variants_generated"), true },
        { QStringLiteral("attributes"),
            QJsonArray { QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("name"), QStringLiteral("สี") },
                { QStringLiteral("display_order"), 0 }, { QStringLiteral("value_count"), colours.size() },
                { QStringLiteral("values"), colours } } } } };
}

// A number sent as a string, such as "259", is refused, and so is null; the amount must also pass
// the shared limit check.
bool moneyOk(const QJsonValue &value)
{
    return value.isDouble() && isWritableAmount(value.toDouble());
}

// The cost a variant added later takes: the one most of the group's variants carry.
double groupCost(QSqlDatabase db, qint64 groupId)
{
    // With costs 120, 120 and 100 the answer is 120. When two costs are equally common, the one
    // whose group holds the lowest product id wins, so the result does not depend on row order. A
    // group without variants, or a failed query, gives 0.
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT cost FROM products WHERE product_group_id = ? GROUP BY cost"
                           " ORDER BY COUNT(*) DESC, MIN(id) LIMIT 1"),
            { groupId })
        || !query.next())
        return 0.0;
    return query.value(0).toDouble();
}

// The variants, the changed group and nothing else, or none of it: a failure half-way leaves no
// partial variants for a retry to duplicate.
struct VariantWrite
{
    // Names arrive here finished, trimmed from the request or built by combinations, and are
    // stored as they are.
    QString name;
    double price = 0;
    double cost = 0;
};

// Returns the new product ids in the order of the variants, or none when nothing was kept. The
// caller passes the group already changed and must not have a transaction open, since SQLite does
// not nest them and the begin would fail.
std::optional<QList<qint64>> writeVariants(
    const JsonRecords &store, const QJsonObject &group, const QList<VariantWrite> &variants)
{
    // Taken from the store so that the inserts and store.put run on one connection; on two
    // connections the rollback would not cover both.
    QSqlDatabase db = store.database();
    if (!db.transaction())
        return std::nullopt;
    QList<qint64> created;
    for (const VariantWrite &variant : variants) {
        const std::optional<qint64> id = insertVariant(db, group, variant.name, variant.price, variant.cost);
        if (!id) {
            db.rollback();
            return std::nullopt;
        }
        created.append(*id);
    }
    // The group is saved last, within the same transaction, and the commit is tried only if that
    // worked. A group therefore cannot be marked as generated while its products are missing.
    if (!store.put(group) || !db.commit()) {
        db.rollback();
        return std::nullopt;
    }
    return created;
}

} // namespace

// Stores the products of the demo group only; the group record itself comes from ensureSeeded.
bool ProductGroupRoutes::seedDemo(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    for (const char *name : kDemoVariants) {
        // The category is looked up by the statement, so the categories have to be stored first.
        // Both products get price 259, cost 120 and a stock of 20, whereas variants made through
        // the routes start at 0.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO products (name, price, cost, category_id, product_group_id, stock_quantity,"
                               " created_at, updated_at) VALUES (?, 259, 120, (SELECT MIN(id) FROM categories), ?, 20,"
                               " ?, ?)"),
                { QString::fromUtf8(name), kDemoGroupId, now, now })) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// Can be called at each start: the list is built again every time, but seedOnce writes it only
// when the kind has no counter yet. Turning demoProduction on later therefore adds nothing to a
// database that is already seeded.
bool ProductGroupRoutes::ensureSeeded(const QString &connectionName, bool demoProduction, QString *error)
{
    const QString now = ResourceSql::nowText();
    QJsonArray seeds = WarmupRoutes::productGroups();
    if (demoProduction)
        seeds.append(demoGeneratedGroup());
    QList<QJsonObject> groups;
    for (const QJsonValue &seed : seeds) {
        QJsonObject group = seed.toObject();
        // The seeds carry no owner or time stamps here, so each gets user 1 and the same moment
        // for creation and change.
        group.insert(QStringLiteral("user_id"), 1);
        group.insert(QStringLiteral("created_at"), now);
        group.insert(QStringLiteral("updated_at"), now);
        groups.append(group);
    }
    return JsonRecords(connectionName, kKind).seedOnce(groups, error);
}

// An unknown id gives false, the same answer as a group whose variants are not made yet.
bool ProductGroupRoutes::isGenerated(const QString &connectionName, qint64 id)
{
    const std::optional<QJsonObject> group = JsonRecords(connectionName, kKind).find(id);
    return group && group->value(u"is_variants_generated").toBool();
}

ProductGroupRoutes::GroupNames ProductGroupRoutes::install(
    StandinServer &server, std::shared_ptr<AttributeStore> attributes)
{
    // Holds just the connection's name and the kind, so the handlers below each capture a copy by
    // value and still work on the same rows.
    const JsonRecords store(server.connectionName(), kKind);
    // Looks through the values stored inside the groups, not through the products. Groups record
    // their values when variants are generated or added, so a value that was only previewed does
    // not count as used. The check reads all groups on each call and stops at the first match.
    attributes->valueInUse = [store](qint64 valueId) {
        for (const QJsonObject &group : store.all())
            for (const QJsonValue &attribute : group.value(u"attributes").toArray())
                for (const QJsonValue &value : attribute.toObject().value(u"values").toArray())
                    if (value.toObject().value(u"id").toInteger() == valueId)
                        return true;
        return false;
    };

    Router &router = server.router();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups"),
        [&server, store](const RequestContext &) { return listOf(server, store, false); });
    // Registered ahead of the ":id" route further down, whose pattern would fit this path as well.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups/with-attributes"),
        [&server, store](const RequestContext &) { return listOf(server, store, true); });

    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            // A body that is missing or not JSON is treated as an empty object and so ends in the
            // name check below.
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const QString name = body.value(u"name").toString().trimmed();
            if (name.isEmpty())
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า") } } });
            // The price may be left out and is then stored as 0, but once the key is sent it must
            // hold a valid amount; null is refused.
            if (body.contains(u"base_price") && !moneyOk(body.value(u"base_price")))
                return JsonReply::validationFailed(
                    { { QStringLiteral("base_price"), { QStringLiteral("กรุณากรอกราคาที่ถูกต้อง") } } });
            // A missing category becomes 0 and is turned away by the lookup like any other unknown
            // id.
            const qint64 categoryId = body.value(u"category_id").toInteger();
            const QString stamp = ResourceSql::nowText();
            const std::optional<QString> category = categoryName(server.database(), categoryId);
            if (!category)
                return JsonReply::validationFailed(
                    { { QStringLiteral("category_id"), { QStringLiteral("กรุณาเลือกหมวดหมู่") } } });
            // Taken only after the checks, so a refused request uses up no id. If the save below
            // fails, the id stays spent, as the counter does not go back.
            const std::optional<qint64> id = store.takeId();
            if (!id)
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            // The category's name is copied into the record; the update route refreshes that copy
            // only when "category_id" is sent. The attributes start empty and are filled when the
            // variants are generated. Without a signed-in user the owner is stored as 0.
            QJsonObject group { { QStringLiteral("id"), *id }, { QStringLiteral("name"), name },
                { QStringLiteral("description"),
                    body.value(u"description").isString() ? body.value(u"description") : QJsonValue() },
                { QStringLiteral("base_price"), body.value(u"base_price").toDouble() },
                { QStringLiteral("category_id"), categoryId }, { QStringLiteral("category_name"), *category },
                { QStringLiteral("is_variants_generated"), false }, { QStringLiteral("is_active"), true },
                { QStringLiteral("user_id"), context.user() ? context.user()->id : 0 },
                { QStringLiteral("created_at"), stamp }, { QStringLiteral("updated_at"), stamp },
                { QStringLiteral("attributes"), QJsonArray() } };
            if (!store.put(group))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(answered(server.database(), group, false), HttpStatus::Created);
        });

    // One loop registers two routes that differ only in the flag they set.
    for (const auto &[action, active] :
        { std::pair { QStringLiteral("activate"), true }, std::pair { QStringLiteral("disable"), false } }) {
        // The flag is captured by value because the loop variable is gone by the time a request
        // arrives.
        router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/") + action,
            [&server, store, active](const RequestContext &context) -> QHttpServerResponse {
                // An id that is not a number turns into 0 here and in the other routes, and is
                // then looked up like any other.
                std::optional<QJsonObject> group = store.find(context.param(QStringLiteral("id")).toLongLong());
                if (!group)
                    return JsonReply::notFound(kNotFound);
                // Only the group's own flag changes; its product rows are not touched.
                group->insert(QStringLiteral("is_active"), active);
                group->insert(QStringLiteral("updated_at"), ResourceSql::nowText());
                if (!store.put(*group))
                    return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
                return JsonReply::success(answered(server.database(), *group, false));
            });
    }

    // The group's variant products go with it, as the client's question warns.
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/product-groups/:id"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            // Checked before the transaction begins, so an unknown group is answered without
            // anything to undo.
            if (!store.find(id))
                return JsonReply::notFound(kNotFound);
            QSqlDatabase db = server.database();
            db.transaction();
            QSqlQuery query(db);
            // The products go first, so that a refusal by the database, for instance because a
            // sale still refers to one of them, leaves the group in place. A failure of this
            // statement is answered as a conflict.
            if (!ResourceSql::run(query, QStringLiteral("DELETE FROM products WHERE product_group_id = ?"), { id })) {
                db.rollback();
                return JsonReply::failure(
                    HttpStatus::Conflict, QStringLiteral("ไม่สามารถลบกลุ่มสินค้าได้ เนื่องจากสินค้าย่อยถูกใช้งานอยู่"));
            }
            // If the record cannot be removed, the rollback brings the products back as well.
            if (!store.remove(id) || !db.commit()) {
                db.rollback();
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            }
            return JsonReply::done(QStringLiteral("ลบกลุ่มสินค้าสำเร็จ"));
        });

    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-groups/:id"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> group = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!group)
                return JsonReply::notFound(kNotFound);
            return JsonReply::success(answered(server.database(), *group, true));
        });

    // Only the keys sent change; a new name renames the variants that carry the old one.
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/product-groups/:id"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> stored = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!stored)
                return JsonReply::notFound(kNotFound);
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            // The changes are made on a copy and saved only at the end, so a refusal at any key
            // leaves the stored group as it was, even when earlier keys in the body were valid.
            QJsonObject group = *stored;
            const QString oldName = group.value(u"name").toString();
            if (body.contains(u"name")) {
                const QString name = body.value(u"name").toString().trimmed();
                if (name.isEmpty())
                    return JsonReply::validationFailed(
                        { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า") } } });
                group.insert(QStringLiteral("name"), name);
            }
            // A description that is not a string, null included, clears the stored one.
            if (body.contains(u"description"))
                group.insert(QStringLiteral("description"),
                    body.value(u"description").isString() ? body.value(u"description") : QJsonValue());
            // Existing variants keep their prices; the new base price is used by later previews
            // and by variants added afterwards.
            if (body.contains(u"base_price")) {
                if (!moneyOk(body.value(u"base_price")))
                    return JsonReply::validationFailed(
                        { { QStringLiteral("base_price"), { QStringLiteral("กรุณากรอกราคาที่ถูกต้อง") } } });
                group.insert(QStringLiteral("base_price"), body.value(u"base_price").toDouble());
            }
            if (body.contains(u"category_id")) {
                const qint64 categoryId = body.value(u"category_id").toInteger();
                const std::optional<QString> category = categoryName(server.database(), categoryId);
                if (!category)
                    return JsonReply::validationFailed(
                        { { QStringLiteral("category_id"), { QStringLiteral("กรุณาเลือกหมวดหมู่") } } });
                // The id and the copied name change together, so the record does not show one
                // category's id with another's name.
                group.insert(QStringLiteral("category_id"), categoryId);
                group.insert(QStringLiteral("category_name"), *category);
            }
            const QString newName = group.value(u"name").toString();
            group.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            QSqlDatabase db = server.database();
            db.transaction();
            QSqlQuery query(db);
            // An unchanged name skips the statement. Otherwise the old prefix is cut off and the
            // new one put in front: from "Shirt" to "Polo", "Shirt White" keeps " White" from
            // position 6 on and becomes "Polo White". A variant whose name does not begin with the
            // old name is left as it is.
            const bool renamed = newName == oldName
                || ResourceSql::run(query,
                    QStringLiteral("UPDATE products SET name = ? || substr(name, ?) WHERE product_group_id = ?"
                                   " AND substr(name, 1, ?) = ?"),
                    { newName, oldName.size() + 1, group.value(u"id").toInteger(), oldName.size(), oldName });
            // The renamed products and the group are committed together; if either write fails,
            // both keep the old name.
            if (!renamed || !store.put(group) || !db.commit()) {
                db.rollback();
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            }
            return JsonReply::success(answered(server.database(), group, true));
        });

    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/upload-image"),
        [&server, store](const RequestContext &context) -> QHttpServerResponse {
            std::optional<QJsonObject> group = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!group)
                return JsonReply::notFound(kNotFound);
            QByteArray fileName;
            // A part counts only with a file name and a non-empty body; when several parts
            // qualify, the last one decides the name.
            for (const FormPart &part : parseMultipart(context))
                if (part.name == "image" && !part.fileName.isEmpty() && !part.body.isEmpty())
                    fileName = part.fileName;
            if (fileName.isEmpty())
                return JsonReply::validationFailed(
                    { { QStringLiteral("image"), { QStringLiteral("กรุณาเลือกรูปภาพ") } } });
            // The stored name is the group's own; only a plain extension of the sent name is kept.
            static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,5})$"));
            // "photo.PNG" for group 7 gives group-7.png, "photo.tar.gz" gives group-7.gz, and a
            // name without a fitting ending falls back to jpg. Nothing else of the sent name
            // reaches the path, so it cannot bring in folders.
            const QRegularExpressionMatch match = extension.match(QString::fromUtf8(fileName));
            const QString imageUrl = QStringLiteral("/uploads/product-groups/group-%1.%2")
                                         .arg(group->value(u"id").toInteger())
                                         .arg(match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("jpg"));
            group->insert(QStringLiteral("image_url"), imageUrl);
            group->insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            if (!store.put(*group))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(QJsonObject { { QStringLiteral("image_url"), imageUrl } });
        });

    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/preview-variants"),
        [&server, store, attributes](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> stored = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!stored)
                return JsonReply::notFound(kNotFound);
            const QJsonObject &group = *stored;
            // A body without attributes gives an empty choice, which combinations refuses, so it
            // ends in the same 422 as an unknown value.
            const std::optional<QList<Combination>> found = combinations(*attributes, group.value(u"name").toString(),
                context.jsonBody().value_or(QJsonObject()).value(u"attributes").toArray());
            if (!found)
                return JsonReply::failure(HttpStatus::UnprocessableEntity, QStringLiteral("ตัวเลือกคุณสมบัติไม่ถูกต้อง"));
            // Nothing is stored by a preview: each combination is answered with the group's base
            // price and the values it is made of, and the group stays open for generating.
            QJsonArray variants;
            for (const Combination &combination : *found)
                variants.append(QJsonObject { { QStringLiteral("name"), combination.name },
                    { QStringLiteral("price"), group.value(u"base_price").toDouble() },
                    { QStringLiteral("attributes"), combination.attributes } });
            return JsonReply::success(
                QJsonObject { { QStringLiteral("product_group"), answered(server.database(), group, false) },
                    { QStringLiteral("total_variants"), variants.size() }, { QStringLiteral("variants"), variants } });
        });

    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/generate-variants"),
        [&server, store, attributes](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> stored = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!stored)
                return JsonReply::notFound(kNotFound);
            QJsonObject group = *stored;
            // Generating again would insert a second set of products, so a group passes here once;
            // later values go through "add-variant-value".
            if (group.value(u"is_variants_generated").toBool())
                return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("กลุ่มสินค้านี้สร้างสินค้า Variant แล้ว"));
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const QJsonArray chosen = body.value(u"attributes").toArray();
            const QJsonArray variants = body.value(u"variants").toArray();
            // The combinations are built only to test the choice, which is why the group's name is
            // left empty. The products themselves come from the "variants" list of the request,
            // with its own names, prices and costs.
            if (!combinations(*attributes, QString(), chosen) || variants.isEmpty())
                return JsonReply::failure(HttpStatus::UnprocessableEntity, QStringLiteral("ตัวเลือกคุณสมบัติไม่ถูกต้อง"));
            // The whole list is checked before anything is written, so one bad entry refuses the
            // request. A cost may be missing, but if sent it must be a valid amount.
            for (const QJsonValue &variant : variants) {
                const QJsonObject v = variant.toObject();
                if (v.value(u"name").toString().trimmed().isEmpty() || !moneyOk(v.value(u"price"))
                    || (v.contains(u"cost") && !moneyOk(v.value(u"cost"))))
                    return JsonReply::failure(
                        HttpStatus::UnprocessableEntity, QStringLiteral("ข้อมูลสินค้า Variant ไม่ถูกต้อง"));
            }
            QList<VariantWrite> writes;
            // A missing cost reads as 0 and is stored so.
            for (const QJsonValue &variant : variants) {
                const QJsonObject v = variant.toObject();
                writes.append(VariantWrite {
                    v.value(u"name").toString().trimmed(), v.value(u"price").toDouble(), v.value(u"cost").toDouble() });
            }
            // These changes go into the local copy; writeVariants stores it in the same
            // transaction as the products, so a failure leaves the group ungenerated and the
            // request can be repeated.
            group.insert(QStringLiteral("is_variants_generated"), true);
            group.insert(QStringLiteral("attributes"), groupAttributes(*attributes, chosen));
            group.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            const std::optional<QList<qint64>> created = writeVariants(store, group, writes);
            if (!created)
                return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("สร้างสินค้าไม่สำเร็จ"));
            return JsonReply::success(generated(group.value(u"id").toInteger(), *created), HttpStatus::Created);
        });

    // A further value of one of a generated group's attributes: one variant per combination with
    // the values the group's other attributes already use.
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-groups/:id/add-variant-value"),
        [&server, store, attributes](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> stored = store.find(context.param(QStringLiteral("id")).toLongLong());
            if (!stored)
                return JsonReply::notFound(kNotFound);
            QJsonObject group = *stored;
            // Before generation the group has no recorded values to combine the new one with.
            if (!group.value(u"is_variants_generated").toBool())
                return JsonReply::failure(HttpStatus::UnprocessableEntity, QStringLiteral("กรุณาสร้างสินค้า Variant ก่อน"));
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const qint64 attributeId = body.value(u"attribute_id").toInteger();
            const qint64 valueId = body.value(u"value_id").toInteger();
            QJsonArray groupAttrs = group.value(u"attributes").toArray();
            // Rebuilds the group's stored attributes as a choice for combinations, but with the
            // new value alone in the changed attribute. With colours White, Black and sizes S, M,
            // adding Red gives Red with S, M: two new variants, "Shirt Red S" and "Shirt Red M",
            // while the four existing ones are not made again.
            QJsonArray chosen;
            // Stays -1 when the attribute is not one the group uses.
            qsizetype target = -1;
            for (qsizetype i = 0; i < groupAttrs.size(); ++i) {
                const QJsonObject attribute = groupAttrs.at(i).toObject();
                QJsonArray ids;
                for (const QJsonValue &value : attribute.value(u"values").toArray()) {
                    // A value the group already has would repeat variants that exist, so the
                    // request stops here before any write.
                    if (attribute.value(u"id").toInteger() == attributeId
                        && value.toObject().value(u"id").toInteger() == valueId)
                        return JsonReply::failure(
                            HttpStatus::UnprocessableEntity, QStringLiteral("ตัวเลือกนี้มีอยู่ในกลุ่มสินค้าแล้ว"));
                    ids.append(value.toObject().value(u"id"));
                }
                // The ids gathered above are dropped for this attribute only; the others keep all
                // their values.
                if (attribute.value(u"id").toInteger() == attributeId) {
                    target = i;
                    ids = QJsonArray { valueId };
                }
                chosen.append(QJsonObject {
                    { QStringLiteral("attribute_id"), attribute.value(u"id") }, { QStringLiteral("value_ids"), ids } });
            }
            const std::optional<QJsonObject> value = attributes->value(attributeId, valueId);
            const std::optional<QList<Combination>> found
                = combinations(*attributes, group.value(u"name").toString(), chosen);
            // The target test is needed even when the combinations are valid: with an attribute
            // foreign to the group, the choice would hold only the values already used and would
            // make all the existing variants a second time.
            if (target < 0 || !value || !found)
                return JsonReply::failure(HttpStatus::UnprocessableEntity, QStringLiteral("ตัวเลือกคุณสมบัติไม่ถูกต้อง"));
            // The request carries no price or cost, so the new variants take the group's current
            // base price and the cost most common among their siblings.
            const double cost = groupCost(server.database(), group.value(u"id").toInteger());
            QList<VariantWrite> writes;
            for (const Combination &combination : *found)
                writes.append(VariantWrite { combination.name, group.value(u"base_price").toDouble(), cost });
            // Reading from a QJsonArray or QJsonObject gives copies, so the changed values have to
            // be put back step by step: into the attribute, the attribute into the list, and the
            // list into the group. Leaving out one step would store the group without the new
            // value.
            QJsonObject attribute = groupAttrs.at(target).toObject();
            QJsonArray values = attribute.value(u"values").toArray();
            values.append(
                QJsonObject { { QStringLiteral("id"), valueId }, { QStringLiteral("value"), value->value(u"value") } });
            attribute.insert(QStringLiteral("values"), values);
            // The count is stored beside the list and has to be renewed with it.
            attribute.insert(QStringLiteral("value_count"), values.size());
            groupAttrs.replace(target, attribute);
            group.insert(QStringLiteral("attributes"), groupAttrs);
            group.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            // Saves the new products and the longer value list together, so a failed request can
            // be repeated without being refused as a value already present.
            const std::optional<QList<qint64>> created = writeVariants(store, group, writes);
            if (!created)
                return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("สร้างสินค้าไม่สำเร็จ"));
            return JsonReply::success(generated(group.value(u"id").toInteger(), *created), HttpStatus::Created);
        });
    // Handed to the caller for looking up group names. It reads the store on each call, so a
    // rename shows at once, and an unknown or deleted group gives none. The store is captured by
    // value, which lets the function be used after install has returned.
    return [store](qint64 id) -> std::optional<QString> {
        const std::optional<QJsonObject> group = store.find(id);
        if (!group)
            return std::nullopt;
        return group->value(u"name").toString();
    };
}

} // namespace standin
