/*
 * Converts a supplier between the server's JSON and a plain value, and gives a one-line text of
 * it. Both directions use the same key names, so a key renamed in one must be renamed in the
 * other.
 */
#include "models/purchasing/supplier.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

// The value is returned only when every key has been read; an exception on the way leaves the
// caller with no half-filled supplier.
Supplier Supplier::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("supplier"));
    Supplier supplier;
    supplier.id = r.requireInt(QStringLiteral("id"));
    supplier.name = r.requireString(QStringLiteral("name"));
    supplier.contactPerson = r.maybeString(QStringLiteral("contact_person"));
    supplier.phone = r.maybeString(QStringLiteral("phone"));
    supplier.email = r.maybeString(QStringLiteral("email"));
    supplier.address = r.maybeString(QStringLiteral("address"));
    supplier.taxId = r.maybeString(QStringLiteral("tax_id"));
    supplier.paymentTerms = r.maybeString(QStringLiteral("payment_terms"));
    supplier.creditLimit = r.optDouble(QStringLiteral("credit_limit"));
    // The default is passed explicitly so that a supplier without this key counts as active.
    supplier.isActive = r.optBool(QStringLiteral("is_active"), true);
    supplier.createdAt = recordjson::maybeDateTime(r, QStringLiteral("created_at"));
    supplier.updatedAt = recordjson::maybeDateTime(r, QStringLiteral("updated_at"));
    return supplier;
}

// Unset texts and times still get their key, so the object has the same set of keys for each
// supplier.
QJsonObject Supplier::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("contact_person"), recordjson::orNull(contactPerson) },
        { QStringLiteral("phone"), recordjson::orNull(phone) }, { QStringLiteral("email"), recordjson::orNull(email) },
        { QStringLiteral("address"), recordjson::orNull(address) },
        { QStringLiteral("tax_id"), recordjson::orNull(taxId) },
        { QStringLiteral("payment_terms"), recordjson::orNull(paymentTerms) },
        { QStringLiteral("credit_limit"), creditLimit }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) } };
}

// A missing phone appears as the word null, unquoted like the other values.
QString Supplier::toString() const
{
    return QStringLiteral("Supplier(id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", phone: ") + phone.value_or(QStringLiteral("null")) + QStringLiteral(", isActive: ")
        + (isActive ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}
