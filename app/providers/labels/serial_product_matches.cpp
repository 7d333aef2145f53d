/*
 * Keeps the full product list and, beside it, the positions of the matching products, so filtering
 * copies no product. A new list or a changed filter goes through rebuild(), which resets the
 * model.
 */
#include "providers/labels/serial_product_matches.h"

SerialProductMatches::SerialProductMatches(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SerialProductMatches::setProducts(QList<Product> products)
{
    m_products = std::move(products);
    rebuild();
}

void SerialProductMatches::setFilter(const QString &text)
{
    const QString needle = text.toLower();
    // Compared in lower case, so a change of case alone rebuilds nothing.
    if (needle == m_filter)
        return;
    m_filter = needle;
    rebuild();
}

void SerialProductMatches::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < m_products.size(); ++i) {
        const Product &p = m_products[i];
        // A missing barcode is searched as an empty text, which no filled filter matches.
        if (m_filter.isEmpty() || p.name.toLower().contains(m_filter)
            || p.barcode.value_or(QString()).toLower().contains(m_filter))
            m_rows.append(i);
    }
    endResetModel();
}

int SerialProductMatches::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SerialProductMatches::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Product &p = productAt(index.row());
    if (role == Qt::DisplayRole)
        return p.name;
    if (role == BarcodeLineRole)
        return p.barcode && !p.barcode->isEmpty() ? QStringLiteral("บาร์โค้ด: ") + *p.barcode : QString();
    return {};
}
