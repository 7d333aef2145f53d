/*
 * Turns expense records from JSON into values and back, and maps category keys to display names.
 * Texts and ids are read through a JsonReader, while amounts and dates go through the
 * expensefields helpers, which the expense report's code calls as well, so a change to those
 * helpers alters both. Input that cannot be read ends in a core::JsonError, so a caller gets a
 * whole record or none.
 */
#include "models/expenses/expense.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

#include <QLocale>

#include <cmath>

namespace expensefields {

// A JSON number is taken as it is, and a text is trimmed and parsed in the C locale, so the
// computer's regional settings do not matter: " 12.50 " gives 12.5. An empty text throws, unlike
// null, which gives 0.
double amountOf(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0.0;
    double amount = 0;
    // Stays false for a bool, list or object, so those kinds reach the throw below without a
    // branch of their own.
    bool ok = false;
    if (value.isDouble()) {
        amount = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        amount = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    }
    // The finite test is needed besides ok because texts such as "inf" and "nan" can parse
    // successfully.
    if (!ok || !std::isfinite(amount) || amount < 0)
        throw core::JsonError(QStringLiteral("\"") + key + QStringLiteral("\" is not an amount"));
    return amount;
}

QDateTime requireDate(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw core::JsonError(QStringLiteral("\"") + key + QStringLiteral("\" is not a text"));
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid())
        throw core::JsonError(QStringLiteral("\"") + key + QStringLiteral("\" is not an ISO 8601 date"));
    return time;
}

// The time's own spec picks the form, so a time that requireDate read as UTC is written as UTC
// again.
QString isoText(const QDateTime &time)
{
    return time.timeSpec() == Qt::UTC ? datetime::toIsoUtc(time) : datetime::toIsoLocal(time);
}

} // namespace expensefields

namespace {

// A text that is set but empty stays an empty text; only an unset one becomes null, which keeps
// the two apart.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

const QStringList &ExpenseCategory::keys()
{
    // The positions matter: getName looks up its names by index in this list, so a key added or
    // moved here needs the same change there.
    static const QStringList keys { QStringLiteral("utilities"), QStringLiteral("rent"), QStringLiteral("salary"),
        QStringLiteral("supplies"), QStringLiteral("maintenance"), QStringLiteral("marketing"),
        QStringLiteral("other") };
    return keys;
}

QString ExpenseCategory::getName(const QString &key)
{
    static const QStringList names { QStringLiteral("ค่าน้ำ/ค่าไฟ"), QStringLiteral("ค่าเช่า"), QStringLiteral("เงินเดือน"),
        QStringLiteral("วัสดุสิ้นเปลือง"), QStringLiteral("ค่าซ่อมบำรุง"), QStringLiteral("ค่าโฆษณา/การตลาด"),
        QStringLiteral("อื่นๆ") };
    // The match is exact, including case. "salary" is at index 2 and gives the third name; "Rent"
    // is not found, gives -1 and comes back unchanged.
    const qsizetype at = keys().indexOf(key);
    return at < 0 ? key : names.at(at);
}

Expense Expense::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("Expense"));
    Expense e;
    e.id = r.requireInt(QStringLiteral("id"));
    e.expenseNumber = r.requireString(QStringLiteral("expense_number"));
    e.category = r.requireString(QStringLiteral("category"));
    e.categoryName = r.maybeString(QStringLiteral("category_name"));
    e.description = r.requireString(QStringLiteral("description"));
    e.amount = expensefields::amountOf(json, QStringLiteral("amount"));
    e.expenseDate = expensefields::requireDate(json, QStringLiteral("expense_date"));
    e.paymentMethodId = r.requireInt(QStringLiteral("payment_method_id"));
    e.paymentMethodName = r.maybeString(QStringLiteral("payment_method_name"));
    e.notes = r.maybeString(QStringLiteral("notes"));
    e.receiptImage = r.maybeString(QStringLiteral("receipt_image"));
    e.receiptUrl = r.maybeString(QStringLiteral("receipt_url"));
    e.createdBy = r.requireInt(QStringLiteral("created_by"));
    e.createdByName = r.maybeString(QStringLiteral("created_by_name"));
    e.createdAt = expensefields::requireDate(json, QStringLiteral("created_at"));
    e.updatedAt = expensefields::requireDate(json, QStringLiteral("updated_at"));
    // A deletion time is optional, but one that is given and unreadable throws instead of passing
    // as not deleted.
    if (r.has(QStringLiteral("deleted_at")))
        e.deletedAt = expensefields::requireDate(json, QStringLiteral("deleted_at"));
    return e;
}

// The expense date is written as a day only, so its time of day does not survive a round trip,
// whereas the other dates keep theirs.
QJsonObject Expense::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("expense_number"), expenseNumber },
        { QStringLiteral("category"), category },
        { QStringLiteral("category_name"), orNull(categoryName) },
        { QStringLiteral("description"), description },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("expense_date"), datetime::toDateParam(expenseDate) },
        { QStringLiteral("payment_method_id"), paymentMethodId },
        { QStringLiteral("payment_method_name"), orNull(paymentMethodName) },
        { QStringLiteral("notes"), orNull(notes) },
        { QStringLiteral("receipt_image"), orNull(receiptImage) },
        { QStringLiteral("receipt_url"), orNull(receiptUrl) },
        { QStringLiteral("created_by"), createdBy },
        { QStringLiteral("created_by_name"), orNull(createdByName) },
        { QStringLiteral("created_at"), expensefields::isoText(createdAt) },
        { QStringLiteral("updated_at"), expensefields::isoText(updatedAt) },
        { QStringLiteral("deleted_at"),
            deletedAt ? QJsonValue(expensefields::isoText(*deletedAt)) : QJsonValue(QJsonValue::Null) },
    };
}
