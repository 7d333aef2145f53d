/*
 * Writes a QJsonValue as compact JSON text in which numbers under chosen keys keep a decimal point
 * even when whole. write starts a recursive walk that appends to one byte buffer; each object key
 * decides whether the numbers under it go through realText or plainNumber.
 */
#include "utils/json_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace jsontext {

namespace {

void writeString(const QString &text, QByteArray &out)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
}

// As Qt writes a number: a whole value within the exact range of a double as an integer.
QByteArray plainNumber(double value)
{
    // JSON has no form for NaN or infinity, so null stands in; realText writes 0.0 instead.
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    constexpr double kExact = 9007199254740992.0; // 2^53
    // The bound also keeps the cast to qint64 in range. Larger or fractional values take the
    // shortest text that reads back as the same double.
    if (value == std::trunc(value) && std::fabs(value) < kExact)
        return QByteArray::number(qint64(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void writeValue(const QJsonValue &value, bool real, const QSet<QString> &realKeys, QByteArray &out)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        out += real ? realText(value.toDouble()) : plainNumber(value.toDouble());
        break;
    case QJsonValue::String:
        writeString(value.toString(), out);
        break;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue &item : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            // Items inherit the array's flag: with "price" among the keys, {"price":[1,2]} is
            // written as {"price":[1.0,2.0]}.
            writeValue(item, real, realKeys, out);
        }
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        out += '{';
        // toObject() answers by value, so a local copy is needed for begin() and end() to belong
        // to the same object.
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(it.key(), out);
            out += ':';
            // The flag is decided afresh for each key and not inherited: in {"price":{"n":1}} the
            // 1 stays whole unless "n" is listed too.
            writeValue(it.value(), realKeys.contains(it.key()), realKeys, out);
        }
        out += '}';
        break;
    }
    default:
        out += "null";
    }
}

} // namespace

QByteArray realText(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The 'f' format never uses an exponent, so a missing point means a whole number and ".0" can
    // simply be added: 3 becomes "3.0".
    QByteArray text = QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.'))
        text += ".0";
    return text;
}

QByteArray write(const QJsonValue &value, const QSet<QString> &realKeys)
{
    QByteArray out;
    // The walk starts with the flag off, so a bare number, or one in a top-level array, is written
    // plainly.
    writeValue(value, false, realKeys, out);
    return out;
}

} // namespace jsontext
