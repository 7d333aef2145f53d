#include "services/stock/stock_answer_streams.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/api_transport.h"
#include "services/stock/stock_location_service.h"

#include <QJsonArray>
#include <QJsonDocument>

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
              m_lines.append(StockLocationProduct::fromJson(stockLineObject(bytes, QStringLiteral("products"))));
          },
          core::JsonListStream::Path {
              { QStringLiteral("data") }, { QStringLiteral("locations"), true }, { QStringLiteral("products") } },
          [this](QByteArrayView bytes, qint64) {
              // Its lines have come before it; what is left is read as the whole answer's was.
              StockLocationReport location
                  = StockLocationReport::fromJson(stockLineObject(bytes, QStringLiteral("locations")));
              location.products = std::move(m_lines);
              m_lines = {};
              m_locations.append(std::move(location));
          })
{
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
    const QJsonValue data = AnswerShape::accepted(answerOf(envelope), m_path).value(u"data");
    // A list has gone by already (kept as []); the map forms are held whole, within the limit of a
    // whole answer, as they always were.
    if (!data.isArray()) {
        for (const QJsonObject &record : StockLocationService::readStockData(data)) {
            m_sink(record);
            ++m_count;
        }
    }
    m_finished = true;
    return envelope;
}
