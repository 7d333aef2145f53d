#pragma once
// The SQL side of the generic resources: select lists, WHERE clauses with bound values, and the
// conversions between JSON, SQL values and the typed JSON of records. Only registered column
// names and expressions reach the SQL text; every value from a request is bound.
#include "resource_def.h"

#include <QJsonValue>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace standin {

// A WHERE clause built from parts, with its bound values in order.
struct SqlWhere
{
    QStringList clauses;
    QVariantList values;

    void add(const QString &clause, const QVariantList &clauseValues);
    QString sql() const; // " WHERE a AND b", or empty
};

class ResourceSql final
{
public:
    ResourceSql() = delete;

    // "products.name", or "(expression)" for a computed column.
    static QString columnSql(const ResourceDef &def, const Column &column);
    // "SELECT products.id, products.name, (...) FROM products": id first, then the columns in order.
    static QString selectSql(const ResourceDef &def);
    // The record of the current row of a query made from selectSql; order is sortedColumnOrder().
    static QJsonObject readRecord(const ResourceDef &def, const QSqlQuery &query, const QList<qsizetype> &order);
    static QJsonValue toJson(ColumnType type, const QVariant &value);

    // A request body value as the SQL value to store; none (and a message) for a value of the
    // wrong kind. Null stays null.
    static std::optional<QVariant> fromJson(const Column &column, const QJsonValue &value, QString *error);
    // A query-string filter value as the SQL value to compare with; none when it does not parse.
    static std::optional<QVariant> fromQueryText(const Column &column, const QString &text);

    // The search term as a LIKE pattern with '\' escaping '%', '_' and '\' itself.
    static QString likePattern(const QString &term);
    // The LIKE clause over the given columns, "(a LIKE ? ESCAPE '\' OR ...)", with its values.
    static void addSearch(const ResourceDef &def, const QString &term, SqlWhere *where);

    // Prepares and binds; false (with the error in lastError) when it fails.
    static bool run(QSqlQuery &query, const QString &sql, const QVariantList &values);

    // The current time as stored in created_at/updated_at: the shop's wall-clock time with
    // milliseconds and no zone (ShopDay::text).
    static QString nowText();
};

} // namespace standin
