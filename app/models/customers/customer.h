#pragma once
// A customer of the shop as the server keeps it (contact, tax id, points, price list, credit
// wallet, credit limit and payment term) and one entry of a customer's points ledger. The cart
// holds the chosen customer and a held bill stores it in the toJson form, read back unchanged.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct CustomerPoint final
{
    qint64 id = 0;
    qint64 customerId = 0;
    std::optional<qint64> saleId;
    double points = 0;
    QString type; // "earned", "used", "manual", "expired" or what the server sends
    std::optional<QString> description;
    std::optional<QDateTime> expiresAt;
    QDateTime createdAt;
    std::optional<QString> billNumber;

    // Required: "id", "customer_id", "points", "type"; throws core::JsonError.
    static CustomerPoint fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all nine keys
    QString toString() const;
};

struct Customer final
{
    qint64 id = 0;
    QString name;
    QString phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> birthDate; // the server's text
    std::optional<QString> taxId;
    double totalPoints = 0;
    bool isActive = true;
    QDateTime createdAt; // the moment of reading when not a text
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QList<CustomerPoint>> recentPoints;
    std::optional<qint64> pricelistId;
    std::optional<QString> pricelistName;
    double creditBalance = 0; // above 0 prepaid credit, below 0 money owed
    std::optional<double> maxDebt; // credit limit for sales on credit
    std::optional<qint64> defaultPaymentTerm; // days

    // Required: "id", "name", "phone". Integers, decimals and texts of the wrong JSON kind, and
    // date texts that do not parse, throw core::JsonError.
    static Customer fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all eighteen keys, absent values null
    // The body of a create or an update: name and phone always, the rest only when set.
    QJsonObject toCreateJson() const;
    QString toString() const;

    // The same customer: the same id.
    friend bool operator==(const Customer &a, const Customer &b) { return a.id == b.id; }
};

size_t qHash(const Customer &customer, size_t seed = 0) noexcept;
