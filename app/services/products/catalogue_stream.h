#pragma once
// The whole catalogue's answer read as it streams (an AnswerStream): product by product through
// ProductAnswerReader, each batch added to the product list and, when it is for the device cache,
// written beside the stored cache as it comes (ProductCacheStore::Writer) with the barcode index
// grown beside it. The new rows are swapped in only when the whole answer has read, is accepted
// ("success" not false, "data" a list) and holds a product; any other end drops them, so the
// cache stays as it was. Everything but the results runs on the request's stream thread.
#include "services/api/answer_stream.h"
#include "services/products/product_cache_store.h"
#include "services/products/product_catalogue.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ProductAnswerReader;

class CatalogueStream final : public AnswerStream
{
public:
    enum class Store { Cache, None };

    CatalogueStream(QString path, Store store);
    ~CatalogueStream() override;

    void take(QByteArrayView chunk) override;
    QJsonValue finish() override;
    void abandon() override;

    // After the request has completed, on its own thread: the products, their index and the
    // store's revision (0 when nothing was stored), and a console line per product left out.
    ProductCatalogue::Replacement takeResult() { return std::move(m_result); }
    QStringList takeSkipped() { return std::move(m_skipped); }
    bool stored() const { return m_stored; }
    bool finished() const { return m_finished; }
    qsizetype productCount() const { return m_result.products.size(); }
    // The products of an answer that was not read as it streamed.
    void setResult(ProductCatalogue::Replacement result) { m_result = std::move(result); }

    // Tests make the limits small.
    static void setLimits(qsizetype recordBytes, qint64 records);
    static void resetLimits();

private:
    QString m_path;
    Store m_store;
    std::unique_ptr<ProductAnswerReader> m_reader;
    std::optional<ProductCacheStore::Writer> m_writer;
    ProductCatalogue::Replacement m_result;
    QStringList m_skipped;
    bool m_stored = false;
    bool m_finished = false;
};
