#pragma once
// The sales list's rows: one page of recorded sales as a list model, and the delegate that paints
// each as a sale card (receipt or refund icon, bill number with the refund badge, time, customer,
// status, total). Owned by the sales list screen.
#include "models/sales/sale.h"
#include "widgets/record_list_model.h"

#include <QStyledItemDelegate>

class SaleListModel final : public RecordListModel<Sale>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleListModel)

public:
    enum Role { SaleRole = Qt::UserRole + 1 };

    using RecordListModel::RecordListModel;

protected:
    QVariant dataOf(const Sale &sale, int role) const override;
};

// Paints one sale card; the texts are plain text drawn by the painter.
class SaleListItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleListItemDelegate)

public:
    explicit SaleListItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
