/*
 * Feeds a table view with one row per compared product and a column each for name, expected,
 * counted and difference. setRows() replaces all rows at once, and data() works out text,
 * alignment and colour on each request, so nothing derived is stored. setCompact() affects the
 * headings alone.
 */
#include "widgets/dialogs/comparison_table_model.h"

#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QBrush>
#include <QColor>

ComparisonTableModel::ComparisonTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ComparisonTableModel::setRows(QList<ComparisonItem> rows)
{
    // The rows must change between the two reset calls, so that attached views drop their old
    // indexes and read everything again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ComparisonTableModel::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // The cells do not depend on the compact flag, so announcing new headings for columns 0 to 3
    // is enough.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ComparisonTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ComparisonTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ComparisonTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ComparisonItem &row = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == ProductColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                               : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ProductColumn:
            return row.productName;
        case ExpectedColumn:
            return numfmt::formatGroupedUpTo(row.expected, 3);
        case CountedColumn:
            return numfmt::formatGroupedUpTo(row.counted, 3);
        case DifferenceColumn:
            return CountingComparison::differenceText(row.difference);
        default:
            return {};
        }
    }
    // The sign of the difference picks a matching pair of text and background colours: 0 is
    // success, 2 is warning, -2 is error. The test for zero is exact, so 0.001 already counts as a
    // warning.
    if (index.column() == DifferenceColumn && (role == Qt::ForegroundRole || role == Qt::BackgroundRole)) {
        const bool foreground = role == Qt::ForegroundRole;
        if (row.difference == 0.0)
            return QBrush(QColor(foreground ? AppTheme::kSuccessText : AppTheme::kSuccessTint));
        if (row.difference > 0)
            return QBrush(QColor(foreground ? AppTheme::kWarningText : AppTheme::kWarningTint));
        return QBrush(QColor(foreground ? AppTheme::kErrorText : AppTheme::kErrorTint));
    }
    return {};
}

QVariant ComparisonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and other roles keep Qt's defaults, such as row numbers from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ProductColumn:
        return QStringLiteral("สินค้า");
    case ExpectedColumn:
        return m_compact ? QStringLiteral("คาดหวัง") : QStringLiteral("จำนวนที่คาดหวัง");
    case CountedColumn:
        return m_compact ? QStringLiteral("นับได้") : QStringLiteral("จำนวนที่นับได้");
    case DifferenceColumn:
        return m_compact ? QStringLiteral("ต่าง") : QStringLiteral("ความคลาดเคลื่อน");
    default:
        return {};
    }
}
