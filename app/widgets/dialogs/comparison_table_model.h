#pragma once
// The rows of a count's comparison with a goods document: the product, the expected and the
// counted quantity (pieces whole, weights with their decimals), and the difference (red below, orange above with "+",
// green "พอดี" when exactly even). Column labels come short in an upright window.
#include "providers/counting/counting_comparison.h"

#include <QAbstractTableModel>
#include <QList>

class ComparisonTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonTableModel)

public:
    enum Column { ProductColumn, ExpectedColumn, CountedColumn, DifferenceColumn, ColumnCount };

    explicit ComparisonTableModel(QObject *parent = nullptr);

    void setRows(QList<ComparisonItem> rows);
    void setCompact(bool compact);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ComparisonItem> m_rows;
    bool m_compact = false;
};
