#pragma once
// The back office's requisitions ("/requisitions"): one page with the server's paging, the
// status, type and project filters of RequisitionFilterDialog, and the ways to the form (to create
// one) and the detail (a card's tap); returning from either loads the page again. A view over
// RequisitionListState.
#include "providers/requisitions/requisition_list_state.h"
#include "screens/projects/record_list_page.h"

#include <QCoroTask>
#include <QList>

namespace core {
class AppScope;
}

class RequisitionListScreen final : public RecordListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionListScreen)

public:
    explicit RequisitionListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~RequisitionListScreen() override;

    RequisitionListState &state() { return m_state; }

private:
    QCoro::Task<void> _showFilterDialog();
    QCoro::Task<void> _createRequisition();
    QCoro::Task<void> _viewRequisition(Requisition requisition);
    void firstLoad() override;
    void refresh() override;
    QWidget *makeCard(const Requisition &requisition);

    RequisitionListState m_state;
    QList<Requisition> m_shown;
};
