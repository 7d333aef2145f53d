#pragma once
// The report of one project's requisitions ("/project-requisition-report"): the project chosen on
// the screen, the status and type filters, one card per requisition. Read-only.
#include <QWidget>

class ProjectReportPage;
class ProjectReportState;
class QComboBox;
class QToolButton;

namespace core {
class AppScope;
}

class ProjectRequisitionReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectRequisitionReportScreen)

public:
    explicit ProjectRequisitionReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProjectRequisitionReportScreen() override;

    // The report's state, which the page beneath keeps.
    ProjectReportState &state();

private:
    void fill();

    ProjectReportPage *m_page = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_type = nullptr;
    QToolButton *m_clear = nullptr;
};
