#pragma once
// One of the shop's ways of paying (cash, transfer, …), as "/payment-methods" answers it and as
// the "payment_methods" cache keeps it. System methods cannot be renamed or deleted here.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct PaymentMethod final
{
    qint64 id = 0;
    QString name;
    bool isActive = true;
    bool isSystem = false;
    int displayOrder = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // "id" (integer) and "name" (text) strictly; the flags and the order take their defaults when
    // missing; a time that is not a date and time reads as absent. Throws core::JsonError.
    static PaymentMethod fromJson(const QJsonObject &json);
    // The five fields, then the times as ISO texts only when set.
    QJsonObject toJson() const;
    PaymentMethod copyWith(std::optional<QString> name = std::nullopt, std::optional<bool> isActive = std::nullopt,
        std::optional<int> displayOrder = std::nullopt) const;
    // "PaymentMethod{id: …, name: …, isActive: …, isSystem: …, displayOrder: …}".
    QString toString() const;

    // Equal when id, name and active flag are.
    friend bool operator==(const PaymentMethod &a, const PaymentMethod &b)
    {
        return a.id == b.id && a.name == b.name && a.isActive == b.isActive;
    }
};

size_t qHash(const PaymentMethod &method, size_t seed = 0) noexcept;
