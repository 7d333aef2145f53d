#pragma once
// The products the serial-number label page's search offers, as an item model, so a device
// holding a hundred thousand products draws only the rows in view: every product when the text
// is empty, else those whose name or barcode holds it (case ignored). Owned by SerialLabelState.
#include "models/products/product.h"

#include <QAbstractListModel>

class SerialProductMatches final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialProductMatches)

public:
    enum Role { BarcodeLineRole = Qt::UserRole + 1 }; // "บาร์โค้ด: …", or empty

    explicit SerialProductMatches(QObject *parent = nullptr);

    void setProducts(QList<Product> products);
    void setFilter(const QString &text);
    const QList<Product> &products() const { return m_products; }
    const Product &productAt(int row) const { return m_products.at(m_rows.at(row)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    QList<Product> m_products;
    QList<int> m_rows; // indexes into m_products
    QString m_filter;
};
