/*
 * Reads a JSON answer in chunks and hands out the records of one list as raw bytes, without
 * holding the whole answer. take() is a state machine over tokens; scanValue finds where a key or
 * value ends, and its flags and depth survive between chunks, so a cut may fall anywhere. Text
 * outside the records collects in a stack of envelopes, whose first entry finish() parses once the
 * outermost object has closed. Broken structure throws JsonError, and passing a size or count
 * limit throws TooLarge.
 */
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
    // Needs sixteen bytes left, so the load never reads past the end; the plain loop below does
    // the rest.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int hits
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first hit: a mask of
        // binary 1000 gives p + 3. Zero must be excluded, as __builtin_ctz is undefined for it.
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\')
        ++p;
    return p;
}

} // namespace

JsonListStream::TooLarge::TooLarge(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// Uses a larger unit only when it divides evenly, so the text is exact: 2048 gives "2 KiB", 1536
// gives "1536 bytes", and 1,572,864 gives "1536 KiB".
QString JsonListStream::sizeText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QString::number(bytes / kMiB) + QStringLiteral(" MiB");
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QString::number(bytes / kKiB) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString JsonListStream::recordTooLargeMessage(qsizetype limitBytes)
{
    const QString limit = sizeText(limitBytes);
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

// A single list key is a path of one step; the empty object callback makes closeObject skip that
// call.
JsonListStream::JsonListStream(Record record, QString listKey, qsizetype recordLimit, qint64 countLimit)
    : JsonListStream(std::move(record), Path { Step { std::move(listKey) } }, Record(), recordLimit, countLimit)
{
}

JsonListStream::JsonListStream(
    Record record, Path path, Record object, qsizetype recordLimit, qint64 countLimit, qsizetype envelopeLimit)
    : m_record(std::move(record))
    , m_object(std::move(object))
    , m_path(std::move(path))
    , m_recordLimit(recordLimit)
    , m_countLimit(countLimit)
    , m_envelopeLimit(envelopeLimit > 0 ? envelopeLimit : recordLimit)
{
    // The outermost object opens without adding an envelope, so its envelope must exist before the
    // first chunk.
    m_envelopes.emplace_back();
}

void JsonListStream::malformed(const char *why) const
{
    throw JsonError(QStringLiteral("The answer is not the JSON object expected: ") + QString::fromUtf8(why));
}

void JsonListStream::append(QByteArray &into, const char *from, const char *to, qsizetype limit) const
{
    // Checked before copying, so the buffer never grows past the limit; reaching it exactly is
    // allowed.
    if (into.size() + (to - from) > limit)
        throw TooLarge(recordTooLargeMessage(limit));
    into.append(from, to - from);
}

void JsonListStream::keep(const char *from, const char *to)
{
    append(m_envelopes.back(), from, to, m_envelopeLimit);
}

// Returns the position just after the value, or null when the chunk ends first; the caller then
// stores the bytes and calls again with the next chunk. It only looks for the end: both kinds of
// bracket share one depth, and the content is left to whoever parses it.
const char *JsonListStream::scanValue(const char *p, const char *end)
{
    // With no scalar, string or bracket open, this is a new value and not the rest of one cut by a
    // chunk.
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
            // A string at depth zero is the whole value; a deeper one is only part of it.
            if (m_depth == 0)
                return p;
            continue;
        }
        if (m_scalar) {
            while (p < end && !isListBlank(*p) && *p != ',' && *p != ']' && *p != '}')
                ++p;
            // A number at the chunk's end may go on: "12" followed by "3," is 123. If the next
            // chunk starts with the comma, the scan returns at once with nothing added.
            if (p == end)
                return nullptr;
            m_scalar = false;
            // The delimiter is left unread, because take() needs it to choose the next state.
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
        // Strips the quotes: "items" with them is 7 bytes, so 5 are read from offset 1.
        key = QString::fromUtf8(m_key.constData() + 1, m_key.size() - 2);
    } else {
        // An escaped key may spell the list's name too.
        const QJsonDocument spelled = QJsonDocument::fromJson("[" + m_key + "]");
        if (!spelled.isArray())
            malformed("a key cannot be read");
        key = spelled.array().at(0).toString();
    }
    const Frame &frame = m_frames.back();
    // Compares with the step of the innermost open object only, so the same name at another level
    // is an ordinary key.
    m_valueIsStep = key == m_path.at(frame.step).key;
    if (m_valueIsStep && frame.seen)
        malformed("the list is given twice");
    keep(m_key.constData(), m_key.constData() + m_key.size());
}

void JsonListStream::countOne()
{
    // Tested before counting: with a limit of 3, the fourth record throws and is never handed out.
    if (m_count >= m_countLimit)
        throw TooLarge(tooManyRecordsMessage(m_countLimit));
    ++m_count;
}

// `own` marks an element of a list along the path, which gets its own envelope; other objects on
// the path write into the one already open. Each new frame looks for the next step of the path.
void JsonListStream::openObject(bool own)
{
    if (own) {
        if (m_objects >= m_countLimit)
            throw TooLarge(tooManyRecordsMessage(m_countLimit));
        m_envelopes.emplace_back();
    }
    keep("{", "{" + 1);
    m_frames.push_back(Frame { m_frames.empty() ? 0 : m_frames.back().step + 1, false, own });
    m_state = State::KeyOrEnd;
}

void JsonListStream::closeObject()
{
    keep("}", "}" + 1);
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    if (m_frames.empty()) {
        m_state = State::Done;
        return;
    }
    if (!frame.own) {
        m_state = State::AfterValue;
        return;
    }
    // Moved out and popped before the callback, so the enclosing envelope is the current one
    // again. The callback comes after those of the records inside, and its index is the number of
    // such objects closed before.
    const QByteArray object = std::move(m_envelopes.back());
    m_envelopes.pop_back();
    if (m_object)
        m_object(QByteArrayView(object), m_objects);
    ++m_objects;
    m_state = State::AfterElement;
}

void JsonListStream::endElement(const char *from, const char *to)
{
    const qint64 index = m_count;
    countOne();
    // An empty carry means the record lies whole in this chunk, so it is handed over as a view
    // without a copy. Either view is good only during the callback, since the carry is cleared and
    // the chunk is the caller's.
    if (m_carry.isEmpty()) {
        if (to - from > m_recordLimit)
            throw TooLarge(recordTooLargeMessage(m_recordLimit));
        m_record(QByteArrayView(from, to - from), index);
    } else {
        append(m_carry, from, to, m_recordLimit);
        m_record(QByteArrayView(m_carry), index);
        m_carry.clear();
    }
}

void JsonListStream::take(QByteArrayView chunk)
{
    const char *p = chunk.data();
    const char *const end = p + chunk.size();
    // Inside a key or value, blanks must stay, as they may belong to a text.
    while (p < end) {
        // Every state but those inside a key or a value begins at its next token.
        if (m_state != State::Key && m_state != State::Member && m_state != State::Element) {
            p = skipListBlanks(p, end);
            if (p == end)
                return;
        }
        switch (m_state) {
        case State::Start:
            if (*p != '{')
                malformed("not an object");
            ++p;
            openObject(false);
            break;
        case State::KeyOrEnd:
            if (*p == '}') {
                ++p;
                closeObject();
            } else if (*p == '"') {
                // The quote is not consumed, because scanValue must see it to know that a string
                // begins.
                m_key.clear();
                m_state = State::Key;
            } else {
                malformed("a key is missing");
            }
            break;
        case State::Key: {
            const char *from = p;
            const char *keyEnd = scanValue(p, end);
            append(m_key, from, keyEnd ? keyEnd : end, m_recordLimit);
            if (!keyEnd)
                return;
            p = keyEnd;
            endKey();
            m_state = State::Colon;
            break;
        }
        case State::Colon:
            if (*p != ':')
                malformed("a colon is missing");
            keep(p, p + 1);
            ++p;
            m_state = State::Value;
            break;
        case State::Value:
            // The default for any value: scan it and keep it whole. Only a path step of the
            // expected kind changes the state again below.
            m_state = State::Member;
            if (m_valueIsStep) {
                // Present, though maybe not what the path wants: then it is kept, for the reader
                // of the answer to say so.
                Frame &frame = m_frames.back();
                frame.seen = true;
                const bool list = atRecords() || m_path.at(frame.step).each;
                if (list && *p == '[') {
                    keep("[]", "[]" + 2);
                    ++p;
                    m_state = State::ListStart;
                } else if (!list && *p == '{') {
                    ++p;
                    openObject(false);
                }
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
            if (*p == ',') {
                keep(p, p + 1);
                ++p;
                m_state = State::KeyOrEnd;
            } else if (*p == '}') {
                ++p;
                closeObject();
            } else {
                malformed("a comma is missing between members");
            }
            break;
        case State::ListStart:
        case State::ElementNext:
            if (*p == ']') {
                // Only a list just opened may close here: [] is accepted, while [1,] arrives in
                // ElementNext and is refused.
                if (m_state == State::ElementNext)
                    malformed("a comma too many in the list");
                ++p;
                m_state = State::AfterValue;
            } else if (atRecords()) {
                m_state = State::Element;
            } else if (*p == '{') {
                ++p;
                openObject(true);
            } else {
                malformed("an element of the list is not an object");
            }
            break;
        case State::Element: {
            const char *from = p;
            const char *valueEnd = scanValue(p, end);
            if (!valueEnd) {
                // Stores the partial record under the record limit, so an oversized one is refused
                // while it arrives, not after it is complete.
                append(m_carry, from, end, m_recordLimit);
                return;
            }
            endElement(from, valueEnd);
            p = valueEnd;
            m_state = State::AfterElement;
            break;
        }
        case State::AfterElement:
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
            malformed("text after the answer");
        }
    }
}

QJsonObject JsonListStream::finish()
{
    // Only the closing brace of the outermost object leads to Done, so an empty or truncated
    // answer throws here.
    if (m_state != State::Done)
        malformed("the answer was cut short");
    QJsonParseError error {};
    // take() checks only structure, so a bad scalar such as tru in the outer envelope is found by
    // this parse.
    const QJsonDocument document = QJsonDocument::fromJson(m_envelopes.front(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformed(error.errorString().toUtf8().constData());
    return document.object();
}

} // namespace core
