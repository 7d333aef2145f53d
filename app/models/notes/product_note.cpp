/*
 * Reads preset notes from JSON, requiring every field, and writes them back with the shared date
 * helpers. Notes compare equal by id alone, so an edited message or sequence does not show up in
 * ==.
 */
#include "models/notes/product_note.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

namespace {

QDateTime requireDate(const core::JsonReader &reader, const QString &key)
{
    // Called only for its check: it throws on a missing or null key before the optional below is
    // dereferenced, which would be undefined behaviour if it were empty.
    reader.requireString(key);
    return *recordjson::maybeDateTime(reader, key);
}

} // namespace

ProductNote ProductNote::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_note"));
    ProductNote note;
    note.id = reader.requireInt(QStringLiteral("id"));
    note.noteMessage = reader.requireString(QStringLiteral("note_message"));
    note.sequence = reader.requireInt(QStringLiteral("sequence"));
    note.createdAt = requireDate(reader, QStringLiteral("created_at"));
    note.updatedAt = requireDate(reader, QStringLiteral("updated_at"));
    return note;
}

QJsonObject ProductNote::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("note_message"), noteMessage },
        { QStringLiteral("sequence"), sequence }, { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) } };
}

// The two dates are left out of this text.
QString ProductNote::toString() const
{
    return QStringLiteral("ProductNote{id: ") + QString::number(id) + QStringLiteral(", noteMessage: ") + noteMessage
        + QStringLiteral(", sequence: ") + QString::number(sequence) + u'}';
}
