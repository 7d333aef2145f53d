/*
 * Feeds the form's table from a copied list of count lines, answering per column with text,
 * alignment or an icon. The list changes only through setLines(), which swaps it whole.
 */
#include "screens/counting/counting_lines_model.h"

#include "icons/custom_icons.h"
#include "providers/counting/counting_quantity_rules.h"
#include "theme/app_theme.h"

#include <QIcon>

CountingLinesModel::CountingLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void CountingLinesModel::setLines(QList<CountingCacheItem> lines)
{
    // The swap has to sit between the two reset calls, so that views drop indexes into the old
    // list before they read the new one.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int CountingLinesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int CountingLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CountingLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const CountingCacheItem &line = m_lines.at(index.row());
    switch (index.column()) {
    case ProductColumn:
        return role == Qt::DisplayRole ? QVariant(line.productName) : QVariant();
    case TotalColumn:
        if (role == Qt::DisplayRole)
            return countingqty::piecesText(line.totalBaseQuantity());
        // The alignment flags are turned into a plain int so that they fit into a QVariant.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case EditColumn:
        if (role == Qt::DecorationRole)
            return QIcon(
                CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        if (role == Qt::ToolTipRole)
            return QStringLiteral("แก้ไข");
        return {};
    default:
        return {};
    }
}
