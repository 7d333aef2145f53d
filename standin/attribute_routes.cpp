/*
 * Serves attributes and their selectable values from lists held in memory, seeded at each install,
 * so changes last only as long as the store. The handlers share that store through a captured
 * pointer, and install() returns the same pointer, which lets the caller supply valueInUse, the
 * check that can refuse a delete. Values sit in one flat list and point to their attribute by
 * attribute_id. Each handler first resolves the ids in the path, then checks the body, and only
 * then changes the store.
 */
#include "attribute_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"

#include <QJsonArray>

namespace standin {

namespace {

const QString kNoAttribute = QStringLiteral("ไม่พบหัวข้อคุณสมบัติ");
const QString kNoValue = QStringLiteral("ไม่พบตัวเลือก");

// Appends an attribute and returns a copy, so later edits must go through the store's list.
// display_order is the list size before the append: the first attribute gets 0, the second 1. A
// description that is not a string is stored as null. The name is taken as given; requests pass it
// through requiredText first.
QJsonObject newAttribute(AttributeStore &store, const QString &name, const QJsonValue &description)
{
    const QString now = ResourceSql::nowText();
    QJsonObject attribute { { QStringLiteral("id"), store.nextAttributeId++ }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), description.isString() ? description : QJsonValue() },
        { QStringLiteral("display_order"), store.attributes.size() }, { QStringLiteral("is_active"), true },
        { QStringLiteral("created_at"), now }, { QStringLiteral("updated_at"), now } };
    store.attributes.append(attribute);
    return attribute;
}

// Does not check that the attribute exists; the callers do. Ids run across all attributes, while
// display_order counts only this attribute's values: in the seed both colour and size number
// theirs 0, 1, 2.
QJsonObject newValue(AttributeStore &store, qint64 attributeId, const QString &label)
{
    const QString now = ResourceSql::nowText();
    QJsonObject value { { QStringLiteral("id"), store.nextValueId++ }, { QStringLiteral("attribute_id"), attributeId },
        { QStringLiteral("value"), label }, { QStringLiteral("display_order"), store.valuesOf(attributeId).size() },
        { QStringLiteral("is_active"), true }, { QStringLiteral("created_at"), now },
        { QStringLiteral("updated_at"), now } };
    store.values.append(value);
    return value;
}

void seed(AttributeStore &store)
{
    // The id is read back from the new object, so the seed does not depend on where the store's
    // counters start.
    const qint64 colour = newAttribute(store, QStringLiteral("สี"), QStringLiteral("สีของสินค้า")).value(u"id").toInteger();
    for (const QString &label : { QStringLiteral("ขาว"), QStringLiteral("ดำ"), QStringLiteral("แดง") })
        newValue(store, colour, label);
    const qint64 size = newAttribute(store, QStringLiteral("ไซส์"), QJsonValue()).value(u"id").toInteger();
    for (const QString &label : { QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L") })
        newValue(store, size, label);
}

// Gives the position, not the object, so that callers can edit or remove the entry in place; -1
// when no entry has the id.
qsizetype indexOf(const QList<QJsonObject> &items, qint64 id)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).value(u"id").toInteger() == id)
            return i;
    return -1;
}

// The trimmed text of a member, or nothing when it is missing, not a string or only spaces: "  XL
// " gives "XL", while "   " and the number 5 give nothing. Callers store the trimmed form.
std::optional<QString> requiredText(const QJsonObject &body, const QString &key)
{
    const QString text = body.value(key).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<QJsonObject> AttributeStore::attribute(qint64 id) const
{
    const qsizetype at = indexOf(attributes, id);
    return at < 0 ? std::nullopt : std::optional<QJsonObject>(attributes.at(at));
}

// Both ids must match: a value asked for under another attribute's path counts as not found, so a
// request cannot change it through the wrong parent.
std::optional<QJsonObject> AttributeStore::value(qint64 attributeId, qint64 valueId) const
{
    const qsizetype at = indexOf(values, valueId);
    if (at < 0 || values.at(at).value(u"attribute_id").toInteger() != attributeId)
        return std::nullopt;
    return values.at(at);
}

// Copies in the order of insertion. An unknown attribute gives an empty list, the same as one
// without values, so the routes check the attribute first to answer 404.
QList<QJsonObject> AttributeStore::valuesOf(qint64 attributeId) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &value : values)
        if (value.value(u"attribute_id").toInteger() == attributeId)
            out.append(value);
    return out;
}

std::shared_ptr<AttributeStore> AttributeRoutes::install(Router &router)
{
    // Each handler captures the pointer by value, which keeps the store alive as long as the
    // router holds any of them. Nothing locks the store, so the handlers and whoever holds the
    // returned pointer must use it from one thread.
    auto store = std::make_shared<AttributeStore>();
    seed(*store);

    router.addRoute(HttpMethod::Get, QStringLiteral("/api/attributes"), [store](const RequestContext &) {
        QJsonArray out;
        for (const QJsonObject &attribute : store->attributes)
            out.append(attribute);
        return JsonReply::success(out);
    });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/attributes"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            // A missing or unreadable body becomes an empty object and so ends in the same
            // validation answer as a missing name.
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const std::optional<QString> name = requiredText(body, QStringLiteral("name"));
            if (!name)
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อหัวข้อ") } } });
            return JsonReply::success(newAttribute(*store, *name, body.value(u"description")), HttpStatus::Created);
        });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/attributes/:id"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            // Looks up the index instead of calling attribute(), whose copy could not be edited in
            // place. An id that is not a number becomes 0 in toLongLong and is looked up as that.
            const qsizetype at = indexOf(store->attributes, context.param(QStringLiteral("id")).toLongLong());
            if (at < 0)
                return JsonReply::notFound(kNoAttribute);
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const std::optional<QString> name = requiredText(body, QStringLiteral("name"));
            if (!name)
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อหัวข้อ") } } });
            // A reference into the list: it stays valid only while nothing is added to or removed
            // from attributes, so finish the edit before any such call.
            QJsonObject &attribute = store->attributes[at];
            attribute.insert(QStringLiteral("name"), *name);
            // The update replaces the description as a whole: a body without one, or with one that
            // is not a string, clears it to null. The id, display order, active flag and creation
            // time stay as they were.
            attribute.insert(QStringLiteral("description"),
                body.value(u"description").isString() ? body.value(u"description") : QJsonValue());
            attribute.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            return JsonReply::success(attribute);
        });

    router.addRoute(HttpMethod::Get, QStringLiteral("/api/attributes/:id/values"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            if (!store->attribute(id))
                return JsonReply::notFound(kNoAttribute);
            QJsonArray out;
            for (const QJsonObject &value : store->valuesOf(id))
                out.append(value);
            return JsonReply::success(out);
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/attributes/:id/values"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            if (!store->attribute(id))
                return JsonReply::notFound(kNoAttribute);
            const std::optional<QString> label
                = requiredText(context.jsonBody().value_or(QJsonObject()), QStringLiteral("value"));
            if (!label)
                return JsonReply::validationFailed(
                    { { QStringLiteral("value"), { QStringLiteral("กรุณากรอกชื่อตัวเลือก") } } });
            return JsonReply::success(newValue(*store, id, *label), HttpStatus::Created);
        });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/attributes/:id/values/:valueId"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            const qint64 valueId = context.param(QStringLiteral("valueId")).toLongLong();
            // Checked before the body, so a wrong id answers 404 even when the label is missing
            // too.
            if (!store->value(id, valueId))
                return JsonReply::notFound(kNoValue);
            const std::optional<QString> label
                = requiredText(context.jsonBody().value_or(QJsonObject()), QStringLiteral("value"));
            if (!label)
                return JsonReply::validationFailed(
                    { { QStringLiteral("value"), { QStringLiteral("กรุณากรอกชื่อตัวเลือก") } } });
            // The index needs no test for -1, because value() has just found this id and nothing
            // changed the list since.
            QJsonObject &value = store->values[indexOf(store->values, valueId)];
            value.insert(QStringLiteral("value"), *label);
            value.insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            return JsonReply::success(value);
        });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/attributes/:id/values/:valueId"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            const qint64 valueId = context.param(QStringLiteral("valueId")).toLongLong();
            if (!store->value(id, valueId))
                return JsonReply::notFound(kNoValue);
            // valueInUse is optional: while it is empty the delete goes ahead unasked. When it is
            // set and reports the value as used, the answer is 409 and the list is left alone.
            if (store->valueInUse && store->valueInUse(valueId))
                return JsonReply::failure(
                    HttpStatus::Conflict, QStringLiteral("Attribute value is in use by products"));
            // Later entries move up by one, so positions must not be kept across requests. The
            // other values keep their display_order, and the id is not given out again because
            // nextValueId only counts up.
            store->values.removeAt(indexOf(store->values, valueId));
            return JsonReply::done(QStringLiteral("ลบตัวเลือกสำเร็จ"));
        });
    return store;
}

} // namespace standin
