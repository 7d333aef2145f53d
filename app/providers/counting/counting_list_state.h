#pragma once
// What the counting list decides: the status it loads with (all when none), through the
// application-wide CountingProvider whose list, loading and failure the page shows; the countings
// shown (deleted ones left out); where a tapped counting opens; and a deletion with its message.
// Owned by CountingListScreen.
#include "models/counting/counting.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class CountingProvider;

class CountingListState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingListState)

public:
    // Where a tapped counting opens: a draft in its form, an attached one in its document, any
    // other in the details dialog.
    enum class Opening { form, document, detail };

    explicit CountingListState(CountingProvider &holder, QObject *parent = nullptr);

    // The holder the page shows (its loading and its failure).
    CountingProvider &countings() const { return m_holder; }
    const std::optional<int> &statusFilter() const { return m_status; }
    void setStatus(std::optional<int> status) { m_status = status; }
    // The holder's countings without the deleted ones, in its order.
    QList<Counting> shown() const;

    // Loads the countings of the chosen status; a failure stays with the holder as its error.
    QCoro::Task<void> load();
    static Opening openingOf(const Counting &counting);
    QCoro::Task<Outcome> deleteCounting(qint64 id);

private:
    CountingProvider &m_holder;
    std::optional<int> m_status;
};
