#pragma once
// Creates a requisition ("/requisition-form", the list's create button) or changes a draft (the
// detail's edit button): the type, project, worker, stock location, date and time and
// description, and the rows added through the product picker and changed in the row editor.
// Closes with true after a successful save. A view over RequisitionFormState.
#include "models/requisitions/requisition.h"
#include "providers/requisitions/requisition_form_state.h"
#include "screens/projects/project_look.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class FloatingButtonAnchor;
class PageScaffold;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class RequisitionFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionFormScreen)

public:
    RequisitionFormScreen(core::AppScope &scope, std::optional<Requisition> requisition, QWidget *parent = nullptr);
    ~RequisitionFormScreen() override;

    RequisitionFormState &state() { return m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _start();
    QCoro::Task<void> _addRow();
    QCoro::Task<void> _editRow(qsizetype index);
    QCoro::Task<void> _selectProject();
    QCoro::Task<void> _selectWorker();
    QCoro::Task<void> _selectLocation();
    QCoro::Task<void> _selectDateTime();
    QCoro::Task<void> _save();
    void run(QCoro::Task<void> task);
    void refresh();
    void rebuildRows();
    QFrame *rowCard(qsizetype index, const RequisitionRow &row, QWidget *parent);

    core::AppScope &m_scope;
    RequisitionFormState m_state;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_save = nullptr;
    QWidget *m_saving = nullptr;
    QStackedWidget *m_stack = nullptr;
    QRadioButton *m_consumable = nullptr;
    QRadioButton *m_returnable = nullptr;
    projectlook::PickField m_project;
    projectlook::PickField m_worker;
    projectlook::PickField m_location;
    projectlook::PickField m_created;
    QPlainTextEdit *m_description = nullptr;
    QStackedWidget *m_rowsStack = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_add = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
    QList<RequisitionRow> m_shownRows;
};
