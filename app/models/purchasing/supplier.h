#pragma once
// A firm the shop buys goods from, as the shop's server keeps it under "/suppliers". A plain value:
// the supplier holder, the purchase-order holder and the screens keep copies.
//
// Reading: "id" and "name" are required; the other texts are optional, "credit_limit" a number (0
// when absent) and "is_active" a boolean (true when absent); a wrong kind throws core::JsonError.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Supplier final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> contactPerson;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> taxId;
    std::optional<QString> paymentTerms; // free text
    double creditLimit = 0; // baht
    bool isActive = true;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static Supplier fromJson(const QJsonObject &json);
    // All twelve keys, the date-times as ISO-8601 texts or null.
    QJsonObject toJson() const;
    // "Supplier(id: …, name: …, phone: …, isActive: …)".
    QString toString() const;

    // The same id.
    friend bool operator==(const Supplier &a, const Supplier &b) { return a.id == b.id; }
};
