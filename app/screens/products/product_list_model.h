#pragma once
// The rows of one page of the product list for a table view: the pick box, the picture, the
// name with its barcode and price lines, the status and the row's menu. One model row per
// product; the view draws them, no widget per row.
#include "models/products/product.h"
#include "providers/products/product_selection.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>

namespace productkit {
class ThumbnailCache;
}

class ProductListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductListModel)

public:
    enum Column { SelectColumn, PictureColumn, ProductColumn, StatusColumn, MenuColumn, ColumnCount };
    enum Role { BarcodeLineRole = Qt::UserRole + 1, PriceLineRole, ActiveRole, MissingBarcodeRole };

    ProductListModel(ProductSelection &selection, productkit::ThumbnailCache &thumbnails, QObject *parent);

    void setProducts(QList<Product> products);
    const QList<Product> &products() const { return m_products; }
    // The pick boxes follow the selection again (after a change made elsewhere).
    void selectionChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The user ticked or cleared a product's pick box.
    void productPicked(qint64 id, bool picked);

private:
    void pictureArrived(const QString &url);

    ProductSelection &m_selection;
    productkit::ThumbnailCache &m_thumbnails;
    QList<Product> m_products;
};

// Draws the product column: the name in bold, the barcode line and the price line.
class ProductRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductRowDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
