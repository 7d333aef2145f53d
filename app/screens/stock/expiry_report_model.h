#pragma once
// The expiry report's table as a model: position, lot number, product, barcode, expiry date, days
// left and state, each row on the tint of its band. "Now" is taken once for the whole table when
// the lots are set. Owned by the report screen.
#include "models/stock/product_expiration.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

class ExpiryReportModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryReportModel)

public:
    explicit ExpiryReportModel(QObject *parent = nullptr);

    void setLots(const QList<ProductExpiration> &lots, const QDateTime &now);
    qint64 daysAt(int row) const { return m_days.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ProductExpiration> m_lots;
    QList<qint64> m_days;
};
