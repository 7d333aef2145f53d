#pragma once
// One purchase order: its header, supplier, lines and totals, and what its status allows: edit
// and confirm a draft, receive the goods of a confirmed order (in instant stock mode), see what a
// received order received, open the order's goods document (outside instant stock mode) and save
// it as a PDF. Constructed with the order chosen (no route leads here); it loads the order again
// by its id. A view of PurchaseOrderDetailState.
#include "models/purchasing/purchase_order.h"

#include <QCoroTask>
#include <QWidget>

class BusyIndicator;
class PageScaffold;
class PurchaseOrderDetailState;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class PurchaseOrderDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderDetailScreen)

public:
    PurchaseOrderDetailScreen(core::AppScope &scope, PurchaseOrder order, QWidget *parent = nullptr);

    PurchaseOrderDetailState &state() const { return *m_state; }

private:
    QCoro::Task<void> _loadData();
    QCoro::Task<void> _editPurchaseOrder();
    QCoro::Task<void> _confirmPurchaseOrder();
    QCoro::Task<void> _confirmReceived();
    QCoro::Task<void> _navigateToDocument();
    QCoro::Task<void> _showReceivedDetailsDialog();
    QCoro::Task<void> _generatePurchaseOrderPdf();
    void rebuild();
    void rebuildActions();
    void buildCards();
    QWidget *buildInfoCard(QWidget *parent);
    QWidget *buildLinesCard(QWidget *parent);
    QWidget *buildTotalsCard(QWidget *parent);
    QWidget *buildReceivedPanel(QWidget *parent);

    core::AppScope &m_scope;
    PurchaseOrderDetailState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    BusyIndicator *m_busy = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_confirm = nullptr;
    QToolButton *m_receive = nullptr;
    QToolButton *m_document = nullptr;
    QToolButton *m_pdf = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_receiveButton = nullptr;
    QPushButton *m_detailsButton = nullptr;
};
