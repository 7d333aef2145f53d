/*
 * Reads an import tally from JSON in a lenient or a strict way and derives a rate and an overall
 * status from its counts.
 */
#include "models/shared/import_result.h"

#include "core/json_reader.h"

#include <QJsonArray>

ImportResult ImportResult::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("ImportResult"));
    ImportResult result;
    result.imported = reader.lenientInt(QStringLiteral("imported"));
    result.updated = reader.lenientInt(QStringLiteral("updated"));
    result.failed = reader.lenientInt(QStringLiteral("failed"));
    result.total = reader.lenientInt(QStringLiteral("total"));
    // toArray gives an empty array when the key is missing or holds another kind, so a bad
    // "errors" simply adds nothing.
    for (const QJsonValue &entry : json.value(QStringLiteral("errors")).toArray())
        if (entry.isString())
            result.errors.append(entry.toString());
    return result;
}

ImportResult ImportResult::fromJsonStrict(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("ImportResult"));
    ImportResult result;
    result.imported = reader.optInt(QStringLiteral("imported"));
    result.updated = reader.optInt(QStringLiteral("updated"));
    result.failed = reader.optInt(QStringLiteral("failed"));
    result.total = reader.optInt(QStringLiteral("total"));
    const QJsonArray errors = reader.maybeArray(QStringLiteral("errors")).value_or(QJsonArray());
    // The first entry that is not a text ends the read, and the counts already taken are lost with
    // the local result.
    for (const QJsonValue &entry : errors) {
        if (!entry.isString())
            throw core::JsonError(QStringLiteral("ImportResult: an entry of \"errors\" is not a text"));
        result.errors.append(entry.toString());
    }
    return result;
}

double ImportResult::successRate() const
{
    if (total <= 0)
        return 0.0;
    // With 6 imported, 2 updated and 10 in total this gives 80. The conversion to double comes
    // first, since whole-number division would give 0.
    return double(imported + updated) / double(total) * 100.0;
}

ImportResult::Status ImportResult::status() const
{
    // Saved rows are not looked at here: 5 rows in total with none failed is a success even if
    // none was imported or updated.
    if (failed == 0 && total > 0)
        return Status::Success;
    if (imported + updated >= 1 && failed > 0)
        return Status::Partial;
    // Reached when rows failed and none was saved, and also for an empty workbook, where all
    // counts are 0.
    return Status::Failure;
}
