/*
 * Stands between the countings page and the shared provider: the chosen status goes out with a
 * load, and the rows are filtered from the provider's list on each call. A failed load is
 * swallowed here, while a failed deletion becomes the message of an Outcome.
 */
#include "providers/counting/counting_list_state.h"

#include "core/coro.h"
#include "providers/counting/counting_provider.h"
#include "services/api/failure_text.h"

CountingListState::CountingListState(CountingProvider &holder, QObject *parent)
    : QObject(parent)
    , m_holder(holder)
{
}

QList<Counting> CountingListState::shown() const
{
    QList<Counting> shown;
    for (const Counting &counting : m_holder.countings())
        if (counting.status != Counting::Deleted)
            shown.append(counting);
    return shown;
}

QCoro::Task<void> CountingListState::load()
{
    try {
        co_await m_holder.loadCountings(m_status);
    } catch (...) {
        // The holder keeps the failure as its error, which the page shows.
    }
}

CountingListState::Opening CountingListState::openingOf(const Counting &counting)
{
    if (counting.status == Counting::Draft)
        return Opening::form;
    // An attached counting without a document id has nothing to open there and falls through to
    // the details.
    if (counting.status == Counting::Attached && counting.attachDocumentId)
        return Opening::document;
    return Opening::detail;
}

QCoro::Task<Outcome> CountingListState::deleteCounting(qint64 id)
{
    auto alive = core::aliveGuard(this);
    std::optional<QString> failure;
    try {
        co_await m_holder.deleteCounting(id);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // With this object gone no message is built; the caller gets a default Outcome.
    if (!alive)
        co_return Outcome {};
    if (failure)
        co_return Outcome { false, QStringLiteral("ลบการนับล้มเหลว: ") + *failure };
    co_return Outcome { true, QStringLiteral("ลบการนับสำเร็จ") };
}
