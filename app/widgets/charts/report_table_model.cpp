/*
 * Serves a view's queries about cells and headings by passing the row number to the column's own
 * functions, so the model itself keeps no cell text. setTable swaps the columns and the row count
 * together inside a model reset, and the other methods read just those two fields.
 */
#include "widgets/charts/report_table_model.h"

#include <QFont>

ReportTableModel::ReportTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ReportTableModel::setTable(QList<Column> columns, int rows)
{
    // Both fields change between the reset calls, so an attached view drops its old indexes before
    // it asks about the new shape.
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = rows;
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column.text ? column.text(index.row()) : QString();
    case Qt::ToolTipRole: // the whole text, for a cell too narrow to show it
        return column.text ? column.text(index.row()) : QString();
    case Qt::TextAlignmentRole:
        return int((column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // No function, or one returning no colour for this row, gives an empty variant, and the
        // view uses its default.
        if (column.color)
            if (const std::optional<QColor> color = column.color(index.row()))
                return *color;
        return {};
    case Qt::FontRole:
        if (column.bold) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).heading;
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole)
        return int((m_columns.at(section).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}
