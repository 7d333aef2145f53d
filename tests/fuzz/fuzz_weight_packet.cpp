// The serial scale's bytes, arriving in chunks of any size: the reading ends at the first packet
// framed by 01 02 … 03 04 (or on more than 1 KiB without one) with the same weight as that packet
// read alone, and every weight it gives is a finite number.
#include "fuzz_support.h"

#include "services/devices/weight_packet_reader.h"

#include <QCoroTask>

#include <cmath>

ORDELO_FUZZ_INIT

namespace {

// What the reader must answer for the bytes received so far: none while it should wait.
std::optional<WeightResult> expected(const QByteArray &received)
{
    const qsizetype start = received.indexOf(WeightPacketReader::kStartMarker);
    const qsizetype end = start < 0 ? -1 : received.indexOf(WeightPacketReader::kEndMarker, start + 2);
    if (received.size() > WeightPacketReader::kMaxBufferBytes)
        return WeightResult::failure(QStringLiteral("Buffer overflow"));
    if (end < 0)
        return std::nullopt;
    return WeightPacketReader::parsePacket(QString::fromLatin1(received.mid(start + 2, end - start - 2)));
}

void checkResult(const WeightResult &result)
{
    fuzz::check(std::isfinite(result.weight), "a weight is finite");
    fuzz::check(result.success == result.status.has_value() && result.success != result.error.has_value(),
        "a reading is a weight with its status or a failure with its reason");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the chunk sizes: 1 to 16 bytes, growing by one each chunk.
    const int firstChunk = 1 + data[0] % 16;
    const QByteArray stream = fuzz::bytesOf(data + 1, size - 1);

    WeightChunkSource source;
    WeightPacketReader reader(source);
    reader.start();
    QByteArray received;
    std::optional<WeightResult> answer;
    for (qsizetype at = 0, chunk = firstChunk; at < stream.size() && !answer; at += chunk, chunk = 1 + chunk % 16) {
        received += stream.mid(at, chunk);
        Q_EMIT source.chunkReceived(stream.mid(at, chunk));
        answer = expected(received);
        fuzz::check(reader.isFinished() == answer.has_value(), "the reading ends at the first whole packet");
    }
    if (!answer) {
        Q_EMIT source.streamEnded();
        fuzz::check(reader.isFinished(), "the end of the stream ends the reading");
    }
    QCoro::Task<WeightResult> task = reader.result();
    const WeightResult result = QCoro::waitFor(task);
    checkResult(result);
    if (answer) {
        checkResult(*answer);
        fuzz::check(result.success == answer->success && result.weight == answer->weight
                && result.rawData == answer->rawData && result.error == answer->error,
            "the reading is the first packet's", result.toString());
    }
    return 0;
}
