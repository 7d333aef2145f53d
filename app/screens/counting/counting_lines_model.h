#pragma once
// The lines of the count on the counting form: the product, its base-unit total ("N ชิ้น") and
// an edit cell, one row per line in the count's order (the line changed last first). Replaced
// whole after each change of the count. Owned by the form.
#include "providers/counting/counting_cache.h"

#include <QAbstractTableModel>
#include <QList>

class CountingLinesModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingLinesModel)

public:
    enum Column { ProductColumn, TotalColumn, EditColumn, ColumnCount };

    explicit CountingLinesModel(QObject *parent = nullptr);

    void setLines(QList<CountingCacheItem> lines);
    const QList<CountingCacheItem> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CountingCacheItem> m_lines;
};
