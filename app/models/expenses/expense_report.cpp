/*
 * Reads a period's expense report from JSON and writes it back. The report reads its own dates and
 * totals first, then hands each element of the two lists to the matching fromJson, and toJson goes
 * the same way in reverse. An error in one element leaves the whole report unread.
 */
#include "models/expenses/expense_report.h"

#include "models/reports/report_fields.h"
#include "utils/date_time.h"

#include <QJsonArray>

ExpenseCategorySummary ExpenseCategorySummary::fromJson(const QJsonObject &json)
{
    // A missing key yields an undefined value, which is no string either, so absent, null and
    // wrong kinds all throw here. Without the test, toString would quietly turn them into an empty
    // category.
    if (!json.value(QStringLiteral("category")).isString())
        throw core::JsonError(QStringLiteral("\"category\" is not a text"));
    ExpenseCategorySummary s;
    s.category = json.value(QStringLiteral("category")).toString();
    s.categoryName = reportfields::maybeText(json, QStringLiteral("category_name"));
    s.count = reportfields::count(json, QStringLiteral("count"));
    s.totalAmount = expensefields::amountOf(json, QStringLiteral("total_amount"));
    return s;
}

QJsonObject ExpenseCategorySummary::toJson() const
{
    return { { QStringLiteral("category"), category },
        { QStringLiteral("category_name"), categoryName ? QJsonValue(*categoryName) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("count"), count }, { QStringLiteral("total_amount"), totalAmount } };
}

// The totals are taken as sent and are not compared with the lists: a total_amount of 500 beside
// expenses adding up to 450 is kept as 500. An absent total_amount reads as 0, while both period
// dates are required.
ExpenseReport ExpenseReport::fromJson(const QJsonObject &json)
{
    ExpenseReport report;
    report.startDate = expensefields::requireDate(json, QStringLiteral("start_date"));
    report.endDate = expensefields::requireDate(json, QStringLiteral("end_date"));
    report.totalAmount = expensefields::amountOf(json, QStringLiteral("total_amount"));
    report.totalCount = reportfields::count(json, QStringLiteral("total_count"));
    for (const QJsonObject &item : reportfields::objects(json, QStringLiteral("category_summary")))
        report.categorySummary.append(ExpenseCategorySummary::fromJson(item));
    for (const QJsonObject &item : reportfields::objects(json, QStringLiteral("expenses")))
        report.expenses.append(Expense::fromJson(item));
    return report;
}

// Both lists keep their order, and an empty one is written as an empty array, so its key is still
// present.
QJsonObject ExpenseReport::toJson() const
{
    QJsonArray summaries;
    for (const ExpenseCategorySummary &s : categorySummary)
        summaries.append(s.toJson());
    QJsonArray items;
    for (const Expense &e : expenses)
        items.append(e.toJson());
    return { { QStringLiteral("start_date"), datetime::toDateParam(startDate) },
        { QStringLiteral("end_date"), datetime::toDateParam(endDate) }, { QStringLiteral("total_amount"), totalAmount },
        { QStringLiteral("total_count"), totalCount }, { QStringLiteral("category_summary"), summaries },
        { QStringLiteral("expenses"), items } };
}
