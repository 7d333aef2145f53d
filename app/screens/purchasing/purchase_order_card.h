#pragma once
// One purchase order in the list: a round cart badge and a chip in the status colour, the number,
// the order date, the supplier and the total, a red bin button when the list offers a cancel, and
// an amber bell for an order awaiting its goods (else a chevron). A tap anywhere else runs its tap
// action. Built from the order alone; it keeps no state.
#include "models/purchasing/purchase_order.h"

#include <QFrame>
#include <functional>

class QToolButton;

class PurchaseOrderCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderCard)

public:
    // An empty `onCancel` offers no bin button.
    PurchaseOrderCard(const PurchaseOrder &order, std::function<void()> onTap, std::function<void()> onCancel,
        QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    QToolButton *m_cancel = nullptr;
};
