#pragma once
// Reads an answer of the form {"data": [record, ...], ...} as its bytes arrive, in chunks of any
// size: each record of the list is handed over whole, as its own bytes, as soon as its last byte
// is in, and nothing but the record being read is kept. The list may also lie deeper, along a
// path of members: {"data": {"locations": [{..., "products": [record, ...]}, ...]}} with the path
// data, locations (each), products. An object of a list marked `each` is read on member by member
// and, once it ends, handed over itself with its own list written as [] (its records have gone
// before it). The members beside the path are kept with the list written as [] and parsed by
// QJsonDocument at the end, which checks every byte outside the records; each record's bytes are
// for its reader to check. One record may hold at most `recordLimit` bytes and the lists
// `countLimit` records (and as many objects); the members kept beside them at most
// `envelopeLimit` bytes (the record limit unless told). Not thread-safe; one per answer.
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace core {

class JsonListStream final
{
public:
    // A record or a count past its limit.
    class TooLarge final : public std::runtime_error
    {
    public:
        explicit TooLarge(const QString &message);
        QString message() const { return m_message; }

    private:
        QString m_message;
    };

    // One member on the way to the records: the last step's value is the list of records; any
    // other's an object to read on in, or, when `each`, a list of such objects.
    struct Step
    {
        QString key;
        bool each = false;
    };
    using Path = QList<Step>;

    static constexpr qsizetype kDefaultRecordLimit = 1024 * 1024;
    static constexpr qint64 kDefaultCountLimit = 5000000;

    // `record` gets each record's bytes (valid during the call) and its position among all the
    // records; `object`, each object of an `each` list once it ends, with its position.
    using Record = std::function<void(QByteArrayView record, qint64 index)>;

    explicit JsonListStream(Record record, QString listKey = QStringLiteral("data"),
        qsizetype recordLimit = kDefaultRecordLimit, qint64 countLimit = kDefaultCountLimit);
    JsonListStream(Record record, Path path, Record object, qsizetype recordLimit = kDefaultRecordLimit,
        qint64 countLimit = kDefaultCountLimit, qsizetype envelopeLimit = 0);

    // The next bytes of the answer. Throws core::JsonError where the bytes cannot be an object
    // with that list, TooLarge past a limit, and whatever `record` throws.
    void take(QByteArrayView chunk);
    // After the last chunk: the answer's object with the list empty. Throws core::JsonError when
    // the answer was cut short or is not such an object.
    QJsonObject finish();

    qint64 count() const { return m_count; }

    // A limit as the refusals write it: "1 MiB", "512 KiB", "100 bytes".
    static QString sizeText(qint64 bytes);
    // The user's texts of the two refusals (Thai, then English).
    static QString recordTooLargeMessage(qsizetype limitBytes);
    static QString tooManyRecordsMessage(qint64 limit);

private:
    enum class State {
        Start,
        KeyOrEnd,
        Key,
        Colon,
        Value,
        Member,
        AfterValue,
        ListStart,
        ElementNext,
        Element,
        AfterElement,
        Done
    };

    // An object being read: the step of the path it looks for.
    struct Frame
    {
        qsizetype step = 0;
        bool seen = false; // its step's member has come
        bool own = false; // an object of an `each` list: kept apart, handed over at its end
    };

    // Scans one JSON value from `p`; answers the position past its end, or null when it goes on
    // past `end` (the scan's state is kept for the next chunk).
    const char *scanValue(const char *p, const char *end);
    void keep(const char *from, const char *to); // into the members kept beside the list
    void append(QByteArray &into, const char *from, const char *to, qsizetype limit) const;
    void endKey();
    void openObject(bool own);
    void closeObject();
    void endElement(const char *from, const char *to);
    void countOne();
    bool atRecords() const { return m_frames.back().step == m_path.size() - 1; }
    [[noreturn]] void malformed(const char *why) const;

    Record m_record;
    Record m_object;
    Path m_path;
    qsizetype m_recordLimit;
    qint64 m_countLimit;
    qsizetype m_envelopeLimit;
    State m_state = State::Start;
    std::vector<Frame> m_frames;
    // The answer's members beside the list, the list as [], then one per open `each` object.
    std::vector<QByteArray> m_envelopes;
    QByteArray m_key; // the key being read, with its quotes
    QByteArray m_carry; // a record begun in an earlier chunk
    bool m_valueIsStep = false;
    qint64 m_count = 0;
    qint64 m_objects = 0;
    // The value scan's state.
    int m_depth = 0;
    bool m_inString = false;
    bool m_escape = false;
    bool m_scalar = false;
};

} // namespace core
