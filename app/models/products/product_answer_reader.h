#pragma once
// Reads the whole catalogue's answer ({"success": true, "data": [product, ...], ...}) straight from
// its bytes into Product records and their cache rows, without a JSON document of the whole body:
// 100,000 products are about 75 MiB of answer. Each product the quick row reader can read is read
// by it, its cache row made of the answer's own text; any other goes through QJsonDocument and
// Product::fromJson, as the answer would whole, its row written from the record. The rest of the
// answer (everything but the list) is parsed as usual. An answer in another shape (not an object,
// no "data" list, malformed anywhere, a key written with escapes) is left to the caller's usual
// parse, so every answer reads, and fails, as before. A long list is read on a few threads, each
// its own share of the elements. Called on a worker thread; one per answer.
#include "models/products/product.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

class ProductAnswerReader final
{
public:
    struct Result
    {
        QJsonObject envelope; // the answer's object, its "data" an empty list
        QList<Product> products; // the readable ones, in order
        QList<QByteArray> rows; // each product's cache row
        QStringList skipped; // a console line for each element that cannot be read
    };

    // None when the body is not in the shape read here.
    std::optional<Result> read(QByteArrayView body);

    // The console line of a list element left out: its position, its "id" and why.
    static QString skippedLine(qsizetype element, const QJsonValue &item, const QString &failure);

private:
    struct Share;
    enum class ElementReading { Read, Skipped, Malformed };

    bool splitList();
    bool readElements(Result &result);
    static ElementReading readElement(
        Share &share, QByteArrayView element, qsizetype index, Product &product, QByteArray &row);

    std::vector<QByteArrayView> m_elements; // the list's elements, found before they are read
    const char *m_p = nullptr;
    const char *m_end = nullptr;
};
