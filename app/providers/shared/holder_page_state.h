#pragma once
// The part a list state shares when the page itself is kept by an application-wide holder (the
// project and requisition lists): the paged list's request, totals, failure and faces
// (PagedListBase, whose latest request alone is taken: an answer overtaken by a later load is
// dropped), with the rows shown kept while a later page loads or fails, and the filters of the
// list's filter dialog. A list state derives from FilteredHolderPages with its filters, starts
// its holder's request and copies the holder's page.
#include "core/change_notifier.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class HolderPageState : public PagedListBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HolderPageState)

public:
    int totalItems() const { return totalRecords(); }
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
    void restart() { setPage(1); }

    // Whether the holder is still there to ask.
    virtual bool hasHolder() const = 0;
    // Starts the holder's request for the page asked for.
    virtual QCoro::Task<void> request() = 0;
    // Copies the holder's records after an answer; none when the holder went meanwhile.
    virtual std::optional<Answer> take() = 0;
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
