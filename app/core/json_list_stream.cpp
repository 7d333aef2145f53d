#include "core/json_list_stream.h"

#include "core/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

namespace {

bool isListBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

const char *skipListBlanks(const char *p, const char *end)
{
    while (p < end && isListBlank(*p))
        ++p;
    return p;
}

// The first quote or backslash from `p` on: most of an answer's bytes are inside texts, so they
// are passed over sixteen at a time where the processor allows.
const char *nextQuoteOrEscape(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int hits
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\')
        ++p;
    return p;
}

QString sizeOfLimit(qsizetype bytes)
{
    constexpr qsizetype kKiB = 1024;
    constexpr qsizetype kMiB = 1024 * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QString::number(bytes / kMiB) + QStringLiteral(" MiB");
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QString::number(bytes / kKiB) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

JsonListStream::TooLarge::TooLarge(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString JsonListStream::recordTooLargeMessage(qsizetype limitBytes)
{
    const QString limit = sizeOfLimit(limitBytes);
    return QStringLiteral("ข้อมูลหนึ่งรายการในคำตอบจากเซิร์ฟเวอร์มีขนาดเกิน ") + limit
        + QStringLiteral(" จึงไม่รับไว้ (One record of the server's answer is larger than ") + limit
        + QStringLiteral(" and was refused)");
}

QString JsonListStream::tooManyRecordsMessage(qint64 limit)
{
    return QStringLiteral("คำตอบจากเซิร์ฟเวอร์มีเกิน ") + QLocale::c().toString(limit)
        + QStringLiteral(" รายการ จึงไม่รับไว้ (The server's answer holds more than ") + QString::number(limit)
        + QStringLiteral(" records and was refused)");
}

JsonListStream::JsonListStream(Record record, QString listKey, qsizetype recordLimit, qint64 countLimit)
    : m_record(std::move(record))
    , m_listKey(std::move(listKey))
    , m_recordLimit(recordLimit)
    , m_countLimit(countLimit)
{
}

void JsonListStream::malformed(const char *why) const
{
    throw JsonError(QStringLiteral("The answer is not the JSON object expected: ") + QString::fromUtf8(why));
}

void JsonListStream::keep(const char *from, const char *to)
{
    if (m_envelope.size() + (to - from) > m_recordLimit)
        throw TooLarge(recordTooLargeMessage(m_recordLimit));
    m_envelope.append(from, to - from);
}

const char *JsonListStream::scanValue(const char *p, const char *end)
{
    if (!m_scalar && !m_inString && m_depth == 0) {
        // A value's first byte.
        const char c = *p;
        if (c == '"') {
            m_inString = true;
            ++p;
        } else if (c == '[' || c == '{') {
            m_depth = 1;
            ++p;
        } else if (c == ']' || c == '}' || c == ',' || c == ':') {
            malformed("a value is missing");
        } else {
            m_scalar = true;
        }
    }
    while (p < end) {
        if (m_inString) {
            if (m_escape) {
                m_escape = false;
                ++p;
                continue;
            }
            p = nextQuoteOrEscape(p, end);
            if (p == end)
                return nullptr;
            if (*p == '\\') {
                m_escape = true;
                ++p;
                continue;
            }
            m_inString = false;
            ++p;
            if (m_depth == 0)
                return p;
            continue;
        }
        if (m_scalar) {
            while (p < end && !isListBlank(*p) && *p != ',' && *p != ']' && *p != '}')
                ++p;
            if (p == end)
                return nullptr;
            m_scalar = false;
            return p;
        }
        const char c = *p++;
        if (c == '"') {
            m_inString = true;
        } else if (c == '[' || c == '{') {
            ++m_depth;
        } else if (c == ']' || c == '}') {
            if (--m_depth == 0)
                return p;
        }
    }
    return nullptr;
}

void JsonListStream::endKey()
{
    QString key;
    if (!m_key.contains('\\')) {
        key = QString::fromUtf8(m_key.constData() + 1, m_key.size() - 2);
    } else {
        // An escaped key may spell the list's name too.
        const QJsonDocument spelled = QJsonDocument::fromJson("[" + m_key + "]");
        if (!spelled.isArray())
            malformed("a key cannot be read");
        key = spelled.array().at(0).toString();
    }
    m_valueIsList = key == m_listKey;
    if (m_valueIsList && m_listSeen)
        malformed("the list is given twice");
    keep(m_key.constData(), m_key.constData() + m_key.size());
}

void JsonListStream::endElement(const char *from, const char *to)
{
    if (m_count >= m_countLimit)
        throw TooLarge(tooManyRecordsMessage(m_countLimit));
    if (m_carry.isEmpty()) {
        if (to - from > m_recordLimit)
            throw TooLarge(recordTooLargeMessage(m_recordLimit));
        m_record(QByteArrayView(from, to - from), m_count);
    } else {
        if (m_carry.size() + (to - from) > m_recordLimit)
            throw TooLarge(recordTooLargeMessage(m_recordLimit));
        m_carry.append(from, to - from);
        m_record(QByteArrayView(m_carry), m_count);
        m_carry.clear();
    }
    ++m_count;
}

void JsonListStream::take(QByteArrayView chunk)
{
    const char *p = chunk.data();
    const char *const end = p + chunk.size();
    while (p < end) {
        switch (m_state) {
        case State::Start:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p != '{')
                malformed("not an object");
            keep(p, p + 1);
            ++p;
            m_state = State::KeyOrEnd;
            break;
        case State::KeyOrEnd:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p == '}') {
                keep(p, p + 1);
                ++p;
                m_state = State::Done;
            } else if (*p == '"') {
                m_key = QByteArray(1, '"');
                m_inString = true;
                m_escape = false;
                ++p;
                m_state = State::Key;
            } else {
                malformed("a key is missing");
            }
            break;
        case State::Key: {
            const char *from = p;
            while (p < end) {
                if (m_escape) {
                    m_escape = false;
                    ++p;
                    continue;
                }
                p = nextQuoteOrEscape(p, end);
                if (p == end)
                    break;
                if (*p == '\\') {
                    m_escape = true;
                    ++p;
                    continue;
                }
                m_inString = false;
                ++p;
                break;
            }
            if (m_key.size() + (p - from) > m_recordLimit)
                throw TooLarge(recordTooLargeMessage(m_recordLimit));
            m_key.append(from, p - from);
            if (!m_inString) {
                endKey();
                m_state = State::Colon;
            }
            break;
        }
        case State::Colon:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p != ':')
                malformed("a colon is missing");
            keep(p, p + 1);
            ++p;
            m_state = State::Value;
            break;
        case State::Value:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (m_valueIsList && *p == '[') {
                m_listSeen = true;
                keep("[]", "[]" + 2);
                ++p;
                m_state = State::ListStart;
            } else {
                if (m_valueIsList)
                    m_listSeen = true; // present, though not a list: the reader of the answer says so
                m_state = State::Member;
            }
            break;
        case State::Member: {
            const char *from = p;
            const char *valueEnd = scanValue(p, end);
            keep(from, valueEnd ? valueEnd : end);
            if (!valueEnd)
                return;
            p = valueEnd;
            m_state = State::AfterValue;
            break;
        }
        case State::AfterValue:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p == ',') {
                keep(p, p + 1);
                ++p;
                m_state = State::KeyOrEnd;
            } else if (*p == '}') {
                keep(p, p + 1);
                ++p;
                m_state = State::Done;
            } else {
                malformed("a comma is missing between members");
            }
            break;
        case State::ListStart:
        case State::ElementNext:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p == ']') {
                if (m_state == State::ElementNext)
                    malformed("a comma too many in the list");
                ++p;
                m_state = State::AfterValue;
                break;
            }
            m_state = State::Element;
            break;
        case State::Element: {
            const char *from = p;
            const char *valueEnd = scanValue(p, end);
            if (!valueEnd) {
                if (m_carry.size() + (end - from) > m_recordLimit)
                    throw TooLarge(recordTooLargeMessage(m_recordLimit));
                m_carry.append(from, end - from);
                return;
            }
            endElement(from, valueEnd);
            p = valueEnd;
            m_state = State::AfterElement;
            break;
        }
        case State::AfterElement:
            p = skipListBlanks(p, end);
            if (p == end)
                return;
            if (*p == ',') {
                ++p;
                m_state = State::ElementNext;
            } else if (*p == ']') {
                ++p;
                m_state = State::AfterValue;
            } else {
                malformed("a comma is missing between records");
            }
            break;
        case State::Done:
            p = skipListBlanks(p, end);
            if (p != end)
                malformed("text after the answer");
            return;
        }
    }
}

QJsonObject JsonListStream::finish()
{
    if (m_state != State::Done)
        malformed("the answer was cut short");
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(m_envelope, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformed(error.errorString().toUtf8().constData());
    return document.object();
}

} // namespace core
