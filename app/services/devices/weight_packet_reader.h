#pragma once
// Turns the bytes a serial weight scale sends by itself into one reading: the bytes are gathered
// until the first packet framed by 01 02 … 03 04 has arrived, which is then parsed into a weight
// in kilograms. The reading lasts at most two seconds from its start, a timer ending it on a port
// that stays silent. Made by the scale driver for one reading and fed by the port's reader
// worker (tests feed it directly).
#include "models/settings/weight_scale_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Where the received bytes come from. Its signals may be emitted from the reader worker's
// thread: the packet reader lives on the event loop and takes them queued, in order.
class WeightChunkSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightChunkSource)

public:
    explicit WeightChunkSource(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void chunkReceived(QByteArray chunk);
    // The reader could not go on; it stops after this.
    void readFailed(QString failure);
    // The reader has stopped (after a failure, or when asked to); nothing follows.
    void streamEnded();
};

class WeightPacketReader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightPacketReader)

public:
    static constexpr qint64 kReadLimitMs = 2000;
    static constexpr qsizetype kMaxBufferBytes = 1024;
    static inline const QByteArray kStartMarker = QByteArray("\x01\x02", 2);
    static inline const QByteArray kEndMarker = QByteArray("\x03\x04", 2);

    explicit WeightPacketReader(WeightChunkSource &source, QObject *parent = nullptr);

    // Starts the two-second limit; chunks are looked at from now on.
    void start();
    // The reading's result, once the first packet was taken or the reading failed.
    QCoro::Task<WeightResult> result();
    bool isFinished() const { return m_result.has_value(); }
    // Resumes once the source has said it stopped (at once if it already has).
    QCoro::Task<void> sourceEnd();

    // The first position of the marker at or after `from`, or -1.
    static qsizetype findMarker(const QByteArray &buffer, const QByteArray &marker, qsizetype from = 0);
    // The packet text between the markers as a reading: "S…" is stable, anything else unstable,
    // the first signed decimal number is the weight.
    static WeightResult parsePacket(const QString &packet);

Q_SIGNALS:
    void finished();
    void sourceEnded();

private:
    void onChunk(const QByteArray &chunk);
    void onFailure(const QString &failure);
    void onStreamEnded();
    bool limitPassed();
    void finish(WeightResult result);

    QByteArray m_buffer;
    QElapsedTimer m_clock;
    QTimer m_deadline;
    std::optional<WeightResult> m_result;
    bool m_started = false;
    bool m_sourceEnded = false;
};
