#pragma once
// The search of the product picker that works without the server: which products of the list
// stored on the device it offers, and which of them match the typed text.
#include "models/products/product.h"

#include <QList>
#include <QString>

namespace storedsearch {

enum class Offer {
    StockCount, // inactive products and raw materials too: they are counted
    Counter, // only what may be sold
};

bool isOffered(const Product &product, Offer offer = Offer::StockCount);
// The offered products matching the text by name or barcode, in their order (an empty text: all).
QList<Product> search(const QList<Product> &offered, const QString &text, Offer offer = Offer::StockCount);
// The stored products the picker offers; none when the store cannot be read.
QList<Product> loadOffered(Offer offer);
// The text shown when nothing matches.
QString emptyText(const QString &text);

} // namespace storedsearch
