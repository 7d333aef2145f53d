#pragma once
// The part a list state shares when the page itself is kept by an application-wide holder (the
// project and requisition lists): the page and page size asked for, the totals and failure of the
// latest answer (an answer overtaken by a later load is dropped), the faces, and the filters of
// the list's filter dialog. A list state derives from FilteredHolderPages with its filters, starts
// its holder's request and copies the holder's page.
#include "core/change_notifier.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class HolderPageState : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HolderPageState)

public:
    enum class Face { loading, failed, empty, rows };

    Face face() const;
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    int page() const { return m_page; }
    int perPage() const { return m_perPage; }
    int totalItems() const { return m_totalItems; }
    int totalPages() const { return m_totalPages; }
    virtual bool isFiltered() const = 0;

    QCoro::Task<void> load();
    QCoro::Task<void> changePage(int page);
    QCoro::Task<void> changePerPage(int perPage);
    // Back to page 1 with no filter, then loads.
    virtual QCoro::Task<void> clearFilters() = 0;

protected:
    // What the holder answered besides its records.
    struct Answer
    {
        int totalItems = 0;
        int totalPages = 0;
        int page = 1;
        std::optional<QString> error;
    };

    explicit HolderPageState(QObject *parent);
    void restart() { m_page = 1; }

    // Whether the holder is still there to ask.
    virtual bool hasHolder() const = 0;
    // Starts the holder's request for the page asked for.
    virtual QCoro::Task<void> request() = 0;
    // Copies the holder's records after an answer; none when the holder went meanwhile.
    virtual std::optional<Answer> take() = 0;
    virtual bool isEmpty() const = 0;

private:
    LatestRequest m_latest;
    bool m_loading = true; // the list loads as it opens
    std::optional<QString> m_error;
    int m_page = 1;
    int m_perPage = 10;
    int m_totalItems = 0;
    int m_totalPages = 0;
};

template <class Filters> class FilteredHolderPages : public HolderPageState
{
public:
    const Filters &filters() const { return m_filters; }

    // The filter dialog's answer: back to page 1, then loads.
    QCoro::Task<void> applyFilters(Filters filters)
    {
        m_filters = std::move(filters);
        restart();
        return load();
    }
    QCoro::Task<void> clearFilters() override { return applyFilters(Filters {}); }

protected:
    using HolderPageState::HolderPageState;

private:
    Filters m_filters;
};
