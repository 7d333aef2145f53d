#pragma once
// Reads an answer of the form {"data": [record, ...], ...} as its bytes arrive, in chunks of any
// size: each record of the "data" list is handed over whole, as its own bytes, as soon as its last
// byte is in, and nothing but the record being read is kept. The members beside the list are kept
// with the list written as [] and parsed by QJsonDocument at the end, which checks every byte
// outside the records; each record's bytes are for its reader to check. One record may hold at
// most `recordLimit` bytes and the list `countLimit` records; the members beside it at most
// `recordLimit` bytes as well. Not thread-safe; one per answer.
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <stdexcept>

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

    static constexpr qsizetype kDefaultRecordLimit = 1024 * 1024;
    static constexpr qint64 kDefaultCountLimit = 5000000;

    // `record` gets each record's bytes (valid during the call) and its position in the list.
    using Record = std::function<void(QByteArrayView record, qint64 index)>;

    explicit JsonListStream(Record record, QString listKey = QStringLiteral("data"),
        qsizetype recordLimit = kDefaultRecordLimit, qint64 countLimit = kDefaultCountLimit);

    // The next bytes of the answer. Throws core::JsonError where the bytes cannot be an object
    // with that list, TooLarge past a limit, and whatever `record` throws.
    void take(QByteArrayView chunk);
    // After the last chunk: the answer's object with the list empty. Throws core::JsonError when
    // the answer was cut short or is not such an object.
    QJsonObject finish();

    qint64 count() const { return m_count; }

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

    // Scans one JSON value from `p`; answers the position past its end, or null when it goes on
    // past `end` (the scan's state is kept for the next chunk).
    const char *scanValue(const char *p, const char *end);
    void keep(const char *from, const char *to); // into the members beside the list
    void endKey();
    void endElement(const char *from, const char *to);
    [[noreturn]] void malformed(const char *why) const;

    Record m_record;
    QString m_listKey;
    qsizetype m_recordLimit;
    qint64 m_countLimit;
    State m_state = State::Start;
    QByteArray m_envelope; // the members beside the list, the list as []
    QByteArray m_key; // the key being read, with its quotes
    QByteArray m_carry; // a record begun in an earlier chunk
    bool m_listSeen = false;
    bool m_valueIsList = false;
    qint64 m_count = 0;
    // The value scan's state.
    int m_depth = 0;
    bool m_inString = false;
    bool m_escape = false;
    bool m_scalar = false;
};

} // namespace core
