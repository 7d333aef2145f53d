/*
 * Gathers the chunks of a byte source into one buffer until the reading ends, by a framed packet,
 * an overflow, a read failure, the end of the stream or the time limit. Each of these endings goes
 * through finish(), which keeps the result and queues the signal that wakes result(). The slots
 * look for a kept result first, so the first ending stands and later events leave it alone.
 * start() has to run before chunks count, as earlier ones are dropped.
 */
#include "services/devices/weight_packet_reader.h"

#include "core/console_log.h"

#include <QCoroSignal>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("WeightScaleServiceDesktop") };
} // namespace

WeightPacketReader::WeightPacketReader(WeightChunkSource &source, QObject *parent)
    : QObject(parent)
{
    // Past the limit means more than 2000 whole milliseconds, so the timer fires one later.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setInterval(int(kReadLimitMs + 1));
    // Fired at 1999 ms, for example, the limit has not passed, so the timer starts again for 2001
    // - 1999 = 2 ms. The check itself ends the reading when the limit has passed.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // A timer that fired a little early tries again for what is left.
        if (!limitPassed())
            m_deadline.start(int(std::max<qint64>(1, kReadLimitMs + 1 - m_clock.elapsed())));
    });
    // These are automatic connections: a signal emitted on another thread is queued to this
    // object's thread, so the slots share the buffer and the result without a lock.
    connect(&source, &WeightChunkSource::chunkReceived, this, &WeightPacketReader::onChunk);
    connect(&source, &WeightChunkSource::readFailed, this, &WeightPacketReader::onFailure);
    connect(&source, &WeightChunkSource::streamEnded, this, &WeightPacketReader::onStreamEnded);
}

void WeightPacketReader::start()
{
    m_started = true;
    m_clock.start();
    m_deadline.start();
}

QCoro::Task<WeightResult> WeightPacketReader::result()
{
    // A result that is already kept is returned at once, without waiting for a signal that may
    // have been delivered before this call.
    if (!m_result)
        co_await qCoro(this, &WeightPacketReader::finished);
    // A copy: QCoro moves a returned lvalue, which would empty the kept result for the next caller.
    const WeightResult answer = *m_result;
    co_return answer;
}

QCoro::Task<void> WeightPacketReader::sourceEnd()
{
    if (!m_sourceEnded)
        co_await qCoro(this, &WeightPacketReader::sourceEnded);
}

// Not a plain question: past the limit it also ends the reading as a timeout. An ended reading
// answers true as well, so one call tells onChunk whether to stop. An elapsed time of 2000 ms
// still goes on, 2001 ms fails.
bool WeightPacketReader::limitPassed()
{
    if (m_result)
        return true;
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed <= kReadLimitMs)
        return false;
    kLog.given(core::mark::stopwatch,
        QStringLiteral("Read timeout after ") + QString::number(double(elapsed) / 1000.0) + QStringLiteral(" seconds"));
    finish(WeightResult::failure(QStringLiteral("Read timeout")));
    return true;
}

void WeightPacketReader::onChunk(const QByteArray &chunk)
{
    // The limit is checked here too, so a chunk delivered ahead of a late timer cannot extend the
    // reading.
    if (!m_started || limitPassed())
        return;
    m_buffer.append(chunk);
    // Checked before the markers are looked for: 1024 bytes are still searched, 1025 fail even if
    // they hold a whole packet.
    if (m_buffer.size() > kMaxBufferBytes) {
        kLog.given(core::mark::cross, QStringLiteral("Buffer overflow"));
        finish(WeightResult::failure(QStringLiteral("Buffer overflow")));
        return;
    }
    const qsizetype start = findMarker(m_buffer, kStartMarker);
    if (start < 0)
        return;
    // The search begins behind the start marker, so the tail of a packet joined midway is skipped.
    // For 01 02 "S 12.5" 03 04 the start is 0 and the end is 8, which leaves the 6 bytes from
    // position 2.
    const qsizetype end = findMarker(m_buffer, kEndMarker, start + kStartMarker.size());
    if (end < 0)
        return;
    const qsizetype from = start + kStartMarker.size();
    const QString packet = QString::fromLatin1(m_buffer.mid(from, end - from));
    kLog.given(QStringLiteral("Received packet: \"") + packet + u'"');
    finish(parsePacket(packet));
}

void WeightPacketReader::onFailure(const QString &failure)
{
    if (m_result)
        return;
    kLog.given(core::mark::cross, QStringLiteral("Error in _readPacket: ") + failure);
    finish(WeightResult::failure(QStringLiteral("Read error: ") + failure));
}

void WeightPacketReader::onStreamEnded()
{
    // A stream that ends because the reading was already over keeps its result.
    if (!m_result)
        finish(WeightResult::failure(QStringLiteral("No complete packet received")));
    // Set before the signal is queued, so a sourceEnd() called after the delivery does not wait
    // for a signal that will not come again.
    m_sourceEnded = true;
    QMetaObject::invokeMethod(this, &WeightPacketReader::sourceEnded, Qt::QueuedConnection);
}

void WeightPacketReader::finish(WeightResult result)
{
    m_deadline.stop();
    m_result = std::move(result);
    // Queued: the waiting reading may end and free this reader, which must not happen inside one
    // of its own slots.
    QMetaObject::invokeMethod(this, &WeightPacketReader::finished, Qt::QueuedConnection);
}

qsizetype WeightPacketReader::findMarker(const QByteArray &buffer, const QByteArray &marker, qsizetype from)
{
    // A marker cut in two by a chunk border does not match yet; it is found with the next chunk,
    // because onChunk searches the whole buffer again.
    for (qsizetype i = std::max<qsizetype>(from, 0); i + marker.size() <= buffer.size(); ++i) {
        if (buffer.at(i) == marker.at(0) && buffer.mid(i, marker.size()) == marker)
            return i;
    }
    return -1;
}

// "S 12.5" becomes 12.5 and Stable, "U -0.30" becomes -0.3 and Unstable. The "S" must be a
// capital. Results from the number search onwards carry the untrimmed packet as raw data.
WeightResult WeightPacketReader::parsePacket(const QString &packet)
{
    const QString trimmed = packet.trimmed();
    if (trimmed.isEmpty())
        return WeightResult::failure(QStringLiteral("Empty packet data"));
    const QString status = trimmed.startsWith(u'S') ? QStringLiteral("Stable") : QStringLiteral("Unstable");
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]+\\.?[0-9]*"));
    const QRegularExpressionMatch match = number.match(trimmed);
    if (!match.hasMatch())
        return WeightResult::failure(QStringLiteral("Failed to parse weight from: \"") + trimmed + u'"', packet);
    bool ok = false;
    const double weight = match.captured(0).toDouble(&ok);
    // Reached by a digit run too large for a double, which the pattern itself lets through.
    if (!ok || !std::isfinite(weight))
        return WeightResult::failure(QStringLiteral("Parse error: cannot convert ") + match.captured(0), packet);
    WeightResult result;
    result.weight = weight;
    result.success = true;
    result.status = status;
    result.rawData = packet;
    kLog.given(core::mark::check,
        QStringLiteral("Parsed weight: ") + QString::number(weight) + QStringLiteral(" kg (") + status + u')');
    return result;
}
