#pragma once
// The frame both project reports share, over a ProjectReportState: the title bar with the
// section menu and drawer, the project selector (and room under it for a report's filters), the
// faces of the body (spinner, failure with "ลองอีกครั้ง", "กรุณาเลือกโครงการ", the rows, the empty
// text) and the project picker. A report fills the rows each time the state changes.
#include "providers/projects/project_report_state.h"
#include "screens/projects/project_look.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class PageScaffold;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class ProjectReportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectReportPage)

public:
    struct Texts
    {
        QString objectName;
        QString title;
        QString emptyText;
    };

    ProjectReportPage(core::AppScope &scope, ProjectReportState::Kind kind, const Texts &texts, QWidget *parent);
    ~ProjectReportPage() override;

    ProjectReportState &state() { return m_state; }
    PageScaffold *scaffold() const { return m_scaffold; }
    // Under the selector; shown only with a project chosen.
    QHBoxLayout *filterRow() const { return m_filterRow; }
    QWidget *filterBar() const { return m_filters; }
    // The rows area's column the report fills.
    QVBoxLayout *rows() const { return m_rows; }
    // Run after every change of the state, once the faces are set.
    void onChanged(std::function<void()> fill) { m_fill = std::move(fill); }
    void run(QCoro::Task<void> task);

private:
    QCoro::Task<void> _selectProject();
    void refresh();

    ProjectReportState m_state;
    PageScaffold *m_scaffold = nullptr;
    projectlook::PickField m_selector;
    QWidget *m_filters = nullptr;
    QHBoxLayout *m_filterRow = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::function<void()> m_fill;
};
