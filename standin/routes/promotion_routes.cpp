/*
 * Serves the promotions API from JSON records kept under one kind in the server's database, and
 * builds the demo set they start from. A create or update body goes through invalidBody() first,
 * and written() then lays the accepted fields over a new or stored record before the store takes
 * it. The status comes from comparing the record's dates with the shop's clock, so it ages without
 * a write and the list works it out again for each answer. The demo records pass through the same
 * status rule, so whatever moves their dates has to refresh the status afterwards.
 */
#include "routes/promotion_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/json_records.h"
#include "routes/warmup_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonObject>

namespace standin {

namespace {

const QString kKind = QStringLiteral("promotion");
const QString kNotSaved = QStringLiteral("บันทึกโปรโมชั่นไม่สำเร็จ");

QString nowText()
{
    return ResourceSql::nowText();
}

// Both bounds are inclusive: at exactly the start or the end time the promotion is still active. A
// date that can't be read sets no bound on its side, so a record with neither date is active. The
// is_enable flag plays no part, so a switched-off promotion can still be "active" here.
QString statusOf(const QJsonObject &record)
{
    // The program sends the shop's wall-clock dates without a zone: they are read in the shop's zone.
    const QDateTime now = ShopDay::now();
    const QDateTime start = ShopDay::timeOf(record.value(u"start_date").toString());
    const QDateTime end = ShopDay::timeOf(record.value(u"end_date").toString());
    if (start.isValid() && now < start)
        return QStringLiteral("upcoming");
    if (end.isValid() && now > end)
        return QStringLiteral("expired");
    return QStringLiteral("active");
}

// Fills in a complete demo record, running from the start of 2024 to the end of 2099, with no
// time-of-day limit and no product to sell. The dates have to be in the record before the status
// is added, because statusOf() reads them from it.
QJsonObject promotion(qint64 id, const QString &name, int type, const QJsonObject &conditions, bool enabled)
{
    QJsonObject record { { QStringLiteral("id"), id }, { QStringLiteral("promotion_name"), name },
        { QStringLiteral("promotion_type"), type }, { QStringLiteral("json_promo_text"), conditions },
        { QStringLiteral("second_filter_json_text"),
            QJsonObject { { QStringLiteral("time"), QStringLiteral("anytime") } } },
        { QStringLiteral("sell_product_id"), QJsonValue::Null },
        { QStringLiteral("start_date"), QStringLiteral("2024-01-01T00:00:00.000") },
        { QStringLiteral("end_date"), QStringLiteral("2099-12-31T23:59:59.000") }, { QStringLiteral("created_by"), 1 },
        { QStringLiteral("created_by_username"), QStringLiteral("admin") }, { QStringLiteral("is_enable"), enabled },
        { QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000") },
        { QStringLiteral("updated_at"), QStringLiteral("2024-01-01T00:00:00.000") },
        { QStringLiteral("deleted_at"), QJsonValue::Null } };
    record.insert(QStringLiteral("status"), statusOf(record));
    return record;
}

QJsonObject tier(double amount, double discount)
{
    return { { QStringLiteral("purchase_amount"), amount }, { QStringLiteral("discount"), discount } };
}

// Wraps a single row as the one-element "conditions" array. Demo promotions with several rows,
// such as the two tiers of promotion 1, build that array themselves.
QJsonObject conditions(const QJsonObject &row)
{
    return { { QStringLiteral("conditions"), QJsonArray { row } } };
}

// Ended on the last day of 2024.
QJsonObject ended(QJsonObject record)
{
    // promotion() worked out the status against its 2099 end date, so it is worked out again once
    // the end has moved. Without that the record would keep "active" beside an end date in 2024.
    record.insert(QStringLiteral("end_date"), QStringLiteral("2024-12-31T23:59:59.000"));
    record.insert(QStringLiteral("status"), statusOf(record));
    return record;
}

// A package sold as the rice: instant noodles and fish sauce used within 30 days; switched off.
QJsonObject package(qint64 id)
{
    QJsonObject record = promotion(id, QStringLiteral("แพคเกจครัวไทย"), 8,
        QJsonObject { { QStringLiteral("period_of_use"), 30 },
            { QStringLiteral("product_list"),
                QJsonArray { QJsonObject { { QStringLiteral("product_id"), 10 }, { QStringLiteral("qty"), 10.0 } },
                    QJsonObject { { QStringLiteral("product_id"), 12 }, { QStringLiteral("qty"), 2.0 } } } } },
        false);
    // promotion() leaves this field null. The dates stay as they were, so the status needs no
    // second pass here.
    record.insert(QStringLiteral("sell_product_id"), 11);
    return record;
}

// The body's fields, checked as the server checks them; an empty text when they pass.
QString invalidBody(const QJsonObject &body)
{
    if (body.value(u"promotion_name").toString().trimmed().isEmpty())
        return QStringLiteral("กรุณาระบุชื่อโปรโมชั่น");
    const QJsonValue type = body.value(u"promotion_type");
    // The type must be a JSON number, whole, from 1 to 8. A fraction fails the last comparison
    // because toInteger() gives 0 for a number that isn't whole: 2.5 is compared with 0 and
    // refused, while 2.0 gives 2 and passes. A number sent as text, "2", is refused by isDouble().
    if (!type.isDouble() || type.toDouble() < 1 || type.toDouble() > 8 || type.toDouble() != type.toInteger())
        return QStringLiteral("ประเภทโปรโมชั่นไม่ถูกต้อง");
    for (const auto key : { u"start_date", u"end_date" }) {
        if (!ShopDay::timeOf(body.value(key).toString()).isValid())
            return QStringLiteral("วันที่ไม่ถูกต้อง");
    }
    if (!body.value(u"json_promo_text").isObject())
        return QStringLiteral("เงื่อนไขโปรโมชั่นไม่ถูกต้อง");
    for (const auto key : { u"second_filter_json_text" }) {
        // The time filter may be left out or sent as null; any other value that isn't an object is
        // refused.
        if (body.contains(key) && !body.value(key).isObject() && !body.value(key).isNull())
            return QStringLiteral("ช่วงเวลาไม่ถูกต้อง");
    }
    return {};
}

// Copies just the listed fields, so an id, creator or is_enable flag sent in the body never
// reaches the record. A field the body leaves out keeps its stored value, or becomes null on a new
// record. An explicit null does overwrite: updating demo promotion 9 without "sell_product_id"
// keeps 11, and sending null clears it.
QJsonObject written(QJsonObject record, const QJsonObject &body)
{
    for (const auto key : { u"promotion_name", u"promotion_type", u"start_date", u"end_date", u"json_promo_text",
             u"second_filter_json_text", u"sell_product_id" }) {
        if (body.contains(key))
            record.insert(key, body.value(key));
        else if (!record.contains(key))
            record.insert(key, QJsonValue::Null);
    }
    record.insert(QStringLiteral("updated_at"), nowText());
    // Has to follow the loop, since the body may just have replaced the dates the status depends
    // on.
    record.insert(QStringLiteral("status"), statusOf(record));
    return record;
}

} // namespace

QJsonArray PromotionRoutes::seed()
{
    // The ids are fixed by hand and run from 1 to 25 without a gap, the loop below supplying 10 to
    // 25. A record added here must take an id that none of them uses.
    QJsonArray seeded {
        promotion(1, QStringLiteral("ลดตามยอดซื้อ"), 2,
            QJsonObject { { QStringLiteral("conditions"), QJsonArray { tier(500, 5), tier(1000, 10) } } }, true),
        promotion(2, QStringLiteral("ซื้อ 2 แถม 1"), 3,
            QJsonObject { { QStringLiteral("conditions"),
                QJsonArray { QJsonObject { { QStringLiteral("condition_product_id"), 1 },
                    { QStringLiteral("condition_qty"), 2 }, { QStringLiteral("action_product_id"), 1 },
                    { QStringLiteral("discount_type"), QStringLiteral("percent") },
                    { QStringLiteral("discount_amount"), 100 } } } } },
            false),
        // Past the first page of 20, one of each type: switched off, ended, or on products the
        // demo's sales do not touch, so today's counter totals stay as they are.
        promotion(3, QStringLiteral("แต้มแลกข้าวหอมมะลิ"), 1,
            conditions(QJsonObject { { QStringLiteral("product_id"), 11 }, { QStringLiteral("point"), 500 } }), false),
        ended(promotion(4, QStringLiteral("ส่วนลดน้ำปลา ซื้อ 3 ชิ้น"), 3,
            conditions(QJsonObject { { QStringLiteral("condition_product_id"), 12 },
                { QStringLiteral("condition_qty"), 3 }, { QStringLiteral("action_product_id"), 12 },
                { QStringLiteral("discount_type"), QStringLiteral("fixed") },
                { QStringLiteral("discount_amount"), 10.0 } }),
            true)),
        promotion(5, QStringLiteral("ลดเสื้อยืดทุกแบบ"), 4,
            conditions(QJsonObject { { QStringLiteral("condition_product_group_id"), 1 },
                { QStringLiteral("condition_qty"), 2 }, { QStringLiteral("discount_type"), QStringLiteral("percent") },
                { QStringLiteral("discount_amount"), 10.0 } }),
            false),
        promotion(6, QStringLiteral("แลกแต้มลด 50 บาท"), 5,
            conditions(QJsonObject { { QStringLiteral("point"), 100 }, { QStringLiteral("discount_amount"), 50.0 } }),
            false),
        ended(promotion(7, QStringLiteral("ของใช้ในบ้านลด 5%"), 6,
            conditions(QJsonObject { { QStringLiteral("condition_product_category_id"), 3 },
                { QStringLiteral("discount_type"), QStringLiteral("percent") },
                { QStringLiteral("discount_amount"), 5.0 } }),
            true)),
        promotion(8, QStringLiteral("เซตอาหารแห้ง"), 7,
            conditions(QJsonObject {
                { QStringLiteral("product_set"), QJsonArray { 10, 12 } }, { QStringLiteral("discount_amount"), 5.0 } }),
            false),
        package(9),
    };
    // Adds sixteen ended promotions, which brings the set to 25 and so past a page of 20. Even ids
    // are enabled and odd ones are not, and each tier's amount follows the id: promotion 10 starts
    // at 2010 and promotion 25 at 2025.
    for (qint64 id = 10; id <= 25; ++id)
        seeded.append(ended(promotion(id, QStringLiteral("โปรเก่า %1").arg(id), 2,
            QJsonObject { { QStringLiteral("conditions"), QJsonArray { tier(2000 + id, 3) } } }, id % 2 == 0)));
    return seeded;
}

// Builds the whole demo set on each call and leaves it to seedOnce() to decide whether it is
// stored. The result and the error text are handed on from there.
bool PromotionRoutes::ensureSeeded(const QString &connectionName, QString *error)
{
    QList<QJsonObject> records;
    for (const QJsonValue &record : seed())
        records.append(record.toObject());
    return JsonRecords(connectionName, kKind).seedOnce(records, error);
}

void PromotionRoutes::install(StandinServer &server)
{
    // Each handler captures its own copy of this store, because the handlers run long after
    // install() has returned and its locals are gone.
    const JsonRecords store(server.connectionName(), kKind);
    Router &router = server.router();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/promotions"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const QString term = context.queryValue(QStringLiteral("search"));
            QJsonArray found;
            // The loop works on a copy of each record, so the fresh status goes into the answer
            // and not back into the database. An empty search term lets every record through, and
            // otherwise the name has to contain it in either case.
            for (QJsonObject record : store.all()) {
                if (term.isEmpty() || record.value(u"promotion_name").toString().contains(term, Qt::CaseInsensitive)) {
                    record.insert(QStringLiteral("status"), statusOf(record));
                    found.append(record);
                }
            }
            // The filtered list is passed on whole, so the pages are cut from the matches and not
            // from all stored promotions.
            return WarmupRoutes::page(context, found, QStringLiteral("data"));
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/promotions"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            // A missing or unreadable body becomes an empty object, which invalidBody() refuses
            // for its missing name.
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            if (const QString invalid = invalidBody(body); !invalid.isEmpty())
                return JsonReply::badRequest(invalid);
            // The id is taken after the body has passed, so a refused request doesn't use one up.
            const std::optional<qint64> id = store.takeId();
            if (!id)
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            // These are the fields the client has no say in: a new promotion starts enabled
            // whatever the body says, and its creator is null when the request has no user.
            // written() adds the rest.
            QJsonObject record { { QStringLiteral("id"), *id }, { QStringLiteral("is_enable"), true },
                { QStringLiteral("created_at"), nowText() }, { QStringLiteral("deleted_at"), QJsonValue::Null },
                { QStringLiteral("created_by"), context.user() ? QJsonValue(context.user()->id) : QJsonValue() },
                { QStringLiteral("created_by_username"),
                    context.user() ? QJsonValue(context.user()->username) : QJsonValue() } };
            record = written(record, body);
            if (!store.put(record))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::object(
                QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), record },
                    { QStringLiteral("message"), QStringLiteral("สร้างโปรโมชั่นสำเร็จ") } });
        });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/promotions/:id"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
            const std::optional<QJsonObject> stored = id ? store.find(*id) : std::nullopt;
            if (!stored)
                return JsonReply::notFound(QStringLiteral("ไม่พบโปรโมชั่น"));
            const QJsonObject body = context.jsonBody().value_or(QJsonObject());
            // An update is checked like a create, so it must send the name, type, both dates and
            // conditions even when just one of them changes. Only the time filter and the product
            // to sell may be left out.
            if (const QString invalid = invalidBody(body); !invalid.isEmpty())
                return JsonReply::badRequest(invalid);
            // Starts from the stored record, which is how the id, creator, creation time and
            // is_enable flag survive the update.
            const QJsonObject record = written(*stored, body);
            if (!store.put(record))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(record);
        });
    router.addRoute(HttpMethod::Patch, QStringLiteral("/api/promotions/:id/toggle-status"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
            std::optional<QJsonObject> record = id ? store.find(*id) : std::nullopt;
            if (!record)
                return JsonReply::notFound(QStringLiteral("ไม่พบโปรโมชั่น"));
            // A missing or non-boolean flag reads as false, so the first toggle switches such a
            // promotion on. The dates don't change, so the status is left for the list to refresh.
            const bool enabled = !record->value(u"is_enable").toBool();
            record->insert(QStringLiteral("is_enable"), enabled);
            record->insert(QStringLiteral("updated_at"), nowText());
            if (!store.put(*record))
                return JsonReply::failure(HttpStatus::InternalServerError, kNotSaved);
            return JsonReply::success(
                QJsonObject { { QStringLiteral("id"), *id }, { QStringLiteral("is_enable"), enabled } });
        });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/promotions/:id"),
        [store](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
            // The id is tested first because the second half dereferences it. An unusable id and a
            // removal that reports false get the same not-found answer.
            if (!id || !store.remove(*id))
                return JsonReply::notFound(QStringLiteral("ไม่พบโปรโมชั่น"));
            return JsonReply::done(QStringLiteral("ลบโปรโมชั่นสำเร็จ"));
        });
}

} // namespace standin
