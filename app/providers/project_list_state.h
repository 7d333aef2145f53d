#pragma once
// What the project list decides: the page and page size asked for, the name search and the four
// date filters, the copy of the page shown (taken from the application-wide ProjectProvider after
// each load; an answer overtaken by a later load is dropped), and its faces. Owned by its screen.
#include "core/change_notifier.h"
#include "models/project.h"
#include "providers/paged_list.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;

class ProjectListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectListState)

public:
    enum class Face { loading, failed, empty, rows };
    struct Filters
    {
        std::optional<QString> search;
        std::optional<QDate> startFrom;
        std::optional<QDate> startTo;
        std::optional<QDate> endFrom;
        std::optional<QDate> endTo;
        bool operator==(const Filters &) const = default;
    };

    explicit ProjectListState(ProjectProvider &projects, QObject *parent = nullptr);

    Face face() const;
    const QList<Project> &projects() const { return m_projects; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    int page() const { return m_page; }
    int perPage() const { return m_perPage; }
    int totalItems() const { return m_totalItems; }
    int totalPages() const { return m_totalPages; }
    const Filters &filters() const { return m_filters; }
    // A search text that is not empty (blanks count) or any date.
    bool hasActiveFilters() const;
    // "ทั้งหมด N รายการ".
    QString totalText() const;

    QCoro::Task<void> load();
    QCoro::Task<void> changePage(int page);
    QCoro::Task<void> changePerPage(int perPage);
    // The filter dialog's answer: back to page 1, then loads.
    QCoro::Task<void> applyFilters(Filters filters);
    QCoro::Task<void> clearFilters();

private:
    QPointer<ProjectProvider> m_holder;
    LatestRequest m_latest;
    QList<Project> m_projects;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_page = 1;
    int m_perPage = 10;
    int m_totalItems = 0;
    int m_totalPages = 0;
    Filters m_filters;
};
