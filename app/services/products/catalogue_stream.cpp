/*
 * Collects a streamed catalogue answer into a product list and, for Store::Cache, into a pending
 * cache write. Chunks given to take() go to the reader, which calls back with batches of products;
 * finish() checks the envelope and then commits, while abandon() discards the products and the
 * pending write.
 */
#include "services/products/catalogue_stream.h"

#include "core/console_log.h"
#include "core/json_list_stream.h"
#include "models/products/product_answer_reader.h"
#include "services/api/answer_shape.h"

#include <atomic>

namespace {

const core::Logger kLog { QStringLiteral("StorageService") };

// Shared by all streams, hence atomic. A stream reads both when it is built, so a later change
// does not touch one already running.
std::atomic<qsizetype> g_recordLimit { core::JsonListStream::kDefaultRecordLimit };
std::atomic<qint64> g_countLimit { core::JsonListStream::kDefaultCountLimit };

} // namespace

void CatalogueStream::setLimits(qsizetype recordBytes, qint64 records)
{
    g_recordLimit.store(recordBytes);
    g_countLimit.store(records);
}

void CatalogueStream::resetLimits()
{
    setLimits(core::JsonListStream::kDefaultRecordLimit, core::JsonListStream::kDefaultCountLimit);
}

CatalogueStream::CatalogueStream(QString path, Store store)
    : m_path(std::move(path))
    , m_store(store)
{
    m_reader = std::make_unique<ProductAnswerReader>(
        [this](ProductAnswerReader::Batch &batch) {
            if (m_store == Store::Cache) {
                if (!m_writer)
                    m_writer.emplace(); // the old rows go only once a product has come
                // The ids are gathered now because the products are moved out of the batch further
                // down.
                QList<qint64> ids;
                ids.reserve(batch.products.size());
                for (Product &product : batch.products) {
                    ids.append(product.id);
                    product.packagings.clear(); // the cache form has none
                }
                m_writer->append(batch.rows, ids);
            }
            // Where this batch starts in the full list. With 200 products held and 50 arriving,
            // indexing starts at 200.
            const qsizetype first = m_result.products.size();
            m_result.products.append(std::move(batch.products));
            if (m_store == Store::Cache)
                ProductCatalogue::indexFrom(m_result.byBarcode, m_result.products, first);
            setRecords(m_reader->elementsRead());
        },
        g_recordLimit.load(), g_countLimit.load());
}

// Defined here because the header only forward-declares ProductAnswerReader, and unique_ptr needs
// the complete type to delete it.
CatalogueStream::~CatalogueStream() = default;

void CatalogueStream::take(QByteArrayView chunk)
{
    m_reader->take(chunk);
    setRecords(m_reader->elementsRead());
}

QJsonValue CatalogueStream::finish()
{
    const QJsonObject envelope = m_reader->finish();
    m_skipped = m_reader->skipped();
    ApiResponse answer;
    answer.statusCode = 200;
    answer.data = envelope;
    AnswerShape::dataArray(answer, m_path); // a refusal or another shape throws, and nothing is kept
    // A writer exists only if a batch came in cache mode. The commit must precede reading the
    // revision, so that the result carries the revision of the rows just stored.
    if (m_writer) {
        m_writer->commit();
        m_writer.reset();
        m_result.search = ProductSearchIndex::of(m_result.products);
        m_result.revision = ProductCacheStore::revision();
        m_stored = true;
        kLog.line(core::mark::disk, QStringLiteral("Saved %1 products to storage").arg(m_result.products.size()));
    }
    m_finished = true;
    return envelope;
}

void CatalogueStream::abandon()
{
    m_writer.reset(); // what it wrote is dropped
    m_result = {};
}
