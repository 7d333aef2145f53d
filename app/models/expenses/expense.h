#pragma once
// One recorded shop expense (rent, salaries, utilities …) as the server keeps it under
// "/expenses", with its receipt picture's address, and the vocabulary of its category keys. The
// expense date is a calendar day: a zoned instant from the server is that instant's shop day.
#include "core/clock.h"
#include <QDate>

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The seven category keys the pickers offer, in their order, and their display names; any other
// key (the server may hold more) is shown as itself.
struct ExpenseCategory
{
    static const QStringList &keys();
    static QString getName(const QString &key);
};

struct Expense
{
    qint64 id = 0;
    QString expenseNumber;
    QString category;
    std::optional<QString> categoryName;
    QString description;
    double amount = 0;
    QDateTime expenseDate;
    qint64 paymentMethodId = 0;
    std::optional<QString> paymentMethodName;
    std::optional<QString> notes;
    std::optional<QString> receiptImage;
    std::optional<QString> receiptUrl;
    qint64 createdBy = 0;
    std::optional<QString> createdByName;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // Throws core::JsonError for a required key that is missing or of another kind, an amount
    // that is no finite number of 0 or more (a number, or a text holding one), or a date that is
    // not ISO 8601.
    static Expense fromJson(const QJsonObject &json);
    // Every key, nulls included; "expense_date" as its day "yyyy-MM-dd".
    QJsonObject toJson() const;
    bool operator==(const Expense &) const = default;

    // The local calendar day of the expense date.
    QDate expenseDay() const { return core::Clock::inShop(expenseDate).date(); }
    // "category_name" when given, else the key's display name.
    QString categoryDisplayName() const { return categoryName.value_or(ExpenseCategory::getName(category)); }
};

namespace expensefields {

// An amount as the expense records carry it: absent or null is 0, a number or a decimal text is
// taken; anything else, a value below 0 or not finite throws core::JsonError naming the key.
double amountOf(const QJsonObject &json, const QString &key);
// A required ISO 8601 date (with or without a time; a zone gives UTC, none local time).
QDateTime requireDate(const QJsonObject &json, const QString &key);
// An ISO 8601 text of a stored time: UTC ones with "Z", local ones without a zone.
QString isoText(const QDateTime &time);

} // namespace expensefields
