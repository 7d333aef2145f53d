#pragma once
// Picks one product from the product list stored on the device by part of its name or barcode,
// without the server. Services, components and set products are not offered. Accepted with the
// chosen product; rejected (closed) with none.
#include "models/product.h"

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
    explicit ProductSearchDialog(QWidget *parent = nullptr);

    const std::optional<Product> &chosen() const { return m_chosen; }
    const QList<Product> &shown() const { return m_shown; }
    QLineEdit *searchField() const { return m_field; }
    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    void choose(int row);

    // The offered products matching the text, in their order (an empty text: all of them).
    static QList<Product> search(const QList<Product> &offered, const QString &text);
    static bool isOffered(const Product &product);

private:
    void _loadProducts();
    void _search(const QString &text);

    QList<Product> m_all;
    QList<Product> m_shown;
    std::optional<Product> m_chosen;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
};
