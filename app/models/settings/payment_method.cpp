/*
 * Turns one payment method into JSON and back, and supplies its edited copies, text form and hash.
 * Reading is strict for what identifies the method and tolerant for its times: a bad id or name
 * throws out of fromJson, while an unreadable time is dropped. toJson leaves an absent time out,
 * so the record survives the round trip without it.
 */
#include "models/settings/payment_method.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

#include <QHashFunctions>

namespace {
// Works on the raw value instead of the reader, so a number, null or missing key gives no time,
// and so does a text that parseIso cannot turn into a valid one.
std::optional<QDateTime> lenientTime(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}
} // namespace

PaymentMethod PaymentMethod::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("payment_method"));
    PaymentMethod method;
    method.id = reader.requireInt(QStringLiteral("id"));
    method.name = reader.requireString(QStringLiteral("name"));
    method.isActive = reader.optBool(QStringLiteral("is_active"), true);
    method.isSystem = reader.optBool(QStringLiteral("is_system"), false);
    method.displayOrder = int(reader.optInt(QStringLiteral("display_order"), 0));
    method.createdAt = lenientTime(json, QStringLiteral("created_at"));
    method.updatedAt = lenientTime(json, QStringLiteral("updated_at"));
    return method;
}

QJsonObject PaymentMethod::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("is_active"), isActive }, { QStringLiteral("is_system"), isSystem },
        { QStringLiteral("display_order"), displayOrder } };
    if (createdAt)
        json.insert(QStringLiteral("created_at"), datetime::toIsoUtc(*createdAt));
    if (updatedAt)
        json.insert(QStringLiteral("updated_at"), datetime::toIsoUtc(*updatedAt));
    return json;
}

// Starts from a full copy, so id, isSystem and both times carry over unchanged, updatedAt
// included.
PaymentMethod PaymentMethod::copyWith(
    std::optional<QString> newName, std::optional<bool> newIsActive, std::optional<int> newDisplayOrder) const
{
    PaymentMethod copy = *this;
    copy.name = std::move(newName).value_or(name);
    copy.isActive = newIsActive.value_or(isActive);
    copy.displayOrder = newDisplayOrder.value_or(displayOrder);
    return copy;
}

QString PaymentMethod::toString() const
{
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("PaymentMethod{id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", isActive: ") + flag(isActive) + QStringLiteral(", isSystem: ") + flag(isSystem)
        + QStringLiteral(", displayOrder: ") + QString::number(displayOrder) + u'}';
}

// Hashes just the fields operator== compares; adding displayOrder, say, would give equal methods
// different hashes and break QHash and QSet lookups.
size_t qHash(const PaymentMethod &method, size_t seed) noexcept
{
    return qHashMulti(seed, method.id, method.name, method.isActive);
}
