/*
 * Presents the rows of a VariantPreviewState to a table view and writes ticks and typed amounts
 * back to it. The model stores no cells: data and headerData compute each answer from the state on
 * request. Whatever changes the state must therefore also emit the matching signals, as setData,
 * toggleAll and reload do, or the view keeps showing old values.
 */
#include "screens/product_groups/variant_preview_model.h"

#include "utils/number_format.h"

#include <QStringList>

VariantPreviewModel::VariantPreviewModel(VariantPreviewState &state, QObject *parent)
    : QAbstractTableModel(parent)
    , m_state(state)
{
}

// Call it after the state has been refilled. The empty reset pair makes the view drop its indexes
// and read row count and cells afresh.
void VariantPreviewModel::reload()
{
    beginResetModel();
    endResetModel();
    emit selectionChanged();
}

void VariantPreviewModel::toggleAll()
{
    m_state.toggleAll();
    // With no rows the last index would be row -1, which is invalid, so the signal is left out;
    // five rows give the range 0 to 4.
    if (rowCount() > 0)
        emit dataChanged(index(0, Check), index(rowCount() - 1, Check), { Qt::CheckStateRole });
    emit headerDataChanged(Qt::Horizontal, Check, Check);
    emit selectionChanged();
}

// Reuses setData for its signals. A row out of range yields an invalid index, which setData turns
// down.
void VariantPreviewModel::setSelected(int row, bool selected)
{
    setData(index(row, Check), selected ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

int VariantPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_state.rows().size());
}

int VariantPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VariantPreviewModel::attributeText(const QList<VariantAttributeInfo> &attributes)
{
    QStringList parts;
    // Each half falls back on its own: attribute 3 without a name and a value named "L" give "#3:
    // L".
    for (const VariantAttributeInfo &a : attributes)
        parts << a.attributeName.value_or(QStringLiteral("#%1").arg(a.attributeId)) + QStringLiteral(": ")
                + a.valueName.value_or(QStringLiteral("#%1").arg(a.valueId));
    return parts.join(QStringLiteral(", "));
}

QVariant VariantPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const VariantPreviewState::Row &row = m_state.rows().at(index.row());
    if (index.column() == Check)
        return role == Qt::CheckStateRole ? QVariant(row.isSelected ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Has to stand before the role filter below, which would return nothing for this custom role.
    // A profit of exactly 0 counts as positive.
    if (index.column() == Profit && role == ProfitToneRole)
        return m_state.profit(index.row()) >= 0 ? QStringLiteral("positive") : QStringLiteral("negative");
    // Display and edit share one answer, so an editor opens on the text the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case Name:
        return row.name;
    case Attributes:
        return attributeText(row.attributes);
    case Price:
        return numfmt::formatFixed(row.price, 2);
    case Cost:
        return numfmt::formatFixed(row.cost, 2);
    case Profit:
        return numfmt::formatGrouped(m_state.profit(index.row()), 2);
    default:
        return {};
    }
}

bool VariantPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int row = index.row();
    if (index.column() == Check && role == Qt::CheckStateRole) {
        m_state.setSelected(row, value.toInt() == Qt::Checked);
        emit dataChanged(index, index, { Qt::CheckStateRole });
        // The heading's tick depends on all rows, so one row's change can flip it.
        emit headerDataChanged(Qt::Horizontal, Check, Check);
        emit selectionChanged();
        return true;
    }
    if ((index.column() == Price || index.column() == Cost) && role == Qt::EditRole) {
        const QString kept = VariantPreviewState::keptMoneyText(value.toString());
        if (index.column() == Price)
            m_state.setPriceText(row, kept);
        else
            m_state.setCostText(row, kept);
        // The range runs from Price to Profit because the profit follows from both amounts.
        emit dataChanged(this->index(row, Price), this->index(row, Profit));
        return true;
    }
    return false;
}

// A tick cell is checkable without being editable, so a click toggles it and no editor opens.
Qt::ItemFlags VariantPreviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    case Check:
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case Price:
    case Cost:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    default:
        return Qt::ItemIsEnabled;
    }
}

QVariant VariantPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Check:
        return m_state.allSelected() ? QStringLiteral("☑") : QStringLiteral("☐");
    case Number:
        return QStringLiteral("#");
    case Name:
        return QStringLiteral("ชื่อสินค้า");
    case Attributes:
        return QStringLiteral("คุณสมบัติ");
    case Price:
        return QStringLiteral("ราคา (฿)");
    case Cost:
        return QStringLiteral("ต้นทุน (฿)");
    case Profit:
        return QStringLiteral("กำไร");
    default:
        return {};
    }
}
