#pragma once
// What the project list decides: the page and page size asked for, the name search and the four
// date filters, the copy of the page shown (taken from the application-wide ProjectProvider after
// each load; an answer overtaken by a later load is dropped), and its faces. Owned by its screen.
#include "models/projects/project.h"
#include "providers/shared/holder_page_state.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;

// The project list's name search and date filters.
struct ProjectListFilters
{
    std::optional<QString> search;
    std::optional<QDate> startFrom;
    std::optional<QDate> startTo;
    std::optional<QDate> endFrom;
    std::optional<QDate> endTo;
    bool operator==(const ProjectListFilters &) const = default;
};

class ProjectListState final : public FilteredHolderPages<ProjectListFilters>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectListState)

public:
    using Filters = ProjectListFilters;

    explicit ProjectListState(ProjectProvider &projects, QObject *parent = nullptr);

    const QList<Project> &projects() const { return m_projects; }
    // A search text that is not empty (blanks count) or any date.
    bool isFiltered() const override;

private:
    bool hasHolder() const override;
    QCoro::Task<void> request() override;
    std::optional<Answer> take() override;
    bool isEmpty() const override { return m_projects.isEmpty(); }

    QPointer<ProjectProvider> m_holder;
    QList<Project> m_projects;
};
