#pragma once
// The stock answers that can hold a line for every product, read as they stream (AnswerStream):
// the report of every location ("/stock-locations/all/products", its "data" an object whose
// "locations" each hold their "products") and a location's whole stock for the counter's cache
// ("/stock-locations/<id>/products" without paging). Each line is read on its own, as it
// arrives, so only the line being read and what it became are kept, never the answer. The
// results are taken once the request has completed; an answer not read whole leaves none.
#include "core/json_list_stream.h"
#include "models/stock/stock_location_report.h"
#include "services/api/answer_stream.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// One line's bytes as a JSON object; core::JsonError for anything else.
QJsonObject stockLineObject(QByteArrayView bytes, const QString &what);

class StockReportStream final : public AnswerStream
{
public:
    explicit StockReportStream(QString path);

    void take(QByteArrayView chunk) override;
    QJsonValue finish() override;
    void abandon() override;

    bool finished() const { return m_report.has_value(); }
    AllStockLocationReport takeReport() { return std::move(*m_report); }

private:
    // The lines waiting to be read, of the location being read: they are read a batch at a
    // time, on a few threads.
    void readWaiting();

    QString m_path;
    core::JsonListStream m_list;
    QByteArray m_waiting; // their bytes, one after another
    QList<qsizetype> m_waitingEnds;
    QList<StockLocationProduct> m_lines; // of the location being read
    QList<StockLocationReport> m_locations;
    std::optional<AllStockLocationReport> m_report;
};

class StockOnHandStream final : public AnswerStream
{
public:
    // Gets every element of a "data" list, in order, as it arrives. The other forms (a map holding
    // the list under "products", a map from id to quantity) are kept in the answer, whole as
    // before, for the service to read (listRead() false). May throw to refuse the answer.
    using Sink = std::function<void(const QJsonObject &record)>;

    StockOnHandStream(QString path, Sink sink);

    void take(QByteArrayView chunk) override;
    QJsonValue finish() override;

    bool finished() const { return m_finished; }
    bool listRead() const { return m_listRead; }
    qint64 count() const { return m_count; }

private:
    QString m_path;
    Sink m_sink;
    core::JsonListStream m_list;
    qint64 m_count = 0;
    bool m_finished = false;
    bool m_listRead = false;
};
