#pragma once
// The project list's filters: a name search and the ranges of start and end dates. A picked date
// replaces a field's date (a date is not cleared here; the list's "ล้างตัวกรอง" clears all);
// "ใช้งาน" answers the search (none when empty, not trimmed) and the four dates.
#include "core/ui/dialog_answer.h"
#include "providers/projects/project_list_state.h"

#include <QCoroTask>
#include <array>

class FormField;
class QPushButton;

class ProjectFilterDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectFilterDialog)

public:
    using Answer = ProjectListState::Filters;

    ProjectFilterDialog(const ProjectListState::Filters &filters, QWidget *parent);

    std::optional<Answer> answer() const;
    // The date fields in order: start from, start to, end from, end to.

private:
    QCoro::Task<void> pickDate(int index);
    void showDate(int index);

    FormField *m_search = nullptr;
    std::array<std::optional<QDate>, 4> m_dates;
    std::array<QPushButton *, 4> m_dateButtons {};
    QPushButton *m_apply = nullptr;
};
