#pragma once
// Creates a project ("/project-form", the list's create buttons) or edits one (the detail's edit
// button): the name (required), the description, the start and end dates and the responsible
// worker chosen in ResponsibleWorkerDialog. Closes with true after a successful save. A view over
// ProjectFormState.
#include "models/projects/project.h"
#include "providers/projects/project_form_state.h"
#include "screens/projects/project_look.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FormField;
class QPushButton;
class TapRow;

namespace core {
class AppScope;
class ReasonField;
} // namespace core

class ProjectFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectFormScreen)

public:
    ProjectFormScreen(core::AppScope &scope, std::optional<Project> project, QWidget *parent = nullptr);
    ~ProjectFormScreen() override;

    ProjectFormState &state() { return m_state; }

private:
    QCoro::Task<void> _selectDate(bool start);
    QCoro::Task<void> _selectWorker();
    QCoro::Task<void> _saveProject();
    void run(QCoro::Task<void> task);
    void refresh();

    ProjectFormState m_state;
    FormField *m_name = nullptr;
    core::ReasonField *m_description = nullptr;
    projectlook::PickField m_start;
    projectlook::PickField m_end;
    projectlook::PickField m_worker;
    QPushButton *m_save = nullptr;
};
