#include "services/stock/stock_answer_streams.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/api_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

QJsonObject stockLineObject(QByteArrayView bytes, const QString &what)
{
    QJsonParseError error {};
    const QJsonDocument line = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
    if (error.error != QJsonParseError::NoError)
        throw core::JsonError(QStringLiteral("JSON field \"%1\": %2").arg(what, error.errorString()));
    if (!line.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"%1\": an element is not an object").arg(what));
    return line.object();
}

namespace {

constexpr qsizetype kLinesPerBatch = 8192;

// Lines [from, to) of a batch read into records, in order; the console lines they write are
// held and answered beside them. Stops at the first line that does not read, keeping why.
struct ReadRun
{
    QList<StockLocationProduct> lines;
    QByteArray console;
    std::exception_ptr failure;
};

ReadRun readRun(const QByteArray &bytes, const QList<qsizetype> &ends, qsizetype from, qsizetype to)
{
    ReadRun run;
    run.lines.reserve(to - from);
    const core::ConsoleHold hold;
    try {
        for (qsizetype i = from; i < to; ++i) {
            const qsizetype start = i == 0 ? 0 : ends.at(i - 1);
            run.lines.append(StockLocationProduct::fromJson(
                stockLineObject(QByteArrayView(bytes).sliced(start, ends.at(i) - start), QStringLiteral("products"))));
        }
    } catch (...) {
        run.failure = std::current_exception();
    }
    run.console = hold.take();
    return run;
}

// The answer a finished stream stands for, to be checked as a whole answer is.
ApiResponse answerOf(const QJsonObject &envelope)
{
    ApiResponse answer;
    answer.statusCode = 200;
    answer.data = envelope;
    return answer;
}

} // namespace

StockReportStream::StockReportStream(QString path)
    : m_path(std::move(path))
    , m_list(
          [this](QByteArrayView bytes, qint64) {
              m_waiting.append(bytes);
              m_waitingEnds.append(m_waiting.size());
              if (m_waitingEnds.size() == kLinesPerBatch)
                  readWaiting();
          },
          core::JsonListStream::Path {
              { QStringLiteral("data") }, { QStringLiteral("locations"), true }, { QStringLiteral("products") } },
          [this](QByteArrayView bytes, qint64) {
              // Its lines have come before it; what is left is read as the whole answer's was.
              readWaiting();
              StockLocationReport location
                  = StockLocationReport::fromJson(stockLineObject(bytes, QStringLiteral("locations")));
              location.products = std::move(m_lines);
              m_lines = {};
              m_locations.append(std::move(location));
          })
{
}

void StockReportStream::readWaiting()
{
    const qsizetype count = m_waitingEnds.size();
    if (count == 0)
        return;
    // A large batch is cut in runs read side by side; the runs' records and console lines are
    // then taken in their order, as one thread reading them all would have left them.
    const qsizetype threads = count < 1024 ? 1 : std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 4);
    std::vector<ReadRun> runs(static_cast<std::size_t>(threads));
    std::vector<std::thread> reading;
    for (qsizetype t = 1; t < threads; ++t) {
        reading.emplace_back([this, &runs, t, threads, count] {
            runs[std::size_t(t)] = readRun(m_waiting, m_waitingEnds, count * t / threads, count * (t + 1) / threads);
        });
    }
    runs[0] = readRun(m_waiting, m_waitingEnds, 0, count / threads);
    for (std::thread &thread : reading)
        thread.join();
    m_waiting.resize(0);
    m_waitingEnds.resize(0);
    for (ReadRun &run : runs) {
        core::ConsoleLog::writeHeld(run.console);
        m_lines.append(std::move(run.lines));
        if (run.failure)
            std::rethrow_exception(run.failure);
    }
}

void StockReportStream::take(QByteArrayView chunk)
{
    const core::ConsoleBatch batch; // each line writes a block to the console
    m_list.take(chunk);
    setRecords(m_list.count());
}

QJsonValue StockReportStream::finish()
{
    const QJsonObject envelope = m_list.finish();
    // The rest as the whole answer was read: a refusal or another shape throws. A "locations" that
    // is no list was kept and fails here as it did.
    AllStockLocationReport report
        = AllStockLocationReport::fromJson(AnswerShape::dataObject(answerOf(envelope), m_path));
    report.locations = std::move(m_locations);
    m_report = std::move(report);
    return envelope;
}

void StockReportStream::abandon()
{
    m_waiting = {};
    m_waitingEnds = {};
    m_lines = {};
    m_locations = {};
    m_report.reset();
}

StockOnHandStream::StockOnHandStream(QString path, Sink sink)
    : m_path(std::move(path))
    , m_sink(std::move(sink))
    , m_list(
          [this](QByteArrayView bytes, qint64) {
              m_sink(stockLineObject(bytes, QStringLiteral("data")));
              ++m_count;
          },
          core::JsonListStream::Path { { QStringLiteral("data") } }, {}, core::JsonListStream::kDefaultRecordLimit,
          core::JsonListStream::kDefaultCountLimit, qsizetype(ApiTransport::jsonBodyLimit()))
{
}

void StockOnHandStream::take(QByteArrayView chunk)
{
    m_list.take(chunk);
    setRecords(m_list.count());
}

QJsonValue StockOnHandStream::finish()
{
    const QJsonObject envelope = m_list.finish();
    m_listRead = AnswerShape::accepted(answerOf(envelope), m_path).value(u"data").isArray();
    m_finished = true;
    return envelope;
}
