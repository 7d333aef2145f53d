#pragma once
// An answer read as its bytes arrive instead of whole: for the answers that can hold the whole
// catalogue, so that the reading's memory is bounded by what one step keeps, not by the answer.
// A request whose options carry one hands it the body of a 2xx JSON answer chunk by chunk, in
// order, on a worker thread of its own (StreamPump), and then asks it for what ApiResponse::data
// holds; other answers (an error status, another content type) are read as usual and the stream
// is abandoned. Every call but records() comes on that one worker thread.
#include <QByteArray>
#include <QJsonValue>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class AnswerStream
{
public:
    virtual ~AnswerStream() = default;
    // The next bytes of the body. Throws to refuse the answer (core::JsonListStream::TooLarge
    // becomes a refusal for its size).
    virtual void take(QByteArrayView chunk) = 0;
    // After the last byte: the answer's value without what was read away. Throws to refuse it.
    virtual QJsonValue finish() = 0;
    // The answer will not be finished (broken off, refused, its owner gone): undo what was begun.
    virtual void abandon() { }
    // Records read so far, from any thread: the request's deadline grows with them.
    qint64 records() const { return m_records.load(std::memory_order_relaxed); }

protected:
    void setRecords(qint64 count) { m_records.store(count, std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_records { 0 };
};

// Runs one AnswerStream on a thread of its own and feeds it the chunks handed in on the reply's
// thread. Holds at most about kHighWaterBytes unread, so a reader slower than the network stops
// the reply's reading (and so the network) instead of growing memory.
class StreamPump final
{
public:
    static constexpr qsizetype kHighWaterBytes = 8 * 1024 * 1024;

    explicit StreamPump(std::shared_ptr<AnswerStream> stream);
    // Abandons a stream not finished and waits for its thread.
    ~StreamPump();
    StreamPump(const StreamPump &) = delete;
    StreamPump &operator=(const StreamPump &) = delete;

    void push(QByteArray chunk);
    bool hasRoom() const;
    // What the stream threw, once it has; null while it reads on.
    std::exception_ptr failure() const;
    // After the last push: waits for the stream's finish() and answers it (or rethrows).
    // Blocking; called on a worker of the caller's choosing, never on the UI thread.
    QJsonValue finishBlocking();
    const std::shared_ptr<AnswerStream> &stream() const { return m_stream; }

private:
    void run();

    std::shared_ptr<AnswerStream> m_stream;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<QByteArray> m_chunks;
    qsizetype m_queuedBytes = 0;
    bool m_closed = false; // no more chunks: finish
    bool m_abandoned = false; // no more chunks: abandon
    bool m_done = false;
    std::exception_ptr m_failure;
    QJsonValue m_value;
    std::thread m_thread;
};
