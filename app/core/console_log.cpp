/*
 * Builds the text of console lines and routes each to one of four places. A hold on the writing
 * thread takes the line first, then the sink if one is set, then an open batch, and otherwise it
 * goes straight to stderr. Batches and holds share one buffer per thread, so they must end on the
 * thread that made them, in reverse order of creation; only the sink pointer is shared between
 * threads.
 */
#include "core/console_log.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

namespace core {

namespace {
// Writers load this once into a local, so the null test and the call use the same pointer even if
// another thread changes it between them.
std::atomic<ConsoleLog::Sink> g_sink { nullptr };

const QString kDetailIndent = QString::fromLatin1(Logger::detailIndent);

// A batch writes once its lines pass this many bytes, so a long one holds little in memory and
// its lines still arrive while it runs.
constexpr qsizetype kBatchFlushBytes = 64 * 1024;

// This thread's open batches and the lines they hold, each ended by a newline.
struct BatchOfThread
{
    // Counts live batches and holds together; above zero, lines are gathered instead of written
    // one by one.
    int depth = 0;
    bool holding = false; // a ConsoleHold's: kept whole, never written by itself
    QByteArray text;
};
thread_local BatchOfThread t_batch;

// One write of whole lines to stderr, so lines of threads writing at once never mix.
void writeToStderr(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    std::fwrite(text.data(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void flushBatch()
{
    writeToStderr(t_batch.text);
    t_batch.text.resize(0); // keeps its room for the next lines
}

void appendToBatch(QByteArrayView utf8Line)
{
    // Taking or holding lines swaps the buffer out and loses its room, so the room is checked at
    // every line.
    if (t_batch.text.capacity() < kBatchFlushBytes)
        t_batch.text.reserve(2 * kBatchFlushBytes);
    t_batch.text.append(utf8Line).append('\n');
    // The check follows the append, so a line is never split: 65,000 bytes plus a 600-byte line
    // make 65,600, past 65,536, and all of it is written.
    if (!t_batch.holding && t_batch.text.size() >= kBatchFlushBytes)
        flushBatch();
}

QString withMarker(const QString &marker, const QString &text)
{
    return marker.isEmpty() ? text : marker + u' ' + text;
}
} // namespace

Logger::Logger(QString className)
    : m_className(std::move(className))
{
}

QString Logger::lineText(const QString &marker, const QString &message) const
{
    return withMarker(marker, u'[' + m_className + QStringLiteral("] ") + message);
}

QString Logger::namedText(const QString &marker, const QString &message) const
{
    return withMarker(marker, m_className + QStringLiteral(": ") + message);
}

void Logger::line(const QString &marker, const QString &message) const
{
    ConsoleLog::write(lineText(marker, message));
}

void Logger::line(const QString &message) const
{
    ConsoleLog::write(lineText({}, message));
}

void Logger::named(const QString &marker, const QString &message) const
{
    ConsoleLog::write(namedText(marker, message));
}

void Logger::named(const QString &message) const
{
    ConsoleLog::write(namedText({}, message));
}

void Logger::given(const QString &marker, const QString &text) const
{
    ConsoleLog::write(withMarker(marker, text));
}

void Logger::given(const QString &text) const
{
    ConsoleLog::write(text);
}

void Logger::detail(const QString &marker, const QString &text) const
{
    ConsoleLog::write(kDetailIndent + withMarker(marker, text));
}

void Logger::detail(const QString &text) const
{
    ConsoleLog::write(kDetailIndent + text);
}

void Logger::lines(std::span<const QByteArrayView> utf8Lines) const
{
    ConsoleLog::write(utf8Lines);
}

void ConsoleLog::write(const QString &line)
{
    // Must come before the sink test, or a sink would get held lines at once and out of their
    // owner's order.
    if (t_batch.holding) {
        appendToBatch(line.toUtf8());
        return;
    }
    if (auto sink = g_sink.load()) {
        sink(line);
        return;
    }
    if (t_batch.depth > 0) {
        appendToBatch(line.toUtf8());
        return;
    }
    writeToStderr(QByteArray(line.toUtf8() + '\n'));
}

void ConsoleLog::write(std::span<const QByteArrayView> utf8Lines)
{
    if (t_batch.holding) {
        for (const QByteArrayView line : utf8Lines)
            appendToBatch(line);
        return;
    }
    if (auto sink = g_sink.load()) {
        for (const QByteArrayView line : utf8Lines)
            sink(QString::fromUtf8(line));
        return;
    }
    if (t_batch.depth > 0) {
        for (const QByteArrayView line : utf8Lines)
            appendToBatch(line);
        return;
    }
    QByteArray text;
    for (const QByteArrayView line : utf8Lines)
        text.append(line).append('\n');
    writeToStderr(text);
}

ConsoleBatch::ConsoleBatch()
{
    ++t_batch.depth;
}

ConsoleBatch::~ConsoleBatch()
{
    // Only the outermost batch writes. One opened inside a hold never brings the depth to zero,
    // because the hold is counted too.
    if (--t_batch.depth == 0)
        flushBatch();
}

void ConsoleLog::writeHeld(QByteArrayView lines)
{
    if (lines.isEmpty())
        return;
    if (auto sink = g_sink.load()) {
        const char *from = lines.data();
        const char *const end = from + lines.size();
        // Cuts the block back into single lines without their newlines: "a\nb\n" gives the sink
        // "a" and then "b", with no empty line after the last newline.
        while (from < end) {
            const char *newline = static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from)));
            const char *lineEnd = newline ? newline : end;
            sink(QString::fromUtf8(from, lineEnd - from));
            from = lineEnd + 1;
        }
        return;
    }
    if (t_batch.depth > 0) {
        // The lines already carry their newlines, so they bypass appendToBatch, which would add
        // another.
        t_batch.text.append(lines);
        if (t_batch.text.size() >= kBatchFlushBytes)
            flushBatch();
        return;
    }
    writeToStderr(lines);
}

// Sets the surrounding lines and flag aside before the body changes them, so this hold starts with
// an empty buffer.
ConsoleHold::ConsoleHold()
    : m_outer(std::exchange(t_batch.text, {}))
    , m_outerHolding(t_batch.holding)
{
    ++t_batch.depth;
    t_batch.holding = true;
}

ConsoleHold::~ConsoleHold()
{
    // The outer text, flag and depth are restored before writeHeld, which then routes by the
    // surroundings: inside a plain batch the depth falls from 2 to 1 and the left lines follow the
    // batch's own.
    const QByteArray left = std::exchange(t_batch.text, std::move(m_outer));
    t_batch.holding = m_outerHolding;
    --t_batch.depth;
    ConsoleLog::writeHeld(left);
}

QByteArray ConsoleHold::take() const
{
    // Empties the calling thread's buffer, so call it on the thread that made the hold; lines
    // taken are not written again by the destructor.
    return std::exchange(t_batch.text, {});
}

void ConsoleLog::setSink(Sink sink)
{
    g_sink.store(sink);
}

} // namespace core
