#include "core/json_text.h"

#include <QJsonArray>

#include <charconv>
#include <cmath>

namespace core::jsontext {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Whole values within this bound are written as integers, exactly (a large one kept as an
// integer by the parser would lose its last digits as a double).
constexpr double kWholeBound = 9.0e18;

// A character JSON must escape.
char *writeEscaped(char *out, char16_t c)
{
    *out++ = '\\';
    switch (c) {
    case u'"':
    case u'\\':
        *out++ = char(c);
        return out;
    case u'\b':
        *out++ = 'b';
        return out;
    case u'\f':
        *out++ = 'f';
        return out;
    case u'\n':
        *out++ = 'n';
        return out;
    case u'\r':
        *out++ = 'r';
        return out;
    case u'\t':
        *out++ = 't';
        return out;
    default:
        break;
    }
    *out++ = 'u';
    *out++ = '0';
    *out++ = '0';
    *out++ = kHex[c >> 4];
    *out++ = kHex[c & 0xf];
    return out;
}

// `text` as UTF-8 from `out` on, which has room for six bytes a code unit when escaping and
// three when not; returns where it ended. A lone surrogate half becomes U+FFFD, as Qt's own
// encoder writes it. Written by hand: an encoder object for each of a record's dozen texts cost
// more than the texts.
char *writeUtf8(char *out, QStringView text, bool escape)
{
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t c = *at++;
        if (c < 0x80) {
            if (escape && (c < 0x20 || c == u'"' || c == u'\\'))
                out = writeEscaped(out, c);
            else
                *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at)) {
            const char32_t u = QChar::surrogateToUcs4(c, *at++);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            *out++ = char(0xef);
            *out++ = char(0xbf);
            *out++ = char(0xbd);
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

} // namespace

void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());
    const char *end = writeUtf8(out.data() + at, text, false);
    out.truncate(end - out.constData());
}

void appendString(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + 6 * text.size() + 2);
    char *end = out.data() + at;
    *end++ = '"';
    end = writeUtf8(end, text, true);
    *end++ = '"';
    out.truncate(end - out.constData());
}

void appendNumber(QByteArray &out, double value, qint64 whole)
{
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    char digits[32];
    std::to_chars_result written;
    if (std::trunc(value) == value && std::fabs(value) < kWholeBound && !(value == 0 && std::signbit(value)))
        written = std::to_chars(digits, digits + sizeof digits, whole);
    else
        written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr - digits);
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble(), value.toInteger());
        return;
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue &item : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            appendValue(out, item);
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object:
        appendObject(out, value.toObject(),
            [&out](const QString &, QJsonValueConstRef member) { appendValue(out, QJsonValue(member)); });
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    out.append("null");
}

} // namespace core::jsontext
