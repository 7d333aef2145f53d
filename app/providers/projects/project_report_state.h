#pragma once
// What the two project reports decide: the project chosen on the screen (from the first page of
// projects), the busy flag and error text, and either the project's requisitions with the status
// and type filters, or its requisitioned lines grouped by product with each group's total in base
// units. Loads go through the application-wide ProjectProvider. Owned by its screen.
#include "core/change_notifier.h"
#include "models/projects/project.h"
#include "models/requisitions/requisition.h"
#include "models/requisitions/requisition_item.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;

class ProjectReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectReportState)

public:
    enum class Kind { requisitions, items };
    enum class Face { loading, failed, noProject, rows, empty };
    // The lines of one product, in the order received; the first line gives the title and unit.
    struct ItemGroup
    {
        qint64 productId = 0;
        QString title; // the first line's name, else "สินค้า #<id>"
        double total = 0; // base units of every line
        QString totalText; // the whole part of the total and the first line's unit (or "หน่วย")
        QList<RequisitionItem> lines;
    };

    ProjectReportState(ProjectProvider &projects, Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    Face face() const;
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<Project> &project() const { return m_project; }
    const QList<Project> &projectChoices() const { return m_choices; }
    const QList<Requisition> &requisitions() const { return m_requisitions; }
    const QList<RequisitionItem> &items() const { return m_items; }
    const std::optional<QString> &statusFilter() const { return m_status; }
    const std::optional<qint64> &typeFilter() const { return m_type; }
    bool isFiltered() const { return m_status || m_type; }

    QCoro::Task<void> loadProjects();
    // A project picked (the same one again included): what was shown goes, and it loads.
    QCoro::Task<void> selectProject(Project project);
    QCoro::Task<void> load();
    QCoro::Task<void> setStatusFilter(std::optional<QString> status);
    QCoro::Task<void> setTypeFilter(std::optional<qint64> type);
    QCoro::Task<void> clearFilters();

    // Groups by product id, ascending.
    static QList<ItemGroup> groupByProduct(const QList<RequisitionItem> &items);
    // A line's text: its quantity's whole part and its packaging unit, else its unit, else "หน่วย".
    static QString lineText(const RequisitionItem &item);
    // "= <base units> <unit>" for a line with a quantity per package; empty otherwise.
    static QString lineBaseText(const RequisitionItem &item);
    // "ร่าง", "อนุมัติ", "คืน" (any other status, none included).
    static QString lineStatusText(const std::optional<QString> &status);

private:
    QPointer<ProjectProvider> m_projects;
    Kind m_kind;
    bool m_busy = true;
    std::optional<QString> m_error;
    std::optional<Project> m_project;
    QList<Project> m_choices;
    QList<Requisition> m_requisitions;
    QList<RequisitionItem> m_items;
    std::optional<QString> m_status;
    std::optional<qint64> m_type;
};
