#pragma once
// Compact JSON text of values already read, appended as UTF-8 to a buffer the caller keeps: for
// the diagnostic lines that show a whole record of a large answer, where QJsonDocument::toJson
// (a document, a growing buffer and a text of its own for each record) costs more than reading
// the answer did. The text parses back to the same value; its spelling of numbers is the
// shortest that does.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

namespace core::jsontext {

// A text as a JSON string, quoted and escaped.
void appendString(QByteArray &out, QStringView text);

// A text as UTF-8, exactly as it is.
void appendUtf8(QByteArray &out, QStringView text);

// A number: `value`, and `whole` the same as an integer when it is one (QJsonValue::toInteger),
// which a large integer keeps exactly where its double does not.
void appendNumber(QByteArray &out, double value, qint64 whole);

// Any value; members of an object in the object's order.
void appendValue(QByteArray &out, const QJsonValue &value);

// An object, its members in order: each key written here, each value by
// `writeValue(key, QJsonValueConstRef value)`, for a caller that keeps something of the members as
// they are written.
template <class WriteValue> void appendObject(QByteArray &out, const QJsonObject &object, WriteValue &&writeValue)
{
    out.append('{');
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it != object.constBegin())
            out.append(',');
        const QString key = it.key();
        appendString(out, key);
        out.append(':');
        writeValue(key, it.value());
    }
    out.append('}');
}

} // namespace core::jsontext
