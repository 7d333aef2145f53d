#pragma once
// The REST client of the shop server's "/projects" resource: a page of projects with the name
// search and the four date filters, one project, its creation, change and removal. Every failure
// passes through handleError with the operation's Thai name and reaches the caller.
#include "models/projects/project.h"
#include "models/requisitions/requisition.h"
#include "models/requisitions/requisition_item.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <optional>

// The filters of a project list load; dates as calendar-date texts ("yyyy-MM-dd").
struct ProjectFilters
{
    std::optional<QString> search;
    std::optional<QString> startDateFrom;
    std::optional<QString> startDateTo;
    std::optional<QString> endDateFrom;
    std::optional<QString> endDateTo;
    bool operator==(const ProjectFilters &) const = default;
};

class ProjectService final : public BaseApiService
{
public:
    static constexpr int kPageSize = 50;

    ProjectService();

    // GET "/projects" with "page", "per_page", then the dates and "search", each only when given
    // and not empty; "data"."projects" (missing: none) and "data"."pagination" (required).
    QCoro::Task<PaginationResponse<Project>> getProjects(int page, int perPage, ProjectFilters filters) const;
    QCoro::Task<Project> getProjectById(qint64 id) const;
    // POST "/projects" / PUT "/projects/<id>" with `project.toJson()`.
    QCoro::Task<Project> createProject(Project project) const;
    QCoro::Task<Project> updateProject(qint64 id, Project project) const;
    QCoro::Task<void> deleteProject(qint64 id) const;
    // GET "/projects/<id>/requisitions" with "status" and "type" only when given.
    QCoro::Task<QList<Requisition>> getProjectRequisitions(
        qint64 projectId, std::optional<QString> status, std::optional<qint64> type) const;
    // GET "/projects/<id>/requisition-items": every line requisitioned for the project.
    QCoro::Task<QList<RequisitionItem>> getProjectRequisitionItems(qint64 projectId) const;

    // The record of a single-record answer: "data", or its "project" when it holds one.
    static Project singleRecord(const ApiResponse &answer, const QString &path);
    // The page of a list answer: "data"."projects" (missing: none), "data"."pagination" (required).
    static PaginationResponse<Project> projectPage(const ApiResponse &answer, const QString &path);
    static QString projectPath(qint64 id);
};
