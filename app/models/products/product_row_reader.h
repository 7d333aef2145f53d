#pragma once
// Reads the product cache's rows (the JSON that Product::toJson writes) straight from their UTF-8
// bytes into Product records, without building a JSON document and object per row first: the
// counter loads 100,000 of them at start. A row in any other shape (escaped texts, other keys,
// numbers as texts, another date form, malformed JSON) goes to the full reader, QJsonDocument and
// Product::fromJson, so every row reads exactly as it did before and fails with the same error.
// Texts that repeat across rows (category and price-list names) share one copy in memory.
#include "models/products/product.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class ProductRowReader final
{
public:
    // The product, by the quick path when the row allows it, else by the full one. Throws
    // core::JsonError when the row is not a JSON object or does not read as a product.
    Product read(QByteArrayView row);
    // The product when the quick path can read the row whole; none sends it to the full reader.
    std::optional<Product> readQuick(QByteArrayView row);
    // The same of one element of the server's answer, whose keys of other use are passed over, and
    // `row` its cache row: the element's own text of the members the cache keeps.
    std::optional<Product> readAnswerQuick(QByteArrayView element, QByteArray &row);

private:
    friend class ProductRowParser;
    QString sharedText(QByteArrayView utf8);

    // For each key of an object (and one slot for its start), the key that followed it in the
    // last object read: rows of one writer share their order, so a key is mostly found at once.
    using KeyOrder = std::array<qint8, 32>;
    static KeyOrder unlearnt()
    {
        KeyOrder order;
        order.fill(-1);
        return order;
    }
    KeyOrder m_productOrder = unlearnt();
    KeyOrder m_priceOrder = unlearnt();

    QHash<QByteArray, QString> m_texts;
    std::vector<ProductPricelistPrice> m_prices; // one row's entries while it is read
};
