#pragma once
// Picks one product from the product list stored on the device by part of its name or barcode,
// without the server. Opened from the counter it offers what the counter's own search sells
// (active products, no raw materials); for stock counting, every product but services,
// components and set products. Accepted with the chosen product; rejected (closed) with none.
#include "models/products/product.h"
#include "providers/selling/stored_product_search.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

class ProductSearchDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductSearchDialog)

public:
    using Offer = storedsearch::Offer;

    explicit ProductSearchDialog(Offer offer, QWidget *parent = nullptr);

    const std::optional<Product> &chosen() const { return m_chosen; }
    const QList<Product> &shown() const { return m_shown; }
    void choose(int row);

private:
    void _loadProducts();
    void _search(const QString &text);

    Offer m_offer;
    QList<Product> m_all;
    QList<Product> m_shown;
    std::optional<Product> m_chosen;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
};
