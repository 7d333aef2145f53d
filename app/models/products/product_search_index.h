#pragma once
// The counter's product search made fast for catalogues of a million products: each product's
// name and barcode, folded as QString's case-insensitive comparison folds them (each code point's
// simple case folding, surrogate halves as they fold within their pair) and written as bytes, one
// after another; a search text folded the same way is looked for with one pass of memmem over all
// of them. A name or barcode "contains the text ignoring letter case" exactly when its folded bytes
// contain the text's, so the results are those of QString::contains(text, Qt::CaseInsensitive), in
// list order. Built once for a list (on any thread); read-only afterwards, and cheap to copy (its
// parts are shared), so a worker may keep one while the catalogue moves on.
#include "models/products/product.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class ProductSearchIndex final
{
public:
    ProductSearchIndex() = default;
    static ProductSearchIndex of(const QList<Product> &products);
    // The same made a part at a time while the list is being filled (on one thread at a time):
    // the next `count` products in list order, then, once all have come, the list itself.
    void add(const Product *products, qsizetype count);
    void seal(const QList<Product> &products);

    // Whether it was built for this very list (the same shared data, not a copy changed since).
    bool covers(const QList<Product> &products) const
    {
        return m_built && m_list == products.constData() && m_count == products.size();
    }
    // The positions of the products whose name or barcode contains `text` ignoring letter case, in
    // order; none for an empty text or one this index cannot look for (one holding U+0000, or
    // beginning with the second half of a surrogate pair or ending with a first half).
    std::optional<std::vector<qsizetype>> matching(const QString &text) const;

    // The search form of a text (exposed for the tests).
    static QByteArray folded(QStringView text);

private:
    QByteArray m_text; // per product: folded name, 0, folded barcode, 0
    QList<quint32> m_starts; // where each product's part begins
    const Product *m_list = nullptr;
    qsizetype m_count = 0;
    bool m_built = false;
};
