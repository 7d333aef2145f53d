/*
 * Reads a product answer that arrives in chunks and hands the products on in batches, each with
 * its cache row. take feeds the chunks to m_list, which calls readElement for the elements of
 * "data"; that tries the quick reader first and a full JSON parse second. A product that cannot be
 * read is noted in m_skipped and the rest goes on, but broken JSON throws. After the last chunk
 * finish must be called, or the products of the last partial batch never reach the sink.
 */
#include "models/products/product_answer_reader.h"

#include "core/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <exception>

namespace {

QString answerFailureText(const std::exception &e)
{
    // A JsonError gives its own message; any other exception gives what(), taken as UTF-8.
    if (const auto *json = dynamic_cast<const core::JsonError *>(&e))
        return json->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString ProductAnswerReader::skippedLine(qsizetype element, const QJsonValue &item, const QString &failure)
{
    // toObject gives an empty object for a value of another kind, so this also works for an
    // element that is a number or a list; the id then reads "none", as it does for an id sent as
    // text.
    const QJsonValue id = item.toObject().value(u"id");
    return QStringLiteral("Product skipped (element %1, id %2), it cannot be read: ")
               .arg(element)
               .arg(id.isDouble() ? QString::number(id.toInteger()) : QStringLiteral("none"))
        + failure;
}

ProductAnswerReader::ProductAnswerReader(BatchSink sink, qsizetype recordLimit, qint64 countLimit)
    : m_sink(std::move(sink))
    , m_list([this](QByteArrayView element, qint64 index) { readElement(element, index); }, QStringLiteral("data"),
          recordLimit, countLimit)
{
    m_batch.products.reserve(kBatchSize);
    m_batch.rows.reserve(kBatchSize);
}

void ProductAnswerReader::take(QByteArrayView chunk)
{
    m_list.take(chunk);
}

QJsonObject ProductAnswerReader::finish()
{
    // The list is finished before the flush; if it throws, the waiting batch is not delivered,
    // though earlier batches already were.
    QJsonObject envelope = m_list.finish();
    flush();
    return envelope;
}

void ProductAnswerReader::flush()
{
    // The sink never gets an empty batch. Both lists are emptied once it returns; if it throws,
    // they keep their contents.
    if (m_batch.products.isEmpty())
        return;
    m_sink(m_batch);
    m_batch.products.clear();
    m_batch.rows.clear();
}

void ProductAnswerReader::readElement(QByteArrayView element, qint64 index)
{
    if (std::optional<Product> quick = m_rows.readAnswerQuick(element, m_row)) {
        m_batch.products.append(std::move(*quick));
        // The row gets its own copy because m_row is filled again for the next element.
        m_batch.rows.append(QByteArray(m_row.constData(), m_row.size()));
    } else {
        // As deep in a document as it stands in the answer, so the parser's depth limit is the same.
        QByteArray wrapped;
        // The 8 extra bytes are the wrapper: six before the element and two after it.
        wrapped.reserve(element.size() + 8);
        wrapped.append("{\"d\":[").append(element.data(), element.size()).append("]}");
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
        if (error.error != QJsonParseError::NoError)
            throw core::JsonError(QStringLiteral("The answer is not the JSON object expected: element %1: ").arg(index)
                + error.errorString());
        const QJsonValue item = document.object().value(u"d").toArray().at(0);
        try {
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("not an object"));
            Product product = Product::fromJson(item.toObject());
            // The row is made before the product is moved away. A failure in fromJson comes before
            // either append, so products and rows keep the same length and the same index means
            // the same product.
            m_batch.rows.append(QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact));
            m_batch.products.append(std::move(product));
        } catch (const std::exception &e) {
            m_skipped.append(skippedLine(index, item, answerFailureText(e)));
            return;
        }
    }
    if (m_batch.products.size() >= kBatchSize)
        flush();
}
