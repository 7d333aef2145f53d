/*
 * Turns a flat view row number into a product line, a location header or a location footer, and
 * formats the result for the view. Both setters replace the whole content inside a model reset,
 * and an empty m_groups stands for the ungrouped form. data() and productAt() first check the row
 * against m_rowCount, then let rowAt() find the list and the position in it. Product rows are then
 * formatted by productData(), the other two kinds by groupData().
 */
#include "screens/stock/stock_report_table_model.h"

#include "screens/stock/stock_report_texts.h"
#include "theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace {

// The values are the view's column numbers, so their order is the display order; kColumns must
// stay last because columnCount() returns it.
enum Column { kProduct, kQuantity, kValue, kStatus, kColumns };

} // namespace

StockReportTableModel::StockReportTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void StockReportTableModel::setProducts(const QList<StockLocationProduct> &products)
{
    beginResetModel();
    // rowAt() answers list 0 whenever there are no groups, so the page has to be the sole list and
    // m_groups has to be emptied with it.
    m_lists = { products };
    m_groups.clear();
    m_groupRows.clear();
    m_rowCount = int(products.size());
    m_productCount = m_rowCount;
    endResetModel();
}

void StockReportTableModel::setGrouped(const QList<StockLocationReport> &locations,
    const QList<QList<StockLocationProduct>> &kept, const QList<StockReportProvider::LineTotals> &totals)
{
    beginResetModel();
    m_lists.clear();
    m_groups.clear();
    m_groupRows.clear();
    m_rowCount = 0;
    m_productCount = 0;
    // Stops at the shorter of the two lists; a missing entry in totals gives default totals
    // instead of an out-of-range read.
    for (qsizetype l = 0; l < locations.size() && l < kept.size(); ++l) {
        const QList<StockLocationProduct> &lines = kept.at(l);
        // Skipping here keeps m_lists and m_groups in step: group n's lines are m_lists[n], though
        // n may be lower than the location's own index.
        if (lines.isEmpty())
            continue;
        const StockLocationReport &location = locations.at(l);
        const StockReportProvider::LineTotals sum = totals.value(l);
        // m_rowCount is still the number of rows before this group, which is its header's row.
        m_groups.append(Group { location.locationName, location.locationDescription, int(lines.size()), sum.valueAtCost,
            sum.outOfStock, m_rowCount });
        m_lists.append(lines);
        m_groupRows.append(m_rowCount);
        m_groupRows.append(m_rowCount + int(lines.size()) + 1);
        // The 2 is the header and the footer. Locations of 3 and 2 lines give headers at rows 0
        // and 5, footers at 4 and 8, and 9 rows in all.
        m_rowCount += int(lines.size()) + 2;
        m_productCount += int(lines.size());
    }
    endResetModel();
}

// Needs a row from 0 to m_rowCount - 1, which is not checked here: in the grouped form a negative
// row would give group -1, and one past the end would pass for the last footer.
StockReportTableModel::Row StockReportTableModel::rowAt(int row) const
{
    if (m_groups.isEmpty())
        return { RowKind::product, 0, row };
    // The group whose header is the last at or before the row.
    const auto after = std::upper_bound(
        m_groups.cbegin(), m_groups.cend(), row, [](int r, const Group &g) { return r < g.firstRow; });
    // With first rows 0 and 5, row 6 finds the end of the list, so group 1 at offset 1, its first
    // product; row 4 gives group 0 at offset 4, beyond its 3 lines, so its footer.
    const int group = int(after - m_groups.cbegin()) - 1;
    const int offset = row - m_groups.at(group).firstRow;
    if (offset == 0)
        return { RowKind::header, 0, group };
    if (offset > m_groups.at(group).count)
        return { RowKind::footer, 0, group };
    return { RowKind::product, group, offset - 1 };
}

std::optional<StockLocationProduct> StockReportTableModel::productAt(int row) const
{
    // Has to come before rowAt(), whose answer for a row outside the table could not be used as an
    // index.
    if (row < 0 || row >= m_rowCount)
        return std::nullopt;
    const Row at = rowAt(row);
    if (at.kind != RowKind::product)
        return std::nullopt;
    return m_lists.at(at.list).at(at.index);
}

int StockReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent answers 0; columnCount() does the same.
    return parent.isValid() ? 0 : m_rowCount;
}

int StockReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant StockReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case kProduct:
            return QStringLiteral("ชื่อสินค้า");
        case kQuantity:
            return QStringLiteral("จำนวน");
        case kValue:
            return QStringLiteral("มูลค่าต้นทุน");
        case kStatus:
            return QStringLiteral("สถานะ");
        default:
            return {};
        }
    }
    // The same alignments as in productData(), so each title lines up with its cells.
    if (role == Qt::TextAlignmentRole)
        return int(section == kProduct ? Qt::AlignLeft | Qt::AlignVCenter
                : section == kValue    ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignCenter);
    return {};
}

QVariant StockReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    const Row row = rowAt(index.row());
    if (row.kind == RowKind::product)
        return productData(m_lists.at(row.list).at(row.index), index.column(), role);
    return groupData(row, index.column(), role);
}

QVariant StockReportTableModel::productData(const StockLocationProduct &product, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case kProduct:
            // The line break is added only when there is a barcode, so a product without one
            // leaves no blank second line.
            return product.barcode.isEmpty() ? product.productName : product.productName + u'\n' + product.barcode;
        case kQuantity:
            return stockreport::lineQuantity(product);
        case kValue:
            // Worked out at each request from the line itself, while a footer's value comes from
            // the totals given to setGrouped().
            return stockreport::money(product.currentQuantity * product.cost);
        case kStatus:
            return stockreport::statusLook(product.stockStatus).label;
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return int(column == kProduct ? Qt::AlignLeft | Qt::AlignVCenter
                : column == kValue    ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignCenter);
    case Qt::ForegroundRole:
        if (column == kValue)
            return QColor(AppTheme::kSuccess);
        if (column == kStatus)
            return QColor(stockreport::statusLook(product.stockStatus).color);
        return {};
    case Qt::BackgroundRole:
        if (column == kStatus) {
            QColor tint(stockreport::statusLook(product.stockStatus).color);
            // One tenth opacity keeps the cell's background pale behind text of the same colour.
            tint.setAlphaF(0.1);
            return tint;
        }
        return {};
    default:
        return {};
    }
}

QVariant StockReportTableModel::groupData(const Row &row, int column, int role) const
{
    // For a header or footer, the row's index points into m_groups, not into a product list.
    const Group &group = m_groups.at(row.index);
    const bool header = row.kind == RowKind::header;
    switch (role) {
    case Qt::DisplayRole:
        // Only the first column carries text; font and colours below ignore the column, so the row
        // still looks like one band across the table.
        if (column != kProduct)
            return {};
        if (header) {
            QString text
                = group.name + QStringLiteral("   ") + QString::number(group.count) + QStringLiteral(" รายการ");
            if (!group.description.isEmpty())
                text += u'\n' + group.description;
            return text;
        }
        return QString(QStringLiteral("รวมสินค้า: ") + QString::number(group.count)
            + QStringLiteral(" รายการ     มูลค่ารวม: ") + stockreport::money(group.valueAtCost)
            + QStringLiteral("     สินค้าหมด: ") + QString::number(group.outOfStock));
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return QColor(header ? AppTheme::kPrimaryTint : AppTheme::kSurfaceMuted);
    case Qt::ForegroundRole:
        return QColor(header ? AppTheme::kPrimaryDarker : AppTheme::kText);
    default:
        return {};
    }
}
