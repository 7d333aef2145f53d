/*
 * Registers the REST routes for attribute headings and the values under them, and seeds the first
 * ones. Both kinds are JSON objects held in two JsonRecords sets of one AttributeStore, and a
 * value points to its heading through "attribute_id". Each handler looks up the ids in its path,
 * checks the body, writes the record and answers with it. The handlers share the store that
 * install returns, so a valueInUse function set on it afterwards takes effect in the delete route.
 */
#include "routes/attribute_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"

#include <QJsonArray>

namespace standin {

namespace {

const QString kNoAttribute = QStringLiteral("ไม่พบหัวข้อคุณสมบัติ");
const QString kNoValue = QStringLiteral("ไม่พบตัวเลือก");

const QString kNotSaved = QStringLiteral("บันทึกไม่สำเร็จ");

// Only a string is kept as description; a missing one or any other type is stored as null. Both
// timestamps come from one reading of the clock, so they are equal on a new record.
QJsonObject attributeRecord(qint64 id, const QString &name, const QJsonValue &description, qsizetype order)
{
    const QString now = ResourceSql::nowText();
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), description.isString() ? description : QJsonValue() },
        { QStringLiteral("display_order"), order }, { QStringLiteral("is_active"), true },
        { QStringLiteral("created_at"), now }, { QStringLiteral("updated_at"), now } };
}

// The attributeId is written as given; callers check that the heading exists before they build the
// record.
QJsonObject valueRecord(qint64 id, qint64 attributeId, const QString &label, qsizetype order)
{
    const QString now = ResourceSql::nowText();
    return { { QStringLiteral("id"), id }, { QStringLiteral("attribute_id"), attributeId },
        { QStringLiteral("value"), label }, { QStringLiteral("display_order"), order },
        { QStringLiteral("is_active"), true }, { QStringLiteral("created_at"), now },
        { QStringLiteral("updated_at"), now } };
}

// The new record with a fresh id, stored; none when the database fails.
std::optional<QJsonObject> stored(const JsonRecords &records, QJsonObject record)
{
    // The id is taken first because put stores the record under the id it carries; the POST
    // handlers build their records with id 0, which is overwritten here.
    const std::optional<qint64> id = records.takeId();
    if (!id)
        return std::nullopt;
    record.insert(QStringLiteral("id"), *id);
    if (!records.put(record))
        return std::nullopt;
    return record;
}

// Trims the text and treats a missing key, a value that is not a string and a blank string alike
// as none: " M " gives "M", while "  " and 5 give none.
std::optional<QString> requiredText(const QJsonObject &body, const QString &key)
{
    const QString text = body.value(key).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Both sets use the same connection and are told apart by the name passed second.
AttributeStore::AttributeStore(const QString &connectionName)
    : attributes(connectionName, QStringLiteral("attribute"))
    , values(connectionName, QStringLiteral("attribute_value"))
{
}

std::optional<QJsonObject> AttributeStore::attribute(qint64 id) const
{
    return attributes.find(id);
}

// A value is found only through its own heading: with the seeded records, value 4 belongs to
// heading 2, so asking for it under heading 1 gives none. This keeps the nested paths from
// changing another heading's values.
std::optional<QJsonObject> AttributeStore::value(qint64 attributeId, qint64 valueId) const
{
    const std::optional<QJsonObject> found = values.find(valueId);
    if (!found || found->value(u"attribute_id").toInteger() != attributeId)
        return std::nullopt;
    return found;
}

// Goes through all values on every call and keeps the order in which the record set returns them.
QList<QJsonObject> AttributeStore::valuesOf(qint64 attributeId) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &value : values.all())
        if (value.value(u"attribute_id").toInteger() == attributeId)
            out.append(value);
    return out;
}

bool AttributeRoutes::ensureSeeded(const QString &connectionName, QString *error)
{
    const AttributeStore store(connectionName);
    // The seeds carry fixed ids, because the values below refer to headings 1 and 2 by number.
    const QList<QJsonObject> headings { attributeRecord(1, QStringLiteral("สี"), QStringLiteral("สีของสินค้า"), 0),
        attributeRecord(2, QStringLiteral("ไซส์"), QJsonValue(), 1) };
    QList<QJsonObject> labels;
    qint64 id = 0;
    // The size is read before the append, so the three colours get ids 1 to 3 and display orders
    // 0, 1 and 2.
    for (const QString &label : { QStringLiteral("ขาว"), QStringLiteral("ดำ"), QStringLiteral("แดง") })
        labels.append(valueRecord(++id, 1, label, labels.size()));
    // Ids run on to 4, 5 and 6 since values share one id range; subtracting the three colours
    // starts the order at 0 again. Adding a colour means changing the 3 as well.
    for (const QString &label : { QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L") })
        labels.append(valueRecord(++id, 2, label, labels.size() - 3));
    // Headings go first, and if they fail the values are not tried, so no values are seeded
    // without their headings.
    return store.attributes.seedOnce(headings, error) && store.values.seedOnce(labels, error);
}

// Each handler captures the shared pointer by value, so the store lives as long as any of these
// routes or the caller holds it. The routes use the default access and therefore pass the guards
// of their path.
std::shared_ptr<AttributeStore> AttributeRoutes::install(Router &router, const QString &connectionName)
{
    auto store = std::make_shared<AttributeStore>(connectionName);

    router.addRoute(HttpMethod::Get, QStringLiteral("/api/attributes"), [store](const RequestContext &) {
        QJsonArray out;
        for (const QJsonObject &attribute : store->attributes.all())
            out.append(attribute);
        return JsonReply::success(out);
    });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/attributes"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            // A body that does not parse counts as an empty object, so it ends in the same
            // validation answer as a missing name.
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const std::optional<QString> name = requiredText(body, QStringLiteral("name"));
            if (!name)
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อหัวข้อ") } } });
            // The new heading goes to the end: its order is the number of headings now stored, so
            // with the two seeded ones the next gets 2. The 0 is replaced by a fresh id in stored.
            const std::optional<QJsonObject> made = stored(store->attributes,
                attributeRecord(0, *name, body.value(u"description"), store->attributes.all().size()));
            if (!made)
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(*made, HttpStatus::Created);
        });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/attributes/:id"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            // Text that is not a number converts to 0, which is then looked up like any other id.
            // The result is a copy; nothing changes in the store until put.
            std::optional<QJsonObject> attribute = store->attribute(context.param(QStringLiteral("id")).toLongLong());
            if (!attribute)
                return JsonReply::notFound(kNoAttribute);
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            const std::optional<QString> name = requiredText(body, QStringLiteral("name"));
            if (!name)
                return JsonReply::validationFailed(
                    { { QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อหัวข้อ") } } });
            attribute->insert(QStringLiteral("name"), *name);
            // Leaving the key out keeps the old description, while sending null or a value that is
            // not a string clears it. The name, in contrast, has to be sent with every change.
            if (body.contains(u"description"))
                attribute->insert(QStringLiteral("description"),
                    body.value(u"description").isString() ? body.value(u"description") : QJsonValue());
            // The whole record is written back, so fields not touched here, such as "created_at"
            // and "display_order", keep their values.
            attribute->insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            if (!store->attributes.put(*attribute))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(*attribute);
        });

    router.addRoute(HttpMethod::Get, QStringLiteral("/api/attributes/:id/values"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            // Checked first so that an unknown heading answers not found, while a known heading
            // without values answers an empty list.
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
            // The order counts only this heading's values: under a heading with three values the
            // new one gets 3, however many values other headings have.
            const std::optional<QJsonObject> made
                = stored(store->values, valueRecord(0, id, *label, store->valuesOf(id).size()));
            if (!made)
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(*made, HttpStatus::Created);
        });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/attributes/:id/values/:valueId"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            const qint64 valueId = context.param(QStringLiteral("valueId")).toLongLong();
            // Both ids must fit together; a wrong heading, an unknown value and an unreadable id
            // all give the same not found answer.
            std::optional<QJsonObject> value = store->value(id, valueId);
            if (!value)
                return JsonReply::notFound(kNoValue);
            const std::optional<QString> label
                = requiredText(context.jsonBody().value_or(QJsonObject()), QStringLiteral("value"));
            if (!label)
                return JsonReply::validationFailed(
                    { { QStringLiteral("value"), { QStringLiteral("กรุณากรอกชื่อตัวเลือก") } } });
            // Only the label and the change time are replaced, so a value cannot be moved to
            // another heading through this route.
            value->insert(QStringLiteral("value"), *label);
            value->insert(QStringLiteral("updated_at"), ResourceSql::nowText());
            if (!store->values.put(*value))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(*value);
        });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/attributes/:id/values/:valueId"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const qint64 id = context.param(QStringLiteral("id")).toLongLong();
            const qint64 valueId = context.param(QStringLiteral("valueId")).toLongLong();
            // Comes before the use check, so a value asked for under the wrong heading is reported
            // as not found and never as in use.
            if (!store->value(id, valueId))
                return JsonReply::notFound(kNoValue);
            // Calling an empty std::function throws, hence the first test; while no function is
            // set, no value counts as used. The check must come before remove, since the refusal
            // promises that the value is still there.
            if (store->valueInUse && store->valueInUse(valueId))
                return JsonReply::failure(
                    HttpStatus::Conflict, QStringLiteral("Attribute value is in use by products"));
            if (!store->values.remove(valueId))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::done(QStringLiteral("ลบตัวเลือกสำเร็จ"));
        });
    return store;
}

} // namespace standin
