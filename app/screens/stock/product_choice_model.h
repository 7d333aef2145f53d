#pragma once
// The product drop-down of the expiry lot entry as a model over the product holder's list (the
// whole catalogue, 100,000 lines): each product as its name and its barcode or "ไม่มีบาร์โค้ด" in
// brackets, its id under Qt::UserRole. Follows the holder. Owned by its drop-down's page.
#include <QAbstractListModel>
#include <QPointer>

class ProductProvider;

class ProductChoiceModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductChoiceModel)

public:
    explicit ProductChoiceModel(ProductProvider &products, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QPointer<ProductProvider> m_products;
    int m_rows = 0;
};
