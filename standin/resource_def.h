#pragma once
// The description of one generic REST resource of the stand-in: its path, table, typed columns,
// search and filter columns, the rows elsewhere that block or follow its deletes, and its hooks.
#include <QFlags>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace standin {

class RequestContext;

// How a column travels in JSON: integers and reals as numbers, booleans as true/false (stored
// 0/1), texts and date-times (ISO-8601 text) as strings; SQL NULL is JSON null.
enum class ColumnType { Integer, Real, Text, Bool, DateTime };

enum class ColumnFlag {
    NoFlag = 0x0,
    Required = 0x1, // must be present and not null (texts: not blank) when a record is created
    ReadOnly = 0x2, // never taken from a request body
    Unique = 0x4, // a value another row already has is refused as a validation failure
    Signed = 0x8, // a real that may be below zero (a stock quantity); others are refused below zero
};
Q_DECLARE_FLAGS(ColumnFlags, ColumnFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ColumnFlags)

// One column of a resource: its JSON name, type and rules; stored, or computed by an expression.
struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    ColumnFlags flags = ColumnFlag::NoFlag;
    // A read-only SQL expression in place of a stored column (a join such as a category name).
    // Written in code at registration, never taken from a request.
    QString expression = {};
    // For a stored integer id column: the table whose "id" a written value must exist in.
    QString referencesTable = {};
    // What a create that leaves a required column out (or sends it null) stores instead: the
    // value of this SQL expression, when it gives one. Written in code at registration.
    QString fallbackExpression = {};

    bool isComputed() const { return !expression.isEmpty(); }
    bool isWritable() const { return !isComputed() && !flags.testFlag(ColumnFlag::ReadOnly); }
};

// Rows of another table whose column holds this resource's id.
struct Reference
{
    QString table;
    QString column;
    QString label = {}; // names the rows in a delete refusal; the table name when empty
};

// Paged lists answer {"data":{"data":[...],"pagination":{...}}}; plain lists {"data":[...]}.
enum class ListStyle { Paged, Plain };

// Whether records are read for a one-record answer or for a list.
enum class RecordScope { One, List };

// Everything the generic layer needs to serve one resource.
struct ResourceDef
{
    QString path; // "/api/categories"
    QString table; // "categories"
    QString title; // Thai name of one record, for messages ("หมวดหมู่")
    // Every column but "id", which every resource has. "created_at" and "updated_at", when listed,
    // are set by the layer.
    QList<Column> columns;
    QStringList searchColumns; // "search" matches any of them with LIKE
    QStringList filterColumns; // query keys that filter by exact value
    QList<Reference> blockingReferences; // a delete answers 409 while any of these rows exist
    QList<Reference> ownedRows; // deleted together with the record
    // What else keeps a record from being deleted, one text per kind (as "related_records" lists
    // them); a delete answers 409 while it gives any.
    std::function<QStringList(QSqlDatabase &db, qint64 id)> deleteBlockers;
    QString orderBy = QStringLiteral("id");
    bool descending = false;
    ListStyle listStyle = ListStyle::Paged;
    bool allRoute = true; // GET path + "/all": every matching record, unpaged
    // The unpaged answer is sent as it is read (id order only), for a list as long as a whole
    // catalogue; only for a resource no route rewrites the answer of.
    bool streamsAll = false;
    // A create or update answers the record one level further down: {"data":{"data":{…}}}.
    bool nestedWriteAnswer = false;
    // Creates and updates may also come as multipart/form-data: text fields by column, and a
    // picture under "image" whose stored address goes into the "image_url" column.
    bool acceptsForm = false;

    // Adds nested or derived fields to records about to be answered; lists come in chunks of at
    // most 500 records, so one query per call serves a whole chunk.
    std::function<void(QSqlDatabase &db, QList<QJsonObject> &records, RecordScope scope)> decorate;
    // Runs inside the write's transaction after a create or update, with the request body, for
    // fields kept in other tables. A response stops the write (rolled back) and is answered.
    std::function<std::optional<QHttpServerResponse>(QSqlDatabase &db, qint64 id, const QJsonObject &body)> afterWrite;

    const Column *column(const QString &name) const;
    // Positions of "id" (-1) and the columns, in the order of their names.
    QList<qsizetype> sortedColumnOrder() const;
};

} // namespace standin
