#pragma once
// The report of the goods requisitioned for one project ("/project-items-report"): the project
// chosen on the screen, one card per product (ascending ids) with its total in base units, opened
// to show its lines with their requisitions' statuses. Read-only.
#include <QWidget>

class ProjectReportPage;
class ProjectReportState;

namespace core {
class AppScope;
}

class ProjectItemsReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectItemsReportScreen)

public:
    explicit ProjectItemsReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProjectItemsReportScreen() override;

    // The report's state, which the page beneath keeps.
    ProjectReportState &state();

private:
    void fill();

    ProjectReportPage *m_page = nullptr;
};
