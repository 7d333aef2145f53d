/*
 * Presents the product holder's list as drop-down rows without copying it: data reads the holder
 * on each request, and only the row count is kept here. The holder's changed signal resets the
 * model and takes the new count.
 */
#include "screens/stock/product_choice_model.h"

#include "providers/products/product_provider.h"

ProductChoiceModel::ProductChoiceModel(ProductProvider &products, QObject *parent)
    : QAbstractListModel(parent)
    , m_products(&products)
    , m_rows(int(products.products().size()))
{
    // m_rows changes only between the begin and end of the reset, so views do not see the count
    // move unannounced.
    connect(&products, &ProductProvider::changed, this, [this] {
        beginResetModel();
        m_rows = m_products ? int(m_products->products().size()) : 0;
        endResetModel();
    });
}

int ProductChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_products ? 0 : m_rows;
}

QVariant ProductChoiceModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the kept count and the live list, as the holder's list may
    // already be shorter than m_rows before the reset runs. A destroyed holder leaves the QPointer
    // null and gives an empty value.
    if (!m_products || !index.isValid() || index.row() >= m_rows || index.row() >= m_products->products().size())
        return {};
    const Product &product = m_products->products().at(index.row());
    if (role == Qt::DisplayRole)
        return QString(product.name + QStringLiteral(" (")
            + (product.barcode && !product.barcode->isEmpty() ? *product.barcode : QStringLiteral("ไม่มีบาร์โค้ด")) + u')');
    if (role == Qt::UserRole)
        return QVariant::fromValue<qint64>(product.id);
    return {};
}
