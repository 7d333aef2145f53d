#pragma once
// A customer of the shop, as far as the cart needs one: who buys, their points and credit, and the
// price list that prices their lines. A held bill keeps it in this form.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Customer final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> phone;
    double totalPoints = 0;
    QDateTime createdAt; // the moment of reading when missing
    std::optional<qint64> pricelistId;
    std::optional<QString> pricelistName;
    double creditBalance = 0; // below 0: debt owed
    QJsonObject otherFields; // every other key of the server's record, written back unchanged

    // "id" an integer, texts texts, numbers numbers (a numeric text too); throws core::JsonError.
    static Customer fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
