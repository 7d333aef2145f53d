#pragma once
// The stock report's product table as a model, so a report of every location (100,000 lines)
// stays one view: columns product (name over barcode), quantity, value at cost and status; in the
// grouped form each location's lines stand between a header row (name, line count, description)
// and a footer row (its totals). Owned by the report screen.
#include "models/stock/stock_location.h"
#include "models/stock/stock_location_report.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>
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
    // Every location's lines that `keep` lets through, a header and footer around each location
    // with any left.
    void setGrouped(const QList<StockLocationReport> &locations,
        const std::function<QList<StockLocationProduct>(const QList<StockLocationProduct> &)> &keep);

    RowKind kindOf(int row) const { return m_rows.at(row).kind; }
    // The product of a product row.
    std::optional<StockLocationProduct> productAt(int row) const;
    int productCount() const { return int(m_products.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        RowKind kind = RowKind::product;
        int index = 0; // into m_products, or into m_groups
    };
    struct Group
    {
        QString name;
        QString description;
        int count = 0;
        double valueAtCost = 0.0;
        int outOfStock = 0;
    };
    QVariant productData(const StockLocationProduct &product, int column, int role) const;
    QVariant groupData(const Row &row, int column, int role) const;

    QList<StockLocationProduct> m_products;
    QList<Group> m_groups;
    QList<Row> m_rows;
};
