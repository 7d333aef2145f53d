#pragma once
// What the requisition list decides: the page and page size asked for, the status, type and
// project filters, the project choices of the filter dialog, the copy of the page shown (taken
// from the application-wide RequisitionProvider after each load; an answer overtaken by a later
// load is dropped), and its faces. Owned by its screen.
#include "models/projects/project.h"
#include "models/requisitions/requisition.h"
#include "providers/shared/holder_page_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;
class RequisitionProvider;

// The requisition list's status, type and project filters.
struct RequisitionListFilters
{
    std::optional<QString> status;
    std::optional<qint64> type;
    std::optional<qint64> projectId;
    bool operator==(const RequisitionListFilters &) const = default;
};

class RequisitionListState final : public FilteredHolderPages<RequisitionListFilters>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionListState)

public:
    using Filters = RequisitionListFilters;

    RequisitionListState(RequisitionProvider &requisitions, ProjectProvider &projects, QObject *parent = nullptr);

    const QList<Requisition> &requisitions() const { return m_requisitions; }
    const QList<Project> &projectChoices() const { return m_projectChoices; }
    bool isFiltered() const override { return filters().status || filters().type || filters().projectId; }

    QCoro::Task<void> loadProjects();

private:
    bool hasHolder() const override;
    QCoro::Task<void> request() override;
    std::optional<Answer> take() override;
    bool isEmpty() const override { return m_requisitions.isEmpty(); }

    QPointer<RequisitionProvider> m_holder;
    QPointer<ProjectProvider> m_projects;
    QList<Requisition> m_requisitions;
    QList<Project> m_projectChoices;
};
