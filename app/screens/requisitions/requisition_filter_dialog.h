#pragma once
// The requisition list's filters: status, type and project (the project choices given), each
// "ทั้งหมด" when unset. "ใช้งาน" answers the three; "ยกเลิก" nothing.
#include "core/ui/dialog_answer.h"
#include "models/projects/project.h"
#include "providers/requisitions/requisition_list_state.h"

#include <QList>

class QComboBox;

class RequisitionFilterDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionFilterDialog)

public:
    using Answer = RequisitionListState::Filters;

    RequisitionFilterDialog(const Answer &filters, const QList<Project> &projects, QWidget *parent);

    std::optional<Answer> answer() const;

private:
    QComboBox *m_status = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_project = nullptr;
};
