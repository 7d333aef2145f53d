/*
 * Turns column definitions into SQL text and moves values between JSON, query strings and SQL.
 * Reads start from selectSql, whose column positions readRecord relies on when it builds a JSON
 * record through toJson. Conditions and their values gather in an SqlWhere, which addSearch can
 * extend, and run binds values in the order of their placeholders. fromJson converts body values
 * and fromQueryText filter texts; both answer an empty optional for a value they cannot take.
 * Nothing here keeps state between calls.
 */
#include "resource_sql.h"

#include "shop_day.h"
#include "write_limits.h"

#include <QDateTime>
#include <QSqlError>

#include <cmath>

namespace standin {

// The values must come in the order of the ? marks in the clause, because binding is positional
// and both lists grow at the end. A clause containing OR needs its own parentheses, since sql()
// joins the parts with AND, which binds tighter.
void SqlWhere::add(const QString &clause, const QVariantList &clauseValues)
{
    clauses.append(clause);
    values.append(clauseValues);
}

QString SqlWhere::sql() const
{
    if (clauses.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND "));
}

QString ResourceSql::columnSql(const ResourceDef &def, const Column &column)
{
    // The parentheses keep the expression one operand when an operator follows it, such as the
    // LIKE that addSearch appends.
    if (column.isComputed())
        return QLatin1Char('(') + column.expression + QLatin1Char(')');
    return def.table + QLatin1Char('.') + column.name;
}

// The text ends at the table name, so the result of SqlWhere::sql(), which starts with a space,
// can follow directly. The id sits at position 0 and def.columns[i] at i + 1; readRecord breaks if
// this order changes.
QString ResourceSql::selectSql(const ResourceDef &def)
{
    QStringList parts { def.table + QStringLiteral(".id") };
    for (const Column &column : def.columns)
        parts.append(columnSql(def, column));
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + def.table;
}

QJsonValue ResourceSql::toJson(ColumnType type, const QVariant &value)
{
    // NULL is tested before the type, since the conversions below would turn it into 0, false or
    // an empty text.
    if (value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ColumnType::Integer:
        return QJsonValue(value.toLongLong());
    case ColumnType::Real:
        return QJsonValue(value.toDouble());
    case ColumnType::Bool:
        return QJsonValue(value.toLongLong() != 0);
    case ColumnType::Text:
        return QJsonValue(value.toString());
    case ColumnType::DateTime:
        return QJsonValue(ShopDay::sentOf(value.toString()));
    }
    return QJsonValue::Null;
}

QJsonObject ResourceSql::readRecord(const ResourceDef &def, const QSqlQuery &query, const QList<qsizetype> &order)
{
    // Keys go in in sorted order, where QJsonObject appends instead of shifting its storage.
    QJsonObject record;
    // A negative entry stands for the id. Entry 2 means def.columns[2], read from result position
    // 3 because the id takes position 0.
    for (const qsizetype i : order) {
        if (i < 0)
            record.insert(QStringLiteral("id"), toJson(ColumnType::Integer, query.value(0)));
        else
            record.insert(def.columns[i].name, toJson(def.columns[i].type, query.value(int(i + 1))));
    }
    return record;
}

std::optional<QVariant> ResourceSql::fromJson(const Column &column, const QJsonValue &value, QString *error)
{
    // A null QVariant inside a filled optional means "store NULL", while nullopt means the value
    // was refused and *error is set. A missing key reads as undefined and ends here too, so a
    // caller that treats missing and null differently must check beforehand.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (column.type) {
    case ColumnType::Integer:
        if (value.isDouble()) {
            const double number = value.toDouble();
            // JSON numbers arrive as doubles, so 3.0 passes and 3.5 does not. The bound lies below
            // 2^53 (about 9.007e15), up to which a double holds whole numbers exactly, so the cast
            // to qint64 loses nothing.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
                return QVariant(qint64(number));
        }
        *error = column.name + QStringLiteral(" ต้องเป็นจำนวนเต็ม");
        return std::nullopt;
    case ColumnType::Real: {
        bool ok = value.isDouble();
        // Numbers sent as text count too: " 12.5 " gives 12.5. For a bool or an object toString()
        // is empty, the parse fails and ok ends false, which selects the "must be a number"
        // message below instead of a range message.
        const double number = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (ok && isWritableAmount(number, column.flags.testFlag(ColumnFlag::Signed)))
            return QVariant(number);
        if (!ok)
            *error = column.name + QStringLiteral(" ต้องเป็นตัวเลข");
        else if (column.flags.testFlag(ColumnFlag::Signed))
            *error = column.name + QStringLiteral(" ต้องไม่เกิน 1,000,000,000");
        else
            *error = column.name + QStringLiteral(" ต้องอยู่ระหว่าง 0 ถึง 1,000,000,000");
        return std::nullopt;
    }
    case ColumnType::Bool:
        if (value.isBool())
            return QVariant(qint64(value.toBool() ? 1 : 0));
        // The numbers 0 and 1 are taken as booleans, but 2 is refused. Storage is the integer 0 or
        // 1, which toJson turns back into a JSON bool.
        if (value.isDouble() && (value.toDouble() == 0.0 || value.toDouble() == 1.0))
            return QVariant(qint64(value.toDouble() == 1.0 ? 1 : 0));
        *error = column.name + QStringLiteral(" ต้องเป็น true หรือ false");
        return std::nullopt;
    case ColumnType::Text:
        if (value.isString())
            return QVariant(value.toString());
        *error = column.name + QStringLiteral(" ต้องเป็นข้อความ");
        return std::nullopt;
    case ColumnType::DateTime:
        if (value.isString()) {
            // A bare date stays a date; a time is kept as the shop's wall-clock time.
            const QString text = value.toString().trimmed();
            // A ten-character text that is no real day, such as 30 February, is not kept here but
            // goes on to storedOf, whose empty result means refusal.
            if (text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid())
                return QVariant(text);
            if (const QString stored = ShopDay::storedOf(text); !stored.isEmpty())
                return QVariant(stored);
        }
        *error = column.name + QStringLiteral(" ต้องเป็นวันเวลาแบบ ISO-8601");
        return std::nullopt;
    }
    *error = column.name + QStringLiteral(" ไม่ถูกต้อง");
    return std::nullopt;
}

// Integer, Real and Bool are parsed from the trimmed text, while Text and DateTime pass the
// original through, spaces included. The Bool words are case-sensitive: "true" gives 1, "TRUE"
// gives none. An empty text is none for the three parsed types.
std::optional<QVariant> ResourceSql::fromQueryText(const Column &column, const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    switch (column.type) {
    case ColumnType::Integer: {
        const qint64 number = trimmed.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    case ColumnType::Real: {
        const double number = trimmed.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    case ColumnType::Bool:
        if (trimmed == QLatin1String("true") || trimmed == QLatin1String("1"))
            return QVariant(qint64(1));
        if (trimmed == QLatin1String("false") || trimmed == QLatin1String("0"))
            return QVariant(qint64(0));
        return std::nullopt;
    case ColumnType::Text:
    case ColumnType::DateTime:
        return QVariant(text);
    }
    return std::nullopt;
}

QString ResourceSql::likePattern(const QString &term)
{
    QString escaped;
    escaped.reserve(term.size() + 2);
    escaped.append(QLatin1Char('%'));
    for (QChar c : term) {
        // Wildcards in the term must match themselves: 50%_a becomes %50\%\_a%. This works only
        // together with the ESCAPE clause that addSearch writes.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    return escaped;
}

void ResourceSql::addSearch(const ResourceDef &def, const QString &term, SqlWhere *where)
{
    QStringList alternatives;
    QVariantList values;
    const QString pattern = likePattern(term);
    for (const QString &name : def.searchColumns) {
        const Column *column = def.column(name);
        // A name without a column definition is skipped before either list grows, so there is one
        // pattern for each LIKE. If no name is left, no clause is added and the term does not
        // narrow the result.
        if (!column)
            continue;
        alternatives.append(columnSql(def, *column) + QStringLiteral(" LIKE ? ESCAPE '\\'"));
        values.append(pattern);
    }
    if (!alternatives.isEmpty())
        where->add(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
}

// The values must match the ? marks in number and order. After success the query stands before its
// first row, so a reader has to call next() first.
bool ResourceSql::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

QString ResourceSql::nowText()
{
    return ShopDay::text(ShopDay::now());
}

} // namespace standin
