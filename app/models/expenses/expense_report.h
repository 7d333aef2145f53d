#pragma once
// The expense report of a period as the server computes it from the recorded expenses: the
// period, the server's total and count, the total of each category and the expenses themselves.
#include "models/expenses/expense.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ExpenseCategorySummary
{
    QString category;
    std::optional<QString> categoryName;
    qint64 count = 0;
    double totalAmount = 0;

    // Throws core::JsonError for a missing category or a member of the wrong kind.
    static ExpenseCategorySummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ExpenseCategorySummary &) const = default;

    QString categoryDisplayName() const { return categoryName.value_or(ExpenseCategory::getName(category)); }
};

struct ExpenseReport
{
    QDateTime startDate;
    QDateTime endDate;
    double totalAmount = 0;
    qint64 totalCount = 0;
    QList<ExpenseCategorySummary> categorySummary;
    QList<Expense> expenses;

    // Throws core::JsonError for a missing or unreadable period date or a member of the wrong kind.
    static ExpenseReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ExpenseReport &) const = default;
};
