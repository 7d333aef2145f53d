/*
 * Converts full customer records and their points ledger entries between JSON and C++ values.
 * There are two ways out: toJson() writes the whole record with nulls for absent values, for
 * storing and reading back, while toCreateJson() writes only what a request may set. Times missing
 * from a record are filled from core::Clock, so reading the same incomplete record twice can give
 * different times. Equality and hashing of a customer both rest on the id alone.
 */
#include "models/customers/customer.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

// A decimal field: any JSON number; absent or null gives the fallback; another kind throws.
double decimalOr(const core::JsonReader &reader, const QString &key, double fallback)
{
    return reader.maybeDouble(key).value_or(fallback);
}

// A time that is read when it is a text (which must parse) and otherwise is none.
std::optional<QDateTime> textTime(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // A missing key, null or a number gives none without an error; only a text is held to the date
    // format. An empty or garbled text therefore has to parse or it throws.
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid())
        throw core::JsonError(QStringLiteral("JSON field \"%1\": not an ISO-8601 date-time").arg(key));
    return time;
}

QJsonValue timeValue(const QDateTime &time)
{
    return recordjson::dateTimeValue(time);
}

} // namespace

CustomerPoint CustomerPoint::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer point"));
    CustomerPoint point;
    point.id = reader.requireInt(QStringLiteral("id"));
    point.customerId = reader.requireInt(QStringLiteral("customer_id"));
    // Optional, as an entry need not belong to a sale; the customer, the amount and the type are
    // required.
    point.saleId = reader.maybeInt(QStringLiteral("sale_id"));
    point.points = reader.requireDouble(QStringLiteral("points"));
    point.type = reader.requireString(QStringLiteral("type"));
    point.description = reader.maybeString(QStringLiteral("description"));
    point.expiresAt = textTime(json, QStringLiteral("expires_at"));
    point.createdAt = textTime(json, QStringLiteral("created_at")).value_or(core::Clock::now());
    point.billNumber = reader.maybeString(QStringLiteral("bill_number"));
    return point;
}

QJsonObject CustomerPoint::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("customer_id"), customerId },
        { QStringLiteral("sale_id"), recordjson::orNull(saleId) }, { QStringLiteral("points"), points },
        { QStringLiteral("type"), type }, { QStringLiteral("description"), recordjson::orNull(description) },
        { QStringLiteral("expires_at"), recordjson::dateTimeValue(expiresAt) },
        { QStringLiteral("created_at"), timeValue(createdAt) },
        { QStringLiteral("bill_number"), recordjson::orNull(billNumber) } };
}

// A short form for people to read, with the id, customer, points and type only; it is not meant to
// be parsed.
QString CustomerPoint::toString() const
{
    return QStringLiteral("CustomerPoint{id: ") + QString::number(id) + QStringLiteral(", customerId: ")
        + QString::number(customerId) + QStringLiteral(", points: ") + numfmt::formatShortest(points)
        + QStringLiteral(", type: ") + type + u'}';
}

Customer Customer::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer"));
    Customer customer;
    customer.id = reader.requireInt(QStringLiteral("id"));
    customer.name = reader.requireString(QStringLiteral("name"));
    customer.phone = reader.requireString(QStringLiteral("phone"));
    customer.email = reader.maybeString(QStringLiteral("email"));
    customer.address = reader.maybeString(QStringLiteral("address"));
    customer.birthDate = reader.maybeString(QStringLiteral("birth_date"));
    customer.taxId = reader.maybeString(QStringLiteral("tax_id"));
    customer.totalPoints = decimalOr(reader, QStringLiteral("total_points"), 0);
    // A record without the flag counts as an active customer.
    customer.isActive = reader.optBool(QStringLiteral("is_active"), true);
    // Both fallbacks ask the clock separately, so do not rely on createdAt and updatedAt being
    // equal for a record that had neither.
    customer.createdAt = textTime(json, QStringLiteral("created_at")).value_or(core::Clock::now());
    customer.updatedAt = textTime(json, QStringLiteral("updated_at")).value_or(core::Clock::now());
    customer.deletedAt = textTime(json, QStringLiteral("deleted_at"));
    // Absent and null both leave recentPoints none. Any other value goes to listOf(), so an empty
    // array becomes an empty list and a filled one is read entry by entry.
    const QJsonValue recent = json.value(QStringLiteral("recent_points"));
    if (!recent.isNull() && !recent.isUndefined())
        customer.recentPoints = recordjson::listOf<CustomerPoint>(recent, QStringLiteral("recent_points"));
    customer.pricelistId = reader.maybeInt(QStringLiteral("pricelist_id"));
    customer.pricelistName = reader.maybeString(QStringLiteral("pricelist_name"));
    customer.creditBalance = decimalOr(reader, QStringLiteral("credit_balance"), 0);
    // No limit and a limit of 0 are different things, so there is no fallback to 0 as for the
    // balance above.
    customer.maxDebt = reader.maybeDouble(QStringLiteral("max_debt"));
    customer.defaultPaymentTerm = reader.maybeInt(QStringLiteral("default_payment_term"));
    return customer;
}

QJsonObject Customer::toJson() const
{
    // Stays null when no entries were loaded; a loaded but empty list is written as []. fromJson()
    // turns each back into the same state.
    QJsonValue recent = QJsonValue::Null;
    if (recentPoints) {
        QJsonArray list;
        for (const CustomerPoint &point : *recentPoints)
            list.append(point.toJson());
        recent = list;
    }
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone }, { QStringLiteral("email"), recordjson::orNull(email) },
        { QStringLiteral("address"), recordjson::orNull(address) },
        { QStringLiteral("birth_date"), recordjson::orNull(birthDate) },
        { QStringLiteral("tax_id"), recordjson::orNull(taxId) }, { QStringLiteral("total_points"), totalPoints },
        { QStringLiteral("is_active"), isActive }, { QStringLiteral("created_at"), timeValue(createdAt) },
        { QStringLiteral("updated_at"), timeValue(updatedAt) },
        { QStringLiteral("deleted_at"), recordjson::dateTimeValue(deletedAt) },
        { QStringLiteral("recent_points"), recent },
        { QStringLiteral("pricelist_id"), recordjson::orNull(pricelistId) },
        { QStringLiteral("pricelist_name"), recordjson::orNull(pricelistName) },
        { QStringLiteral("credit_balance"), creditBalance },
        { QStringLiteral("max_debt"), recordjson::orNull(maxDebt) },
        { QStringLiteral("default_payment_term"), recordjson::orNull(defaultPaymentTerm) } };
}

// Leaves out the id, points, credit balance, active flag and times, so a caller that needs the id
// has to pass it in another way. Name and phone go out as they stand, even when empty.
QJsonObject Customer::toCreateJson() const
{
    QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("phone"), phone } };
    const auto addText = [&body](const char *key, const std::optional<QString> &value) {
        // An empty text is treated like none: an email of "" leaves no "email" key in the body.
        // customerform::updateBody() relies on such gaps and fills most of them with null.
        if (value && !value->isEmpty())
            body.insert(QLatin1String(key), *value);
    };
    addText("email", email);
    addText("address", address);
    addText("birth_date", birthDate);
    addText("tax_id", taxId);
    // For the numbers only presence matters, so a debt limit of 0 or a payment term of 0 days is
    // sent.
    if (pricelistId)
        body.insert(QStringLiteral("pricelist_id"), *pricelistId);
    if (maxDebt)
        body.insert(QStringLiteral("max_debt"), *maxDebt);
    if (defaultPaymentTerm)
        body.insert(QStringLiteral("default_payment_term"), *defaultPaymentTerm);
    return body;
}

QString Customer::toString() const
{
    return QStringLiteral("Customer{id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", phone: ") + phone + QStringLiteral(", totalPoints: ") + numfmt::formatShortest(totalPoints)
        + u'}';
}

size_t qHash(const Customer &customer, size_t seed) noexcept
{
    // Must use the same field as operator==, since equal customers have to hash alike. Two copies
    // with the same id but different names are therefore one key in a QHash or QSet.
    return ::qHash(customer.id, seed);
}
