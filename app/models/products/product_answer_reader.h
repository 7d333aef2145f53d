#pragma once
// Reads the whole catalogue's answer ({"success": true, "data": [product, ...], ...}) as its bytes
// arrive, product by product, into Product records and their cache rows, handed on in batches:
// only one batch and the product being read are kept, never the answer. Each product the quick
// row reader can read is read by it, its cache row made of the answer's own text; any other goes
// through QJsonDocument and Product::fromJson, as the answer would whole, its row written from the
// record. A product that does not read as one is left out with a console line; bytes that are not
// JSON fail the whole answer. The rest of the answer (everything but the list) is parsed at the
// end as usual. Runs on one worker thread; one per answer.
#include "core/json_list_stream.h"
#include "models/products/product.h"
#include "models/products/product_row_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>

class ProductAnswerReader final
{
public:
    struct Batch
    {
        QList<Product> products; // the readable ones, in order
        QList<QByteArray> rows; // each product's cache row
    };
    // Takes a batch's contents (it may move them away).
    using BatchSink = std::function<void(Batch &batch)>;

    static constexpr qsizetype kBatchSize = 2000;

    explicit ProductAnswerReader(BatchSink sink, qsizetype recordLimit = core::JsonListStream::kDefaultRecordLimit,
        qint64 countLimit = core::JsonListStream::kDefaultCountLimit);

    // The next bytes; throws core::JsonError for bytes that are not such an answer and
    // core::JsonListStream::TooLarge past a limit.
    void take(QByteArrayView chunk);
    // After the last chunk: hands on the last batch and answers the answer's object with its
    // "data" an empty list.
    QJsonObject finish();

    qint64 elementsRead() const { return m_list.count(); }
    // A console line for each element left out, in order.
    const QStringList &skipped() const { return m_skipped; }

    // The console line of a list element left out: its position, its "id" and why.
    static QString skippedLine(qsizetype element, const QJsonValue &item, const QString &failure);

private:
    void readElement(QByteArrayView element, qint64 index);
    void flush();

    BatchSink m_sink;
    core::JsonListStream m_list;
    ProductRowReader m_rows;
    QByteArray m_row;
    Batch m_batch;
    QStringList m_skipped;
};
