#pragma once
// The back office's requisitions ("/requisitions"): one page with the server's paging, the
// status, type and project filters of RequisitionFilterDialog, and the ways to the form (to create
// one) and the detail (a card's tap); returning from either loads the page again. A view over
// RequisitionListState.
#include "providers/requisition_list_state.h"
#include "screens/projects/record_list_frame.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class PaginationControls;
class QFrame;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class RequisitionListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionListScreen)

public:
    explicit RequisitionListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~RequisitionListScreen() override;

    RequisitionListState &state() { return m_state; }
    QToolButton *filterButton() const { return m_frame.filterButton; }
    QPushButton *addButton() const { return m_frame.addButton; }
    QList<QFrame *> cards() const;

    QCoro::Task<void> _showFilterDialog();
    QCoro::Task<void> _createRequisition();
    QCoro::Task<void> _viewRequisition(Requisition requisition);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run(QCoro::Task<void> task);
    void refresh();
    QWidget *makeCard(const Requisition &requisition);

    core::AppScope &m_scope;
    RequisitionListState m_state;
    recordlist::Frame m_frame;
    QList<Requisition> m_shown;
};
