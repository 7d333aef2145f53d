// The whole catalogue's answer read from its bytes without a document of the whole body: an
// answer it takes is one QJsonDocument reads as an object with a "data" list, the rest of the
// answer is that object's, each element reads as Product::fromJson reads it (or is skipped where
// that refuses it), in order, and each element's cache row reads back as the same product.
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_answer_reader.h"
#include "models/products/product_row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

ORDELO_FUZZ_INIT

namespace {

QString shown(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytesOf(data, size);
    struct
    {
        QJsonObject envelope;
        QList<Product> products;
        QList<QByteArray> rows;
        QStringList skipped;
    } read;
    const auto *result = &read;
    try {
        ProductAnswerReader reader([&read](ProductAnswerReader::Batch &batch) {
            read.products.append(batch.products);
            read.rows.append(batch.rows);
        });
        // Cut in two where the first byte says, so that a record spans chunks.
        const qsizetype cut = body.isEmpty() ? 0 : qsizetype(quint8(body.front())) % (body.size() + 1);
        reader.take(QByteArrayView(body).first(cut));
        reader.take(QByteArrayView(body).sliced(cut));
        read.envelope = reader.finish();
        read.skipped = reader.skipped();
    } catch (const core::JsonError &) {
        return 0;
    } catch (const core::JsonListStream::TooLarge &) {
        return 0;
    }
    if (!read.envelope.value(u"data").isArray())
        return 0;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    fuzz::check(error.error == QJsonParseError::NoError && document.isObject(), "an answer taken is a JSON object",
        error.errorString());
    QJsonObject envelope = document.object();
    fuzz::check(envelope.value(u"data").isArray(), "an answer taken has a \"data\" list");
    const QJsonArray list = envelope.value(u"data").toArray();
    envelope.insert(QStringLiteral("data"), QJsonArray());
    fuzz::check(result->envelope == envelope, "the rest of the answer is the document's",
        shown(result->envelope) + QStringLiteral(" / ") + shown(envelope));

    QList<QJsonObject> expected;
    qsizetype skipped = 0;
    for (const QJsonValue &element : list) {
        try {
            if (!element.isObject())
                throw core::JsonError(QStringLiteral("not an object"));
            expected.append(Product::fromJson(element.toObject()).toJson());
        } catch (const std::exception &) {
            ++skipped;
        }
    }
    fuzz::check(result->products.size() == expected.size() && result->rows.size() == expected.size(),
        "the readable elements are the products");
    fuzz::check(result->skipped.size() == skipped, "each refused element is a console line");
    ProductRowReader rows;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject product = result->products.at(i).toJson();
        fuzz::check(product == expected.at(i), "an element reads as Product::fromJson reads it",
            shown(product) + QStringLiteral(" / ") + shown(expected.at(i)));
        try {
            fuzz::check(rows.read(result->rows.at(i)).toJson() == product, "a cache row reads back as its product",
                QString::fromUtf8(result->rows.at(i)));
        } catch (const core::JsonError &failure) {
            fuzz::fail("a cache row reads", failure.message());
        }
    }
    return 0;
}
