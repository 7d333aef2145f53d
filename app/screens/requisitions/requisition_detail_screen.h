#pragma once
// One requisition ("/requisition-detail", the list's card): its status and type with the action
// the status allows (approve a draft, return an approved returnable one), its project, worker,
// location and date, and its lines; edit and delete while it is a draft. A view over
// RequisitionDetailState.
#include "providers/requisitions/requisition_detail_state.h"
#include "screens/projects/record_list_frame.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class RequisitionDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionDetailScreen)

public:
    RequisitionDetailScreen(core::AppScope &scope, Requisition requisition, QWidget *parent = nullptr);
    ~RequisitionDetailScreen() override;

    RequisitionDetailState &state() { return m_state; }

private:
    QCoro::Task<void> _loadDetail();
    QCoro::Task<void> _editRequisition();
    QCoro::Task<void> _act(RequisitionDetailState::Action action);
    void run(QCoro::Task<void> task);
    void refresh();
    QWidget *statusCard();
    void addInfoCard();
    void addItemsCard();

    core::AppScope &m_scope;
    RequisitionDetailState m_state;
    recordlist::DetailFrame m_frame;
    QPushButton *m_action = nullptr;
};
