/*
 * A flat list model that shows either selected rows of a product list or ready-made entries.
 * Whether m_entries is empty decides which source rowCount and data use, so both must apply the
 * same test. Each setter replaces one source and clears the other within a model reset, which
 * makes attached views read everything again.
 */
#include "models/promotions/promotion_picker_model.h"

#include "utils/number_format.h"

PromotionPickerModel::PromotionPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PromotionPickerModel::setProducts(
    QList<Product> products, QList<qsizetype> rows, Detail detail, QSet<qint64> marked)
{
    beginResetModel();
    m_products = std::move(products);
    m_rows = std::move(rows);
    m_detail = detail;
    m_marked = std::move(marked);
    // Entries take precedence while there are any, so leaving old ones here would hide the new
    // products.
    m_entries.clear();
    endResetModel();
}

// Setting an empty list leaves the model with no rows, since the product rows are cleared as well.
// m_detail and m_marked keep their values but are not used for entries.
void PromotionPickerModel::setEntries(QList<Entry> entries)
{
    beginResetModel();
    m_products.clear();
    m_rows.clear();
    m_entries = std::move(entries);
    endResetModel();
}

int PromotionPickerModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; without this, a tree-like view would find the whole list again under
    // each row.
    if (parent.isValid())
        return 0;
    return int(m_entries.isEmpty() ? m_rows.size() : m_entries.size());
}

QVariant PromotionPickerModel::data(const QModelIndex &index, int role) const
{
    // The bound is checked before at() and productAt are reached, since QList::at must not be
    // given a row past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Entries have no mark: MarkedRole falls to the default and gives an invalid QVariant, not
    // false.
    if (!m_entries.isEmpty()) {
        const Entry &entry = m_entries.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return entry.name;
        case IdRole:
            return entry.id;
        case DetailRole:
            return entry.detail;
        default:
            return {};
        }
    }
    const Product &product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.name;
    case IdRole:
        return product.id;
    case MarkedRole:
        return m_marked.contains(product.id);
    case DetailRole: {
        const QString price = numfmt::formatFixed(product.price, 2);
        // An absent barcode and an empty one are treated alike: Detail::Code shows the "no
        // barcode" wording for both, Detail::Barcode an empty text.
        const QString barcode = product.barcode.value_or(QString());
        switch (m_detail) {
        case Detail::Code:
            // The outer QString makes a finished string of the sum, which may be a QStringBuilder
            // expression that QVariant cannot take.
            return QString(QStringLiteral("รหัส: ") + (barcode.isEmpty() ? QStringLiteral("ไม่มีบาร์โค้ด") : barcode));
        case Detail::Price:
            return QString(QStringLiteral("ราคา: ") + price + QStringLiteral(" บาท"));
        case Detail::IdAndPrice:
            return QString(QStringLiteral("ID: %1 | ราคา: ").arg(product.id) + price);
        case Detail::Barcode:
            return barcode;
        }
        // Reached only if m_detail holds none of the values above. With no default in the inner
        // switch, a compiler can warn when a new Detail value is not handled.
        return {};
    }
    default:
        return {};
    }
}
