#pragma once
// The back office's purchase order list ("/purchase-orders"): one page of orders filtered on the
// server by status, supplier and dates (the filter dialog, a bar naming the filters set, a badge on
// the filter button), paging under it, an order's detail on a tap, a new order's form from the
// add button, and the cancellation of a draft after a question. Every return from a pushed page
// loads the page again. Its decisions live in PurchaseOrderListState.
#include "providers/purchasing/purchase_order_list_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class FloatingButtonAnchor;
class PaginationControls;
class PurchaseOrderCard;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class PurchaseOrderListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderListScreen)

public:
    explicit PurchaseOrderListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~PurchaseOrderListScreen() override;

    PurchaseOrderListState &state() { return m_state; }

    QCoro::Task<void> loadData();
    QCoro::Task<void> showFilterDialog();
    QCoro::Task<void> applyFilters(PurchaseOrderListState::Filters filters);
    QCoro::Task<void> createPurchaseOrder();
    QCoro::Task<void> viewPurchaseOrder(PurchaseOrder order);
    QCoro::Task<void> cancelPurchaseOrder(PurchaseOrder order);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeFilterBadge();
    void fillRows();
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    PurchaseOrderListState m_state;
    QToolButton *m_filterButton = nullptr;
    QLabel *m_filterBadge = nullptr;
    QFrame *m_filterBar = nullptr;
    QLabel *m_filterText = nullptr;
    QToolButton *m_clearFilters = nullptr;
    listpage::StateFaces m_faces;
    listpage::RowsArea m_rows;
    PaginationControls *m_paging = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
    int m_shownLoad = -1;
    QList<PurchaseOrder> m_shown;
};
