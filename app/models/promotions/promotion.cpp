/*
 * Reads promotions with defaults for much of what may be missing, writes them back in full and
 * gives the label for their state. The two blocks of conditions pass through as raw JSON objects
 * and are not looked into here. The status is stored as it came; differences of letter case are
 * dealt with in statusDisplay.
 */
#include "models/promotions/promotion.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"

namespace {

std::optional<QJsonObject> optionalObject(const core::JsonReader &reader, const QString &key)
{
    return reader.maybeObject(key);
}

// The test is on the optional and not on the contents, so an empty object is written as an empty
// object and only an absent block as null.
QJsonValue objectOrNull(const std::optional<QJsonObject> &object)
{
    return object ? QJsonValue(*object) : QJsonValue(QJsonValue::Null);
}

} // namespace

Promotion Promotion::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("promotion"));
    // The clock is read once so that the dates missing from one record get the same moment;
    // separate calls could put the start and the end slightly apart. Since the moment differs
    // between readings, the same JSON without dates, read twice, can give two promotions that do
    // not compare equal.
    const QDateTime now = core::Clock::now();
    const auto dateOrNow = [&](const QString &key) { return recordjson::maybeDateTime(reader, key).value_or(now); };
    Promotion promotion;
    promotion.id = reader.optInt(QStringLiteral("id"));
    promotion.promotionName = reader.optString(QStringLiteral("promotion_name"));
    promotion.promotionType = reader.optInt(QStringLiteral("promotion_type"), 1);
    promotion.jsonPromoText = optionalObject(reader, QStringLiteral("json_promo_text"));
    promotion.secondFilterJsonText = optionalObject(reader, QStringLiteral("second_filter_json_text"));
    promotion.sellProductId = reader.maybeInt(QStringLiteral("sell_product_id"));
    promotion.startDate = dateOrNow(QStringLiteral("start_date"));
    promotion.endDate = dateOrNow(QStringLiteral("end_date"));
    promotion.createdBy = reader.maybeInt(QStringLiteral("created_by"));
    promotion.createdByUsername = reader.maybeString(QStringLiteral("created_by_username"));
    promotion.status = reader.optString(QStringLiteral("status"), QStringLiteral("upcoming"));
    promotion.isEnable = reader.optBool(QStringLiteral("is_enable"), true);
    promotion.createdAt = dateOrNow(QStringLiteral("created_at"));
    promotion.updatedAt = dateOrNow(QStringLiteral("updated_at"));
    // No fallback to the present moment here: it would give a promotion that was not deleted a
    // time of deletion.
    promotion.deletedAt = recordjson::maybeDateTime(reader, QStringLiteral("deleted_at"));
    return promotion;
}

QJsonObject Promotion::toJson() const
{
    // Dates filled in by fromJson are written like any others, so a record that came without
    // "start_date" goes out with the moment it was read.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("promotion_name"), promotionName },
        { QStringLiteral("promotion_type"), promotionType },
        { QStringLiteral("json_promo_text"), objectOrNull(jsonPromoText) },
        { QStringLiteral("second_filter_json_text"), objectOrNull(secondFilterJsonText) },
        { QStringLiteral("sell_product_id"), recordjson::orNull(sellProductId) },
        { QStringLiteral("start_date"), recordjson::dateTimeValue(startDate) },
        { QStringLiteral("end_date"), recordjson::dateTimeValue(endDate) },
        { QStringLiteral("created_by"), recordjson::orNull(createdBy) },
        { QStringLiteral("created_by_username"), recordjson::orNull(createdByUsername) },
        { QStringLiteral("status"), status },
        { QStringLiteral("is_enable"), isEnable },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) },
        { QStringLiteral("deleted_at"), recordjson::dateTimeValue(deletedAt) },
    };
}

// Changes the on/off flag alone; status and updatedAt keep their old values in the copy.
Promotion Promotion::copyWith(bool newIsEnable) const
{
    Promotion copy = *this;
    copy.isEnable = newIsEnable;
    return copy;
}

QString Promotion::statusDisplay() const
{
    // The flag comes before the status: a switched-off promotion with status "expired" gets the
    // switched-off label, not the expired one.
    if (!isEnable)
        return QStringLiteral("ปิดการใช้งาน");
    // Lower-casing lets "ACTIVE" and "Active" match. The label rests on this text alone; startDate
    // and endDate are not consulted, so "upcoming" keeps its label after the start has passed.
    const QString lower = status.toLower();
    if (lower == u"active")
        return QStringLiteral("กำลังใช้งาน");
    if (lower == u"upcoming")
        return QStringLiteral("ยังไม่เริ่ม");
    if (lower == u"expired")
        return QStringLiteral("หมดอายุ");
    if (lower == u"deleted")
        return QStringLiteral("ถูกลบ");
    // An unknown status is returned in its original spelling, not as the lower-case copy; an empty
    // one gives an empty label.
    return status;
}
