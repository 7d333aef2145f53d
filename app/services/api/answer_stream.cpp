/*
 * Moves chunks from the pushing thread to one AnswerStream on a worker thread and brings back its
 * value or its exception. push() fills the queue and run() empties it; queue, flags and result are
 * shared under m_mutex. m_wake tells the worker of a chunk or an end, and m_ended tells
 * finishBlocking() that m_done is set.
 */
#include "services/api/answer_stream.h"

StreamPump::StreamPump(std::shared_ptr<AnswerStream> stream)
    : m_stream(std::move(stream))
{
    m_thread = std::thread([this] { run(); });
}

StreamPump::~StreamPump()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closed)
            m_abandoned = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StreamPump::push(QByteArray chunk)
{
    if (chunk.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_failure || m_closed || m_abandoned)
            return;
        m_queuedBytes += chunk.size();
        m_chunks.push_back(std::move(chunk));
    }
    m_wake.notify_one();
}

bool StreamPump::hasRoom() const
{
    // This reports the limit but does not enforce it: push() still takes a chunk beyond it, so the
    // feeder has to ask here first.
    std::lock_guard lock(m_mutex);
    return m_queuedBytes < kHighWaterBytes;
}

std::exception_ptr StreamPump::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

QJsonValue StreamPump::finishBlocking()
{
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_wake.notify_one();
    m_ended.wait(lock, [this] { return m_done; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    return std::exchange(m_value, QJsonValue());
}

void StreamPump::run()
{
    bool failed = false;
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_chunks.empty() || m_closed || m_abandoned; });
            if (m_abandoned || (m_chunks.empty() && m_closed))
                break;
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
        }
        // After a failure the loop goes on removing chunks without reading them, so the queue
        // still empties. take() runs unlocked, so push() and hasRoom() need not wait for a slow
        // read.
        if (!failed) {
            try {
                m_stream->take(chunk);
            } catch (...) {
                failed = true;
                std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
            }
        }
        std::lock_guard lock(m_mutex);
        m_queuedBytes -= chunk.size();
    }
    std::unique_lock lock(m_mutex);
    const bool finishing = m_closed && !m_abandoned && !m_failure;
    lock.unlock();
    QJsonValue value;
    std::exception_ptr failure;
    if (finishing) {
        try {
            value = m_stream->finish();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A finish() that threw is abandoned too. What abandon() throws is swallowed, because an
    // exception leaving the thread function would end the program.
    if (!finishing || failure) {
        try {
            m_stream->abandon();
        } catch (...) {
        }
    }
    lock.lock();
    if (failure)
        m_failure = failure;
    m_value = std::move(value);
    m_done = true;
    m_ended.notify_all();
}
