#pragma once
// The stock report's product table as a model, so a report of every location (100,000 lines)
// stays one view: columns product (name over barcode), quantity, value at cost and status; in the
// grouped form each location's lines stand between a header row (name, line count, description)
// and a footer row (its totals). A row is worked out from the locations' line counts, so setting
// two locations of a million lines costs no more than setting two of ten. Owned by the report screen.
#include "models/stock/stock_location.h"
#include "models/stock/stock_location_report.h"
#include "providers/stock/stock_report_provider.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

class StockReportTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockReportTableModel)

public:
    enum class RowKind { product, header, footer };

    explicit StockReportTableModel(QObject *parent = nullptr);

    // One location's page: its lines only.
    void setProducts(const QList<StockLocationProduct> &products);
    // Every location's lines already filtered (`kept` holds the lines of each of `locations`, in
    // the same order), a header and footer around each location with any left. The lists are
    // shared, not copied: two locations of a million lines are shown without a copy of either.
    void setGrouped(const QList<StockLocationReport> &locations, const QList<QList<StockLocationProduct>> &kept,
        const QList<StockReportProvider::LineTotals> &totals);

    RowKind kindOf(int row) const { return rowAt(row).kind; }
    // The header and footer rows, in order.
    const QList<int> &groupRows() const { return m_groupRows; }
    // The product of a product row.
    std::optional<StockLocationProduct> productAt(int row) const;
    int productCount() const { return m_productCount; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        RowKind kind = RowKind::product;
        int list = 0; // a product row's list in m_lists
        int index = 0; // into that list, or into m_groups
    };
    // In the grouped form, the location of each group's header row and the lists follow one
    // another: header, its lines, footer.
    struct Group
    {
        QString name;
        QString description;
        int count = 0;
        double valueAtCost = 0.0;
        int outOfStock = 0;
        int firstRow = 0; // its header's row
    };
    Row rowAt(int row) const;
    QVariant productData(const StockLocationProduct &product, int column, int role) const;
    QVariant groupData(const Row &row, int column, int role) const;

    QList<QList<StockLocationProduct>> m_lists;
    QList<Group> m_groups;
    QList<int> m_groupRows;
    int m_rowCount = 0;
    int m_productCount = 0;
};
